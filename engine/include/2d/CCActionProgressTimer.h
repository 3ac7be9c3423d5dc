/*
 * Both actions run a percentage over the inherited interval clock; one is created with an end
 * value alone and hooks the start, the other is created with both ends and keeps the inherited
 * start.
 */
#pragma once
// Actions that drive a progress timer's percentage. On another kind of
// target they do nothing.
#include "2d/CCActionInterval.h"

NS_CC_BEGIN

class ProgressTo : public ActionInterval {
 public:
  ProgressTo() = default;
  static ProgressTo* create(float duration, float percent);
  using ActionInterval::initWithDuration;
  bool initWithDuration(float duration, float percent);

  ProgressTo* clone() const override;
  // Null because no start value is given at creation; check it before building a sequence, which
  // refuses null elements.
  ProgressTo* reverse() const override { return nullptr; }
  void startWithTarget(Node* target) override;
  void update(float t) override;

 private:
  float _to = 0;
  float _from = 0;
};

class ProgressFromTo : public ActionInterval {
 public:
  ProgressFromTo() = default;
  static ProgressFromTo* create(float duration, float fromPercentage, float toPercentage);
  using ActionInterval::initWithDuration;
  bool initWithDuration(float duration, float fromPercentage, float toPercentage);

  ProgressFromTo* clone() const override;
  // Can be asked for before the action has run, as both ends are set at initialisation.
  ProgressFromTo* reverse() const override;
  void update(float t) override;

 private:
  float _to = 0;
  float _from = 0;
};

NS_CC_END
