// `testActions`: moves for the action tests, whose own bindings come later.
//
//   testActions.moveBy(duration, x, y)   a new cc.MoveBy script object
//   testActions.moveTo(duration, x, y)   a new cc.MoveTo script object
//   testActions.runningIn(manager)       the manager's running actions, all targets
//   testActions.position3D(node)         the node's {x, y, z} position
//   testActions.rotation3D(node)         the node's {x, y, z} rotation (degrees)
#include <jsapi.h>

#include "2d/CCActionInterval.h"
#include "2d/CCActionManager.h"
#include "2d/CCNode.h"
#include "js_manual_conversions.h"
#include "jsb_proxy.h"
#include "jsb_type_registry.h"
#include "test_host.h"

using namespace cocos2d;

namespace {

template <class T>
bool makeMove(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  double d = 0, x = 0, y = 0;
  if (!JS::ToNumber(cx, args.get(0), &d) || !JS::ToNumber(cx, args.get(1), &x) || !JS::ToNumber(cx, args.get(2), &y))
    return false;
  T* action = T::create(static_cast<float>(d), Vec2(static_cast<float>(x), static_cast<float>(y)));
  JSObject* obj = action ? jsb_new_retaining_wrapper(cx, action, jsb_find_type_record<T>(action)) : nullptr;
  args.rval().set(obj ? JS::ObjectValue(*obj) : JS::NullValue());
  return true;
}

bool runningIn(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  auto* manager = args.get(0).isObject() ? jsb_native_of<ActionManager>(&args[0].toObject()) : nullptr;
  args.rval().setNumber(manager ? static_cast<double>(manager->getNumberOfRunningActions()) : -1.0);
  return true;
}

template <Vec3 (Node::*Read)() const>
bool nodeVec3(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  auto* node = args.get(0).isObject() ? jsb_native_of<Node>(&args[0].toObject()) : nullptr;
  args.rval().set(node ? jsb_make_vec3(cx, (node->*Read)()) : JS::NullValue());
  return true;
}

const JSFunctionSpec kActionFunctions[] = {
    JS_FN("moveBy", makeMove<MoveBy>, 3, 0),
    JS_FN("moveTo", makeMove<MoveTo>, 3, 0),
    JS_FN("runningIn", runningIn, 1, 0),
    JS_FN("position3D", nodeVec3<&Node::getPosition3D>, 1, 0),
    JS_FN("rotation3D", nodeVec3<&Node::getRotation3D>, 1, 0),
    JS_FS_END,
};

void installActionHook(JSContext* cx, JS::HandleObject global) {
  JS::RootedObject hook(cx, JS_NewPlainObject(cx));
  if (!hook || !JS_DefineFunctions(cx, hook, kActionFunctions) || !JS_DefineProperty(cx, global, "testActions", hook, 0))
    JS_ClearPendingException(cx);
}

testhost::RegistrarAdder addActionHook(&installActionHook);

}  // namespace
