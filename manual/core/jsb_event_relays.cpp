#include "jsb_event_relays.h"

#include <memory>

#include "ScriptingCore.h"
#include "js_manual_conversions.h"
#include "jsb_function_wrapper.h"
#include "jsb_templates.h"

namespace {

using WrapperPtr = std::shared_ptr<JSFunctionWrapper>;

// The shared wrapper of a relay, or null when `fn` is not a function.
WrapperPtr makeWrapper(JSContext* cx, JS::HandleObject owner, JS::HandleValue fn) {
  if (!cx || JS_TypeOfValue(cx, fn) != JSTYPE_FUNCTION) return nullptr;
  JS::RootedValue ownerValue(cx, owner ? JS::ObjectValue(*owner) : JS::NullValue());
  return std::make_shared<JSFunctionWrapper>(cx, owner, fn, ownerValue);
}

// Runs one relay call: enters the main global's realm, lets `fill` convert
// the engine's arguments, calls the function and reports a failure.
template <size_t N, class Fill>
void invoke(JSFunctionWrapper& wrapper, Fill fill) {
  JSContext* cx = wrapper.context();
  ScriptingCore* core = ScriptingCore::shared();
  if (!cx || cx != core->getGlobalContext() || !core->getGlobalObject() || JS::RuntimeHeapIsBusy()) return;
  JS::RootedObject global(cx, core->getGlobalObject());
  JSAutoRealm realm(cx, global);
  JS::RootedValueArray<N> argv(cx);
  fill(cx, argv);
  JS::RootedValue rval(cx);
  if (!wrapper.callWithThis(argv, &rval)) ScriptingCore::reportPendingException(cx);
}

std::function<void(cocos2d::EventCustom*)> customRelay(JSContext* cx, JS::HandleObject owner, JS::HandleValue fn) {
  WrapperPtr wrapper = makeWrapper(cx, owner, fn);
  if (!wrapper) return {};
  return [wrapper](cocos2d::EventCustom* event) {
    invoke<1>(*wrapper, [event](JSContext* cx, JS::RootedValueArray<1>& argv) {
      argv[0].set(jsb_wrap_native_value<cocos2d::EventCustom>(cx, event));
    });
  };
}

std::function<void(cocos2d::Acceleration*, cocos2d::Event*)> accelerationRelay(JSContext* cx, JS::HandleObject owner,
                                                                               JS::HandleValue fn) {
  WrapperPtr wrapper = makeWrapper(cx, owner, fn);
  if (!wrapper) return {};
  return [wrapper](cocos2d::Acceleration* acceleration, cocos2d::Event* event) {
    invoke<2>(*wrapper, [acceleration, event](JSContext* cx, JS::RootedValueArray<2>& argv) {
      cocos2d::Acceleration reading = acceleration ? *acceleration : cocos2d::Acceleration();
      argv[0].set(jsb_make_acceleration(cx, reading));
      argv[1].set(jsb_wrap_native_value<cocos2d::Event>(cx, event));
    });
  };
}

}  // namespace

std::function<void(cocos2d::EventCustom*)> js_cocos2dx_EventDispatcher_addCustomEventListener_relay(
    JSContext* cx, JS::HandleObject owner, JS::HandleValue fn) {
  return customRelay(cx, owner, fn);
}

std::function<void(cocos2d::EventCustom*)> js_cocos2dx_EventListenerCustom_create_relay(JSContext* cx,
                                                                                        JS::HandleObject owner,
                                                                                        JS::HandleValue fn) {
  return customRelay(cx, owner, fn);
}

std::function<void(cocos2d::Acceleration*, cocos2d::Event*)> js_cocos2dx_EventListenerAcceleration_create_relay(
    JSContext* cx, JS::HandleObject owner, JS::HandleValue fn) {
  return accelerationRelay(cx, owner, fn);
}

std::function<void(cocos2d::Acceleration*, cocos2d::Event*)> js_cocos2dx_EventListenerAcceleration_init_relay(
    JSContext* cx, JS::HandleObject owner, JS::HandleValue fn) {
  return accelerationRelay(cx, owner, fn);
}
