#pragma once
// The events that the event dispatcher delivers: the base Event and its
// kinds (custom, touch, mouse, keyboard, acceleration, focus).
#include <string>
#include <vector>

#include "base/CCHeld.h"
#include "base/CCRef.h"
#include "base/ccTypes.h"
#include "math/Vec2.h"

NS_CC_BEGIN

class Node;
class Touch;
namespace ui {
class Widget;
}

class Event : public Ref {
 public:
  enum class Type { TOUCH, KEYBOARD, ACCELERATION, MOUSE, FOCUS, GAME_CONTROLLER, CUSTOM };

  explicit Event(Type type) : _type(type) {}
  ~Event() override;

  Type getType() const { return _type; }
  // Stops the event: no further listener receives it in this dispatch.
  void stopPropagation() { _isStopped = true; }
  bool isStopped() const { return _isStopped; }
  // The node of the scene-graph listener being called (null for listeners
  // with a fixed priority, and outside a dispatch).
  Node* getCurrentTarget() const { return _currentTarget; }

 protected:
  friend class EventDispatcher;
  // A hold for the length of the call of one listener: the dispatcher sets
  // it before each call and puts back what was there (null, or the target
  // of a dispatch under way) when its dispatch ends. A plain retain: no
  // declared holder, nothing for script to link.
  void setCurrentTarget(Node* target);

  Type _type;
  bool _isStopped = false;
  Node* _currentTarget = nullptr;
};

// An event known by its name, with optional user data.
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

// One phase (began, moved, ended, cancelled) of a set of touches. The event
// holds a reference to each of its touches.
class EventTouch : public Event {
 public:
  static const int MAX_TOUCHES = 15;
  enum class EventCode { BEGAN, MOVED, ENDED, CANCELLED };

  EventTouch() : Event(Type::TOUCH) {}
  ~EventTouch() override;

  EventCode getEventCode() const { return _eventCode; }
  void setEventCode(EventCode eventCode) { _eventCode = eventCode; }
  const std::vector<Touch*>& getTouches() const { return _touches; }
  void setTouches(const std::vector<Touch*>& touches);

 protected:
  EventCode _eventCode = EventCode::BEGAN;
  std::vector<Touch*> _touches;  // each held by the event (takeHold)
};

// A mouse button, movement or wheel event. The cursor position is in GL
// coordinates (origin bottom left); the "in view" locations are the same
// points in the window's coordinates (origin top left).
class EventMouse : public Event {
 public:
  enum class MouseEventType { MOUSE_NONE, MOUSE_DOWN, MOUSE_UP, MOUSE_MOVE, MOUSE_SCROLL };
  enum class MouseButton { BUTTON_UNSET = -1, BUTTON_LEFT = 0, BUTTON_RIGHT = 1, BUTTON_MIDDLE = 2 };

  explicit EventMouse(MouseEventType mouseEventCode) : Event(Type::MOUSE), _mouseEventType(mouseEventCode) {}

  MouseEventType getMouseEventType() const { return _mouseEventType; }
  void setScrollData(float scrollX, float scrollY) {
    _scrollX = scrollX;
    _scrollY = scrollY;
  }
  float getScrollX() const { return _scrollX; }
  float getScrollY() const { return _scrollY; }

  // Moves the cursor: the previous location becomes the current one; the
  // first position set is the start location.
  void setCursorPosition(float x, float y);
  float getCursorX() const { return _x; }
  float getCursorY() const { return _y; }
  void setMouseButton(int button) { _mouseButton = button; }
  int getMouseButton() const { return _mouseButton; }

  Vec2 getLocation() const { return _point; }
  Vec2 getPreviousLocation() const { return _prevPoint; }
  Vec2 getStartLocation() const { return _startPoint; }
  Vec2 getDelta() const { return _point - _prevPoint; }
  Vec2 getLocationInView() const;
  Vec2 getPreviousLocationInView() const;
  Vec2 getStartLocationInView() const;

 protected:
  MouseEventType _mouseEventType;
  int _mouseButton = static_cast<int>(MouseButton::BUTTON_UNSET);
  float _x = 0.0f;
  float _y = 0.0f;
  float _scrollX = 0.0f;
  float _scrollY = 0.0f;
  bool _startedCapture = false;
  Vec2 _point;
  Vec2 _prevPoint;
  Vec2 _startPoint;
};

