// Calls from the extension module's forwarding objects into script.
#include "jsb_extension_forward.h"

#include <js/CallAndConstruct.h>
#include <js/GCAPI.h>
#include <js/PropertyAndElement.h>

#include "ScriptingCore.h"

JsbForwardTarget::JsbForwardTarget(JSContext* cx, JS::HandleValue owner, JS::HandleValue target) : _kept(cx) {
  _kept.setOwner(owner);
  _kept.set(0, target);
}

JSContext* JsbForwardTarget::context() const {
  JSContext* cx = _kept.context();
  ScriptingCore* core = ScriptingCore::shared();
  if (!cx || !core || core->getGlobalContext() != cx || JS::RuntimeHeapIsBusy()) return nullptr;
  return cx;
}

bool JsbForwardTarget::call(const char* name, const JS::HandleValueArray& args, JS::MutableHandleValue result,
                            bool* called) const {
  if (called) *called = false;
  JSContext* cx = context();
  if (!cx) return false;
  JS::RootedValue target(cx, _kept.get(0));
  if (!target.isObject()) return false;
  JS::RootedObject obj(cx, &target.toObject());
  JSAutoRealm realm(cx, obj);
  bool found = false;
  JS::RootedValue method(cx);
  if (!JS_HasProperty(cx, obj, name, &found) || !found || !JS_GetProperty(cx, obj, name, &method) ||
      method.isUndefined()) {
    if (JS_IsExceptionPending(cx)) ScriptingCore::reportPendingException(cx);
    return false;
  }
  bool ok = JS_CallFunctionValue(cx, obj, method, args, result);
  if (!ok) {
    result.setUndefined();
    ScriptingCore::reportPendingException(cx);
  }
  if (called) *called = ok;
  return true;
}
