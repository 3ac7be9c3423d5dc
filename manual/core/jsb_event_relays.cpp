/*
 * Turns script functions into the std::function callbacks that the engine calls for custom events
 * and accelerometer readings. The four exported makers only forward to one of two builders, chosen
 * by the callback's signature. A builder wraps the function once, and the lambda it returns
 * converts the engine's arguments anew at each call.
 */
#include "jsb_event_relays.h"

#include <memory>

#include "ScriptingCore.h"
#include "js_manual_conversions.h"
#include "jsb_function_wrapper.h"
#include "jsb_relay_support.h"
#include "jsb_templates.h"

namespace {

std::function<void(cocos2d::EventCustom*)> customRelay(JSContext* cx, JS::HandleObject owner, JS::HandleValue fn) {
  std::shared_ptr<JSFunctionWrapper> wrapper = jsb_relay_function(cx, owner, fn);
  if (!wrapper) return {};
  // Only the shared wrapper is captured: copies of the callback share it, and the last one to go
  // releases it. `cx`, `owner` and `fn` must stay out, as the handles point at roots that end with
  // the native's call.
  return [wrapper](cocos2d::EventCustom* event) {
    // The template argument sizes argv and has to match the slots filled here. This `cx` is the
    // one handed over at call time, not the builder's.
    jsb_relay_call<1>(*wrapper, [event](JSContext* cx, JS::RootedValueArray<1>& argv) {
      argv[0].set(jsb_wrap_native_value<cocos2d::EventCustom>(cx, event));
    });
  };
}

std::function<void(cocos2d::Acceleration*, cocos2d::Event*)> accelerationRelay(JSContext* cx, JS::HandleObject owner,
                                                                               JS::HandleValue fn) {
  std::shared_ptr<JSFunctionWrapper> wrapper = jsb_relay_function(cx, owner, fn);
  if (!wrapper) return {};
  return [wrapper](cocos2d::Acceleration* acceleration, cocos2d::Event* event) {
    jsb_relay_call<2>(*wrapper, [acceleration, event](JSContext* cx, JS::RootedValueArray<2>& argv) {
      // A null reading becomes a default-constructed one, so the script function still gets a
      // record as its first argument.
      cocos2d::Acceleration reading = acceleration ? *acceleration : cocos2d::Acceleration();
      // The new record goes straight into the rooted argv, so it survives a collection set off by
      // wrapping the event.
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

// Builds the same relay as the create maker above, so a change in accelerationRelay reaches both.
std::function<void(cocos2d::Acceleration*, cocos2d::Event*)> js_cocos2dx_EventListenerAcceleration_init_relay(
    JSContext* cx, JS::HandleObject owner, JS::HandleValue fn) {
  return accelerationRelay(cx, owner, fn);
}
