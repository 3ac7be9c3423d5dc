// Interval actions that change how a node looks: blinks, fades and tints.
#include <algorithm>
#include <cmath>

#include "2d/CCActionInterval.h"
#include "2d/CCNode.h"
#include "CCActionSupport.h"

// Each action here follows the same path: a create function validates and stores the settings,
// startWithTarget reads the node's present look, and update(t) blends from that look for t from 0
// to 1 and writes the result to the node. Since the starting look is read at start and not at
// creation, one action can be started again from a different look. The fades also hold links to
// each other, so that a reversed fade can return to the opacity its original began from.
NS_CC_BEGIN

namespace {

// A channel value as a byte, held within 0..255.
GLubyte channel(float v) { return static_cast<GLubyte>(std::min(255.0f, std::max(0.0f, v))); }

}  // namespace

// ---------------------------------------------------------------------------
// Blink

Blink* Blink::create(float duration, int blinks) {
  return makeAction<Blink>([&](Blink* a) { return a->initWithDuration(duration, blinks); });
}

bool Blink::initWithDuration(float duration, int blinks) {
  // Zero blinks is accepted, and update then leaves the node alone; a negative count is refused
  // before anything is stored.
  if (!allFinite(duration) || blinks < 0) return false;
  ActionInterval::initWithDuration(duration);
  _times = blinks;
  return true;
}

Blink* Blink::clone() const { return create(_duration, _times); }
Blink* Blink::reverse() const { return clone(); }

void Blink::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  if (target) _originalState = target->isVisible();
}

// Puts back the visibility saved at start, so a blink cut short while hidden does not leave the
// node hidden. This comes before the base stop, while _target is still in use here.
void Blink::stop() {
  if (_target) _target->setVisible(_originalState);
  ActionInterval::stop();
}

void Blink::update(float t) {
  // The _times test also guards the division below. Once done, nothing more is written, and the
  // final visibility is left to stop.
  if (!_target || isDone() || _times <= 0) return;
  // Each blink is hidden for the first half of its slice, shown for the rest.
  float slice = 1.0f / _times;
  // With 2 blinks a slice is 0.5: t = 0.6 gives m = 0.1, which is not above 0.25, so the node is
  // hidden; t = 0.8 gives 0.3 and it is shown.
  float m = std::fmod(t, slice);
  _target->setVisible(m > slice / 2);
}

// ---------------------------------------------------------------------------
// FadeTo, FadeIn, FadeOut

FadeTo::~FadeTo() {
  // The links between fades hold no reference, so both directions are cut here: this fade leaves
  // its original's list, and the fades that point to it forget it. Without this they would read a
  // deleted object at their next start.
  setReverseAction(nullptr);
  for (FadeTo* fade : _reversedBy) fade->_reverseAction = nullptr;
}

FadeTo* FadeTo::create(float duration, GLubyte opacity) {
  return makeAction<FadeTo>([&](FadeTo* a) { return a->initWithDuration(duration, opacity); });
}

bool FadeTo::initWithDuration(float duration, GLubyte opacity) {
  if (!allFinite(duration)) return false;
  ActionInterval::initWithDuration(duration);
  _toOpacity = opacity;
  return true;
}

FadeTo* FadeTo::clone() const { return create(_duration, _toOpacity); }

// Keeps both ends of the link in step: whenever a._reverseAction is b, a stands once in
// b._reversedBy. The old entry is removed before the new one is added, and setting the same link
// again changes nothing.
void FadeTo::setReverseAction(FadeTo* ac) {
  if (ac == _reverseAction) return;
  if (_reverseAction) {
    auto& list = _reverseAction->_reversedBy;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
  }
  _reverseAction = ac;
  if (ac) ac->_reversedBy.push_back(this);
}

void FadeTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  if (target) _fromOpacity = target->getOpacity();
}

void FadeTo::update(float t) {
  if (!_target) return;
  // From 200 to 50 at t = 0.5 this gives 200 - 150 * 0.5 = 125. Fractions are cut off, not
  // rounded.
  _target->setOpacity(channel(_fromOpacity + (_toOpacity - _fromOpacity) * t));
}

namespace {
template <class T>
T* fade(float d, GLubyte opacity, FadeTo* reverseOf) {
  T* action = makeAction<T>([&](T* a) { return a->initWithDuration(d, opacity); });
  if (action) action->setReverseAction(reverseOf);
  return action;
}
}  // namespace

