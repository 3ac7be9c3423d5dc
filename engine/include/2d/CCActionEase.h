#pragma once
// Easing actions: an inner action played along another curve of time. Stand-ins: each class grows the methods its bindings call.
#include "2d/CCActionInterval.h"

NS_CC_BEGIN

class ActionEase : public ActionInterval {
 public:
  ActionEase() = default;
};

class EaseRateAction : public ActionEase {
 public:
  EaseRateAction() = default;
};

class EaseElastic : public ActionEase {
 public:
  EaseElastic() = default;
};

class EaseBounce : public ActionEase {
 public:
  EaseBounce() = default;
};

class EaseIn : public EaseRateAction {
 public:
  EaseIn() = default;
};

class EaseOut : public EaseRateAction {
 public:
  EaseOut() = default;
};

class EaseInOut : public EaseRateAction {
 public:
  EaseInOut() = default;
};

class EaseElasticIn : public EaseElastic {
 public:
  EaseElasticIn() = default;
};

class EaseElasticOut : public EaseElastic {
 public:
  EaseElasticOut() = default;
};

class EaseElasticInOut : public EaseElastic {
 public:
  EaseElasticInOut() = default;
};

class EaseBounceIn : public EaseBounce {
 public:
  EaseBounceIn() = default;
};

class EaseBounceOut : public EaseBounce {
 public:
  EaseBounceOut() = default;
};

class EaseBounceInOut : public EaseBounce {
 public:
  EaseBounceInOut() = default;
};

class EaseBezierAction : public ActionEase {
 public:
  EaseBezierAction() = default;
};

class EaseBackIn : public ActionEase {
 public:
  EaseBackIn() = default;
};

class EaseBackOut : public ActionEase {
 public:
  EaseBackOut() = default;
};

class EaseBackInOut : public ActionEase {
 public:
  EaseBackInOut() = default;
};

class EaseCircleActionIn : public ActionEase {
 public:
  EaseCircleActionIn() = default;
};

class EaseCircleActionOut : public ActionEase {
 public:
  EaseCircleActionOut() = default;
};

class EaseCircleActionInOut : public ActionEase {
 public:
  EaseCircleActionInOut() = default;
};

class EaseCubicActionIn : public ActionEase {
 public:
  EaseCubicActionIn() = default;
};

class EaseCubicActionOut : public ActionEase {
 public:
  EaseCubicActionOut() = default;
};

class EaseCubicActionInOut : public ActionEase {
 public:
  EaseCubicActionInOut() = default;
};

class EaseExponentialIn : public ActionEase {
 public:
  EaseExponentialIn() = default;
};

class EaseExponentialOut : public ActionEase {
 public:
  EaseExponentialOut() = default;
};

class EaseExponentialInOut : public ActionEase {
 public:
  EaseExponentialInOut() = default;
};

class EaseQuadraticActionIn : public ActionEase {
 public:
  EaseQuadraticActionIn() = default;
};

class EaseQuadraticActionOut : public ActionEase {
 public:
  EaseQuadraticActionOut() = default;
};

class EaseQuadraticActionInOut : public ActionEase {
 public:
  EaseQuadraticActionInOut() = default;
};

class EaseQuarticActionIn : public ActionEase {
 public:
  EaseQuarticActionIn() = default;
};

class EaseQuarticActionOut : public ActionEase {
 public:
  EaseQuarticActionOut() = default;
};

class EaseQuarticActionInOut : public ActionEase {
 public:
  EaseQuarticActionInOut() = default;
};

class EaseQuinticActionIn : public ActionEase {
 public:
  EaseQuinticActionIn() = default;
};

class EaseQuinticActionOut : public ActionEase {
 public:
  EaseQuinticActionOut() = default;
};

class EaseQuinticActionInOut : public ActionEase {
 public:
  EaseQuinticActionInOut() = default;
};

class EaseSineIn : public ActionEase {
 public:
  EaseSineIn() = default;
};

class EaseSineOut : public ActionEase {
 public:
  EaseSineOut() = default;
};

class EaseSineInOut : public ActionEase {
 public:
  EaseSineInOut() = default;
};

NS_CC_END
