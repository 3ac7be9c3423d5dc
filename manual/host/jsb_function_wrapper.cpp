// The script function wrapper of engine callbacks.
#include "jsb_function_wrapper.h"

#include <js/CallAndConstruct.h>
#include <js/GCAPI.h>

#include "cocos2d_specifics.h"
#include "jsb_callback_wrapper.h"
#include "jsb_host_state.h"
#include "jsb_proxy.h"
#include "jsb_script_entry.h"

// The slots are filled before registerValues() runs, because it reads the owner, the this-object
// and the function back out of _values.
JSFunctionWrapper::JSFunctionWrapper(JSContext* cx, JS::HandleObject jsthis, JS::HandleValue fval,
                                     JS::HandleValue owner)
    : _values(cx) {
  _values.setOwner(owner);
  // Remembered because a collected this-object later reads as no object, just like one that was
  // not given; this flag tells the two apart.
  _hasThis = jsthis != nullptr;
  _values.set(kThis, jsthis ? JS::ObjectValue(*jsthis) : JS::NullValue());
  _values.set(kFunction, fval);
  _functionWasObject = fval.isObject();
  registerValues();
}

JSFunctionWrapper::JSFunctionWrapper(JSContext* cx, JS::HandleObject jsthis, JS::HandleValue fval)
    : _values(cx) {
  JS::RootedObject root(cx);
  // The lookup reads script objects, which must not happen while the collector runs; root then
  // stays null and the wrapper has no owner.
  if (!JS::RuntimeHeapIsBusy()) jsb_obtain_object_at_path("jsb._root", &root);
  _values.setOwner(root ? JS::ObjectValue(*root) : JS::NullValue());
  _hasThis = jsthis != nullptr;
  _values.set(kThis, jsthis ? JS::ObjectValue(*jsthis) : JS::NullValue());
  _values.set(kFunction, fval);
  _functionWasObject = fval.isObject();
  if (root) registerValues();
}

void JSFunctionWrapper::registerValues() {
  JSContext* cx = _values.context();
  if (!cx) return;
  JS::RootedValue owner(cx, _values.owner());
  JS::RootedValue v(cx, _values.get(kThis));
  if (_hasThis) jsb_register_native_ref(owner, v);
  v = _values.get(kFunction);
  if (!v.isNullOrUndefined()) jsb_register_native_ref(owner, v);
}

// Does nothing once the runtime is gone or while the collector runs, since unregistering works on
// script values.
JSFunctionWrapper::~JSFunctionWrapper() {
  JSContext* cx = _values.context();
  if (!cx || JS::RuntimeHeapIsBusy()) return;
  JS::RootedValue owner(cx, _values.owner());
  if (owner.isNullOrUndefined()) return;
  JS::RootedValue v(cx, _values.get(kThis));
  if (_hasThis && v.isObject()) jsb_unregister_native_ref(owner, v);
  v = _values.get(kFunction);
  if (!v.isNullOrUndefined()) jsb_unregister_native_ref(owner, v);
}

// Withdraws both values from the old owner, then registers them with the new one. The old owner is
// read first, and setOwner() must precede registerValues(), which takes the owner from _values. An
// owner that is not an object changes nothing.
void JSFunctionWrapper::adoptOwner(JS::HandleValue owner) {
  JSContext* cx = _values.context();
  if (!cx || JS::RuntimeHeapIsBusy() || !owner.isObject()) return;
  JS::RootedValue old(cx, _values.owner());
  if (old == owner) return;
  JS::RootedValue v(cx);
  if (!old.isNullOrUndefined()) {
    v = _values.get(kThis);
    if (_hasThis && v.isObject()) jsb_withdraw_native_ref(old, v);
    v = _values.get(kFunction);
    if (!v.isNullOrUndefined()) jsb_withdraw_native_ref(old, v);
  }
  _values.setOwner(owner);
  registerValues();
}

// This wrapper keeps its own registrations; the new one makes its own under `owner`.
std::shared_ptr<JSFunctionWrapper> JSFunctionWrapper::keptBy(JS::HandleObject owner) const {
  JSContext* cx = _values.context();
  if (!cx || !owner || JS::RuntimeHeapIsBusy()) return nullptr;
  JS::RootedValue fn(cx, _values.get(kFunction));
  JS::RootedObject self(cx, thisObject());
  if ((_hasThis && !self) || (_functionWasObject && !fn.isObject())) return nullptr;
  JS::RootedValue ownerValue(cx, JS::ObjectValue(*owner));
  return std::make_shared<JSFunctionWrapper>(cx, self, fn, ownerValue);
}

// The pointer is not rooted, so callers root it before anything that may collect.
JSObject* JSFunctionWrapper::thisObject() const {
  JS::Value v = _values.get(kThis);
  return v.isObject() ? &v.toObject() : nullptr;
}

bool JSFunctionWrapper::callWithThis(unsigned argc, JS::Value* argv, JS::MutableHandleValue rval) {
  return callWithThis(JS::HandleValueArray::fromMarkedLocation(argc, argv), rval);
}

bool JSFunctionWrapper::callWithThis(const JS::HandleValueArray& args, JS::MutableHandleValue rval) {
  JSContext* cx = _values.context();
  if (!cx || JS::RuntimeHeapIsBusy()) return false;
  JSObject* global = jsb_host_global();
  if (!global) global = JS::CurrentGlobalOrNull(cx);
  if (!global) return false;
  JSAutoRealm realm(cx, global);
  JS::RootedValue fn(cx, _values.get(kFunction));
  JS::RootedObject self(cx, thisObject());
  // A function or this-object that the collector took is never called.
  if (_hasThis && !self) return false;
  // Tells a collected function from a value that was not callable to begin with. A wrapper made
  // with the number 5 has _functionWasObject false, passes this test and raises the error below; a
  // collected function returns false here with nothing pending.
  if (_functionWasObject && !fn.isObject()) return false;
  // Raised here, cheaply: the engine's own message would be built from the
  // value's text (minutes for a huge array, script for a toString).
  if (!fn.isObject() || !JS::IsCallable(&fn.toObject())) {
    JS_ReportErrorASCII(cx, "the callback is not a function");
    return false;
  }
  return jsb_call_script(cx, self, fn, args, rval);
}
