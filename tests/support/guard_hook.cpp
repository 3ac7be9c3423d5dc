// testGuard.*: natives and callbacks that meet a C++ exception, for the
// tests of the guards that keep one from leaving a native, a relay or a
// frame.
//
//   testGuard.throwing(kind)        a native (guarded as every hand-written
//                                   native is) that throws: "bad_alloc",
//                                   "length_error" (a vector asked for more
//                                   than it can hold) or "runtime_error"
//   testGuard.relayThrowing(fn)     calls a relay of fn whose argument's
//                                   conversion throws std::bad_alloc; gives
//                                   the relay's result (false: it failed)
//   testGuard.callRelay(fn)         calls a relay of fn (with 1); gives its
//                                   result (false: the call failed)
//   testGuard.scheduleThrowing()    schedules, on the director's scheduler, a
//                                   one-time native callback that throws
//                                   std::bad_alloc at the next frame
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "ScriptingCore.h"
#include "base/CCDirector.h"
#include "base/CCScheduler.h"
#include "harness_natives.h"
#include "jsb_native_guard.h"
#include "jsb_relay.h"
#include "test_host.h"

namespace {

// A value whose conversion for script throws.
struct GuardThrowingValue {
  int unused = 0;
};

bool readThrowingValue(JSContext*, JS::HandleValue, GuardThrowingValue*) { return false; }
JS::Value makeThrowingValue(JSContext*, const GuardThrowingValue&) { throw std::bad_alloc(); }

}  // namespace

JSB_KIND(GuardThrowingValue, readThrowingValue, makeThrowingValue);

namespace {

bool guardThrowing(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  std::string kind;
  if (!harness_to_utf8(cx, args.get(0), kind)) return false;
  if (kind == "bad_alloc") throw std::bad_alloc();
  if (kind == "length_error") {
    std::vector<int> values;
    values.reserve(values.max_size() + 1);
  }
  if (kind == "runtime_error") throw std::runtime_error("the hook's own failure");
  args.rval().setUndefined();
  return true;
}

bool guardRelayThrowing(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JS::RootedObject owner(cx, JS_NewPlainObject(cx));
  if (!owner) return false;
  std::function<bool(GuardThrowingValue)> relay = jsb_relay<bool(GuardThrowingValue)>(cx, owner, args.get(0));
  args.rval().setBoolean(relay && relay(GuardThrowingValue()));
  return true;
}

bool guardCallRelay(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JS::RootedObject owner(cx, JS_NewPlainObject(cx));
  if (!owner) return false;
  std::function<bool(int)> relay = jsb_relay<bool(int)>(cx, owner, args.get(0));
  args.rval().setBoolean(relay && relay(1));
  return true;
}

bool guardScheduleThrowing(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  static int s_target = 0;
  cocos2d::Director::getInstance()->getScheduler()->schedule(
      [](float) { throw std::bad_alloc(); }, &s_target, 0.0f, 0, 0.0f, false, "testGuard.scheduleThrowing");
  args.rval().setUndefined();
  return true;
}

const JSFunctionSpec kGuardFunctions[] = {
    JSB_FN("throwing", guardThrowing, 1, 0),
    JSB_FN("relayThrowing", guardRelayThrowing, 1, 0),
    JSB_FN("callRelay", guardCallRelay, 1, 0),
    JSB_FN("scheduleThrowing", guardScheduleThrowing, 0, 0),
    JS_FS_END,
};

void installGuardHook(JSContext* cx, JS::HandleObject global) {
  JS::RootedObject hook(cx, JS_NewPlainObject(cx));
  if (!hook || !JS_DefineFunctions(cx, hook, kGuardFunctions) ||
      !JS_DefineProperty(cx, global, "testGuard", hook, 0))
    JS_ClearPendingException(cx);
}

testhost::RegistrarAdder addGuardHook(&installGuardHook);

}  // namespace
