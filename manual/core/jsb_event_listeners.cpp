/*
 * Connects engine input listeners to handler methods on their script objects. A factory creates a
 * listener, fills its callback slots with relays that hold the listener's pointer, and returns the
 * script object. When input arrives, the slot calls a forwarding function, which passes the
 * listener, an event code and the input data to ScriptingCore. Cloning lets the engine copy the
 * listener, wraps the copy, and only then adjusts its callbacks by listener class. The forwarding
 * function is part of each relay's type, so a factory and the clone code must name the same
 * forwarder for the same slot.
 */
#include "jsb_event_listeners.h"

#include <functional>
#include <utility>

#include "ScriptingCore.h"
#include "jsb_generated_support.h"
#include "jsb_relay.h"
#include "jsb_templates.h"

using namespace cocos2d;

// --- relays ----------------------------------------------------------------------------

bool jsb_listener_forward_touch_began(EventListener* listener, Touch* touch, Event* event) {
  ScriptingCore* core = ScriptingCore::shared();
  JSContext* cx = core->getGlobalContext();
  // With no script context nothing can be rooted or called, so the touch stays unclaimed.
  if (!cx) return false;
  JS::RootedValue result(cx);
  bool ok = core->forwardTouch(listener, ScriptingCore::kTouchBegan, touch, event, &result);
  // The type test comes before toBoolean, which is valid only on a boolean value. There is no
  // truthiness conversion: a handler returning 1 or undefined does not claim the touch.
  return ok && result.isBoolean() && result.toBoolean();
}

// From here on the forwarders return nothing to the engine; what a handler returns matters only
// for the single-touch began event.
void jsb_listener_forward_touch_moved(EventListener* listener, Touch* touch, Event* event) {
  ScriptingCore::shared()->forwardTouchNoResult(listener, ScriptingCore::kTouchMoved, touch, event);
}

void jsb_listener_forward_touch_ended(EventListener* listener, Touch* touch, Event* event) {
  ScriptingCore::shared()->forwardTouchNoResult(listener, ScriptingCore::kTouchEnded, touch, event);
}

void jsb_listener_forward_touch_cancelled(EventListener* listener, Touch* touch, Event* event) {
  ScriptingCore::shared()->forwardTouchNoResult(listener, ScriptingCore::kTouchCancelled, touch, event);
}

// The whole vector goes on in one call. The event codes are the same as for single touches, so the
// forwardTouches call is what tells the two kinds apart.
void jsb_listener_forward_touches_began(EventListener* listener, const std::vector<Touch*>& touches, Event* event) {
  ScriptingCore::shared()->forwardTouchesNoResult(listener, ScriptingCore::kTouchBegan, touches, event);
}

void jsb_listener_forward_touches_moved(EventListener* listener, const std::vector<Touch*>& touches, Event* event) {
  ScriptingCore::shared()->forwardTouchesNoResult(listener, ScriptingCore::kTouchMoved, touches, event);
}

void jsb_listener_forward_touches_ended(EventListener* listener, const std::vector<Touch*>& touches, Event* event) {
  ScriptingCore::shared()->forwardTouchesNoResult(listener, ScriptingCore::kTouchEnded, touches, event);
}

void jsb_listener_forward_touches_cancelled(EventListener* listener, const std::vector<Touch*>& touches,
                                            Event* event) {
  ScriptingCore::shared()->forwardTouchesNoResult(listener, ScriptingCore::kTouchCancelled, touches, event);
}

void jsb_listener_forward_mouse_down(EventListener* listener, EventMouse* event) {
  ScriptingCore::shared()->forwardMouseNoResult(listener, ScriptingCore::kMouseDown, event);
}

void jsb_listener_forward_mouse_up(EventListener* listener, EventMouse* event) {
  ScriptingCore::shared()->forwardMouseNoResult(listener, ScriptingCore::kMouseUp, event);
}

void jsb_listener_forward_mouse_move(EventListener* listener, EventMouse* event) {
  ScriptingCore::shared()->forwardMouseNoResult(listener, ScriptingCore::kMouseMove, event);
}

void jsb_listener_forward_mouse_scroll(EventListener* listener, EventMouse* event) {
  ScriptingCore::shared()->forwardMouseNoResult(listener, ScriptingCore::kMouseScroll, event);
}

