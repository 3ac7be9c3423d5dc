#pragma once
// Delivers events to listeners. This is the core the rest of the event
// system grows on: custom events by name.
#include <functional>
#include <string>
#include <vector>

#include "base/CCRef.h"

NS_CC_BEGIN

class Event : public Ref {
 public:
  enum class Type { TOUCH, KEYBOARD, ACCELERATION, MOUSE, FOCUS, GAME_CONTROLLER, CUSTOM };
  explicit Event(Type type) : _type(type) {}
  Type getType() const { return _type; }
  void stopPropagation() { _isStopped = true; }
  bool isStopped() const { return _isStopped; }

 protected:
  Type _type;
  bool _isStopped = false;
};

class EventCustom : public Event {
 public:
  explicit EventCustom(const std::string& eventName) : Event(Type::CUSTOM), _eventName(eventName) {}
  void setUserData(void* data) { _userData = data; }
  void* getUserData() const { return _userData; }
  const std::string& getEventName() const { return _eventName; }

 protected:
  void* _userData = nullptr;
  std::string _eventName;
};

class EventListenerCustom;

class EventDispatcher : public Ref {
 public:
  EventDispatcher();
  ~EventDispatcher() override;

  // Adds a listener for the named custom event (retained by the dispatcher).
  EventListenerCustom* addCustomEventListener(const std::string& eventName,
                                              const std::function<void(EventCustom*)>& callback);
  void removeEventListener(EventListenerCustom* listener);
  void removeCustomEventListeners(const std::string& customEventName);
  void removeAllEventListeners();

  void dispatchEvent(Event* event);
  void dispatchCustomEvent(const std::string& eventName, void* optionalUserData = nullptr);

  void setEnabled(bool isEnabled) { _isEnabled = isEnabled; }
  bool isEnabled() const { return _isEnabled; }

 protected:
  std::vector<EventListenerCustom*> _customListeners;
  bool _isEnabled = true;
  int _inDispatch = 0;
};

class EventListenerCustom : public Ref {
 public:
  const std::string& getEventName() const { return _eventName; }

 private:
  friend class EventDispatcher;
  std::string _eventName;
  std::function<void(EventCustom*)> _callback;
  bool _registered = true;
};

NS_CC_END
