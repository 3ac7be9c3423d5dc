#pragma once
// The base of the extension controls: a layer with a state (enabled,
// selected, highlighted) that turns touches into control events and sends
// them to the (target, action) pairs registered for them.
//
// Events are bits (a registration names a mask of them); each is sent on
// its own. Touches: an enabled, visible control (with visible ancestors)
// claims a touch that begins inside it and sends TOUCH_DOWN; each move sends
// DRAG_INSIDE or DRAG_OUTSIDE, or DRAG_EXIT / DRAG_ENTER instead when the
// touch crosses the edge; the end sends TOUCH_UP_INSIDE or
// TOUCH_UP_OUTSIDE, a cancellation TOUCH_CANCEL. The highlight follows the
// touch while it is inside.
#include <vector>

#include "2d/CCLayer.h"

NS_CC_BEGIN
class EventListenerTouchOneByOne;
class Event;

namespace extension {

class Control;
typedef void (Ref::*SEL_ControlHandler)(Ref* sender, int event);
#define cccontrol_selector(_SELECTOR) (cocos2d::extension::SEL_ControlHandler)(&_SELECTOR)

class Control : public Layer {
 public:
  enum class EventType {
    TOUCH_DOWN = 1 << 0,
    DRAG_INSIDE = 1 << 1,
    DRAG_OUTSIDE = 1 << 2,
    DRAG_ENTER = 1 << 3,
    DRAG_EXIT = 1 << 4,
    TOUCH_UP_INSIDE = 1 << 5,
    TOUCH_UP_OUTSIDE = 1 << 6,
    TOUCH_CANCEL = 1 << 7,
    VALUE_CHANGED = 1 << 8
  };
  enum class State { NORMAL = 1 << 0, HIGH_LIGHTED = 1 << 1, DISABLED = 1 << 2, SELECTED = 1 << 3 };
  static constexpr int kEventCount = 9;

  static Control* create();
  // Enabled, normal state, listening to touches.
  Control();
  ~Control() override;
  bool init() override;

  // Calls the registered actions of every bit of the mask, lowest first,
  // each with that bit.
  virtual void sendActionsForControlEvents(int controlEvents);
  // Registers (target, action) for every bit of the mask; the same triple
  // once. The target is held while registered.
  virtual void addTargetWithActionForControlEvents(Ref* target, SEL_ControlHandler action, int controlEvents);
  // Withdraws (target, action) from every bit of the mask; a null target
  // withdraws nothing.
  virtual void removeTargetWithActionForControlEvents(Ref* target, SEL_ControlHandler action, int controlEvents);
  // How many registrations the control holds (one per bit).
  size_t getRegistrationCount() const { return _invocations.size(); }

  virtual void setEnabled(bool enabled);
  virtual bool isEnabled() const { return _enabled; }
  virtual void setSelected(bool selected);
  virtual bool isSelected() const { return _selected; }
  virtual void setHighlighted(bool highlighted);
  virtual bool isHighlighted() const { return _highlighted; }
  int getState() const { return static_cast<int>(_state); }
  bool hasVisibleParents() const;
  // Lays the control's parts out again after a change.
  virtual void needsLayout() {}

  // A touch's location in the control's space ({0, 0} for null).
  virtual Vec2 getTouchLocation(Touch* touch);
  // Whether a touch is inside the control's bounding box (false for null).
  virtual bool isTouchInside(Touch* touch);

  virtual bool onTouchBegan(Touch* touch, Event* event);
  virtual void onTouchMoved(Touch* touch, Event* event);
  virtual void onTouchEnded(Touch* touch, Event* event);
  virtual void onTouchCancelled(Touch* touch, Event* event);

  void setOpacityModifyRGB(bool value) override;
  bool isOpacityModifyRGB() const override;

 protected:
  struct Invocation {
    Ref* target;  // held
    SEL_ControlHandler action;
    int event;
  };
  // Whether the control may take a touch now.
  bool acceptsTouches() const;
  void updateState();

  bool _enabled = true;
  bool _selected = false;
  bool _highlighted = false;
  bool _hasVisibleParents = true;
  bool _touchInside = false;
  bool _isOpacityModifyRGB = false;
  State _state = State::NORMAL;
  std::vector<Invocation> _invocations;
  Held<EventListenerTouchOneByOne> _touchListener{this};
};

}  // namespace extension
NS_CC_END