FadeIn* FadeIn::create(float d) { return fade<FadeIn>(d, 255, nullptr); }
// The clone takes over the link, so a copy of a reversed fade returns to the same original's
// starting opacity.
FadeIn* FadeIn::clone() const { return fade<FadeIn>(_duration, 255, _reverseAction); }
// The const_cast is needed because linking adds the new fade to this one's _reversedBy list. The 0
// passed here is replaced at start.
FadeTo* FadeIn::reverse() const { return fade<FadeOut>(_duration, 0, const_cast<FadeIn*>(this)); }

void FadeIn::startWithTarget(Node* target) {
  // The end must be settled before the base start and is worked out anew each time. If the linked
  // fade began at opacity 120, this one ends at 120; without a link, or once the linked fade is
  // destroyed, it ends at 255.
  _toOpacity = _reverseAction ? _reverseAction->getFromOpacity() : 255;
  FadeTo::startWithTarget(target);
}

FadeOut* FadeOut::create(float d) { return fade<FadeOut>(d, 0, nullptr); }
FadeOut* FadeOut::clone() const { return fade<FadeOut>(_duration, 0, _reverseAction); }
FadeTo* FadeOut::reverse() const { return fade<FadeIn>(_duration, 255, const_cast<FadeOut*>(this)); }

void FadeOut::startWithTarget(Node* target) {
  _toOpacity = _reverseAction ? _reverseAction->getFromOpacity() : 0;
  FadeTo::startWithTarget(target);
}

// ---------------------------------------------------------------------------
// TintTo, TintBy

TintTo* TintTo::create(float duration, GLubyte red, GLubyte green, GLubyte blue) {
  return makeAction<TintTo>([&](TintTo* a) { return a->initWithDuration(duration, red, green, blue); });
}

TintTo* TintTo::create(float duration, const Color3B& color) { return create(duration, color.r, color.g, color.b); }

bool TintTo::initWithDuration(float duration, GLubyte red, GLubyte green, GLubyte blue) {
  if (!allFinite(duration)) return false;
  ActionInterval::initWithDuration(duration);
  _to = Color3B(red, green, blue);
  return true;
}

TintTo* TintTo::clone() const { return create(_duration, _to); }

void TintTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  if (target) _from = target->getColor();
}

void TintTo::update(float t) {
  if (!_target) return;
  _target->setColor(Color3B(channel(_from.r + (_to.r - _from.r) * t), channel(_from.g + (_to.g - _from.g) * t),
                            channel(_from.b + (_to.b - _from.b) * t)));
}

TintBy* TintBy::create(float duration, GLshort deltaRed, GLshort deltaGreen, GLshort deltaBlue) {
  return makeAction<TintBy>(
      [&](TintBy* a) { return a->initWithDuration(duration, deltaRed, deltaGreen, deltaBlue); });
}

bool TintBy::initWithDuration(float duration, GLshort deltaRed, GLshort deltaGreen, GLshort deltaBlue) {
  if (!allFinite(duration)) return false;
  ActionInterval::initWithDuration(duration);
  _deltaR = deltaRed;
  _deltaG = deltaGreen;
  _deltaB = deltaBlue;
  return true;
}

// The deltas are not changed by a start, so a clone of a running action equals one of a fresh
// action.
TintBy* TintBy::clone() const { return create(_duration, _deltaR, _deltaG, _deltaB); }

TintBy* TintBy::reverse() const {
  return create(_duration, static_cast<GLshort>(-_deltaR), static_cast<GLshort>(-_deltaG),
                static_cast<GLshort>(-_deltaB));
}

void TintBy::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  if (!target) return;
  const Color3B& color = target->getColor();
  _fromR = color.r;
  _fromG = color.g;
  _fromB = color.b;
}

void TintBy::update(float t) {
  if (!_target) return;
  // The deltas are signed and may lead outside a byte, so channel holds each result: 200 with a
  // delta of 100 gives 250 at t = 0.5 and stays at 255 from t = 0.55 on.
  _target->setColor(Color3B(channel(_fromR + _deltaR * t), channel(_fromG + _deltaG * t), channel(_fromB + _deltaB * t)));
}

NS_CC_END
