// The core module's hand-written half: its start-up and the natives that
// belong to no other file. What it defines on the generated core classes
// and namespaces is the rows of auto/cocos2dx_manual.bind, in their order.
#include "ComponentJS.h"
#include "jsb_cocos2dx_manual_auto.h"
#include "jsb_modules.h"
#include "jsb_schedule_wrapper.h"

// retain and release of the engine prototypes: lifetimes are governed by the
// finalize hooks alone, so they do nothing.
bool jsb_manual_Ref_retain(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgsFromVp(argc, vp).rval().setUndefined();
  return true;
}

bool jsb_manual_Ref_release(JSContext* cx, unsigned argc, JS::Value* vp) { return jsb_manual_Ref_retain(cx, argc, vp); }

void jsb_core_manual_module_init(JSContext* cx, JS::HandleObject global) {
  jsb_schedule_module_start(cx);
  jsb_component_module_start();
  // A row that cannot be defined has logged and stops the module here.
  jsb_core_manual_rows(cx, global);
}
