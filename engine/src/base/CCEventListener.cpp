/*
 * Builds, copies and runs the listeners for custom, touch, mouse, keyboard, acceleration and focus
 * events. The create() functions hand back an autoreleased listener, or null when the allocation
 * fails, and the clone() functions go through create() before the callbacks are carried over. The
 * onEvent() functions here cast the event to the type their listener expects and call the matching
 * callback if one is set. The casts are unchecked, so a listener must be given events of its own
 * kind only.
 */
#include "base/CCEventListener.h"

#include <new>

NS_CC_BEGIN

const std::string EventListenerTouchOneByOne::LISTENER_ID = "__cc_touch_one_by_one";
const std::string EventListenerTouchAllAtOnce::LISTENER_ID = "__cc_touch_all_at_once";
const std::string EventListenerMouse::LISTENER_ID = "__cc_mouse";
const std::string EventListenerKeyboard::LISTENER_ID = "__cc_keyboard";
const std::string EventListenerAcceleration::LISTENER_ID = "__cc_acceleration";
const std::string EventListenerFocus::LISTENER_ID = "__cc_focus_event";

namespace {
// Null passes straight through, so a failed nothrow allocation reaches the caller as null.
// Otherwise the caller owns no reference and must retain the listener to keep it past the pool's
// next drain.
template <class T>
T* autoreleased(T* object) {
  if (object) object->autorelease();
  return object;
}
}  // namespace

// --- custom ------------------------------------------------------------------------

EventListenerCustom* EventListenerCustom::create(const std::string& eventName,
                                                 const std::function<void(EventCustom*)>& callback) {
  auto* listener = new (std::nothrow) EventListenerCustom();
  if (listener) listener->init(eventName, callback);
  return autoreleased(listener);
}

// The event name becomes the listener ID, where the other kinds have a fixed LISTENER_ID. The
// result is always true, so create() has no need to check it.
bool EventListenerCustom::init(const ListenerID& listenerId, const std::function<void(EventCustom*)>& callback) {
  _listenerID = listenerId;
  _onCustomEvent = callback;
  return true;
}

// The ID and the callback are all that create() needs, so it builds the whole copy, or returns
// null if there is no memory.
EventListenerCustom* EventListenerCustom::clone() { return create(_listenerID, _onCustomEvent); }

void EventListenerCustom::onEvent(Event* event) {
  if (_onCustomEvent) _onCustomEvent(static_cast<EventCustom*>(event));
}

// --- touches -----------------------------------------------------------------------

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
  return autoreleased(new (std::nothrow) EventListenerTouchOneByOne());
}

// Callbacks are copied as std::function values, so setting one on the clone later leaves this
// listener's alone. A field not copied here starts in the clone as create() leaves it.
EventListenerTouchOneByOne* EventListenerTouchOneByOne::clone() {
  auto* listener = create();
  if (!listener) return nullptr;
  listener->onTouchBegan = onTouchBegan;
  listener->onTouchMoved = onTouchMoved;
  listener->onTouchEnded = onTouchEnded;
  listener->onTouchCancelled = onTouchCancelled;
  // Goes along with the callbacks, or the clone could treat swallowing differently from this
  // listener.
  listener->_needSwallow = _needSwallow;
  return listener;
}

EventListenerTouchAllAtOnce* EventListenerTouchAllAtOnce::create() {
  return autoreleased(new (std::nothrow) EventListenerTouchAllAtOnce());
}

// One callback out of the four is enough; with none set the listener reports itself unavailable.
bool EventListenerTouchAllAtOnce::checkAvailable() {
  return onTouchesBegan || onTouchesMoved || onTouchesEnded || onTouchesCancelled;
}

EventListenerTouchAllAtOnce* EventListenerTouchAllAtOnce::clone() {
  auto* listener = create();
  if (!listener) return nullptr;
  listener->onTouchesBegan = onTouchesBegan;
  listener->onTouchesMoved = onTouchesMoved;
  listener->onTouchesEnded = onTouchesEnded;
  listener->onTouchesCancelled = onTouchesCancelled;
  return listener;
}

