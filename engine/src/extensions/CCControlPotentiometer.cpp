// The potentiometer (declared in extensions/GUI/CCControlValueControls.h).
#include <algorithm>
#include <cmath>

#include "2d/CCProgressTimer.h"
#include "2d/CCSprite.h"
#include "base/CCTouch.h"
#include "base/ccAutoreleaseIf.h"
#include "base/ccRefHold.h"
#include "extensions/GUI/CCControlValueControls.h"
#include "ControlParts.h"

// Shows a value as the turn of a thumb and the filled share of a radial progress timer, and lets a
// drag change it. A touch inside the circle selects the control, and each move turns the angle
// covered since _previousLocation into a change of value, so onTouchBegan must come before
// onTouchMoved. Changes end in setValue, which clamps, calls layout and sends VALUE_CHANGED if the
// value is new.
NS_CC_BEGIN
namespace extension {

namespace {
// With x as the first argument the angle starts at the top and grows clockwise: up is 0, right 90,
// left -90.
float bearing(Vec2 from, Vec2 to) {
  return static_cast<float>(std::atan2(to.x - from.x, to.y - from.y) * 180.0 / M_PI);
}
}  // namespace

ControlPotentiometer* ControlPotentiometer::create(const char* backgroundFile, const char* progressFile,
                                                   const char* thumbFile) {
  // A null file name gives no sprite; the code that uses the track and the thumb tests for that.
  Sprite* track = backgroundFile ? Sprite::create(backgroundFile) : nullptr;
  Sprite* progressSprite = progressFile ? Sprite::create(progressFile) : nullptr;
  Sprite* thumb = thumbFile ? Sprite::create(thumbFile) : nullptr;
  ProgressTimer* progress = ProgressTimer::create(progressSprite);
  auto* pot = new (std::nothrow) ControlPotentiometer();
  return autoreleaseIf(pot, pot && pot->initWithTrackSprite_ProgressTimer_ThumbSprite(track, progress, thumb));
}

ControlPotentiometer::~ControlPotentiometer() {
}

bool ControlPotentiometer::initWithTrackSprite_ProgressTimer_ThumbSprite(Sprite* track, ProgressTimer* progress,
                                                                        Sprite* thumb) {
  if (!Control::init()) return false;
  RefHold h1(track), h2(progress), h3(thumb);
  holdPart(_trackSprite, track);
  setProgressTimer(progress);
  setThumbSprite(thumb);
  // The track sets the size. Without one the size is zero, and isTouchInside then refuses touches.
  setContentSize(_trackSprite ? _trackSprite->getContentSize() : Size::ZERO);
  adoptPart(this, _trackSprite);
  adoptPart(this, _progressTimer);
  adoptPart(this, _thumbSprite);
  // Written directly, so that setting up the range sends no event.
  _minimumValue = 0.0f;
  _maximumValue = 1.0f;
  _value = 0.0f;
  layout();
  return true;
}

void ControlPotentiometer::setThumbSprite(Sprite* sprite) {
  holdPart(_thumbSprite, sprite);
  layout();
}

void ControlPotentiometer::setProgressTimer(ProgressTimer* timer) {
  holdPart(_progressTimer, timer);
  if (timer) timer->setType(ProgressTimer::Type::RADIAL);
  layout();
}

Vec2 ControlPotentiometer::centre() const { return Vec2(_contentSize.width / 2, _contentSize.height / 2); }

void ControlPotentiometer::layout() {
  const float range = _maximumValue - _minimumValue;
  // An empty range counts as 0 instead of dividing by zero. In a range of 0 to 10 the value 2.5
  // gives 0.25, so 25 percent on the timer and a thumb turned by 90 degrees.
  const float share = range != 0 ? std::max(0.0f, std::min(1.0f, (_value - _minimumValue) / range)) : 0.0f;
  Vec2 c = centre();
  // The centre is in this control's own space, so a part that sits under another parent is not
  // moved. Percentage and rotation are set regardless.
  if (_trackSprite && _trackSprite->getParent() == this) _trackSprite->setPosition(c);
  if (_progressTimer) {
    if (_progressTimer->getParent() == this) _progressTimer->setPosition(c);
    _progressTimer->setPercentage(share * 100.0f);
  }
  if (_thumbSprite) {
    if (_thumbSprite->getParent() == this) _thumbSprite->setPosition(c);
    _thumbSprite->setRotation(share * 360.0f);
  }
}

void ControlPotentiometer::setValue(float value) {
  value = std::max(_minimumValue, std::min(_maximumValue, value));
  if (value == _value) {
    // The range may have changed even though the value did not: 5 in 0 to 10 is half a turn, and
    // with a maximum of 20 a quarter.
    layout();
    return;
  }
  _value = value;
  layout();
  sendActionsForControlEvents(static_cast<int>(EventType::VALUE_CHANGED));
}

void ControlPotentiometer::setMinimumValue(float value) {
  _minimumValue = value;
  // Keeps the minimum below the maximum: a minimum of 12 against a maximum of 10 moves the maximum
  // to 13. setValue then lifts a smaller value to 12 and sends the event.
  if (_minimumValue >= _maximumValue) _maximumValue = _minimumValue + 1.0f;
  setValue(_value);
}

void ControlPotentiometer::setMaximumValue(float value) {
  _maximumValue = value;
  // The mirror case: the minimum gives way and goes one below the new maximum.
  if (_maximumValue <= _minimumValue) _minimumValue = _maximumValue - 1.0f;
  setValue(_value);
}

void ControlPotentiometer::setEnabled(bool enabled) {
  Control::setEnabled(enabled);
  if (_thumbSprite) _thumbSprite->setOpacity(enabled ? 255 : 128);
}

bool ControlPotentiometer::isTouchInside(Touch* touch) {
  if (!touch) return false;
  Vec2 location = getTouchLocation(touch);
  // The circle fits the shorter side, so the corners of the content area take no touches.
  float radius = std::min(_contentSize.width, _contentSize.height) / 2;
  return radius > 0 && location.distance(centre()) <= radius;
}

bool ControlPotentiometer::onTouchBegan(Touch* touch, Event*) {
  if (!acceptsTouches() || !isTouchInside(touch)) return false;
  RefHold h(this);
  // The selected flag marks a drag under way; onTouchMoved does nothing without it.
  setSelected(true);
  potentiometerBegan(getTouchLocation(touch));
  return true;
}

void ControlPotentiometer::onTouchMoved(Touch* touch, Event*) {
  RefHold h(this);
  if (isSelected()) potentiometerMoved(getTouchLocation(touch));
}

void ControlPotentiometer::onTouchEnded(Touch* touch, Event*) {
  RefHold h(this);
  potentiometerEnded(getTouchLocation(touch));
  setSelected(false);
}

void ControlPotentiometer::onTouchCancelled(Touch*, Event*) {
  RefHold h(this);
  setSelected(false);
}

void ControlPotentiometer::potentiometerBegan(Vec2 location) {
  _previousLocation = location;
  if (_thumbSprite) _thumbSprite->setColor(Color3B::GRAY);
}

void ControlPotentiometer::potentiometerMoved(Vec2 location) {
  Vec2 c = centre();
  // The new bearing less the previous one, so a clockwise drag comes out positive and raises the
  // value.
  float angle = angleInDegreesBetweenLineFromPoint_toPoint_toLineFromPoint_toPoint(c, location, c, _previousLocation);
  // The shorter way round: a drag across twelve o'clock is a small turn.
  if (angle > 180.0f) angle -= 360.0f;
  // Bearings jump between 180 and -180 straight below the centre. A drag from 170 to -170 gives
  // -340, which becomes 20.
  if (angle < -180.0f) angle += 360.0f;
  _previousLocation = location;
  if (!std::isfinite(angle)) return;
  // A full turn covers the whole range: 90 degrees in a range of 0 to 10 adds 2.5. setValue stops
  // the value at either end, so it does not run on from the maximum to the minimum.
  setValue(_value + angle / 360.0f * (_maximumValue - _minimumValue));
}

void ControlPotentiometer::potentiometerEnded(Vec2) {
  if (_thumbSprite) _thumbSprite->setColor(Color3B::WHITE);
}

float ControlPotentiometer::distanceBetweenPointAndPoint(Vec2 point1, Vec2 point2) { return point1.distance(point2); }

float ControlPotentiometer::angleInDegreesBetweenLineFromPoint_toPoint_toLineFromPoint_toPoint(Vec2 beginLineA,
                                                                                              Vec2 endLineA,
                                                                                              Vec2 beginLineB,
                                                                                              Vec2 endLineB) {
  return bearing(beginLineA, endLineA) - bearing(beginLineB, endLineB);
}

}  // namespace extension
NS_CC_END
