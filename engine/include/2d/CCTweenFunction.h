#pragma once
// Easing curves by number, as editor timelines name them: 0 linear, then
// in, out and in-out forms of sine, quad, cubic, quart, quint, expo, circ,
// elastic, back and bounce (1 to 30), and -1 a cubic Bezier through
// caller-given control values.
#include "platform/CCPlatformMacros.h"

NS_CC_BEGIN
namespace tweenfunc {

enum TweenType : int {
  CUSTOM_EASING = -1,
  Linear,
  Sine_EaseIn, Sine_EaseOut, Sine_EaseInOut,
  Quad_EaseIn, Quad_EaseOut, Quad_EaseInOut,
  Cubic_EaseIn, Cubic_EaseOut, Cubic_EaseInOut,
  Quart_EaseIn, Quart_EaseOut, Quart_EaseInOut,
  Quint_EaseIn, Quint_EaseOut, Quint_EaseInOut,
  Expo_EaseIn, Expo_EaseOut, Expo_EaseInOut,
  Circ_EaseIn, Circ_EaseOut, Circ_EaseInOut,
  Elastic_EaseIn, Elastic_EaseOut, Elastic_EaseInOut,
  Back_EaseIn, Back_EaseOut, Back_EaseInOut,
  Bounce_EaseIn, Bounce_EaseOut, Bounce_EaseInOut,
  TWEEN_EASING_MAX = 10000
};

// The eased progress of `time` (0..1) for a tween type; an unknown type is
// linear. `easingParam` (count values) serves the custom easing, a cubic
// Bezier curve: eight values are its four control points (x, y pairs), four
// values the two inner points between (0, 0) and (1, 1); the curve's y is
// taken where its x is `time`. Other counts are linear.
float tweenTo(float time, TweenType type, const float* easingParam, int count);

// One coordinate of a cubic Bezier with control values a, b, c, d at u.
float bezier(float u, float a, float b, float c, float d);

}  // namespace tweenfunc
NS_CC_END
