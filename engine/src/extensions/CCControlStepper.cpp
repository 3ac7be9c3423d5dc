// The stepper (declared in extensions/GUI/CCControlValueControls.h).
#include <algorithm>

#include "2d/CCLabel.h"
#include "2d/CCSprite.h"
#include "base/CCTouch.h"
#include "base/ccAutoreleaseIf.h"
#include "base/ccRefHold.h"
#include "extensions/GUI/CCControlValueControls.h"

// Steps a number up or down as the plus or minus half is touched, once on release and repeatedly
// while held. Each touch first decides which half, if any, can act, and stores it in _touchedPart;
// the repeat timer and the release both step by that field. The steps end in
// setValueWithSendingEvent, which applies the limits or wraps, greys the labels at the ends and
// sends VALUE_CHANGED.
NS_CC_BEGIN
namespace extension {

namespace {
// A held touch repeats its step this often (seconds).
constexpr float kAutorepeatInterval = 0.15f;
// Starting and stopping must use the same key, since that is how the timer is found again.
const char* const kAutorepeatKey = "control_stepper_autorepeat";
const Color3B kPressed(147, 147, 147);

template <class T>
void holdStepperPart(Held<T>& slot, T* part) {
  slot = part;
}

// The label can be null if it cannot be created, so its users test for that.
Label* makeLabel(const char* text) {
  Label* label = Label::createWithSystemFont(text, "Arial", 40);
  if (label) label->setColor(Color3B::BLACK);
  return label;
}
}  // namespace

ControlStepper* ControlStepper::create(Sprite* minusSprite, Sprite* plusSprite) {
  auto* stepper = new (std::nothrow) ControlStepper();
  return autoreleaseIf(stepper, stepper && stepper->initWithMinusSpriteAndPlusSprite(minusSprite, plusSprite));
}

ControlStepper::~ControlStepper() {
  // The timer's callback holds a bare this, so it must not outlive the stepper.
  unschedule(kAutorepeatKey);
}

bool ControlStepper::initWithMinusSpriteAndPlusSprite(Sprite* minusSprite, Sprite* plusSprite) {
  if (!Control::init()) return false;
  RefHold h1(minusSprite), h2(plusSprite);
  // The limits and value must be set before the setValueWithSendingEvent call below, which
  // compares against them.
  _autorepeat = _continuous = true;
  _minimumValue = 0.0;
  _maximumValue = 100.0;
  _value = 0.0;
  _stepValue = 1.0;
  _wraps = false;
  ignoreAnchorPointForPosition(false);
  Size minus = minusSprite ? minusSprite->getContentSize() : Size::ZERO;
  Size plus = plusSprite ? plusSprite->getContentSize() : Size::ZERO;
  setMinusSprite(minusSprite);
  setPlusSprite(plusSprite);
  setMinusLabel(makeLabel("-"));
  setPlusLabel(makeLabel("+"));
  // Each label on its half, the halves side by side.
  const Vec2 minusCentre(minus.width / 2, minus.height / 2);
  // The plus half starts where the minus half ends. With halves of 40x30 and 50x30 the centres are
  // (20, 15) and (65, 15), and the stepper is 90x30.
  const Vec2 plusCentre(minus.width + plus.width / 2, minus.height / 2);
  std::pair<Node*, Vec2> parts[] = {{_minusSprite, minusCentre}, {_plusSprite, plusCentre},
                                    {_minusLabel, minusCentre}, {_plusLabel, plusCentre}};
  int z = 0;
  for (auto& [part, at] : parts) {
    // Counted for missing parts too, so the sprites keep 1 and 2 and the labels 3 and 4, above
    // both halves.
    ++z;
    if (!part) continue;
    part->setAnchorPoint(Vec2(0.5f, 0.5f));
    part->setPosition(at);
    takeChild(part, z, true);
  }
  setContentSize(Size(minus.width + plus.width, std::max(minus.height, plus.height)));
  // Sends nothing; it is called for the label colours, and greys the minus label because the value
  // starts at the minimum.
  setValueWithSendingEvent(_value, false);
  return true;
}

void ControlStepper::setMinusSprite(Sprite* sprite) { holdStepperPart(_minusSprite, sprite); }
void ControlStepper::setPlusSprite(Sprite* sprite) { holdStepperPart(_plusSprite, sprite); }
void ControlStepper::setMinusLabel(Label* label) { holdStepperPart(_minusLabel, label); }
void ControlStepper::setPlusLabel(Label* label) { holdStepperPart(_plusLabel, label); }

// --- value --------------------------------------------------------------------------------

void ControlStepper::setValueWithSendingEvent(double value, bool send) {
  // Wrapping lands on the opposite end and carries nothing over: in 0 to 100, 98 plus a step of 5
  // gives 0, not 3. Without wrapping it gives 100.
  if (value < _minimumValue) {
    value = _wraps ? _maximumValue : _minimumValue;
  } else if (value > _maximumValue) {
    value = _wraps ? _minimumValue : _maximumValue;
  }
  // Compared after the limits are applied, so a step against an end where the value already stands
  // sends no event.
  const bool changed = value != _value;
  _value = value;
  // Exact comparison with the limits works here because clamping assigns the limit itself.
  if (!_wraps) {
    // An end that cannot be stepped past shows its half greyed.
    if (_minusLabel) _minusLabel->setColor(value == _minimumValue ? kPressed : Color3B::BLACK);
    if (_plusLabel) _plusLabel->setColor(value == _maximumValue ? kPressed : Color3B::BLACK);
  }
  if (send && changed) sendActionsForControlEvents(static_cast<int>(EventType::VALUE_CHANGED));
}

void ControlStepper::setMinimumValue(double value) {
  // Refuses a minimum that is not below the maximum, NaN included. To move 0 to 100 up to 200 to
  // 300, the maximum must therefore be set first.
  if (!(value < _maximumValue)) return;
  _minimumValue = value;
  setValue(_value);
}

void ControlStepper::setMaximumValue(double value) {
  if (!(value > _minimumValue)) return;
  _maximumValue = value;
  setValue(_value);
}

void ControlStepper::setStepValue(double value) {
  // Zero, negative and NaN steps are ignored and the old step stays; a negative one would make
  // plus count down.
  if (value > 0) _stepValue = value;
}

void ControlStepper::setWraps(bool wraps) {
  _wraps = wraps;
  // The labels are cleared here because setValueWithSendingEvent leaves their colours alone while
  // wrapping is on.
  if (_wraps) {
    if (_minusLabel) _minusLabel->setColor(Color3B::BLACK);
    if (_plusLabel) _plusLabel->setColor(Color3B::BLACK);
  }
  setValue(_value);
}

// Part::NONE changes nothing, so a running timer may tick harmlessly while no half is active.
void ControlStepper::step(Part part, bool send) {
  if (part == Part::MINUS) {
    setValueWithSendingEvent(_value - _stepValue, send);
  } else if (part == Part::PLUS) {
    setValueWithSendingEvent(_value + _stepValue, send);
  }
}

// --- touches ------------------------------------------------------------------------------

float ControlStepper::minusWidth() const { return _minusSprite ? _minusSprite->getContentSize().width : 0.0f; }

void ControlStepper::updateLayoutUsingTouchLocation(Vec2 location) {
  // The border belongs to plus: with a minus half 40 wide, x = 39 is minus and x = 40 is plus. A
  // half that cannot step any further gives NONE and is not tinted.
  const bool onMinus = location.x < minusWidth();
  if (onMinus && (_value > _minimumValue || _wraps)) {
    _touchedPart = Part::MINUS;
  } else if (!onMinus && (_value < _maximumValue || _wraps)) {
    _touchedPart = Part::PLUS;
  } else {
    _touchedPart = Part::NONE;
  }
  if (_minusSprite) _minusSprite->setColor(_touchedPart == Part::MINUS ? kPressed : Color3B::WHITE);
  if (_plusSprite) _plusSprite->setColor(_touchedPart == Part::PLUS ? kPressed : Color3B::WHITE);
}

void ControlStepper::startAutorepeat() {
  // Moves call this again and again during one touch; the flag keeps the running timer from being
  // scheduled anew.
  if (_repeating) return;
  _repeating = true;
  // The half is read at each tick, so sliding to the other one reverses the direction without a
  // restart. _continuous decides whether these repeats send events, and the hold covers a handler
  // that drops the stepper.
  schedule([this](float) {
    RefHold h(this);
    step(_touchedPart, _continuous);
  }, kAutorepeatInterval, kAutorepeatKey);
}

void ControlStepper::stopAutorepeat() {
  _repeating = false;
  unschedule(kAutorepeatKey);
}

bool ControlStepper::onTouchBegan(Touch* touch, Event*) {
  if (!acceptsTouches() || !isTouchInside(touch)) return false;
  RefHold h(this);
  updateLayoutUsingTouchLocation(getTouchLocation(touch));
  // No step is taken yet. A quick tap steps once, on release; a hold of about half a second adds
  // some three repeats before that.
  if (_autorepeat) startAutorepeat();
  return true;
}

void ControlStepper::onTouchMoved(Touch* touch, Event*) {
  RefHold h(this);
  if (isTouchInside(touch)) {
    updateLayoutUsingTouchLocation(getTouchLocation(touch));
    if (_autorepeat && _touchedPart != Part::NONE) startAutorepeat();
  } else {
    // Leaving the stepper pauses it but does not end the touch: coming back picks a half and
    // starts the timer again.
    _touchedPart = Part::NONE;
    if (_minusSprite) _minusSprite->setColor(Color3B::WHITE);
    if (_plusSprite) _plusSprite->setColor(Color3B::WHITE);
    stopAutorepeat();
  }
}

void ControlStepper::onTouchEnded(Touch* touch, Event*) {
  RefHold h(this);
  // Stopped before the last step, so no repeat can follow it.
  stopAutorepeat();
  if (isTouchInside(touch)) {
    updateLayoutUsingTouchLocation(getTouchLocation(touch));
    // Always allowed to send, whatever _continuous says.
    step(_touchedPart, true);
  }
  _touchedPart = Part::NONE;
  if (_minusSprite) _minusSprite->setColor(Color3B::WHITE);
  if (_plusSprite) _plusSprite->setColor(Color3B::WHITE);
}

// Takes no step of its own, unlike onTouchEnded; repeats already made stay in the value.
void ControlStepper::onTouchCancelled(Touch*, Event*) {
  stopAutorepeat();
  _touchedPart = Part::NONE;
}

}  // namespace extension
NS_CC_END
