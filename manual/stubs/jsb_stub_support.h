// Shared by the start-ups of modules whose bindings are not built yet. Each
// start-up makes only the namespace objects that later modules and scripts
// expect to find; the module's classes and functions arrive with its own
// bindings, which then take this folder's file of that module out.
#pragma once

#include "cocos2d_specifics.h"
#include "jsb_modules.h"

namespace jsb_stub {
inline void obtain(JSContext* cx, JS::HandleObject global, const char* name) {
  JS::RootedObject ns(cx);
  jsb_obtain_namespace_object(cx, global, name, &ns);
}

// A namespace made afresh, replacing what was there.
inline void replace(JSContext* cx, JS::HandleObject parent, const char* name, JS::MutableHandleObject out) {
  out.set(JS_NewPlainObject(cx));
  JS::RootedValue value(cx, JS::ObjectOrNullValue(out));
  if (!out || !JS_SetProperty(cx, parent, name, value)) JS_ClearPendingException(cx);
}
}  // namespace jsb_stub
