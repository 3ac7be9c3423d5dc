#pragma once
// The audio engine module's hand-written pieces: the profile's finalizer and
// the module's start-up and teardown.
#include <jsapi.h>

// A jsb.AudioProfile made by its script constructor owns its profile and
// deletes it; a wrapper of a profile the engine owns leaves it alone.
void jsb_audio_profile_finalize(JS::GCContext* gcx, JSObject* obj);
