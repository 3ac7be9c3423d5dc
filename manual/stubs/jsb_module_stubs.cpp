// Modules whose bindings are not built yet. Each start-up makes only the
// namespace objects that later modules and scripts expect to find; the
// module's classes and functions arrive with its own bindings, whose start-up
// then replaces the one here in the module's record (jsb_modules.cpp).
#include "cocos2d_specifics.h"
#include "jsb_modules.h"

namespace {
// The rooted ns is there only to receive the result; the start-ups need the object to exist under
// its name and do not use it themselves.
void obtain(JSContext* cx, JS::HandleObject global, const char* name) {
  JS::RootedObject ns(cx);
  jsb_obtain_namespace_object(cx, global, name, &ns);
}

// A namespace made afresh, replacing what was there.
void replace(JSContext* cx, JS::HandleObject parent, const char* name, JS::MutableHandleObject out) {
  // On failure out is null. The value below can still be built from it, and the test of out comes
  // before the set, so a null is not stored under the name.
  out.set(JS_NewPlainObject(cx));
  JS::RootedValue value(cx, JS::ObjectOrNullValue(out));
  // The exception is cleared because a start-up returns nothing: its caller could not learn of the
  // failure, and a pending exception would disturb whatever runs next on the context.
  if (!out || !JS_SetProperty(cx, parent, name, value)) JS_ClearPendingException(cx);
}
}  // namespace

// sys must exist before localStorage can be set on it, and the second step is skipped when sys
// could not be allocated. Because sys is made afresh, properties put on an earlier global sys are
// no longer reachable through that name, so anything that adds to sys has to run after this.
void jsb_local_storage_module_init(JSContext* cx, JS::HandleObject global) {
  JS::RootedObject sys(cx), storage(cx);
  replace(cx, global, "sys", &sys);
  if (sys) replace(cx, sys, "localStorage", &storage);
}
void jsb_extension_auto_module_init(JSContext* cx, JS::HandleObject global) { obtain(cx, global, "cc"); }
void jsb_extension_manual_module_init(JSContext* cx, JS::HandleObject global) {
  obtain(cx, global, "cc");
  obtain(cx, global, "jsb");
}
void jsb_builder_auto_module_init(JSContext* cx, JS::HandleObject global) { obtain(cx, global, "cc"); }
void jsb_builder_manual_module_init(JSContext* cx, JS::HandleObject global) { obtain(cx, global, "cc"); }
void jsb_studio_auto_module_init(JSContext* cx, JS::HandleObject global) { obtain(cx, global, "ccs"); }
void jsb_studio_manual_module_init(JSContext* cx, JS::HandleObject global) { obtain(cx, global, "ccs"); }
void jsb_spine_auto_module_init(JSContext* cx, JS::HandleObject global) { obtain(cx, global, "sp"); }
void jsb_spine_manual_module_init(JSContext* cx, JS::HandleObject global) { obtain(cx, global, "sp"); }
// This start-up and the two after it leave the global object untouched, so script finds no new
// name from them.
void jsb_xml_http_request_module_init(JSContext* cx, JS::HandleObject global) {}
void jsb_websocket_module_init(JSContext* cx, JS::HandleObject global) {}
void jsb_socketio_module_init(JSContext* cx, JS::HandleObject global) {}
void jsb_3d_auto_module_init(JSContext* cx, JS::HandleObject global) { obtain(cx, global, "jsb"); }
void jsb_3d_manual_module_init(JSContext* cx, JS::HandleObject global) { obtain(cx, global, "jsb"); }
void jsb_3d_extension_auto_module_init(JSContext* cx, JS::HandleObject global) { obtain(cx, global, "jsb"); }
void jsb_physics3d_auto_module_init(JSContext* cx, JS::HandleObject global) { obtain(cx, global, "jsb"); }
void jsb_physics3d_manual_module_init(JSContext* cx, JS::HandleObject global) { obtain(cx, global, "jsb"); }
void jsb_navmesh_auto_module_init(JSContext* cx, JS::HandleObject global) { obtain(cx, global, "jsb"); }
void jsb_navmesh_manual_module_init(JSContext* cx, JS::HandleObject global) { obtain(cx, global, "jsb"); }
void jsb_audioengine_auto_module_init(JSContext* cx, JS::HandleObject global) { obtain(cx, global, "jsb"); }