// Pressed and released share one entry point and differ only in the boolean; the key code crosses
// as a plain int.
void jsb_listener_forward_key_pressed(EventListener* listener, EventKeyboard::KeyCode code, Event* event) {
  ScriptingCore::shared()->forwardKeyboard(listener, static_cast<int>(code), true, event);
}

void jsb_listener_forward_key_released(EventListener* listener, EventKeyboard::KeyCode code, Event* event) {
  ScriptingCore::shared()->forwardKeyboard(listener, static_cast<int>(code), false, event);
}

void jsb_listener_forward_focus_changed(EventListener* listener, ui::Widget* losing, ui::Widget* gaining) {
  ScriptingCore::shared()->forwardFocus(listener, losing, gaining);
}

// --- factories ---------------------------------------------------------------------------

namespace {

// A forwarding relay: what the factories put in a listener's callback slots,
// a named type so that a copy's relays (cloned with the original's
// pointer) can be found and turned to the copy.
template <auto Forward>
struct ListenerForward {
  // Not owned: the listener's own slot holds this relay, so a counted reference here would be a
  // cycle keeping the listener alive. The member is not const because forwardToCopy rewrites it in
  // place.
  EventListener* listener;
  // Templated so that one struct fits slots of different signatures, such as mouse (one argument),
  // touch (two) and focus (two widgets). The result is passed through, which is how the bool of
  // the began forwarder reaches the engine.
  template <class... A>
  auto operator()(A&&... a) const {
    return Forward(listener, std::forward<A>(a)...);
  }
};

// True, after the count message, when arguments were given.
bool refuseArguments(JSContext* cx, unsigned argc) {
  // The sense is inverted for the callers: true means refused, and the native must then return
  // false. With argc 1 the message is reported and the factory stops before it creates a listener.
  if (argc == 0) return false;
  jsb_gen_argc_plain(cx, argc, 0);
  return true;
}

template <class T>
bool giveListener(JSContext* cx, const JS::CallArgs& args, T* listener) {
  args.rval().set(jsb_wrap_native_value<T>(cx, listener));
  return true;
}

}  // namespace

// The slots must hold ListenerForward objects and not lambdas: clone finds them by that exact
// type, and a relay of another type would keep pointing at the original.
bool jsb_manual_EventListenerTouchOneByOne_create(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  if (refuseArguments(cx, argc)) return false;
  auto* listener = EventListenerTouchOneByOne::create();
  listener->onTouchBegan = ListenerForward<jsb_listener_forward_touch_began>{listener};
  listener->onTouchMoved = ListenerForward<jsb_listener_forward_touch_moved>{listener};
  listener->onTouchEnded = ListenerForward<jsb_listener_forward_touch_ended>{listener};
  listener->onTouchCancelled = ListenerForward<jsb_listener_forward_touch_cancelled>{listener};
  return giveListener(cx, args, listener);
}

bool jsb_manual_EventListenerTouchAllAtOnce_create(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  if (refuseArguments(cx, argc)) return false;
  auto* listener = EventListenerTouchAllAtOnce::create();
  listener->onTouchesBegan = ListenerForward<jsb_listener_forward_touches_began>{listener};
  listener->onTouchesMoved = ListenerForward<jsb_listener_forward_touches_moved>{listener};
  listener->onTouchesEnded = ListenerForward<jsb_listener_forward_touches_ended>{listener};
  listener->onTouchesCancelled = ListenerForward<jsb_listener_forward_touches_cancelled>{listener};
  return giveListener(cx, args, listener);
}

bool jsb_manual_EventListenerMouse_create(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  if (refuseArguments(cx, argc)) return false;
  auto* listener = EventListenerMouse::create();
  listener->onMouseDown = ListenerForward<jsb_listener_forward_mouse_down>{listener};
  listener->onMouseUp = ListenerForward<jsb_listener_forward_mouse_up>{listener};
  listener->onMouseMove = ListenerForward<jsb_listener_forward_mouse_move>{listener};
  listener->onMouseScroll = ListenerForward<jsb_listener_forward_mouse_scroll>{listener};
  return giveListener(cx, args, listener);
}

