// Input forwarding: touches, mouse events, key presses and focus changes
// handed by engine listeners and touch delegates to script handlers.
//
// Each engine object goes to the handler as its own script object when it
// has one, else as a short-lived unowned wrapper (none is made when the
// handler object does not define the handler). Only the wrappers made here
// are cut loose from their engine objects afterwards (the engine reuses or
// frees those objects once the event is over); a script's own objects stay
// linked. Inside an event dispatch the wrappers live until that dispatch is
// over: every handler of the dispatch gets the same touch and event objects,
// made once for the dispatch rather than once per handler. Outside a
// dispatch they go when the call is over.
#include <js/Array.h>
#include <js/GCVector.h>
#include <jsfriendapi.h>
#include <mozilla/Maybe.h>

#include <memory>
#include <new>
#include <vector>

#include "ScriptingCore.h"
#include "base/CCEvent.h"
#include "base/CCEventDispatcher.h"
#include "base/CCTouch.h"
#include "jsb_method_lookup.h"
#include "jsb_proxy.h"
#include "jsb_templates.h"
#include "jsb_type_registry.h"
#include "ui/UIWidget.h"
#include "jsb_script_entry.h"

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

// Unlinks a wrapper made for a call (unless a handler bound it to a native
// of its own since).
void unlinkWrapper(JSObject* obj) { jsb_unlink_borrowed_proxy(jsb_find_proxy_by_jsobject(obj)); }

// What the host keeps for its runtime: the wrappers kept until the current
// dispatch is over, and the keys of the handler names. Both go with the
// runtime (the host's teardown calls ScriptingCore::dropInputState).
using ObjectList = JS::GCVector<JSObject*, 8, js::SystemAllocPolicy>;
struct InputState {
  JSContext* cx = nullptr;
  std::unique_ptr<JS::PersistentRooted<ObjectList>> dispatchWrappers;
  // For each of dispatchWrappers, in order: its native and the dispatch
  // depth it was made at.
  std::vector<const void*> dispatchNatives;
  std::vector<int> dispatchDepths;
  // Handler names (string constants of this file), their keys and where
  // handler objects keep them; a handful.
  struct HandlerName {
    const char* name;
    JS::PropertyKey key;
    std::unique_ptr<JsbMethodLookup> lookup;
  };
  std::vector<HandlerName> handlerKeys;
};

InputState g_input;

InputState& inputState() { return g_input; }

// Unlinks the wrappers made by dispatches deeper than `depth`.
void unlinkDispatchWrappers(int depth) {
  InputState& state = inputState();
  if (!state.dispatchWrappers) return;
  ObjectList& list = state.dispatchWrappers->get();
  size_t kept = 0;
  for (size_t i = 0; i < list.length(); ++i) {
    if (state.dispatchDepths[i] > depth) {
      unlinkWrapper(list[i]);
      continue;
    }
    list[kept] = list[i];
    state.dispatchNatives[kept] = state.dispatchNatives[i];
    state.dispatchDepths[kept] = state.dispatchDepths[i];
    ++kept;
  }
  list.shrinkTo(kept);
  state.dispatchNatives.resize(kept);
  state.dispatchDepths.resize(kept);
}

void forgetInputState(JSContext*) {
  InputState& state = inputState();
  unlinkDispatchWrappers(-1);
  state.dispatchWrappers.reset();
  state.handlerKeys.clear();
  state.cx = nullptr;
}

// The state of `cx` (made anew for a new runtime).
InputState& inputStateFor(JSContext* cx) {
  InputState& state = inputState();
  if (MOZ_UNLIKELY(state.cx != cx)) {
    forgetInputState(state.cx);
    state.cx = cx;
  }
  return state;
}

