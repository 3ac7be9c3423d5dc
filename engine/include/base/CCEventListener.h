#pragma once
// Event listeners: the base class and its kinds. A listener receives the
// events of its kind once it is added to an event dispatcher, with a fixed
// priority or with the priority of a node's place in the scene graph.
#include <functional>
#include <string>
#include <vector>

#include "base/CCEvent.h"
#include "base/CCRef.h"

NS_CC_BEGIN

class EventDispatcher;

class EventListener : public Ref {
 public:
  // Its structural holder (base/CCRefHolder.h).
  Ref* structuralHolder() const override;
  enum class Type { UNKNOWN, TOUCH_ONE_BY_ONE, TOUCH_ALL_AT_ONCE, KEYBOARD, MOUSE, ACCELERATION, FOCUS, GAME_CONTROLLER, CUSTOM };
  // The name of what a listener listens to: the kind's own id, or the event
  // name of a custom listener.
  using ListenerID = std::string;

  // Whether the listener has what it needs to be added (its callbacks).
  virtual bool checkAvailable() { return false; }
  // A new listener (autoreleased) with the same callbacks and settings, not
  // added anywhere; null for the base class.
  virtual EventListener* clone() { return nullptr; }

  // A disabled listener stays added but receives nothing.
  virtual void setEnabled(bool enabled) { _isEnabled = enabled; }
  bool isEnabled() const { return _isEnabled; }

  Type getType() const { return _type; }
  const ListenerID& getListenerID() const { return _listenerID; }
  // State kept by the dispatcher (read-only for everyone else).
  bool isRegistered() const { return _isRegistered; }
  bool isPaused() const { return _paused; }
  int getFixedPriority() const { return _fixedPriority; }
  Node* getAssociatedNode() const { return _node; }

 protected:
  EventListener() = default;
  EventListener(Type type, const ListenerID& id) : _type(type), _listenerID(id) {}
  // Delivers an event of the listener's kind (touch listeners are driven by
  // the dispatcher's touch routing instead).
  virtual void onEvent(Event* event) {}

  friend class EventDispatcher;
  Type _type = Type::UNKNOWN;
  ListenerID _listenerID;
  bool _isEnabled = true;
  bool _isRegistered = false;
  bool _paused = false;
  int _fixedPriority = 0;
  Node* _node = nullptr;
  // Place of the listener's node in the scene graph (dispatcher's sorting).
  int _sceneOrder = 0;
  unsigned _sceneOrderStamp = 0;
  // The dispatcher that holds the listener (also while a removal made during
  // a dispatch waits to be carried out), and whether the listener was added
  // again in that time and must move to its new place.
  EventDispatcher* _dispatcher = nullptr;
  bool _moved = false;
};

class EventListenerCustom : public EventListener {
 public:
  static EventListenerCustom* create(const std::string& eventName, const std::function<void(EventCustom*)>& callback);
  EventListenerCustom() : EventListener(Type::CUSTOM, "") {}
  bool init(const ListenerID& listenerId, const std::function<void(EventCustom*)>& callback);
  const std::string& getEventName() const { return _listenerID; }

  bool checkAvailable() override { return static_cast<bool>(_onCustomEvent); }
  EventListenerCustom* clone() override;

 protected:
  void onEvent(Event* event) override;
  std::function<void(EventCustom*)> _onCustomEvent;
};

class EventListenerTouchOneByOne : public EventListener {
 public:
  static const std::string LISTENER_ID;
  static EventListenerTouchOneByOne* create();
  EventListenerTouchOneByOne() : EventListener(Type::TOUCH_ONE_BY_ONE, LISTENER_ID) {}
  bool init() { return true; }

  // A claimed touch that is swallowed reaches no listener after this one.
  void setSwallowTouches(bool needSwallow) { _needSwallow = needSwallow; }
  bool isSwallowTouches() const { return _needSwallow; }

