// Input forwarding: touches, mouse events, key presses and focus changes
// handed by engine listeners and touch delegates to script handlers.
//
// Each engine object goes to the handler as its own script object when it
// has one, else as a short-lived unowned wrapper made for the call (none is
// made when the handler object does not define the handler). Only the
// wrappers made for the call are cut loose from their engine objects
// afterwards (the engine reuses or frees those objects once the event is
// over); a script's own objects stay linked.
#include <js/Array.h>

#include "ScriptingCore.h"
#include "base/CCEvent.h"
#include "base/CCTouch.h"
#include "jsb_proxy.h"
#include "jsb_templates.h"
#include "jsb_type_registry.h"
#include "ui/UIWidget.h"

namespace {

// Handler names by phase (ScriptingCore::TouchPhase, ScriptingCore::MousePhase).
const char* const kTouchHandlers[] = {"onTouchBegan", "onTouchMoved", "onTouchEnded", "onTouchCancelled"};
const char* const kTouchesHandlers[] = {"onTouchesBegan", "onTouchesMoved", "onTouchesEnded",
                                        "onTouchesCancelled"};
const char* const kMouseHandlers[] = {"", "onMouseDown", "onMouseUp", "onMouseMove", "onMouseScroll"};

// The handler of a code; the empty name (which no object defines) when the
// code has none.
template <size_t N>
const char* handlerName(const char* const (&names)[N], int code) {
  return code >= 0 && static_cast<size_t>(code) < N ? names[code] : "";
}

// The script objects handed to one handler call; the wrappers made here are
// unlinked when the call is over.
class CallWrappers {
 public:
  explicit CallWrappers(JSContext* cx) : _cx(cx), _made(cx) {}
  ~CallWrappers() {
    for (JSObject* obj : _made)
      if (ProxyRecord* record = jsb_find_proxy_by_jsobject(obj)) jsb_unlink_proxy(record);
  }
  CallWrappers(const CallWrappers&) = delete;
  CallWrappers& operator=(const CallWrappers&) = delete;

  // The object of `native` (static type T, class from its dynamic type), or
  // null when there is none and none can be made.
  template <class T>
  JS::Value wrap(T* native) {
    if (!native) return JS::NullValue();
    if (JSObject* existing = jsb_find_jsobject_of_native(static_cast<cocos2d::Ref*>(native)))
      return JS::ObjectValue(*existing);
    JSObject* made = jsb_new_unowned_wrapper(_cx, static_cast<cocos2d::Ref*>(native),
                                             jsb_find_type_record<T>(native), jsb_dynamic_type_name<T>(native));
    if (!made) {
      JS_ClearPendingException(_cx);
      return JS::NullValue();
    }
    if (!_made.append(made)) {
      // Not tracked, so not handed out: it would outlive the call linked.
      JS::RootedObject orphan(_cx, made);
      if (ProxyRecord* record = jsb_find_proxy_by_jsobject(orphan)) jsb_unlink_proxy(record);
      JS_ClearPendingException(_cx);
      return JS::NullValue();
    }
    return JS::ObjectValue(*made);
  }

  // A new array of the touches' objects, in order; stops at the first
  // element that cannot be stored.
  JS::Value touchArray(const std::vector<cocos2d::Touch*>& touches) {
    JS::RootedObject array(_cx, JS::NewArrayObject(_cx, 0));
    if (!array) {
      JS_ClearPendingException(_cx);
      return JS::NullValue();
    }
    JS::RootedValue element(_cx);
    uint32_t index = 0;
    for (cocos2d::Touch* touch : touches) {
      element = wrap(touch);
      if (!JS_SetElement(_cx, array, index, element)) {
        JS_ClearPendingException(_cx);
        break;
      }
      ++index;
    }
    return JS::ObjectValue(*array);
  }

 private:
  JSContext* _cx;
  JS::RootedObjectVector _made;
};

}  // namespace

// --- listener forwarders ---------------------------------------------------------

// The common frame of the listener forwarders: the main global's realm, the
// listener's script object, the call and the report of its failure.
#define JSB_INPUT_PREAMBLE(cx, owner, listener)                               \
  JSContext* cx = _cx;                                                        \
  if (!cx || !getGlobalObject() || JS::RuntimeHeapIsBusy()) return false;   \
  JS::RootedObject globalObj(cx, getGlobalObject());                          \
  JSAutoRealm realm(cx, globalObj);                                           \
  JS::RootedValue owner(cx);                                                  \
  if (JSObject* found = jsb_find_jsobject_of_native(static_cast<cocos2d::Ref*>(listener))) owner.setObject(*found)

namespace {

bool finishCall(JSContext* cx, bool ok) {
  if (!ok) ScriptingCore::reportPendingException(cx);
  return ok;
}

// The handler `name` of `owner`: false when the owner does not define it (or
// defines it as undefined), so no call is made and no wrapper is needed.
bool findHandler(JSContext* cx, JS::HandleValue owner, const char* name, JS::MutableHandleValue handler) {
  handler.setUndefined();
  if (!owner.isObject() || !*name) return false;
  JS::RootedObject obj(cx, &owner.toObject());
  if (!JS_GetProperty(cx, obj, name, handler)) {
    ScriptingCore::reportPendingException(cx);
    return false;
  }
  return !handler.isUndefined();
}

// Calls a handler found by findHandler on its owner; a failure is reported
// and cleared.
bool callHandler(JSContext* cx, JS::HandleValue owner, JS::HandleValue handler, const JS::HandleValueArray& args,
                 JS::MutableHandleValue result) {
  return finishCall(cx, JS::Call(cx, owner, handler, args, result));
}

}  // namespace

