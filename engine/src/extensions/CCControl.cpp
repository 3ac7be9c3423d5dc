// The base of the extension controls (declared in extensions/GUI/CCControl.h).
#include "extensions/GUI/CCControl.h"

#include <algorithm>

#include "base/CCDirector.h"
#include "base/CCEventDispatcher.h"
#include "base/CCEventListener.h"
#include "base/CCTouch.h"
#include "base/ccAutoreleaseIf.h"
#include "base/ccRefHold.h"
#include "ExtensionTouch.h"

NS_CC_BEGIN
namespace extension {

Control* Control::create() {
  auto* control = new (std::nothrow) Control();
  // The short-circuit keeps init from being called on a failed allocation.
  return autoreleaseIf(control, control && control->init());
}

// The listener is there from the start, so that a control made by a
// script's `new` (no init) takes touches too. A control's colour and
// opacity reach its parts (background, title, thumb, ...).
Control::Control() {
  _cascadeColorEnabled = true;
  _cascadeOpacityEnabled = true;
  // A Layer ignores its anchor point when positioned; switching this off makes the centre anchor
  // set next take effect, so the position is the control's middle.
  ignoreAnchorPointForPosition(false);
  setAnchorPoint(Vec2(0.5f, 0.5f));
  _touchListener = addTouchListener(this, _eventDispatcher);
}

Control::~Control() {
  if (_touchListener) {
    if (_eventDispatcher) _eventDispatcher->removeEventListener(_touchListener);
    _touchListener.reset();
  }
  std::vector<Invocation> invocations;
  // Moved out first, so whatever runs while targets are let go finds no registrations left.
  invocations.swap(_invocations);
  for (const Invocation& invocation : invocations) letGoHold(this, invocation.target);
}

bool Control::init() {
  if (!Layer::init()) return false;
  _state = State::NORMAL;
  // The setters are used rather than the fields because each recomputes the state and asks for a
  // layout.
  setEnabled(true);
  setSelected(false);
  setHighlighted(false);
  return true;
}

// --- targets ----------------------------------------------------------------------------

void Control::sendActionsForControlEvents(int controlEvents) {
  // An action may drop the last other reference to this control, which is still used after the
  // call.
  RefHold hold(this);
  // The argument is a mask handled one bit at a time from the lowest: 5 runs the actions for event
  // 1, then those for event 4, and each action receives the single event.
  for (int i = 0; i < kEventCount; ++i) {
    const int event = 1 << i;
    if (!(controlEvents & event)) continue;
    // The actions may add or remove registrations: call the ones there now,
    // each held for its call.
    std::vector<Invocation> calls;
    for (const Invocation& invocation : _invocations)
      if (invocation.event == event) calls.push_back(invocation);
    // All targets are held before the first call, because an early action may withdraw a later
    // target and leave it with no other owner.
    for (const Invocation& call : calls) call.target->retain();
    for (const Invocation& call : calls) {
      // A registration withdrawn by an earlier action of this event is skipped.
      bool still = std::any_of(_invocations.begin(), _invocations.end(), [&](const Invocation& inv) {
        return inv.target == call.target && inv.action == call.action && inv.event == event;
      });
      if (still) (call.target->*call.action)(this, event);
    }
    for (const Invocation& call : calls) call.target->release();
  }
}

// Stores one registration per event bit, each with its own hold: a mask of 3 makes two. One that
// already exists is skipped, so registering twice does not call the action twice.
void Control::addTargetWithActionForControlEvents(Ref* target, SEL_ControlHandler action, int controlEvents) {
  if (!target || !action) return;
  for (int i = 0; i < kEventCount; ++i) {
    const int event = 1 << i;
    if (!(controlEvents & event)) continue;
    bool exists = std::any_of(_invocations.begin(), _invocations.end(), [&](const Invocation& inv) {
      return inv.target == target && inv.action == action && inv.event == event;
    });
    if (exists) continue;
    takeHold(this, target);
    _invocations.push_back(Invocation{target, action, event});
  }
}

// A null action matches every action of the target for the given events.
void Control::removeTargetWithActionForControlEvents(Ref* target, SEL_ControlHandler action, int controlEvents) {
  if (!target) return;
  // Holds are let go only after the loops. Doing it inside them could destroy a target whose
  // destructor changes _invocations during the walk.
  std::vector<Ref*> dropped;
  for (int i = 0; i < kEventCount; ++i) {
    const int event = 1 << i;
    if (!(controlEvents & event)) continue;
    for (auto it = _invocations.begin(); it != _invocations.end();) {
      if (it->target == target && (!action || it->action == action) && it->event == event) {
        dropped.push_back(it->target);
        it = _invocations.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (Ref* ref : dropped) letGoHold(this, ref);
}

// --- state ------------------------------------------------------------------------------

void Control::updateState() {
  if (!_enabled) {
    _state = State::DISABLED;
  } else if (_highlighted) {
    _state = State::HIGH_LIGHTED;
  } else if (_selected) {
    _state = State::SELECTED;
  } else {
    _state = State::NORMAL;
  }
}

void Control::setEnabled(bool enabled) {
  _enabled = enabled;
  updateState();
  needsLayout();
}

void Control::setSelected(bool selected) {
  _selected = selected;
  updateState();
  needsLayout();
}

void Control::setHighlighted(bool highlighted) {
  _highlighted = highlighted;
  updateState();
  needsLayout();
}

// Looks at the ancestors only; acceptsTouches tests the control's own visibility.
bool Control::hasVisibleParents() const {
  for (Node* p = _parent; p; p = p->getParent())
    if (!p->isVisible()) return false;
  return true;
}

// Reaches the children present now; one added later is not updated by this call.
void Control::setOpacityModifyRGB(bool value) {
  _isOpacityModifyRGB = value;
  for (Node* child : _children) child->setOpacityModifyRGB(value);
}

bool Control::isOpacityModifyRGB() const { return _isOpacityModifyRGB; }

// --- touches ----------------------------------------------------------------------------

Vec2 Control::getTouchLocation(Touch* touch) {
  if (!touch) return Vec2::ZERO;
  Vec2 location = touch->getLocation();
  return convertToNodeSpace(location);
}

bool Control::isTouchInside(Touch* touch) {
  if (!touch) return false;
  Vec2 location = touch->getLocation();
  // The bounding box is in the parent's coordinates, so the point must be converted there too.
  // Without a parent the location is compared as it is.
  if (_parent) location = _parent->convertToNodeSpace(location);
  return getBoundingBox().containsPoint(location);
}

bool Control::acceptsTouches() const { return _enabled && isVisible() && hasVisibleParents(); }

// Returning false declines the touch. The flags are set before the actions run, so these see the
// control already highlighted.
bool Control::onTouchBegan(Touch* touch, Event*) {
  if (!acceptsTouches() || !isTouchInside(touch)) return false;
  RefHold hold(this);
  _touchInside = true;
  setHighlighted(true);
  sendActionsForControlEvents(static_cast<int>(EventType::TOUCH_DOWN));
  return true;
}

// Crossing the edge sends DRAG_ENTER or DRAG_EXIT once; other moves send DRAG_INSIDE or
// DRAG_OUTSIDE. After a press inside, moving out, out and in again sends exit, outside, enter.
void Control::onTouchMoved(Touch* touch, Event*) {
  if (!_enabled) return;
  RefHold hold(this);
  bool inside = isTouchInside(touch);
  if (inside && !_touchInside) {
    _touchInside = true;
    setHighlighted(true);
    sendActionsForControlEvents(static_cast<int>(EventType::DRAG_ENTER));
  } else if (!inside && _touchInside) {
    _touchInside = false;
    setHighlighted(false);
    sendActionsForControlEvents(static_cast<int>(EventType::DRAG_EXIT));
  } else {
    sendActionsForControlEvents(static_cast<int>(inside ? EventType::DRAG_INSIDE : EventType::DRAG_OUTSIDE));
  }
}

// Does not test _enabled, so a control disabled during a drag still loses its highlight and
// reports the end of the touch.
void Control::onTouchEnded(Touch* touch, Event*) {
  RefHold hold(this);
  bool inside = isTouchInside(touch);
  _touchInside = false;
  setHighlighted(false);
  sendActionsForControlEvents(static_cast<int>(inside ? EventType::TOUCH_UP_INSIDE : EventType::TOUCH_UP_OUTSIDE));
}

// Clears the same flags as a normal end, but the position of the touch plays no part.
void Control::onTouchCancelled(Touch*, Event*) {
  RefHold hold(this);
  _touchInside = false;
  setHighlighted(false);
  sendActionsForControlEvents(static_cast<int>(EventType::TOUCH_CANCEL));
}

}  // namespace extension
NS_CC_END