// --- mouse -------------------------------------------------------------------------

EventListenerMouse* EventListenerMouse::create() { return autoreleased(new (std::nothrow) EventListenerMouse()); }

EventListenerMouse* EventListenerMouse::clone() {
  auto* listener = create();
  if (!listener) return nullptr;
  listener->onMouseDown = onMouseDown;
  listener->onMouseUp = onMouseUp;
  listener->onMouseMove = onMouseMove;
  listener->onMouseScroll = onMouseScroll;
  return listener;
}

void EventListenerMouse::onEvent(Event* event) {
  auto* mouse = static_cast<EventMouse*>(event);
  // An event type without a case, or one whose callback is unset, is dropped silently.
  switch (mouse->getMouseEventType()) {
    case EventMouse::MouseEventType::MOUSE_DOWN:
      if (onMouseDown) onMouseDown(mouse);
      break;
    case EventMouse::MouseEventType::MOUSE_UP:
      if (onMouseUp) onMouseUp(mouse);
      break;
    case EventMouse::MouseEventType::MOUSE_MOVE:
      if (onMouseMove) onMouseMove(mouse);
      break;
    case EventMouse::MouseEventType::MOUSE_SCROLL:
      if (onMouseScroll) onMouseScroll(mouse);
      break;
    default:
      break;
  }
}

// --- keyboard ----------------------------------------------------------------------

EventListenerKeyboard* EventListenerKeyboard::create() {
  return autoreleased(new (std::nothrow) EventListenerKeyboard());
}

EventListenerKeyboard* EventListenerKeyboard::clone() {
  auto* listener = create();
  if (!listener) return nullptr;
  listener->onKeyPressed = onKeyPressed;
  listener->onKeyReleased = onKeyReleased;
  return listener;
}

void EventListenerKeyboard::onEvent(Event* event) {
  auto* keyboard = static_cast<EventKeyboard*>(event);
  // A press with no onKeyPressed ends here: it doesn't fall through to onKeyReleased, which gets
  // releases only.
  if (keyboard->isPressed()) {
    if (onKeyPressed) onKeyPressed(keyboard->getKeyCode(), event);
  } else if (onKeyReleased) {
    onKeyReleased(keyboard->getKeyCode(), event);
  }
}

// --- acceleration ------------------------------------------------------------------

EventListenerAcceleration* EventListenerAcceleration::create(
    const std::function<void(Acceleration*, Event*)>& callback) {
  auto* listener = new (std::nothrow) EventListenerAcceleration();
  if (listener) listener->init(callback);
  return autoreleased(listener);
}

bool EventListenerAcceleration::init(const std::function<void(Acceleration*, Event*)>& callback) {
  onAccelerationEvent = callback;
  return true;
}

EventListenerAcceleration* EventListenerAcceleration::clone() { return create(onAccelerationEvent); }

void EventListenerAcceleration::onEvent(Event* event) {
  auto* acceleration = static_cast<EventAcceleration*>(event);
  // The callback gets a pointer into the event itself, not a copy, so it must not keep it after
  // the event is gone.
  if (onAccelerationEvent) onAccelerationEvent(&acceleration->_acc, event);
}

// --- focus -------------------------------------------------------------------------

EventListenerFocus* EventListenerFocus::create() { return autoreleased(new (std::nothrow) EventListenerFocus()); }

EventListenerFocus* EventListenerFocus::clone() {
  auto* listener = create();
  if (listener) listener->onFocusChanged = onFocusChanged;
  return listener;
}

void EventListenerFocus::onEvent(Event* event) {
  auto* focus = static_cast<EventFocus*>(event);
  // The widget losing focus comes first, the one gaining it second.
  if (onFocusChanged) onFocusChanged(focus->getWidgetLoseFocus(), focus->getWidgetGetFocus());
}

NS_CC_END
