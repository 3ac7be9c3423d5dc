#pragma once
// The 3D module's hand-written pieces that the generated module names.
#include <jsapi.h>

// jsb.Bundle3D's finalizer: the script object owns its bundle and deletes it
// (unless destroyBundle already did).
void jsb_3d_bundle_finalize(JS::GCContext* gcx, JSObject* obj);
