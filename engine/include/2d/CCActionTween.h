#pragma once
// Tweens a named property of a target that accepts tweens.
#include <string>

#include "2d/CCActionInterval.h"

NS_CC_BEGIN

// A node that lets ActionTween drive its properties by key.
class ActionTweenDelegate {
 public:
  virtual ~ActionTweenDelegate() = default;
  virtual void updateTweenAction(float value, const std::string& key) = 0;
};

// Drives the property `key` of its target from one value to another. A
// target that is not an ActionTweenDelegate is left alone.
class ActionTween : public ActionInterval {
 public:
  ActionTween() = default;
  static ActionTween* create(float duration, const std::string& key, float from, float to);
  using ActionInterval::initWithDuration;
  bool initWithDuration(float duration, const std::string& key, float from, float to);

  const std::string& getKey() const { return _key; }
  float getFrom() const { return _from; }
  float getTo() const { return _to; }

  ActionTween* clone() const override;
  ActionTween* reverse() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;

 private:
  std::string _key;
  float _from = 0;
  float _to = 0;
  float _delta = 0;
};

NS_CC_END