bool ScriptingCore::forwardTouch(void* listener, int code, cocos2d::Touch* touch, cocos2d::Event* event,
                                 JS::MutableHandleValue result) {
  JSB_INPUT_PREAMBLE(cx, owner, listener);
  JS::RootedValue handler(cx);
  if (!findHandler(cx, owner, handlerName(kTouchHandlers, code), &handler)) return false;
  CallWrappers wrappers(cx);
  JS::RootedValueArray<2> args(cx);
  args[0].set(wrappers.wrap(touch));
  args[1].set(wrappers.wrap(event));
  return callHandler(cx, owner, handler, args, result);
}

bool ScriptingCore::forwardTouchNoResult(void* listener, int code, cocos2d::Touch* touch, cocos2d::Event* event) {
  if (!_cx) return false;
  JS::RootedValue ignored(_cx);
  return forwardTouch(listener, code, touch, event, &ignored);
}

bool ScriptingCore::forwardTouches(void* listener, int code, const std::vector<cocos2d::Touch*>& touches,
                                   cocos2d::Event* event, JS::MutableHandleValue result) {
  JSB_INPUT_PREAMBLE(cx, owner, listener);
  JS::RootedValue handler(cx);
  if (!findHandler(cx, owner, handlerName(kTouchesHandlers, code), &handler)) return false;
  CallWrappers wrappers(cx);
  JS::RootedValueArray<2> args(cx);
  args[0].set(wrappers.touchArray(touches));
  args[1].set(wrappers.wrap(event));
  return callHandler(cx, owner, handler, args, result);
}

bool ScriptingCore::forwardTouchesNoResult(void* listener, int code, const std::vector<cocos2d::Touch*>& touches,
                                           cocos2d::Event* event) {
  if (!_cx) return false;
  JS::RootedValue ignored(_cx);
  return forwardTouches(listener, code, touches, event, &ignored);
}

bool ScriptingCore::forwardMouse(void* listener, int code, cocos2d::Event* event, JS::MutableHandleValue result) {
  JSB_INPUT_PREAMBLE(cx, owner, listener);
  JS::RootedValue handler(cx);
  if (!findHandler(cx, owner, handlerName(kMouseHandlers, code), &handler)) return false;
  CallWrappers wrappers(cx);
  JS::RootedValueArray<1> args(cx);
  args[0].set(wrappers.wrap(event));
  return callHandler(cx, owner, handler, args, result);
}

bool ScriptingCore::forwardMouseNoResult(void* listener, int code, cocos2d::Event* event) {
  if (!_cx) return false;
  JS::RootedValue ignored(_cx);
  return forwardMouse(listener, code, event, &ignored);
}

bool ScriptingCore::forwardKeyboard(void* listener, int keyCode, bool pressed, cocos2d::Event* event) {
  JSB_INPUT_PREAMBLE(cx, owner, listener);
  JS::RootedValue handler(cx), ignored(cx);
  if (!findHandler(cx, owner, pressed ? "_onKeyPressed" : "_onKeyReleased", &handler)) return false;
  CallWrappers wrappers(cx);
  JS::RootedValueArray<2> args(cx);
  args[0].setInt32(keyCode);
  args[1].set(wrappers.wrap(event));
  return callHandler(cx, owner, handler, args, &ignored);
}

bool ScriptingCore::forwardFocus(void* listener, cocos2d::ui::Widget* losing, cocos2d::ui::Widget* gaining) {
  JSB_INPUT_PREAMBLE(cx, owner, listener);
  JS::RootedValue handler(cx), ignored(cx);
  if (!findHandler(cx, owner, "onFocusChanged", &handler)) return false;
  CallWrappers wrappers(cx);
  JS::RootedValueArray<2> args(cx);
  args[0].set(wrappers.wrap(losing));
  args[1].set(wrappers.wrap(gaining));
  return callHandler(cx, owner, handler, args, &ignored);
}

#undef JSB_INPUT_PREAMBLE

// --- touch-delegate forwarders ---------------------------------------------------

bool ScriptingCore::forwardDelegateTouchForResult(int code, cocos2d::Touch* touch, JS::HandleObject handler,
                                                  JS::MutableHandleValue result) {
  JSContext* cx = _cx;
  if (!cx || !handler || JS::RuntimeHeapIsBusy()) return true;
  JSAutoRealm realm(cx, handler);
  JS::RootedValue owner(cx, JS::ObjectValue(*handler)), method(cx);
  if (!findHandler(cx, owner, handlerName(kTouchHandlers, code), &method)) return true;
  CallWrappers wrappers(cx);
  JS::RootedValueArray<1> args(cx);
  args[0].set(wrappers.wrap(touch));
  callHandler(cx, owner, method, args, result);
  return true;
}

bool ScriptingCore::forwardDelegateTouch(int code, cocos2d::Touch* touch, JS::HandleObject handler) {
  if (!_cx) return true;
  JS::RootedValue ignored(_cx);
  return forwardDelegateTouchForResult(code, touch, handler, &ignored);
}

bool ScriptingCore::forwardDelegateTouches(int code, const std::vector<cocos2d::Touch*>& touches,
                                           JS::HandleObject handler) {
  JSContext* cx = _cx;
  if (!cx || !handler || JS::RuntimeHeapIsBusy()) return true;
  JSAutoRealm realm(cx, handler);
  JS::RootedValue owner(cx, JS::ObjectValue(*handler)), method(cx), ignored(cx);
  if (!findHandler(cx, owner, handlerName(kTouchesHandlers, code), &method)) return true;
  CallWrappers wrappers(cx);
  JS::RootedValueArray<1> args(cx);
  args[0].set(wrappers.touchArray(touches));
  callHandler(cx, owner, method, args, &ignored);
  return true;
}
