/*
 * Moves the percentage of a ProgressTimer in a straight line over the run of an action. Both
 * actions write the same blend of start and end on each update and differ in where the start comes
 * from. ProgressTo reads it from the target in startWithTarget, which must therefore run before
 * update, while ProgressFromTo is given it at init. A target that is not a ProgressTimer is left
 * alone, because timerOf gives null for it.
 */
#include "2d/CCActionProgressTimer.h"

#include <algorithm>
#include <cmath>

#include "2d/CCProgressTimer.h"
#include "CCActionSupport.h"

NS_CC_BEGIN

namespace {
ProgressTimer* timerOf(Node* target) { return dynamic_cast<ProgressTimer*>(target); }
}  // namespace

ProgressTo* ProgressTo::create(float duration, float percent) {
  return makeAction<ProgressTo>([&](ProgressTo* a) { return a->initWithDuration(duration, percent); });
}

bool ProgressTo::initWithDuration(float duration, float percent) {
  // A refusal here makes create return null, since makeAction deletes an action whose init fails.
  if (!allFinite(duration, percent)) return false;
  ActionInterval::initWithDuration(duration);
  _to = percent;
  return true;
}

ProgressTo* ProgressTo::clone() const { return create(_duration, _to); }

void ProgressTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  if (ProgressTimer* timer = timerOf(target)) _from = timer->getPercentage();
}

void ProgressTo::update(float t) {
  // From 20 to 80, t = 0.25 gives 20 + 60 * 0.25 = 35.
  if (ProgressTimer* timer = timerOf(_target)) timer->setPercentage(_from + (_to - _from) * t);
}

ProgressFromTo* ProgressFromTo::create(float duration, float fromPercentage, float toPercentage) {
  return makeAction<ProgressFromTo>(
      [&](ProgressFromTo* a) { return a->initWithDuration(duration, fromPercentage, toPercentage); });
}

bool ProgressFromTo::initWithDuration(float duration, float fromPercentage, float toPercentage) {
  if (!allFinite(duration, fromPercentage, toPercentage)) return false;
  ActionInterval::initWithDuration(duration);
  _from = fromPercentage;
  _to = toPercentage;
  return true;
}

ProgressFromTo* ProgressFromTo::clone() const { return create(_duration, _from, _to); }
ProgressFromTo* ProgressFromTo::reverse() const { return create(_duration, _to, _from); }

void ProgressFromTo::update(float t) {
  if (ProgressTimer* timer = timerOf(_target)) timer->setPercentage(_from + (_to - _from) * t);
}

NS_CC_END
