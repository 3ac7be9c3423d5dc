// The Chipmunk module's registration callback.
#include "cocos2d_specifics.h"
#include "jsb_chipmunk_auto.h"
#include "jsb_cp_natives.h"
#include "jsb_modules.h"

void jsb_chipmunk_module_init(JSContext* cx, JS::HandleObject global) {
  // `cp` is made afresh: a value an earlier script left there is replaced.
  JS::RootedObject cp(cx, JS_NewPlainObject(cx));
  JS::RootedValue value(cx, JS::ObjectOrNullValue(cp));
  if (!cp || !JS_SetProperty(cx, global, "cp", value)) {
    JS_ClearPendingException(cx);
    return;
  }
  jsb_chipmunk_auto_module_init(cx, global);
  jsb_cp_register_base_view();
  jsb_chipmunk_manual_rows(cx, global);
  jsb_chipmunk_physics_sprite_init(cx, global);
  jsb_chipmunk_physics_debug_node_init(cx, global);
}