// Two engine slots serve this class, although a clone carries over four handler names (see
// kKeyHandlers).
bool jsb_manual_EventListenerKeyboard_create(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  if (refuseArguments(cx, argc)) return false;
  auto* listener = EventListenerKeyboard::create();
  listener->onKeyPressed = ListenerForward<jsb_listener_forward_key_pressed>{listener};
  listener->onKeyReleased = ListenerForward<jsb_listener_forward_key_released>{listener};
  return giveListener(cx, args, listener);
}

bool jsb_manual_EventListenerFocus_create(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  if (refuseArguments(cx, argc)) return false;
  auto* listener = EventListenerFocus::create();
  listener->onFocusChanged = ListenerForward<jsb_listener_forward_focus_changed>{listener};
  return giveListener(cx, args, listener);
}

// --- clone ---------------------------------------------------------------------------

namespace {

// A custom listener's callback (the engine keeps it in a protected member).
struct CustomListenerAccess : EventListenerCustom {
  static std::function<void(EventCustom*)>& callbackOf(EventListenerCustom* listener) {
    // Naming the protected member through the derived struct satisfies the access check, while the
    // resulting pointer has the base class's member type, so it applies to an EventListenerCustom
    // without a cast. A reference is returned so the caller can replace the callback.
    return listener->*(&CustomListenerAccess::_onCustomEvent);
  }
};

// Turns the copy's forwarding relays (copied with the original's pointer)
// to the copy, each slot with the forwarder of the same place; true when
// there was one.
template <auto... Forwards, class... Slots>
bool forwardToCopy(EventListener* copy, Slots&... slots) {
  // target() gives null when the slot is empty or holds another callable type, and such a slot is
  // left alone. The write changes only the copy's relay, since copying a std::function copies its
  // target.
  auto turn = [copy](auto* forward) {
    if (forward) forward->listener = copy;
    return forward != nullptr;
  };
  // The fold uses | and not ||, which would stop at the first hit: of four touch slots only the
  // first would be turned, and three would still call the original. Both packs expand together, so
  // forwarders and slots must match in number and order.
  return (turn(slots.template target<ListenerForward<Forwards>>()) | ...);
}

// Gives the copy's script object the handlers of the original's that are
// its own properties.
template <size_t N>
bool copyHandlers(JSContext* cx, JS::HandleObject from, JS::HandleObject to, const char* const (&names)[N]) {
  JS::RootedValue handler(cx);
  for (const char* name : names) {
    bool own = false;
    if (!JS_HasOwnProperty(cx, from, name, &own)) return false;
    // Handlers inherited from a prototype are skipped, not turned into own properties of the copy.
    if (!own) continue;
    // The value is read and defined as an ordinary property, so both objects share the same
    // function, but replacing the handler on one later does not affect the other. A failure midway
    // leaves the earlier names already copied.
    if (!JS_GetProperty(cx, from, name, &handler) || !JS_DefineProperty(cx, to, name, handler, JSPROP_ENUMERATE))
      return false;
  }
  return true;
}

const char* const kTouchHandlers[] = {"onTouchBegan", "onTouchMoved", "onTouchEnded", "onTouchCancelled"};
const char* const kTouchesHandlers[] = {"onTouchesBegan", "onTouchesMoved", "onTouchesEnded", "onTouchesCancelled"};
const char* const kMouseHandlers[] = {"onMouseDown", "onMouseUp", "onMouseMove", "onMouseScroll"};
// Both spellings are carried over, with and without the underscore; a name left out of these
// tables would be missing on the copy.
const char* const kKeyHandlers[] = {"onKeyPressed", "onKeyReleased", "_onKeyPressed", "_onKeyReleased"};
const char* const kFocusHandlers[] = {"onFocusChanged"};

// The copy's callbacks made its own: a script relay is kept with the copy's
// script object (the original's lives with the original's), a forwarding
// relay calls the copy's handlers, which the copy is given from the
// original. False with an exception pending when a handler could not be
// copied.
bool keepCallbacksWithCopy(JSContext* cx, JS::HandleObject original, EventListener* copy, JS::HandleObject copyObj) {
  if (auto* custom = dynamic_cast<EventListenerCustom*>(copy)) {
    auto& callback = CustomListenerAccess::callbackOf(custom);
    // The re-kept callback must be stored back in the slot; until then the copy still uses the one
    // shared with the original.
    callback = jsb_relay_kept_by(callback, copyObj);
  } else if (auto* acceleration = dynamic_cast<EventListenerAcceleration*>(copy)) {
    acceleration->onAccelerationEvent = jsb_relay_kept_by(acceleration->onAccelerationEvent, copyObj);
  } else if (auto* touch = dynamic_cast<EventListenerTouchOneByOne*>(copy)) {
    // When no slot held a forwarding relay, the negation gives true and no handlers are copied,
    // which counts as success. When at least one was turned, the result is that of copyHandlers.
    // The branches below follow the same pattern.
    return !forwardToCopy<jsb_listener_forward_touch_began, jsb_listener_forward_touch_moved,
                          jsb_listener_forward_touch_ended, jsb_listener_forward_touch_cancelled>(
               copy, touch->onTouchBegan, touch->onTouchMoved, touch->onTouchEnded, touch->onTouchCancelled) ||
           copyHandlers(cx, original, copyObj, kTouchHandlers);
  } else if (auto* touches = dynamic_cast<EventListenerTouchAllAtOnce*>(copy)) {
    return !forwardToCopy<jsb_listener_forward_touches_began, jsb_listener_forward_touches_moved,
                          jsb_listener_forward_touches_ended, jsb_listener_forward_touches_cancelled>(
               copy, touches->onTouchesBegan, touches->onTouchesMoved, touches->onTouchesEnded,
               touches->onTouchesCancelled) ||
           copyHandlers(cx, original, copyObj, kTouchesHandlers);
  } else if (auto* mouse = dynamic_cast<EventListenerMouse*>(copy)) {
    return !forwardToCopy<jsb_listener_forward_mouse_down, jsb_listener_forward_mouse_up,
                          jsb_listener_forward_mouse_move, jsb_listener_forward_mouse_scroll>(
               copy, mouse->onMouseDown, mouse->onMouseUp, mouse->onMouseMove, mouse->onMouseScroll) ||
           copyHandlers(cx, original, copyObj, kMouseHandlers);
  } else if (auto* keys = dynamic_cast<EventListenerKeyboard*>(copy)) {
    return !forwardToCopy<jsb_listener_forward_key_pressed, jsb_listener_forward_key_released>(
               copy, keys->onKeyPressed, keys->onKeyReleased) ||
           copyHandlers(cx, original, copyObj, kKeyHandlers);
  } else if (auto* focus = dynamic_cast<EventListenerFocus*>(copy)) {
    return !forwardToCopy<jsb_listener_forward_focus_changed>(copy, focus->onFocusChanged) ||
           copyHandlers(cx, original, copyObj, kFocusHandlers);
  }
  // Reached by custom and acceleration listeners, and by classes not matched above, whose
  // callbacks stay as the engine copied them.
  return true;
}

}  // namespace

