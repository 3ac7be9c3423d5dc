#include "jsb_relay.h"

#include "ScriptingCore.h"
#include "base/CCExceptionText.h"

std::shared_ptr<JSFunctionWrapper> jsb_relay_wrapper(JSContext* cx, JS::HandleObject owner, JS::HandleValue fn) {
  if (!cx || JS_TypeOfValue(cx, fn) != JSTYPE_FUNCTION) return nullptr;
  JS::RootedValue ownerValue(cx, owner ? JS::ObjectValue(*owner) : JS::NullValue());
  return std::make_shared<JSFunctionWrapper>(cx, owner, fn, ownerValue);
}

JSObject* jsb_relay_global(JSContext* cx) {
  ScriptingCore* core = ScriptingCore::shared();
  if (!cx || cx != core->getGlobalContext() || JS::RuntimeHeapIsBusy()) return nullptr;
  return core->getGlobalObject();
}

bool jsb_relay_invoke(JSContext* cx, JSFunctionWrapper& wrapper, const JS::HandleValueArray& argv,
                      JS::MutableHandleValue rval) {
  if (wrapper.callWithThis(argv, rval)) return true;
  ScriptingCore::reportPendingException(cx);
  return false;
}

void jsb_relay_threw(JSContext* cx) {
  cocos2d::logCaughtException("jsb: a script callback failed");
  if (cx && JS_IsExceptionPending(cx)) JS_ClearPendingException(cx);
}
