// The extension module's hand-written start-up.
#include "jsb_cocos2dx_extension_auto.h"
#include "jsb_extension_manual.h"
#include "jsb_modules.h"

#include <js/PropertyAndElement.h>

void jsb_extension_set_this_property(JSContext* cx, const JS::CallArgs& args, const char* name, JS::HandleValue v) {
  // toObject() below requires an object value, so a primitive `this` leaves nothing set.
  if (!args.thisv().isObject()) return;
  JS::RootedObject self(cx, &args.thisv().toObject());
  // Callers go on to return true, which must not happen with an exception pending.
  if (!JS_SetProperty(cx, self, name, v)) JS_ClearPendingException(cx);
}

void jsb_extension_manual_module_init(JSContext* cx, JS::HandleObject global) {
  JS::RootedObject ns(cx);
  // Neither result is kept: `ns` is overwritten by the second call, and the rows get only
  // `global`.
  jsb_obtain_namespace_object(cx, global, "cc", &ns);
  jsb_obtain_namespace_object(cx, global, "jsb", &ns);
  jsb_extension_manual_rows(cx, global);
}
