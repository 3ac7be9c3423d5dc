#pragma once
// The native that the script constructor of an unowned class made, kept in
// slot 1 of its object (a bound class's own slot) whatever the object is
// linked to later: the class's finalizer can free it even when a ctor native
// of another class or a finalize hook took the object's record.
#include <jsapi.h>

constexpr uint32_t JSB_MADE_NATIVE_SLOT = 1;

// Remembers `native` in a bound object's slot (nothing for other objects).
void jsb_remember_made_native(JSObject* obj, void* native);
// The native in that slot, or null.
void* jsb_made_native(JSObject* obj);
