#pragma once
// The sprite and texture classes' hand-written part that no function table
// holds.
#include <jsapi.h>

// Enters the type record of the engine's texture atlas (script objects
// without methods that carry an atlas); once per runtime.
void jsb_register_texture_atlas_type(JSContext* cx);
