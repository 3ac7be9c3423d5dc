// The core module's natives of no class: console.log and the global
// garbageCollect (rows of auto/cocos2dx_manual.bind).
#include <string>

#include "js_manual_conversions.h"
#include "jsb_cocos2dx_manual_auto.h"
#include "jsb_generated_support.h"
#include "jsb_report.h"
#include "platform/CCCommon.h"

// console.log(text): one value (a string, or a number as its text) written
// through the engine's log.
bool js_console_log(JSContext* cx, unsigned argc, JS::Value* vp) {
  static const char* kName = "js_console_log";
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  if (argc != 1) return jsb_gen_no_match(cx, kName);
  std::string text;
  if (jsb_gen_read(cx, args[0], text) != 0) return jsb_gen_bad_args(cx, JSB_GEN_SITE(kName));
  cocos2d::log("%s", text.c_str());
  args.rval().setUndefined();
  return true;
}

// garbageCollect(): a full collection; arguments are ignored and the result
// is undefined.
bool jsb_manual_garbageCollect(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JS_GC(cx, JS::GCReason::API);
  args.rval().setUndefined();
  return true;
}
