#pragma once
// Easing actions: an inner interval action played along another curve of
// time. Each ease hands its inner action the eased time of its own update.
#include "2d/CCActionInterval.h"

NS_CC_BEGIN

class ActionEase : public ActionInterval {
 public:
  ActionEase() = default;
  ~ActionEase() override;
  // False for a null action (or the ease itself); the ease lasts as long as
  // its inner action.
  bool initWithAction(ActionInterval* action);
  ActionInterval* getInnerAction() const { return _inner; }

  void startWithTarget(Node* target) override;
  void stop() override;
  void update(float t) override;
  Action* part(unsigned int index) const override { return index == 0 ? _inner : nullptr; }
  // The curve: time in [0, 1] to eased time.
  virtual float easeTime(float t) const { return t; }
  ActionEase* clone() const override { return nullptr; }
  ActionEase* reverse() const override { return nullptr; }

 protected:
  ActionInterval* _inner = nullptr;
};

// Without a curve of its own it plays its inner action unchanged.
class EaseRateAction : public ActionEase {
 public:
  EaseRateAction() = default;
  static EaseRateAction* create(ActionInterval* action, float rate);
  using ActionEase::initWithAction;
  bool initWithAction(ActionInterval* action, float rate);
  EaseRateAction* clone() const override;
  ActionEase* reverse() const override;
  float getRate() const { return _rate; }
  void setRate(float rate) { _rate = rate; }

 protected:
  float _rate = 2.0f;
};

class EaseElastic : public ActionEase {
 public:
  EaseElastic() = default;
  bool initWithAction(ActionInterval* action, float period = 0.3f);
  float getPeriod() const { return _period; }
  void setPeriod(float period) { _period = period; }

 protected:
  float _period = 0.3f;
};

class EaseBounce : public ActionEase {
 public:
  EaseBounce() = default;
};

// One ease of a family: its curve, a copy and its opposite.
#define CC_EASE_CLASS(Name, Base, ...)                   \
  class Name : public Base {                             \
   public:                                               \
    Name() = default;                                    \
    static Name* create(ActionInterval* action __VA_ARGS__); \
    float easeTime(float t) const override;              \
    Name* clone() const override;                        \
    ActionEase* reverse() const override;                \
  };

CC_EASE_CLASS(EaseIn, EaseRateAction, , float rate)
CC_EASE_CLASS(EaseOut, EaseRateAction, , float rate)
CC_EASE_CLASS(EaseInOut, EaseRateAction, , float rate)
CC_EASE_CLASS(EaseElasticIn, EaseElastic, , float period = 0.3f)
CC_EASE_CLASS(EaseElasticOut, EaseElastic, , float period = 0.3f)
CC_EASE_CLASS(EaseElasticInOut, EaseElastic, , float period = 0.3f)
CC_EASE_CLASS(EaseBounceIn, EaseBounce)
CC_EASE_CLASS(EaseBounceOut, EaseBounce)
CC_EASE_CLASS(EaseBounceInOut, EaseBounce)
CC_EASE_CLASS(EaseBackIn, ActionEase)
CC_EASE_CLASS(EaseBackOut, ActionEase)
CC_EASE_CLASS(EaseBackInOut, ActionEase)
CC_EASE_CLASS(EaseCircleActionIn, ActionEase)
CC_EASE_CLASS(EaseCircleActionOut, ActionEase)
CC_EASE_CLASS(EaseCircleActionInOut, ActionEase)
CC_EASE_CLASS(EaseCubicActionIn, ActionEase)
CC_EASE_CLASS(EaseCubicActionOut, ActionEase)
CC_EASE_CLASS(EaseCubicActionInOut, ActionEase)
CC_EASE_CLASS(EaseExponentialIn, ActionEase)
CC_EASE_CLASS(EaseExponentialOut, ActionEase)
CC_EASE_CLASS(EaseExponentialInOut, ActionEase)
CC_EASE_CLASS(EaseQuadraticActionIn, ActionEase)
CC_EASE_CLASS(EaseQuadraticActionOut, ActionEase)
CC_EASE_CLASS(EaseQuadraticActionInOut, ActionEase)
CC_EASE_CLASS(EaseQuarticActionIn, ActionEase)
CC_EASE_CLASS(EaseQuarticActionOut, ActionEase)
CC_EASE_CLASS(EaseQuarticActionInOut, ActionEase)
CC_EASE_CLASS(EaseQuinticActionIn, ActionEase)
CC_EASE_CLASS(EaseQuinticActionOut, ActionEase)
CC_EASE_CLASS(EaseQuinticActionInOut, ActionEase)
CC_EASE_CLASS(EaseSineIn, ActionEase)
CC_EASE_CLASS(EaseSineOut, ActionEase)
CC_EASE_CLASS(EaseSineInOut, ActionEase)
#undef CC_EASE_CLASS

// A cubic Bezier curve of time through four control values.
class EaseBezierAction : public ActionEase {
 public:
  EaseBezierAction() = default;
  static EaseBezierAction* create(ActionInterval* action);
  void setBezierParamer(float p0, float p1, float p2, float p3);
  float easeTime(float t) const override;
  EaseBezierAction* clone() const override;
  ActionEase* reverse() const override;
  float getParam(int i) const { return _p[i & 3]; }

 private:
  float _p[4] = {0, 0, 0, 0};
};

NS_CC_END
