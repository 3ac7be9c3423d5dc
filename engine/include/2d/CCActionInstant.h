#pragma once
// Actions that take no time: they do their one thing at their first step and
// are done. Each does nothing without a target.
#include <functional>

#include "2d/CCAction.h"
#include "math/Vec2.h"

NS_CC_BEGIN

class ActionInstant : public FiniteTimeAction {
 public:
  ActionInstant() = default;
  ActionInstant* clone() const override { return nullptr; }
  ActionInstant* reverse() const override { return nullptr; }
  bool isDone() const override { return true; }
  // Updates at time 1 (the script's update when it overrides it).
  void step(float dt) override;
  void startWithTarget(Node* target) override;
  void updateAsPart(float time) override;

 private:
  bool _acted = false;  // updated as a part since its start
};

class Show : public ActionInstant {
 public:
  Show() = default;
  static Show* create();
  Show* clone() const override;
  ActionInstant* reverse() const override;
  void update(float time) override;
};

class Hide : public ActionInstant {
 public:
  Hide() = default;
  static Hide* create();
  Hide* clone() const override;
  ActionInstant* reverse() const override;
  void update(float time) override;
};

class ToggleVisibility : public ActionInstant {
 public:
  ToggleVisibility() = default;
  static ToggleVisibility* create();
  ToggleVisibility* clone() const override;
  ToggleVisibility* reverse() const override { return clone(); }
  void update(float time) override;
};

// Removes its target from the target's parent (with clean-up unless told
// otherwise).
class RemoveSelf : public ActionInstant {
 public:
  RemoveSelf() = default;
  static RemoveSelf* create(bool isNeedCleanUp = true);
  bool init(bool isNeedCleanUp);
  RemoveSelf* clone() const override;
  RemoveSelf* reverse() const override { return clone(); }
  void update(float time) override;

 private:
  bool _isNeedCleanUp = true;
};

// Flips a sprite target horizontally (any other node is left alone).
class FlipX : public ActionInstant {
 public:
  FlipX() = default;
  static FlipX* create(bool x);
  bool initWithFlipX(bool x);
  FlipX* clone() const override;
  FlipX* reverse() const override;
  void update(float time) override;

 private:
  bool _flipX = false;
};

class FlipY : public ActionInstant {
 public:
  FlipY() = default;
  static FlipY* create(bool y);
  bool initWithFlipY(bool y);
  FlipY* clone() const override;
  FlipY* reverse() const override;
  void update(float time) override;

 private:
  bool _flipY = false;
};

// Puts the target at a position.
class Place : public ActionInstant {
 public:
  Place() = default;
  static Place* create(const Vec2& pos);
  bool initWithPosition(const Vec2& pos);
  Place* clone() const override;
  Place* reverse() const override { return clone(); }
  void update(float time) override;

 private:
  Vec2 _position;
};

// Calls a function of no arguments (none when empty).
class CallFunc : public ActionInstant {
 public:
  // Its structural holder (base/CCRefHolder.h).
  Ref* structuralHolder() const override;
  unsigned structuralReferences() const override;
  // What else keeps call functions as parts of itself, asked before their
  // composite (a builder document's animation manager keeps one per
  // selector): set by that floor when it first keeps one.
  using KeeperLookup = Ref* (*)(const CallFunc* callFunc);
  static void setKeeperLookup(KeeperLookup lookup);
  CallFunc() = default;
  static CallFunc* create(const std::function<void()>& func);
  bool initWithFunction(const std::function<void()>& func);
  virtual void execute();
  CallFunc* clone() const override;
  CallFunc* reverse() const override { return clone(); }
  void update(float time) override { execute(); }

 protected:
  std::function<void()> _function;
};

// Calls a function with the node the action runs on.
class CallFuncN : public CallFunc {
 public:
  CallFuncN() = default;
  static CallFuncN* create(const std::function<void(Node*)>& func);
  using CallFunc::initWithFunction;
  bool initWithFunction(const std::function<void(Node*)>& func);
  void execute() override;
  CallFuncN* clone() const override;

 protected:
  std::function<void(Node*)> _functionN;
};

NS_CC_END
