/*
 * Changes the pace of an inner action without touching what it does. The ease runs for the inner
 * action's duration; each update sends the linear time through easeTime and passes the result on
 * to the inner action. Starting and stopping are forwarded too, so the inner action is never
 * scheduled by itself here. Two macros write out the classes that differ only in their curve and
 * in which ease is their opposite, while the Bezier ease is written by hand because it carries
 * four values.
 */
#include "2d/CCActionEase.h"

#include <cmath>

#include "CCActionSupport.h"

NS_CC_BEGIN

namespace {

constexpr float kPi = 3.14159265358979f;
// With this value the back curve dips to about -0.1 before it rises, an overshoot of a tenth of
// the way.
constexpr float kBackOvershoot = 1.70158f;

// Four parabolas of equal steepness, each narrower than the one before. As 7.5625 is 2.75 squared,
// the first reaches exactly 1 at t = 1 / 2.75; the later ones dip to 0.75, 0.9375 and 0.984375 and
// climb back to 1.
float bounceOut(float t) {
  if (t < 1 / 2.75f) return 7.5625f * t * t;
  if (t < 2 / 2.75f) {
    // Centres the parabola on its lowest point. At the join, t is -0.5 / 2.75, which gives 0.25 +
    // 0.75 = 1, so the curve has no jump.
    t -= 1.5f / 2.75f;
    return 7.5625f * t * t + 0.75f;
  }
  if (t < 2.5f / 2.75f) {
    t -= 2.25f / 2.75f;
    return 7.5625f * t * t + 0.9375f;
  }
  t -= 2.625f / 2.75f;
  return 7.5625f * t * t + 0.984375f;
}

float elastic(float t, float period, bool out) {
  // The formula misses one end slightly: with period 0.3 the in form gives about -0.0005 at t = 0.
  // Returning the ends unchanged makes the inner action start and finish exactly.
  if (t == 0 || t == 1) return t;
  // A shift of a quarter period puts the sine at -1 where the swing is strongest, so the out form
  // begins at -1 + 1 = 0 and the in form ends at 1.
  float s = period / 4;
  if (out) return std::pow(2.0f, -10 * t) * std::sin((t - s) * 2 * kPi / period) + 1;
  t -= 1;
  return -std::pow(2.0f, 10 * t) * std::sin((t - s) * 2 * kPi / period);
}

// The in-out form of a curve from its in form.
template <class In>
float inOut(float t, In in) {
  // The first half is the curve at double speed and half height, the second its point reflection,
  // and the two meet at 0.5. For a square curve, 0.25 gives 0.125 and 0.75 gives 0.875. The curve
  // is only asked for values from 0 to 1 when t is in that range.
  return t < 0.5f ? in(2 * t) / 2 : 1 - in(2 - 2 * t) / 2;
}

float powIn(float t, float n) { return std::pow(t, n); }
// The in curve turned by half a turn: for n = 2, 0.5 gives 1 - 0.25 = 0.75.
float powOut(float t, float n) { return 1 - std::pow(1 - t, n); }

}  // namespace

// ---------------------------------------------------------------------------
// Bases

ActionEase::~ActionEase() { releasePart(_inner); }

bool ActionEase::initWithAction(ActionInterval* action) {
  // Checked first, so a refused action leaves the duration and the inner action as they were.
  if (!canHold(this, action)) return false;
  initWithDuration(action->getDuration());
  holdPart(_inner, action);
  nestAround(action);
  return true;
}


void ActionEase::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  if (_inner) _inner->startWithTarget(target);
}

void ActionEase::stop() {
  // Stops in the opposite order to starting: the inner action first, then the ease itself.
  if (_inner) _inner->stop();
  ActionInterval::stop();
}

void ActionEase::update(float t) {
  if (!_inner) return;
  // Running the inner action may lead to this ease being stopped or released. The extra hold keeps
  // the inner action alive until its update returns, and the local pointer means no member is read
  // after that.
  ActionInterval* inner = _inner;
  inner->retain();
  // The eased time may lie outside 0 to 1, as with the back and elastic curves, so the inner
  // action must cope with such values.
  inner->update(easeTime(t));
  inner->releaseCallHold();
}

bool EaseRateAction::initWithAction(ActionInterval* action, float rate) {
  if (!ActionEase::initWithAction(action)) return false;
  _rate = rate;
  return true;
}

EaseRateAction* EaseRateAction::create(ActionInterval* action, float rate) {
  return makeAction<EaseRateAction>([&](EaseRateAction* a) { return a->initWithAction(action, rate); });
}

EaseRateAction* EaseRateAction::clone() const {
  ActionInterval* inner = _inner ? _inner->clone() : nullptr;
  return inner ? create(inner, _rate) : nullptr;
}

