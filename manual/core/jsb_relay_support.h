#pragma once
// The two halves of a callback relay: the shared function wrapper a relay
// owns, and one call of it from the engine.
#include <jsapi.h>

#include <memory>

#include "ScriptingCore.h"
#include "jsb_function_wrapper.h"

// The wrapper of `fn` with `owner` as this-object and owner, or null when
// `fn` is not a function (the relay is then an empty callback).
inline std::shared_ptr<JSFunctionWrapper> jsb_relay_function(JSContext* cx, JS::HandleObject owner,
                                                             JS::HandleValue fn) {
  if (!cx || JS_TypeOfValue(cx, fn) != JSTYPE_FUNCTION) return nullptr;
  JS::RootedValue ownerValue(cx, owner ? JS::ObjectValue(*owner) : JS::NullValue());
  return std::make_shared<JSFunctionWrapper>(cx, owner, fn, ownerValue);
}

// One call from the engine: in the main global's realm, `fill` converts the
// engine's arguments into the N values; a failed call is reported and
// cleared. Whether the call ran and succeeded; `truthy`, when given, gets
// the result under the script ToBoolean rules.
template <size_t N, class Fill>
bool jsb_relay_call(JSFunctionWrapper& wrapper, Fill fill, bool* truthy = nullptr) {
  JSContext* cx = wrapper.context();
  ScriptingCore* core = ScriptingCore::shared();
  if (!cx || cx != core->getGlobalContext() || !core->getGlobalObject() || JS::RuntimeHeapIsBusy()) return false;
  JS::RootedObject global(cx, core->getGlobalObject());
  JSAutoRealm realm(cx, global);
  JS::RootedValueArray<N> argv(cx);
  fill(cx, argv);
  JS::RootedValue rval(cx);
  if (!wrapper.callWithThis(argv, &rval)) {
    ScriptingCore::reportPendingException(cx);
    return false;
  }
  if (truthy) *truthy = JS::ToBoolean(rval);
  return true;
}
