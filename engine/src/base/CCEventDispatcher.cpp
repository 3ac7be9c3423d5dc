#include "base/CCEventDispatcher.h"

#include <algorithm>

NS_CC_BEGIN

EventDispatcher::EventDispatcher() = default;

EventDispatcher::~EventDispatcher() { removeAllEventListeners(); }

EventListenerCustom* EventDispatcher::addCustomEventListener(const std::string& eventName,
                                                             const std::function<void(EventCustom*)>& callback) {
  auto* listener = new EventListenerCustom();
  listener->_eventName = eventName;
  listener->_callback = callback;
  _customListeners.push_back(listener);
  listener->autorelease();
  listener->retain();
  return listener;
}

void EventDispatcher::removeEventListener(EventListenerCustom* listener) {
  auto it = std::find(_customListeners.begin(), _customListeners.end(), listener);
  if (it == _customListeners.end()) return;
  listener->_registered = false;
  _customListeners.erase(it);
  listener->release();
}

void EventDispatcher::removeCustomEventListeners(const std::string& customEventName) {
  std::vector<EventListenerCustom*> matching;
  for (auto* listener : _customListeners)
    if (listener->_eventName == customEventName) matching.push_back(listener);
  for (auto* listener : matching) removeEventListener(listener);
}

void EventDispatcher::removeAllEventListeners() {
  std::vector<EventListenerCustom*> all = _customListeners;
  for (auto* listener : all) removeEventListener(listener);
}

void EventDispatcher::dispatchEvent(Event* event) {
  if (!_isEnabled || !event || event->getType() != Event::Type::CUSTOM) return;
  auto* custom = static_cast<EventCustom*>(event);
  std::vector<EventListenerCustom*> listeners;
  for (auto* listener : _customListeners)
    if (listener->_eventName == custom->getEventName()) {
      listener->retain();
      listeners.push_back(listener);
    }
  ++_inDispatch;
  for (auto* listener : listeners) {
    if (listener->_registered && !event->isStopped() && listener->_callback) listener->_callback(custom);
  }
  --_inDispatch;
  for (auto* listener : listeners) listener->release();
}

void EventDispatcher::dispatchCustomEvent(const std::string& eventName, void* optionalUserData) {
  EventCustom event(eventName);
  event.setUserData(optionalUserData);
  dispatchEvent(&event);
}

NS_CC_END