// Keeps the same class and rate around the reversed action. The rate eases written by the macro
// below return their opposite curve instead.
ActionEase* EaseRateAction::reverse() const {
  ActionInterval* inner = _inner ? _inner->reverse() : nullptr;
  return inner ? create(inner, _rate) : nullptr;
}

// The period is the length of one full swing as a share of the duration: 0.3 means a swing takes
// three tenths of the time.
bool EaseElastic::initWithAction(ActionInterval* action, float period) {
  if (!ActionEase::initWithAction(action)) return false;
  _period = period;
  return true;
}

// ---------------------------------------------------------------------------
// The curves. Each ease's copy wraps a copy of its inner action; its
// opposite wraps the inner action's opposite.

template <class T, class... P>
static T* makeEase(ActionInterval* action, P... params) {
  return makeAction<T>([&](T* a) { return a->initWithAction(action, params...); });
}

// The body is pasted in as a whole function body, so it must return a value itself. It is one
// macro argument: a comma outside round parentheses, such as in a capture list with two names,
// would split it. clone and reverse give null when there is no inner action or it can't be copied.
#define CC_EASE_PLAIN(Name, Opposite, body)                                             \
  Name* Name::create(ActionInterval* action) { return makeEase<Name>(action); }         \
  float Name::easeTime(float t) const { body }                                          \
  Name* Name::clone() const {                                                           \
    ActionInterval* inner = _inner ? _inner->clone() : nullptr;                         \
    return inner ? create(inner) : nullptr;                                             \
  }                                                                                     \
  ActionEase* Name::reverse() const {                                                   \
    ActionInterval* inner = _inner ? _inner->reverse() : nullptr;                       \
    return inner ? Opposite::create(inner) : nullptr;                                   \
  }

// As above, with one value more. param names the member that holds it, and the copy and the
// opposite both receive it unchanged.
#define CC_EASE_PARAM(Name, Opposite, param, body)                                      \
  Name* Name::create(ActionInterval* action, float value) { return makeEase<Name>(action, value); } \
  float Name::easeTime(float t) const { body }                                          \
  Name* Name::clone() const {                                                           \
    ActionInterval* inner = _inner ? _inner->clone() : nullptr;                         \
    return inner ? create(inner, param) : nullptr;                                      \
  }                                                                                     \
  ActionEase* Name::reverse() const {                                                   \
    ActionInterval* inner = _inner ? _inner->reverse() : nullptr;                       \
    return inner ? Opposite::create(inner, param) : nullptr;                            \
  }

// The in and out powers undo each other: at rate 2, in turns 0.5 into 0.25 and out turns 0.25 into
// 0.5. Further down, the in-out forms of the elastic and exponential curves return 0 and 1
// directly, because the exponential would otherwise start near 0.0005. The in-out back curve uses
// a larger overshoot, since halving its height would also halve the dip.
CC_EASE_PARAM(EaseIn, EaseOut, _rate, return std::pow(t, _rate);)
CC_EASE_PARAM(EaseOut, EaseIn, _rate, return std::pow(t, 1 / _rate);)
CC_EASE_PARAM(EaseInOut, EaseInOut, _rate, {
  float rate = _rate;
  return inOut(t, [rate](float x) { return std::pow(x, rate); });
})
CC_EASE_PARAM(EaseElasticIn, EaseElasticOut, _period, return elastic(t, _period, false);)
CC_EASE_PARAM(EaseElasticOut, EaseElasticIn, _period, return elastic(t, _period, true);)
CC_EASE_PARAM(EaseElasticInOut, EaseElasticInOut, _period, {
  float period = _period;
  if (t == 0 || t == 1) return t;
  return inOut(t, [period](float x) { return elastic(x, period, false); });
})

CC_EASE_PLAIN(EaseBounceIn, EaseBounceOut, return 1 - bounceOut(1 - t);)
CC_EASE_PLAIN(EaseBounceOut, EaseBounceIn, return bounceOut(t);)
CC_EASE_PLAIN(EaseBounceInOut, EaseBounceInOut, return inOut(t, [](float x) { return 1 - bounceOut(1 - x); });)
CC_EASE_PLAIN(EaseBackIn, EaseBackOut, return t * t * ((kBackOvershoot + 1) * t - kBackOvershoot);)
CC_EASE_PLAIN(EaseBackOut, EaseBackIn, {
  t -= 1;
  return t * t * ((kBackOvershoot + 1) * t + kBackOvershoot) + 1;
})
CC_EASE_PLAIN(EaseBackInOut, EaseBackInOut, {
  const float s = kBackOvershoot * 1.525f;
  return inOut(t, [s](float x) { return x * x * ((s + 1) * x - s); });
})
CC_EASE_PLAIN(EaseCircleActionIn, EaseCircleActionOut, return 1 - std::sqrt(1 - t * t);)
CC_EASE_PLAIN(EaseCircleActionOut, EaseCircleActionIn, return std::sqrt(1 - (t - 1) * (t - 1));)
CC_EASE_PLAIN(EaseCircleActionInOut, EaseCircleActionInOut,
              return inOut(t, [](float x) { return 1 - std::sqrt(1 - x * x); });)