// A key going down or up.
class EventKeyboard : public Event {
 public:
  // The engine's key numbering (the values scripts receive).
  enum class KeyCode {
    KEY_NONE,
    KEY_PAUSE,
    KEY_SCROLL_LOCK,
    KEY_PRINT,
    KEY_SYSREQ,
    KEY_BREAK,
    KEY_ESCAPE,
    KEY_BACK = KEY_ESCAPE,
    KEY_BACKSPACE,
    KEY_TAB,
    KEY_BACK_TAB,
    KEY_RETURN,
    KEY_CAPS_LOCK,
    KEY_SHIFT,
    KEY_LEFT_SHIFT = KEY_SHIFT,
    KEY_RIGHT_SHIFT,
    KEY_CTRL,
    KEY_LEFT_CTRL = KEY_CTRL,
    KEY_RIGHT_CTRL,
    KEY_ALT,
    KEY_LEFT_ALT = KEY_ALT,
    KEY_RIGHT_ALT,
    KEY_MENU,
    KEY_HYPER,
    KEY_INSERT,
    KEY_HOME,
    KEY_PG_UP,
    KEY_DELETE,
    KEY_END,
    KEY_PG_DOWN,
    KEY_LEFT_ARROW,
    KEY_RIGHT_ARROW,
    KEY_UP_ARROW,
    KEY_DOWN_ARROW,
    KEY_NUM_LOCK,
    KEY_KP_PLUS,
    KEY_KP_MINUS,
    KEY_KP_MULTIPLY,
    KEY_KP_DIVIDE,
    KEY_KP_ENTER,
    KEY_KP_HOME,
    KEY_KP_UP,
    KEY_KP_PG_UP,
    KEY_KP_LEFT,
    KEY_KP_FIVE,
    KEY_KP_RIGHT,
    KEY_KP_END,
    KEY_KP_DOWN,
    KEY_KP_PG_DOWN,
    KEY_KP_INSERT,
    KEY_KP_DELETE,
    KEY_F1,
    KEY_F2,
    KEY_F3,
    KEY_F4,
    KEY_F5,
    KEY_F6,
    KEY_F7,
    KEY_F8,
    KEY_F9,
    KEY_F10,
    KEY_F11,
    KEY_F12,
    KEY_SPACE,
    KEY_EXCLAM,
    KEY_QUOTE,
    KEY_NUMBER,
    KEY_DOLLAR,
    KEY_PERCENT,
    KEY_CIRCUMFLEX,
    KEY_AMPERSAND,
    KEY_APOSTROPHE,
    KEY_LEFT_PARENTHESIS,
    KEY_RIGHT_PARENTHESIS,
    KEY_ASTERISK,
    KEY_PLUS,
    KEY_COMMA,
    KEY_MINUS,
    KEY_PERIOD,
    KEY_SLASH,
    KEY_0,
    KEY_1,
    KEY_2,
    KEY_3,
    KEY_4,
    KEY_5,
    KEY_6,
    KEY_7,
    KEY_8,
    KEY_9,
    KEY_COLON,
    KEY_SEMICOLON,
    KEY_LESS_THAN,
    KEY_EQUAL,
    KEY_GREATER_THAN,
    KEY_QUESTION,
    KEY_AT,
    KEY_CAPITAL_A,
    KEY_CAPITAL_B,
    KEY_CAPITAL_C,
    KEY_CAPITAL_D,
    KEY_CAPITAL_E,
    KEY_CAPITAL_F,
    KEY_CAPITAL_G,
    KEY_CAPITAL_H,
    KEY_CAPITAL_I,
    KEY_CAPITAL_J,
    KEY_CAPITAL_K,
    KEY_CAPITAL_L,
    KEY_CAPITAL_M,
    KEY_CAPITAL_N,
    KEY_CAPITAL_O,
    KEY_CAPITAL_P,
    KEY_CAPITAL_Q,
    KEY_CAPITAL_R,
    KEY_CAPITAL_S,
    KEY_CAPITAL_T,
    KEY_CAPITAL_U,
    KEY_CAPITAL_V,
    KEY_CAPITAL_W,
    KEY_CAPITAL_X,
    KEY_CAPITAL_Y,
    KEY_CAPITAL_Z,
    KEY_LEFT_BRACKET,
    KEY_BACK_SLASH,
    KEY_RIGHT_BRACKET,
    KEY_UNDERSCORE,
    KEY_GRAVE,
    KEY_A,
    KEY_B,
    KEY_C,
    KEY_D,
    KEY_E,
    KEY_F,
    KEY_G,
    KEY_H,
    KEY_I,
    KEY_J,
    KEY_K,
    KEY_L,
    KEY_M,
    KEY_N,
    KEY_O,
    KEY_P,
    KEY_Q,
    KEY_R,
    KEY_S,
    KEY_T,
    KEY_U,
    KEY_V,
    KEY_W,
    KEY_X,
    KEY_Y,
    KEY_Z,
    KEY_LEFT_BRACE,
    KEY_BAR,
    KEY_RIGHT_BRACE,
    KEY_TILDE,
    KEY_EURO,
    KEY_POUND,
    KEY_YEN,
    KEY_MIDDLE_DOT,
    KEY_SEARCH,
    KEY_DPAD_LEFT,
    KEY_DPAD_RIGHT,
    KEY_DPAD_UP,
    KEY_DPAD_DOWN,
    KEY_DPAD_CENTER,
    KEY_ENTER,
    KEY_PLAY
  };

  EventKeyboard(KeyCode keyCode, bool isPressed) : Event(Type::KEYBOARD), _keyCode(keyCode), _isPressed(isPressed) {}
  KeyCode getKeyCode() const { return _keyCode; }
  bool isPressed() const { return _isPressed; }

 protected:
  KeyCode _keyCode;
  bool _isPressed;
};

// One accelerometer reading.
class EventAcceleration : public Event {
 public:
  explicit EventAcceleration(const Acceleration& acc) : Event(Type::ACCELERATION), _acc(acc) {}
  const Acceleration& getAcceleration() const { return _acc; }

 protected:
  friend class EventListenerAcceleration;
  Acceleration _acc;
};

// Focus moving from one widget to another (either may be null). The event
// holds a reference to each widget.
class EventFocus : public Event {
 public:
  EventFocus(ui::Widget* widgetLoseFocus, ui::Widget* widgetGetFocus);
  ~EventFocus() override;
  ui::Widget* getWidgetGetFocus() const { return _widgetGetFocus; }
  ui::Widget* getWidgetLoseFocus() const { return _widgetLoseFocus; }

 protected:
  Held<ui::Widget> _widgetGetFocus{this, "widgetGetFocus"};
  Held<ui::Widget> _widgetLoseFocus{this, "widgetLoseFocus"};
};

NS_CC_END
