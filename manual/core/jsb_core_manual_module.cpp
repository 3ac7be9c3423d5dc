// The core module's hand-written half: its start-up. What it defines on the
// generated core classes and namespaces is the rows of
// auto/cocos2dx_manual.bind, in their order.
#include "ComponentJS.h"
#include "js_manual_conversions.h"
#include "jsb_cocos2dx_manual_auto.h"
#include "jsb_modules.h"
#include "jsb_schedule_wrapper.h"
#include "jsb_touch_delegate.h"

void jsb_core_module_tear_down(JSContext* cx) { jsb_conversions_runtime_gone(cx); }

void jsb_core_manual_module_attach(JSContext* cx) { jsb_schedule_tables_attach(cx); }

// What the module keeps goes in the reverse order of its making: touch
// delegates, component script objects, then the schedule tables.
void jsb_core_manual_module_tear_down(JSContext* cx) {
  JSTouchDelegate::stopAll();
  cocos2d::ComponentJS::dropAllScriptObjects();
  jsb_schedule_tables_tear_down(cx);
}

void jsb_core_manual_module_init(JSContext* cx, JS::HandleObject global) {
  // A row that cannot be defined has logged and stops the module here.
  jsb_core_manual_rows(cx, global);
}