  bool checkAvailable() override { return static_cast<bool>(onTouchBegan); }
  EventListenerTouchOneByOne* clone() override;

  // Returns true to claim the touch: the listener then receives its moves,
  // end or cancellation.
  std::function<bool(Touch*, Event*)> onTouchBegan;
  std::function<void(Touch*, Event*)> onTouchMoved;
  std::function<void(Touch*, Event*)> onTouchEnded;
  std::function<void(Touch*, Event*)> onTouchCancelled;

  // Touches this listener claimed and that have not ended.
  const std::vector<Touch*>& getClaimedTouches() const { return _claimedTouches; }

 protected:
  friend class EventDispatcher;
  std::vector<Touch*> _claimedTouches;
  bool _needSwallow = false;
};

class EventListenerTouchAllAtOnce : public EventListener {
 public:
  static const std::string LISTENER_ID;
  static EventListenerTouchAllAtOnce* create();
  EventListenerTouchAllAtOnce() : EventListener(Type::TOUCH_ALL_AT_ONCE, LISTENER_ID) {}
  bool init() { return true; }

  bool checkAvailable() override;
  EventListenerTouchAllAtOnce* clone() override;

  std::function<void(const std::vector<Touch*>&, Event*)> onTouchesBegan;
  std::function<void(const std::vector<Touch*>&, Event*)> onTouchesMoved;
  std::function<void(const std::vector<Touch*>&, Event*)> onTouchesEnded;
  std::function<void(const std::vector<Touch*>&, Event*)> onTouchesCancelled;
};

class EventListenerMouse : public EventListener {
 public:
  static const std::string LISTENER_ID;
  static EventListenerMouse* create();
  EventListenerMouse() : EventListener(Type::MOUSE, LISTENER_ID) {}
  bool init() { return true; }

  bool checkAvailable() override { return true; }
  EventListenerMouse* clone() override;

  std::function<void(EventMouse*)> onMouseDown;
  std::function<void(EventMouse*)> onMouseUp;
  std::function<void(EventMouse*)> onMouseMove;
  std::function<void(EventMouse*)> onMouseScroll;

 protected:
  void onEvent(Event* event) override;
};

class EventListenerKeyboard : public EventListener {
 public:
  static const std::string LISTENER_ID;
  static EventListenerKeyboard* create();
  EventListenerKeyboard() : EventListener(Type::KEYBOARD, LISTENER_ID) {}
  bool init() { return true; }

  bool checkAvailable() override { return onKeyPressed || onKeyReleased; }
  EventListenerKeyboard* clone() override;

  std::function<void(EventKeyboard::KeyCode, Event*)> onKeyPressed;
  std::function<void(EventKeyboard::KeyCode, Event*)> onKeyReleased;

 protected:
  void onEvent(Event* event) override;
};

class EventListenerAcceleration : public EventListener {
 public:
  static const std::string LISTENER_ID;
  static EventListenerAcceleration* create(const std::function<void(Acceleration*, Event*)>& callback);
  EventListenerAcceleration() : EventListener(Type::ACCELERATION, LISTENER_ID) {}
  bool init(const std::function<void(Acceleration*, Event*)>& callback);

  bool checkAvailable() override { return static_cast<bool>(onAccelerationEvent); }
  EventListenerAcceleration* clone() override;

  std::function<void(Acceleration*, Event*)> onAccelerationEvent;

 protected:
  void onEvent(Event* event) override;
};

class EventListenerFocus : public EventListener {
 public:
  static const std::string LISTENER_ID;
  static EventListenerFocus* create();
  EventListenerFocus() : EventListener(Type::FOCUS, LISTENER_ID) {}
  bool init() { return true; }

  bool checkAvailable() override { return static_cast<bool>(onFocusChanged); }
  EventListenerFocus* clone() override;

  // (widget losing focus, widget gaining focus)
  std::function<void(ui::Widget*, ui::Widget*)> onFocusChanged;

 protected:
  void onEvent(Event* event) override;
};

NS_CC_END
