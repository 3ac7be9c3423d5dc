/*
 * Turns a tween's linear progress into eased progress. tweenTo sends a custom type to a Bezier
 * solver and the built-in types to easeIn, which knows just the accelerating form of a family; the
 * out and in-out forms are mirrored from it. A change to one case of easeIn therefore changes
 * three tween types. No state is kept between calls.
 */
#include "2d/CCTweenFunction.h"

#include <cmath>

NS_CC_BEGIN
namespace tweenfunc {
namespace {

const float kTweenPi = 3.14159265358979f;

float tweenBounceOut(float t) {
  if (t < 1 / 2.75f) return 7.5625f * t * t;
  if (t < 2 / 2.75f) {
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

float elasticIn(float t) {
  // The ends are returned as they are, since at 0 the formula below would leave about -0.0005.
  if (t <= 0 || t >= 1) return t;
  const float period = 0.3f, s = period / 4;
  t -= 1;
  return -std::pow(2.0f, 10 * t) * std::sin((t - s) * 2 * kTweenPi / period);
}

float backIn(float t) {
  const float overshoot = 1.70158f;
  return t * t * ((overshoot + 1) * t - overshoot);
}

// The in form of each family; out and in-out are made from it.
float easeIn(int family, float t) {
  switch (family) {
    case 0: return 1 - std::cos(t * kTweenPi / 2);
    case 1: return t * t;
    case 2: return t * t * t;
    case 3: return t * t * t * t;
    case 4: return t * t * t * t * t;
    // At t = 0 the power is still about 0.00098; the second term takes that away and fades to
    // nothing at t = 1.
    case 5: return t <= 0 ? 0 : std::pow(2.0f, 10 * (t - 1)) - 0.001f * (1 - t);
    case 6: return 1 - std::sqrt(std::fmax(0.0f, 1 - t * t));
    case 7: return elasticIn(t);
    case 8: return backIn(t);
    default: return 1 - tweenBounceOut(1 - t);
  }
}

float customEasing(float time, const float* p, int count) {
  float x0, y0, x1, y1, x2, y2, x3, y3;
  if (p && count >= 8) {
    x0 = p[0], y0 = p[1], x1 = p[2], y1 = p[3], x2 = p[4], y2 = p[5], x3 = p[6], y3 = p[7];
  } else if (p && count >= 4) {
    x0 = 0, y0 = 0, x1 = p[0], y1 = p[1], x2 = p[2], y2 = p[3], x3 = 1, y3 = 1;
  } else {
    return time;
  }
  if (time <= 0) return y0;
  if (time >= 1) return y3;
  // The curve's parameter where x reaches `time` (x is taken as growing).
  double lo = 0, hi = 1, u = time;
  for (int i = 0; i < 40; ++i) {
    u = (lo + hi) / 2;
    if (bezier(static_cast<float>(u), x0, x1, x2, x3) < time) lo = u; else hi = u;
  }
  return bezier(static_cast<float>(u), y0, y1, y2, y3);
}

}  // namespace

float bezier(float u, float a, float b, float c, float d) {
  float v = 1 - u;
  return v * v * v * a + 3 * v * v * u * b + 3 * v * u * u * c + u * u * u * d;
}

float tweenTo(float time, TweenType type, const float* easingParam, int count) {
  if (type == CUSTOM_EASING) return customEasing(time, easingParam, count);
  int t = static_cast<int>(type);
  if (t < Sine_EaseIn || t > Bounce_EaseInOut) return time;
  // Types run in threes from 1: type 5 gives family 1, form 1, the out form of t * t.
  int family = (t - 1) / 3, form = (t - 1) % 3;
  switch (form) {
    case 0: return easeIn(family, time);
    case 1: return 1 - easeIn(family, 1 - time);
    default:
      // Each half is the in curve at half size. Family 1 at 0.75: 1 - 0.5 * 0.5 / 2 = 0.875.
      return time < 0.5f ? easeIn(family, time * 2) / 2 : 1 - easeIn(family, (1 - time) * 2) / 2;
  }
}

}  // namespace tweenfunc
NS_CC_END