CC_EASE_PLAIN(EaseCubicActionIn, EaseCubicActionOut, return powIn(t, 3);)
CC_EASE_PLAIN(EaseCubicActionOut, EaseCubicActionIn, return powOut(t, 3);)
CC_EASE_PLAIN(EaseCubicActionInOut, EaseCubicActionInOut, return inOut(t, [](float x) { return powIn(x, 3); });)
CC_EASE_PLAIN(EaseExponentialIn, EaseExponentialOut, return t == 0 ? 0 : std::pow(2.0f, 10 * (t - 1));)
CC_EASE_PLAIN(EaseExponentialOut, EaseExponentialIn, return t == 1 ? 1 : 1 - std::pow(2.0f, -10 * t);)
CC_EASE_PLAIN(EaseExponentialInOut, EaseExponentialInOut, {
  if (t == 0 || t == 1) return t;
  return inOut(t, [](float x) { return std::pow(2.0f, 10 * (x - 1)); });
})
CC_EASE_PLAIN(EaseQuadraticActionIn, EaseQuadraticActionOut, return powIn(t, 2);)
CC_EASE_PLAIN(EaseQuadraticActionOut, EaseQuadraticActionIn, return powOut(t, 2);)
CC_EASE_PLAIN(EaseQuadraticActionInOut, EaseQuadraticActionInOut,
              return inOut(t, [](float x) { return powIn(x, 2); });)
CC_EASE_PLAIN(EaseQuarticActionIn, EaseQuarticActionOut, return powIn(t, 4);)
CC_EASE_PLAIN(EaseQuarticActionOut, EaseQuarticActionIn, return powOut(t, 4);)
CC_EASE_PLAIN(EaseQuarticActionInOut, EaseQuarticActionInOut,
              return inOut(t, [](float x) { return powIn(x, 4); });)
CC_EASE_PLAIN(EaseQuinticActionIn, EaseQuinticActionOut, return powIn(t, 5);)
CC_EASE_PLAIN(EaseQuinticActionOut, EaseQuinticActionIn, return powOut(t, 5);)
CC_EASE_PLAIN(EaseQuinticActionInOut, EaseQuinticActionInOut,
              return inOut(t, [](float x) { return powIn(x, 5); });)
CC_EASE_PLAIN(EaseSineIn, EaseSineOut, return 1 - std::cos(t * kPi / 2);)
CC_EASE_PLAIN(EaseSineOut, EaseSineIn, return std::sin(t * kPi / 2);)
CC_EASE_PLAIN(EaseSineInOut, EaseSineInOut, return -0.5f * (std::cos(kPi * t) - 1);)

#undef CC_EASE_PLAIN
#undef CC_EASE_PARAM

// ---------------------------------------------------------------------------
// Bezier

EaseBezierAction* EaseBezierAction::create(ActionInterval* action) { return makeEase<EaseBezierAction>(action); }

// The first and last values are the eased times at the start and the end, so 0 and 1 let the inner
// action run its full course.
void EaseBezierAction::setBezierParamer(float p0, float p1, float p2, float p3) {
  _p[0] = p0;
  _p[1] = p1;
  _p[2] = p2;
  _p[3] = p3;
}

// A cubic Bezier in one dimension, with t itself as the curve parameter. Values 0, 0, 1, 1 at t =
// 0.25 give 0.140625 + 0.015625 = 0.15625.
float EaseBezierAction::easeTime(float t) const {
  float u = 1 - t;
  return u * u * u * _p[0] + 3 * t * u * u * _p[1] + 3 * t * t * u * _p[2] + t * t * t * _p[3];
}

EaseBezierAction* EaseBezierAction::clone() const {
  ActionInterval* inner = _inner ? _inner->clone() : nullptr;
  EaseBezierAction* ease = inner ? create(inner) : nullptr;
  // create takes only the action, so the four values have to be set afterwards.
  if (ease) ease->setBezierParamer(_p[0], _p[1], _p[2], _p[3]);
  return ease;
}

// The mirrored curve, 1 - B(1 - t): played after the original, the reversed
// inner action retraces the path backwards in time.
ActionEase* EaseBezierAction::reverse() const {
  ActionInterval* inner = _inner ? _inner->reverse() : nullptr;
  EaseBezierAction* ease = inner ? create(inner) : nullptr;
  // Mirroring swaps the order and takes each value from 1: 0, 0.2, 0.6, 1 becomes 0, 0.4, 0.8, 1.
  if (ease) ease->setBezierParamer(1 - _p[3], 1 - _p[2], 1 - _p[1], 1 - _p[0]);
  return ease;
}

NS_CC_END
