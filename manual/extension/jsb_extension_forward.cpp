// Calls from the extension module's forwarding objects into script.
#include "jsb_extension_forward.h"

#include <js/CallAndConstruct.h>
#include <js/GCAPI.h>
#include <js/PropertyAndElement.h>

#include "ScriptingCore.h"
#include "jsb_callback_wrapper.h"
#include "jsb_script_entry.h"

JsbForwardTarget::JsbForwardTarget(JSContext* cx, JS::HandleValue owner, JS::HandleValue target) : _kept(cx) {
  _kept.setOwner(owner);
  _kept.set(0, target);
  // Registrations are counted: an object set again on the same view stays
  // until the forwarding object it replaces has withdrawn its own.
  _registered = owner.isObject() && target.isObject();
  if (_registered) jsb_register_native_ref(owner, target);
}

// During a collection the view's script object is being finalized and its
// references go with it; after the runtime's end there is nothing to withdraw.
JsbForwardTarget::~JsbForwardTarget() {
  JSContext* cx = _kept.context();
  if (!_registered || !cx || JS::RuntimeHeapIsBusy()) return;
  JS::RootedValue owner(cx, _kept.owner());
  JS::RootedValue target(cx, _kept.get(0));
  if (owner.isObject() && target.isObject()) jsb_unregister_native_ref(owner, target);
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
  bool ok = jsb_call_script(cx, obj, method, args, result);
  if (!ok) {
    result.setUndefined();
    ScriptingCore::reportPendingException(cx);
  }
  if (called) *called = ok;
  return true;
}