bool js_cocos2dx_EventListener_clone(JSContext* cx, unsigned argc, JS::Value* vp) {
  const char* native = "js_cocos2dx_EventListener_clone";
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JsbCallHolds holds;
  auto* listener = jsb_gen_this<EventListener>(args, holds);
  if (!listener) return jsb_gen_invalid_this(cx, JSB_GEN_SITE(native));
  if (!jsb_gen_argc(cx, argc, 0, 0, native)) return false;
  // Read only after the receiver check has passed, because toObject needs an object value. Rooting
  // keeps it valid through the allocations that wrapping the copy may cause.
  JS::RootedObject original(cx, &args.thisv().toObject());
  EventListener* copy = listener->clone();
  JS::RootedValue result(cx, jsb_wrap_native_value<EventListener>(cx, copy));
  // Wrapping returns only a value, so a failure is recognised by the pending exception.
  if (JS_IsExceptionPending(cx)) return false;
  // A result that is not an object has nothing to keep callbacks or handlers on, so it is returned
  // as it is.
  if (result.isObject()) {
    JS::RootedObject copyObj(cx, &result.toObject());
    if (!keepCallbacksWithCopy(cx, original, copy, copyObj)) return false;
  }
  // Set last, so script receives the copy only once its callbacks and handlers are in place.
  args.rval().set(result);
  return true;
}
