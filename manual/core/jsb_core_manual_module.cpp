// The core module's hand-written half: the finalize hook class and the
// natives that complete the generated core classes.
#include "ComponentJS.h"
#include "cocos2d_specifics.h"
#include "jsb_event_listeners.h"
#include "jsb_math_natives.h"
#include "jsb_modules.h"
#include "jsb_node_natives.h"
#include "jsb_proxy.h"
#include "jsb_schedule_wrapper.h"
#include "jsb_touch_delegate.h"

void jsb_core_manual_module_attach(JSContext* cx) { jsb_schedule_tables_attach(cx); }

// What the module keeps goes in the reverse order of its making: touch
// delegates, component script objects, then the schedule tables.
void jsb_core_manual_module_tear_down(JSContext* cx) {
  JSTouchDelegate::stopAll();
  cocos2d::ComponentJS::dropAllScriptObjects();
  jsb_schedule_tables_tear_down(cx);
}

void jsb_core_manual_module_init(JSContext* cx, JS::HandleObject global) {
  JS::RootedObject cc(cx);
  jsb_obtain_namespace_object(cx, global, "cc", &cc);
  JS::RootedObject jsb(cx);
  jsb_obtain_namespace_object(cx, global, "jsb", &jsb);
  if (jsb) jsb_define_class_jsb_FinalizeHook(cx, jsb);
  jsb_register_node_natives(cx, global);
  jsb_register_schedule_natives(cx, global);
  jsb_register_component_natives(cx, global);
  jsb_register_event_natives(cx, global);
  jsb_register_math_natives(cx, cc);
}
