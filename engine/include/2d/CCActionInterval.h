#pragma once
// Actions that run over a duration: the interval base, the composites
// (sequence, spawn, repeat, reverse time, delay, targeted), the float action
// and the moves. Classes without behaviour yet are stand-ins that grow with
// their bindings.
#include <functional>

#include "2d/CCAction.h"
#include "base/CCVector.h"
#include "math/Vec2.h"

NS_CC_BEGIN

// An action that runs for its duration. Its first step starts the clock (the
// update of the first step is at time 0); each later step adds the frame's
// time; the update sees the elapsed part of the duration, clamped to [0, 1].
// A duration of 0 is taken as the smallest positive float.
class ActionInterval : public FiniteTimeAction {
 public:
  ActionInterval() = default;
  bool initWithDuration(float d);

  float getElapsed() const { return _elapsed; }
  void setAmplitudeRate(float amp) { _amplitudeRate = amp; }
  float getAmplitudeRate() const { return _amplitudeRate; }

  bool isDone() const override { return _elapsed >= _duration; }
  void step(float dt) override;
  void startWithTarget(Node* target) override;
  ActionInterval* clone() const override;
  ActionInterval* reverse() const override;

 protected:
  float _elapsed = 0;
  bool _firstTick = true;
  float _amplitudeRate = 1.0f;
};

// Two actions one after the other; longer lists are nested pairs. The time
// is split between the two by their durations.
class Sequence : public ActionInterval {
 public:
  Sequence() = default;
  ~Sequence() override;
  static Sequence* create(const Vector<FiniteTimeAction*>& actions);
  static Sequence* createWithTwoActions(FiniteTimeAction* one, FiniteTimeAction* two);
  // False (nothing changes) for an empty list or a null element.
  bool init(const Vector<FiniteTimeAction*>& actions);
  // False for a null action or one that holds this sequence.
  bool initWithTwoActions(FiniteTimeAction* one, FiniteTimeAction* two);
  // The same without the cycle check, for a sequence nothing holds yet.
  bool initPair(FiniteTimeAction* one, FiniteTimeAction* two);

  Sequence* clone() const override;
  Sequence* reverse() const override;
  void startWithTarget(Node* target) override;
  void stop() override;
  void update(float t) override;
  bool holds(const Action* action) const override;

 private:
  FiniteTimeAction* _actions[2] = {nullptr, nullptr};
  float _split = 0;
  int _last = -1;
};

// Actions run together; the shorter is padded with a delay, so the spawn
// lasts as long as its longest action.
class Spawn : public ActionInterval {
 public:
  Spawn() = default;
  ~Spawn() override;
  static Spawn* create(const Vector<FiniteTimeAction*>& actions);
  static Spawn* createWithTwoActions(FiniteTimeAction* one, FiniteTimeAction* two);
  bool init(const Vector<FiniteTimeAction*>& actions);
  bool initWithTwoActions(FiniteTimeAction* one, FiniteTimeAction* two);
  bool initPair(FiniteTimeAction* one, FiniteTimeAction* two);

  Spawn* clone() const override;
  Spawn* reverse() const override;
  void startWithTarget(Node* target) override;
  void stop() override;
  void update(float t) override;
  bool holds(const Action* action) const override;

 private:
  FiniteTimeAction* _one = nullptr;
  FiniteTimeAction* _two = nullptr;
};

// An action played a number of times (instant actions too: each repetition
// runs once).
class Repeat : public ActionInterval {
 public:
  Repeat() = default;
  ~Repeat() override;
  static Repeat* create(FiniteTimeAction* action, unsigned int times);
  // False for a null action (or the repeat itself) or a count of 0.
  bool initWithAction(FiniteTimeAction* action, unsigned int times);

  FiniteTimeAction* getInnerAction() const { return _innerAction; }
  void setInnerAction(FiniteTimeAction* action);

  Repeat* clone() const override;
  Repeat* reverse() const override;
  void startWithTarget(Node* target) override;
  void stop() override;
  void update(float t) override;
  bool isDone() const override { return _total >= _times; }
  bool holds(const Action* action) const override;

 private:
  unsigned int _times = 0;
  unsigned int _total = 0;
  float _nextDt = 0;
  FiniteTimeAction* _innerAction = nullptr;
};

// An interval action played again and again; never done.
class RepeatForever : public ActionInterval {
 public:
  RepeatForever() = default;
  ~RepeatForever() override;
  static RepeatForever* create(ActionInterval* action);
  bool initWithAction(ActionInterval* action);

  ActionInterval* getInnerAction() const { return _innerAction; }
  void setInnerAction(ActionInterval* action);

