// Native references and the callback wrapper.
#include "jsb_callback_wrapper.h"

#include <js/GCAPI.h>

#include "ScriptingCore.h"
#include "cocos2d_specifics.h"
#include "jsb_host_state.h"
#include "jsb_proxy.h"

namespace {

bool isSet(const JS::Value& v) { return !v.isNullOrUndefined(); }

// Runs `body(cx, jsb)` inside the main global's realm with the `jsb`
// object (made when undefined); nothing when there is no runtime, a
// collection is running, or `jsb` holds null.
template <class F>
void withJsb(F body) {
  JSContext* cx = jsb_host_context();
  if (!cx || !jsb_host_global() || JS::RuntimeHeapIsBusy()) return;
  JS::RootedObject global(cx, jsb_host_global());
  JSAutoRealm realm(cx, global);
  JS::RootedObject jsb(cx);
  jsb_obtain_namespace_object(cx, global, "jsb", &jsb);
  if (jsb) body(cx, jsb);
}

void callJsb(JSContext* cx, JS::HandleObject jsb, const char* name, JS::HandleValue a, JS::HandleValue b) {
  JS::RootedValueArray<2> args(cx);
  args[0].set(a);
  args[1].set(b);
  JS::RootedValue jsbValue(cx, JS::ObjectValue(*jsb));
  JS::RootedValue result(cx);
  // A failing script side is reported here: the native that got here goes on.
  if (!ScriptingCore::shared()->callOwnerMethodForResult(jsbValue, name, args, &result))
    ScriptingCore::reportPendingException(cx);
}

bool hasProxy(const JS::Value& v) { return v.isObject() && jsb_find_proxy_by_jsobject(&v.toObject()); }

}  // namespace

void jsb_register_native_ref(JS::HandleValue owner, JS::HandleValue target) {
  if (!target.isObject()) return;
  withJsb([&](JSContext* cx, JS::HandleObject jsb) { callJsb(cx, jsb, "registerNativeRef", owner, target); });
}

void jsb_unregister_native_ref(JS::HandleValue owner, JS::HandleValue target) {
  if (!target.isObject()) return;
  if (!hasProxy(owner) || !hasProxy(target)) return;
  withJsb([&](JSContext* cx, JS::HandleObject jsb) { callJsb(cx, jsb, "unregisterNativeRef", owner, target); });
}

void jsb_withdraw_native_ref(JS::HandleValue owner, JS::HandleValue target) {
  if (!target.isObject()) return;
  withJsb([&](JSContext* cx, JS::HandleObject jsb) { callJsb(cx, jsb, "unregisterNativeRef", owner, target); });
}

static void rootRefCall(JS::HandleValue target, const char* name) {
  withJsb([&](JSContext* cx, JS::HandleObject jsb) {
    JS::RootedObject root(cx);
    jsb_obtain_namespace_object(cx, jsb, "_root", &root);
    JS::RootedValue rootValue(cx, root ? JS::ObjectValue(*root) : JS::NullValue());
    callJsb(cx, jsb, name, rootValue, target);
  });
}

void jsb_register_root_ref(JS::HandleValue target) {
  if (!target.isObject()) return;
  rootRefCall(target, "registerNativeRef");
}

void jsb_unregister_root_ref(JS::HandleValue target) {
  if (!hasProxy(target)) return;
  rootRefCall(target, "unregisterNativeRef");
}

// =============================================================================

JSCallbackWrapper::JSCallbackWrapper(JS::HandleValue owner) {
  _values.setOwner(owner);
  for (int i = 0; i < JSBKeptValues::kValueCount; ++i) _values.set(i, JS::NullValue());
}

JSCallbackWrapper::JSCallbackWrapper() {
  JSContext* cx = jsb_host_context();
  if (cx && !JS::RuntimeHeapIsBusy()) {
    JS::RootedObject root(cx);
    jsb_obtain_object_at_path("jsb._root", &root);
    _values.setOwner(root ? JS::ObjectValue(*root) : JS::NullValue());
  }
  for (int i = 0; i < JSBKeptValues::kValueCount; ++i) _values.set(i, JS::NullValue());
}

JSCallbackWrapper::~JSCallbackWrapper() {
  JSContext* cx = _values.context();
  if (!cx || JS::RuntimeHeapIsBusy()) return;
  JS::RootedValue owner(cx, _values.owner());
  if (!isSet(owner)) return;
  JS::RootedValue v(cx);
  for (int index : {kFunction, kThis, kExtra}) {
    v = _values.get(index);
    if (isSet(v)) jsb_unregister_native_ref(owner, v);
  }
}

void JSCallbackWrapper::store(int index, JS::HandleValue value) {
  JSContext* cx = _values.context();
  if (!cx) return;
  JS::RootedValue owner(cx, _values.owner());
  if (isSet(owner)) {
    JS::RootedValue current(cx, _values.get(index));
    if (isSet(current)) jsb_unregister_native_ref(owner, current);
    jsb_register_native_ref(owner, value);
  }
  if (isSet(value)) _values.set(index, value);
}

void JSCallbackWrapper::storeCallbackFunction(JS::HandleValue value) { store(kFunction, value); }
void JSCallbackWrapper::storeCallbackThis(JS::HandleValue value) { store(kThis, value); }
void JSCallbackWrapper::storeExtraValue(JS::HandleValue value) { store(kExtra, value); }
