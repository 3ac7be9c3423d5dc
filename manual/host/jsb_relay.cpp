/*
 * Creates the wrapper that backs a relay and later runs its function; while a result scope is
 * open, new wrappers are also offered to it, and its destructor passes the native's result to
 * those it kept.
 */
#include "jsb_relay.h"

#include "ScriptingCore.h"

namespace {
JsbRelaysToResult* g_relaysToResult = nullptr;
}

JsbRelaysToResult::JsbRelaysToResult(JSContext* cx, JS::HandleObject self, JS::MutableHandleValue rval)
    : _cx(cx), _self(self), _rval(rval), _outer(g_relaysToResult) {
  g_relaysToResult = this;
}

JsbRelaysToResult::~JsbRelaysToResult() {
  // Restored before the early return, so a failed native also leaves the outer scope current.
  g_relaysToResult = _outer;
  if (_made.empty() || !_rval.isObject() || JS_IsExceptionPending(_cx)) return;
  JS::RootedValue owner(_cx, _rval);
  for (auto& wrapper : _made) wrapper->adoptOwner(owner);
}

JsbRelaysToResult* JsbRelaysToResult::current() { return g_relaysToResult; }

std::shared_ptr<JSFunctionWrapper> jsb_relay_wrapper(JSContext* cx, JS::HandleObject owner, JS::HandleValue fn) {
  if (!cx || JS_TypeOfValue(cx, fn) != JSTYPE_FUNCTION) return nullptr;
  // A null owner cannot be dereferenced, so it becomes a null value.
  JS::RootedValue ownerValue(cx, owner ? JS::ObjectValue(*owner) : JS::NullValue());
  auto wrapper = std::make_shared<JSFunctionWrapper>(cx, owner, fn, ownerValue);
  // Only the innermost scope is asked; a wrapper it declines isn't passed outwards.
  if (JsbRelaysToResult* scope = JsbRelaysToResult::current()) scope->add(owner, wrapper);
  return wrapper;
}

JSObject* jsb_relay_global(JSContext* cx) {
  ScriptingCore* core = ScriptingCore::shared();
  if (!cx || cx != core->getGlobalContext() || JS::RuntimeHeapIsBusy()) return nullptr;
  return core->getGlobalObject();
}

bool jsb_relay_invoke(JSContext* cx, JSFunctionWrapper& wrapper, const JS::HandleValueArray& argv,
                      JS::MutableHandleValue rval) {
  if (wrapper.callWithThis(argv, rval)) return true;
  // Left pending, the exception would surface in unrelated script work later.
  ScriptingCore::reportPendingException(cx);
  return false;
}