  RepeatForever* clone() const override;
  RepeatForever* reverse() const override;
  void startWithTarget(Node* target) override;
  void stop() override;
  void step(float dt) override;
  bool isDone() const override { return false; }
  bool holds(const Action* action) const override;

 private:
  ActionInterval* _innerAction = nullptr;
};

// An action played backwards in time.
class ReverseTime : public ActionInterval {
 public:
  ReverseTime() = default;
  ~ReverseTime() override;
  static ReverseTime* create(FiniteTimeAction* action);
  bool initWithAction(FiniteTimeAction* action);

  ReverseTime* clone() const override;
  ReverseTime* reverse() const override;
  void startWithTarget(Node* target) override;
  void stop() override;
  void update(float t) override;
  bool holds(const Action* action) const override;

 private:
  FiniteTimeAction* _other = nullptr;
};

// Does nothing for its duration.
class DelayTime : public ActionInterval {
 public:
  DelayTime() = default;
  static DelayTime* create(float d);
  DelayTime* clone() const override;
  DelayTime* reverse() const override;
  void update(float) override {}
};

// Runs an action on another node (the forced target, retained) than the
// one that runs it.
class TargetedAction : public ActionInterval {
 public:
  TargetedAction() = default;
  ~TargetedAction() override;
  static TargetedAction* create(Node* target, FiniteTimeAction* action);
  // False for a null target or action.
  bool initWithTarget(Node* target, FiniteTimeAction* action);

  Node* getForcedTarget() const { return _forcedTarget; }
  void setForcedTarget(Node* forcedTarget);

  TargetedAction* clone() const override;
  TargetedAction* reverse() const override;
  void startWithTarget(Node* target) override;
  void stop() override;
  void update(float t) override;
  bool holds(const Action* action) const override;

 private:
  FiniteTimeAction* _action = nullptr;
  Node* _forcedTarget = nullptr;
};

// Interpolates from one value to another and hands every value to a
// callback (which may be empty).
class ActionFloat : public ActionInterval {
 public:
  typedef std::function<void(float value)> ActionFloatCallback;

  ActionFloat() = default;
  static ActionFloat* create(float duration, float from, float to, ActionFloatCallback callback);
  using ActionInterval::initWithDuration;
  bool initWithDuration(float duration, float from, float to, ActionFloatCallback callback);

  ActionFloat* clone() const override;
  ActionFloat* reverse() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;

 private:
  float _from = 0;
  float _to = 0;
  float _delta = 0;
  ActionFloatCallback _callback;
};

// Moves the target by a distance. Several moves on one node add up: each
// update carries along what others moved since the last one.
class MoveBy : public ActionInterval {
 public:
  MoveBy() = default;
  static MoveBy* create(float duration, const Vec2& deltaPosition);
  using ActionInterval::initWithDuration;
  bool initWithDuration(float duration, const Vec2& deltaPosition);

  MoveBy* clone() const override;
  MoveBy* reverse() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;

 protected:
  Vec2 _positionDelta;
  Vec2 _startPosition;
  Vec2 _previousPosition;
};

// Moves the target to a position.
class MoveTo : public MoveBy {
 public:
  MoveTo() = default;
  static MoveTo* create(float duration, const Vec2& position);
  using ActionInterval::initWithDuration;
  bool initWithDuration(float duration, const Vec2& position);

  MoveTo* clone() const override;
  MoveTo* reverse() const override { return nullptr; }
  void startWithTarget(Node* target) override;

 private:
  Vec2 _endPosition;
};

class JumpBy : public ActionInterval {
 public:
  JumpBy() = default;
};

class JumpTo : public JumpBy {
 public:
  JumpTo() = default;
};

class BezierBy : public ActionInterval {
 public:
  BezierBy() = default;
};

class BezierTo : public BezierBy {
 public:
  BezierTo() = default;
};

class RotateTo : public ActionInterval {
 public:
  RotateTo() = default;
};

class RotateBy : public ActionInterval {
 public:
  RotateBy() = default;
};

class ScaleTo : public ActionInterval {
 public:
  ScaleTo() = default;
};

class ScaleBy : public ScaleTo {
 public:
  ScaleBy() = default;
};

class SkewTo : public ActionInterval {
 public:
  SkewTo() = default;
};

class SkewBy : public SkewTo {
 public:
  SkewBy() = default;
};

class Blink : public ActionInterval {
 public:
  Blink() = default;
};

class FadeTo : public ActionInterval {
 public:
  FadeTo() = default;
};

class FadeIn : public FadeTo {
 public:
  FadeIn() = default;
};

class FadeOut : public FadeTo {
 public:
  FadeOut() = default;
};

class TintTo : public ActionInterval {
 public:
  TintTo() = default;
};

class TintBy : public ActionInterval {
 public:
  TintBy() = default;
};

NS_CC_END
