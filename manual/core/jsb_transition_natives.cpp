// Hand-written natives of the transition classes. The description
// (auto/cocos2dx.bind) puts them into the class tables.
#include "2d/CCActionInterval.h"
#include "2d/CCTransition.h"
#include "jsb_action_nesting.h"
#include "jsb_generated_support.h"

using namespace cocos2d;

// Declared by the generated header; defined here.
bool js_cocos2dx_TransitionEaseScene_easeActionWithAction(JSContext* cx, unsigned argc, JS::Value* vp);

// cc.TransitionEaseScene.prototype.easeActionWithAction: the easing interface
// is a second base of the transitions that have it, so it is reached from
// the receiver's engine object (a reference-counted transition) through its
// own class, never by taking the stored pointer as the interface.
bool js_cocos2dx_TransitionEaseScene_easeActionWithAction(JSContext* cx, unsigned argc, JS::Value* vp) {
  static const char* const kNative = "js_cocos2dx_TransitionEaseScene_easeActionWithAction";
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JsbCallHolds holds;
  auto* transition = jsb_gen_this<TransitionScene>(args, holds);
  auto* ease = dynamic_cast<TransitionEaseScene*>(transition);
  if (!ease) return jsb_gen_invalid_this(cx, JSB_GEN_SITE(kNative));
  if (!jsb_gen_argc(cx, argc, 1, 1, kNative)) return false;
  ActionInterval* action = nullptr;
  const int st = jsb_gen_object(cx, args[0], action, holds);
  if (st & JSB_GEN_STOP) return jsb_gen_invalid_object(cx, JSB_GEN_SITE(kNative));
  if (st) return jsb_gen_bad_args(cx, JSB_GEN_SITE(kNative));
  ActionInterval* eased = ease->easeActionWithAction(action);
  // Transitions that ease wrap the action; the others give it back as it is.
  if (!eased && !jsb_action_part_fits(action)) return jsb_report_action_nesting(cx, JSB_GEN_SITE(kNative));
  jsb_gen_ret_wrap<ActionInterval>(cx, args.rval(), eased);
  return true;
}
