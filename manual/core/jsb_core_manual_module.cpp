// The core module's hand-written half: its start-up. What it defines on the
// generated core classes and namespaces is the rows of
// auto/cocos2dx_manual.bind, in their order.
#include "ComponentJS.h"
#include "jsb_cocos2dx_manual_auto.h"
#include "jsb_modules.h"
#include "jsb_schedule_wrapper.h"

void jsb_core_manual_module_init(JSContext* cx, JS::HandleObject global) {
  jsb_schedule_module_start(cx);
  jsb_component_module_start();
  // A row that cannot be defined has logged and stops the module here.
  jsb_core_manual_rows(cx, global);
}
