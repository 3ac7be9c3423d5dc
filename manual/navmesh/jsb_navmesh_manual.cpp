// The navigation-mesh module's hand-written native, `move`, with the relay
// that hands the engine's move callbacks to the script function, and the
// module's second start-up.
#include <memory>

#include "ScriptingCore.h"
#include "jsb_cocos2dx_navmesh_auto.h"
#include "jsb_cocos2dx_navmesh_manual_auto.h"
#include "jsb_function_wrapper.h"
#include "jsb_generated_support.h"
#include "jsb_modules.h"
#include "navmesh/CCNavMeshAgent.h"

using cocos2d::NavMeshAgent;
using cocos2d::Vec3;

namespace {

// Calls the script function with (the agent's script object, the float) on
// the object `move` was called on; a failure is reported, the engine is not told.
struct js_navmesh_move_forward {
  JSContext* cx;
  std::shared_ptr<JSFunctionWrapper> wrapper;

  void operator()(NavMeshAgent* agent, float value) const {
    ScriptingCore* core = ScriptingCore::shared();
    // A move that outlived its runtime has no one to call.
    if (!core->getGlobalContext() || core->getGlobalContext() != cx || !core->getGlobalObject() ||
        !wrapper->context())
      return;
    JSAutoRealm realm(cx, core->getGlobalObject());
    JS::RootedValueArray<2> argv(cx);
    argv[0].set(agent ? jsb_wrap_native_value<NavMeshAgent>(cx, agent) : JS::NullValue());
    argv[1].set(JS::NumberValue(static_cast<double>(value)));
    JS::RootedValue ignored(cx, JS::UndefinedValue());
    if (!wrapper->callWithThis(JS::HandleValueArray(argv), &ignored) && JS_IsExceptionPending(cx))
      ScriptingCore::reportPendingException(cx);
  }
};

}  // namespace

bool jsb_cocos2dx_navmesh_NavMeshAgent_move(JSContext* cx, unsigned argc, JS::Value* vp) {
  static const char* const kNative = "jsb_cocos2dx_navmesh_NavMeshAgent_move";
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JsbCallHolds holds;
  auto* agent = jsb_gen_this<NavMeshAgent>(args, holds);
  if (!agent) return jsb_gen_invalid_object(cx, JSB_GEN_SITE(kNative));
  if (argc != 1 && argc != 2) return jsb_gen_argc_expecting(cx, kNative, argc, "1 or 2");
  Vec3 destination;
  if (jsb_gen_read(cx, args[0], destination)) return jsb_gen_bad_args(cx, JSB_GEN_SITE(kNative));
  if (argc == 1) {
    agent->move(destination);
  } else {
    JS::RootedObject self(cx, &args.thisv().toObject());
    // Kept with the agent's script object, not rooted: a scene that goes
    // takes its agents with it even when their callbacks close over it. The
    // engine drops the callback when the move ends.
    auto wrapper = std::make_shared<JSFunctionWrapper>(cx, self, args[1], args.thisv());
    agent->move(destination, js_navmesh_move_forward{cx, wrapper});
  }
  args.rval().setUndefined();
  return true;
}

void jsb_navmesh_manual_module_init(JSContext* cx, JS::HandleObject global) { jsb_navmesh_manual_rows(cx, global); }