// Keeps the wrappers (of `natives`, in order) until the dispatch is over;
// those that cannot be kept are unlinked now.
void keepForDispatch(JSContext* cx, JS::HandleObjectVector made, const std::vector<const void*>& natives) {
  InputState& state = inputStateFor(cx);
  if (!state.dispatchWrappers) state.dispatchWrappers = std::make_unique<JS::PersistentRooted<ObjectList>>(cx);
  ObjectList& list = state.dispatchWrappers->get();
  const int depth = cocos2d::EventDispatcher::dispatchDepth();
  for (size_t i = 0; i < made.length(); ++i) {
    if (list.append(made[i])) {
      try {
        state.dispatchNatives.push_back(natives[i]);
        state.dispatchDepths.push_back(depth);
      } catch (const std::bad_alloc&) {
        // Untracked it could not be let go of later: let go of it now.
        state.dispatchNatives.resize(list.length() - 1);
        state.dispatchDepths.resize(list.length() - 1);
        list.popBack();
        unlinkWrapper(made[i]);
      }
    } else {
      unlinkWrapper(made[i]);
    }
  }
}

// The wrapper made earlier in this dispatch for `native`, if it is still
// linked to it. (A nested dispatch's event may be gone by now, and another
// object made at its address: its old wrapper was unlinked when it died.)
JSB_HOT_INLINE JSObject* keptForDispatch(const void* native) {
  InputState& state = inputState();
  // Natives are tracked only alongside their kept wrappers.
  const size_t count = state.dispatchNatives.size();
  const void* const* natives = state.dispatchNatives.data();
  for (size_t i = 0; i < count; ++i) {
    if (natives[i] != native) continue;
    JSObject* obj = state.dispatchWrappers->get()[i];
    ProxyRecord* record = jsb_find_proxy_by_jsobject(obj);
    if (record && record->ptr == native) return obj;
  }
  return nullptr;
}

