#include "jsb_studio_relays.h"

#include <memory>
#include <unordered_set>

#include "jsb_relay.h"

namespace {

// The live wrappers of these relays: a function installed twice on one
// timeline stays registered until its last relay goes.
std::unordered_set<JSFunctionWrapper*>& liveWrappers() {
  static auto* live = new std::unordered_set<JSFunctionWrapper*>();
  return *live;
}

bool stillUsed(JSFunctionWrapper* wrapper) {
  for (JSFunctionWrapper* other : liveWrappers()) {
    if (other->owner() == wrapper->owner() && other->function() == wrapper->function()) return true;
  }
  return false;
}

// Withdraws the function from the owner's native references (when script
// may run: a live runtime, no collection under way), then frees the wrapper.
void letGo(JSFunctionWrapper* wrapper) {
  liveWrappers().erase(wrapper);
  JSContext* cx = wrapper->context();
  JSObject* main = cx ? jsb_relay_global(cx) : nullptr;
  if (main && !stillUsed(wrapper)) {
    JS::RootedObject global(cx, main);
    JSAutoRealm realm(cx, global);
    JS::AutoSaveExceptionState saved(cx);
    JS::RootedValue owner(cx, wrapper->owner());
    JS::RootedValue fn(cx, wrapper->function());
    JS::RootedValue jsb(cx);
    if (owner.isObject() && fn.isObject() && JS_GetProperty(cx, global, "jsb", &jsb) && jsb.isObject()) {
      JS::RootedObject jsbObject(cx, &jsb.toObject());
      JS::RootedValue withdraw(cx);
      JS::RootedValueArray<2> args(cx);
      args[0].set(owner);
      args[1].set(fn);
      JS::RootedValue ignored(cx);
      if (JS_GetProperty(cx, jsbObject, "unregisterNativeRef", &withdraw) &&
          JS_TypeOfValue(cx, withdraw) == JSTYPE_FUNCTION) {
        JS::Call(cx, jsb, withdraw, args, &ignored);
      }
    }
    JS_ClearPendingException(cx);
  }
  delete wrapper;
}

template <class R, class... Args>
std::function<R(Args...)> makeRelay(JSContext* cx, JS::HandleObject owner, JS::HandleValue fn) {
  if (!cx || JS_TypeOfValue(cx, fn) != JSTYPE_FUNCTION) return {};
  JS::RootedValue ownerValue(cx, owner ? JS::ObjectValue(*owner) : JS::NullValue());
  std::shared_ptr<JSFunctionWrapper> wrapper(new JSFunctionWrapper(cx, owner, fn, ownerValue), letGo);
  liveWrappers().insert(wrapper.get());
  return [wrapper](Args... args) -> R { return JsbRelay<R(Args...)>::call(*wrapper, args...); };
}

}  // namespace

std::function<void(cocostudio::timeline::Frame*)> jsb_studio_frame_relay(JSContext* cx, JS::HandleObject owner,
                                                                           JS::HandleValue fn) {
  return makeRelay<void, cocostudio::timeline::Frame*>(cx, owner, fn);
}

std::function<void()> jsb_studio_call_relay(JSContext* cx, JS::HandleObject owner, JS::HandleValue fn) {
  return makeRelay<void>(cx, owner, fn);
}
