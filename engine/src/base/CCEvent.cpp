#include "base/CCEvent.h"

#include "2d/CCNode.h"
#include "base/CCDirector.h"
#include "base/CCTouch.h"
#include "ui/UIWidget.h"

NS_CC_BEGIN

// --- Event -----------------------------------------------------------------------

Event::~Event() {
  if (_currentTarget) _currentTarget->release();
}

// The current target is held for the length of a dispatch: its hold ends
// as one of a call, making no suspect of a loop of holds.
void Event::setCurrentTarget(Node* target) {
  if (target == _currentTarget) return;
  if (target) target->retain();
  Node* old = _currentTarget;
  _currentTarget = target;
  if (old) old->endCallHold();
}

// --- EventTouch ------------------------------------------------------------------

EventTouch::~EventTouch() {
  for (Touch* touch : _touches)
    if (touch) letGoHold(this, touch);
}

void EventTouch::setTouches(const std::vector<Touch*>& touches) {
  // Retain the new list before releasing the old one: they may share touches.
  for (Touch* touch : touches)
    if (touch) takeHold(this, touch);
  std::vector<Touch*> old;
  old.swap(_touches);
  _touches = touches;
  for (Touch* touch : old)
    if (touch) letGoHold(this, touch);
}

// --- EventMouse ------------------------------------------------------------------

void EventMouse::setCursorPosition(float x, float y) {
  _x = x;
  _y = y;
  _prevPoint = _point;
  _point = Vec2(x, y);
  if (!_startedCapture) {
    _startPoint = _point;
    _startedCapture = true;
  }
}

Vec2 EventMouse::getLocationInView() const { return Director::getInstance()->convertToUI(_point); }
Vec2 EventMouse::getPreviousLocationInView() const { return Director::getInstance()->convertToUI(_prevPoint); }
Vec2 EventMouse::getStartLocationInView() const { return Director::getInstance()->convertToUI(_startPoint); }

// --- EventFocus ------------------------------------------------------------------

EventFocus::EventFocus(ui::Widget* widgetLoseFocus, ui::Widget* widgetGetFocus)
    : Event(Type::FOCUS) {
  _widgetGetFocus = widgetGetFocus;
  _widgetLoseFocus = widgetLoseFocus;
}

EventFocus::~EventFocus() {
  _widgetGetFocus.reset();
  _widgetLoseFocus.reset();
}

NS_CC_END