// The key of a handler name (a string constant of this file), pinned once
// per runtime; a void key when it cannot be made.
JSB_HOT_INLINE InputState::HandlerName* handlerEntry(JSContext* cx, const char* name) {
  InputState& state = inputStateFor(cx);
  for (auto& entry : state.handlerKeys)
    if (entry.name == name) return &entry;
  JSString* atom = JS_AtomizeAndPinString(cx, name);
  if (!atom) {
    JS_ClearPendingException(cx);
    return nullptr;
  }
  try {
    state.handlerKeys.push_back({name, JS::PropertyKey::fromPinnedString(atom), nullptr});
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  return &state.handlerKeys.back();
}

JS::PropertyKey handlerKey(JSContext* cx, const char* name) {
  InputState::HandlerName* entry = handlerEntry(cx, name);
  return entry ? entry->key : JS::PropertyKey::Void();
}

// The script objects handed to one handler call; the wrappers made here are
// unlinked when the call is over, or when the dispatch is over for a call
// made during one.
class CallWrappers {
 public:
  explicit CallWrappers(JSContext* cx) : _cx(cx), _made(cx) {}
  ~CallWrappers() {
    if (_made.empty()) return;
    if (cocos2d::EventDispatcher::dispatchDepth() > 0) {
      keepForDispatch(_cx, _made, _madeNatives);
      return;
    }
    for (JSObject* obj : _made) unlinkWrapper(obj);
  }
  CallWrappers(const CallWrappers&) = delete;
  CallWrappers& operator=(const CallWrappers&) = delete;

  // The object of `native` (static type T, class from its dynamic type), or
  // null when there is none and none can be made.
  template <class T>
  JS::Value wrap(T* native) {
    if (!native) return JS::NullValue();
    auto* ref = static_cast<cocos2d::Ref*>(native);
    if (JSObject* kept = keptForDispatch(ref)) return JS::ObjectValue(*kept);
    if (JSObject* existing = jsb_find_jsobject_of_native(ref)) return JS::ObjectValue(*existing);
    JSObject* made = jsb_new_unowned_wrapper(_cx, static_cast<cocos2d::Ref*>(native),
                                             jsb_find_type_record<T>(native), jsb_dynamic_type_name<T>(native));
    if (!made) {
      JS_ClearPendingException(_cx);
      return JS::NullValue();
    }
    if (!_made.append(made) || !pushNative(ref)) {
      if (_made.length() > _madeNatives.size()) _made.popBack();
      // Not tracked, so not handed out: it would outlive the call linked.
      unlinkWrapper(made);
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
  bool pushNative(const void* native) {
    try {
      _madeNatives.push_back(native);
      return true;
    } catch (const std::bad_alloc&) {
      return false;
    }
  }

  JSContext* _cx;
  JS::RootedObjectVector _made;
  std::vector<const void*> _madeNatives;  // the natives of _made, in order
};

}  // namespace

void ScriptingCore::dropInputState(JSContext* cx) { forgetInputState(cx); }

JS::PropertyKey ScriptingCore::handlerKey(JSContext* cx, const char* name) { return ::handlerKey(cx, name); }

// --- listener forwarders ---------------------------------------------------------

// The common frame of the listener forwarders: the main global's realm
// (entered unless the dispatch already runs in it), the listener's script
// object, the call and the report of its failure.
#define JSB_INPUT_PREAMBLE(cx, owner, listener)                               \
  JSContext* cx = _cx;                                                        \
  JSObject* globalFound = getGlobalObject();                                  \
  if (!cx || !globalFound || JS::RuntimeHeapIsBusy()) return false;           \
  JS::RootedObject globalObj(cx, globalFound);                                \
  mozilla::Maybe<JSAutoRealm> realm;                                          \
  if (js::GetContextRealm(cx) != js::GetNonCCWObjectRealm(globalFound))       \
    realm.emplace(cx, globalObj);                                             \
  JS::RootedValue owner(cx);                                                  \
  if (JSObject* found = jsb_find_jsobject_of_native(static_cast<cocos2d::Ref*>(listener))) owner.setObject(*found)

namespace {

bool finishCall(JSContext* cx, bool ok) {
  if (!ok) ScriptingCore::reportPendingException(cx);
  return ok;
}

// The handler `name` of `owner`: false when the owner does not define it as
// a function, so no call is made and no wrapper is needed.
bool findHandler(JSContext* cx, JS::HandleValue owner, const char* name, JS::MutableHandleValue handler) {
  handler.setUndefined();
  if (!owner.isObject() || !*name) return false;
  InputState::HandlerName* entry = handlerEntry(cx, name);
  if (!entry) return false;
  if (!entry->lookup) entry->lookup.reset(new (std::nothrow) JsbMethodLookup());
  JS::Value remembered;
  if (entry->lookup && entry->lookup->peek(&owner.toObject(), &remembered)) {
    handler.set(remembered);
  } else {
    JS::RootedObject obj(cx, &owner.toObject());
    // A pinned atom: its key needs no rooting.
    JS::HandleId key = JS::HandleId::fromMarkedLocation(&entry->key);
    bool read = entry->lookup ? entry->lookup->get(cx, obj, key, handler) : JS_GetPropertyById(cx, obj, key, handler);
    if (!read) {
      ScriptingCore::reportPendingException(cx);
      return false;
    }
  }
  // A handler that is not a function is absent (see callOwnerMethodForResult).
  return handler.isObject() && JS::IsCallable(&handler.toObject());
}

// Calls a handler found by findHandler on its owner; a failure is reported
// and cleared.
bool callInputHandler(JSContext* cx, JS::HandleValue owner, JS::HandleValue handler, const JS::HandleValueArray& args,
                 JS::MutableHandleValue result) {
  return finishCall(cx, jsb_call_script(cx, owner, handler, args, result));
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
  return callInputHandler(cx, owner, handler, args, result);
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
  return callInputHandler(cx, owner, handler, args, result);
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
  return callInputHandler(cx, owner, handler, args, result);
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
  return callInputHandler(cx, owner, handler, args, &ignored);
}

bool ScriptingCore::forwardFocus(void* listener, cocos2d::ui::Widget* losing, cocos2d::ui::Widget* gaining) {
  JSB_INPUT_PREAMBLE(cx, owner, listener);
  JS::RootedValue handler(cx), ignored(cx);
  if (!findHandler(cx, owner, "onFocusChanged", &handler)) return false;
  CallWrappers wrappers(cx);
  JS::RootedValueArray<2> args(cx);
  args[0].set(wrappers.wrap(losing));
  args[1].set(wrappers.wrap(gaining));
  return callInputHandler(cx, owner, handler, args, &ignored);
}

#undef JSB_INPUT_PREAMBLE

void ScriptingCore::eventDispatchFinished() {
  unlinkDispatchWrappers(cocos2d::EventDispatcher::dispatchDepth());
}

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
  callInputHandler(cx, owner, method, args, result);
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
  callInputHandler(cx, owner, method, args, &ignored);
  return true;
}
