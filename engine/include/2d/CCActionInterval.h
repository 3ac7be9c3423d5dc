#pragma once
// Actions that run over a duration: the interval base, the composites
// (sequence, spawn, repeat, reverse time, delay, targeted), the float action
// and the moves. Classes without behaviour yet are stand-ins that grow with
// their bindings.
#include <functional>

#include "2d/CCAction.h"
#include "base/CCVector.h"
#include "math/Vec2.h"
#include "math/Vec3.h"
#include "base/ccTypes.h"
#include <vector>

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
  Action* part(unsigned int index) const override { return index < 2 ? _actions[index] : nullptr; }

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
  Action* part(unsigned int index) const override { return index == 0 ? _one : index == 1 ? _two : nullptr; }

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
  Action* part(unsigned int index) const override { return index == 0 ? _innerAction : nullptr; }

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
  Action* part(unsigned int index) const override { return index == 0 ? _innerAction : nullptr; }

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
  Action* part(unsigned int index) const override { return index == 0 ? _other : nullptr; }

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
  Action* part(unsigned int index) const override { return index == 0 ? _action : nullptr; }

 private:
  FiniteTimeAction* _action = nullptr;
  Held<Node> _forcedTarget{this, "forcedTarget"};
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
// update carries along what others moved since the last one. A move in the
// plane leaves the target's z alone.
class MoveBy : public ActionInterval {
 public:
  MoveBy() = default;
  static MoveBy* create(float duration, const Vec2& deltaPosition);
  static MoveBy* create(float duration, const Vec3& deltaPosition);
  using ActionInterval::initWithDuration;
  // False for a duration or a delta that is not finite.
  bool initWithDuration(float duration, const Vec2& deltaPosition);
  bool initWithDuration(float duration, const Vec3& deltaPosition);

  MoveBy* clone() const override;
  MoveBy* reverse() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;

 protected:
  bool _is3D = false;
  Vec3 _positionDelta;
  Vec3 _startPosition;
  Vec3 _previousPosition;
};

// Moves the target to a position.
class MoveTo : public MoveBy {
 public:
  MoveTo() = default;
  static MoveTo* create(float duration, const Vec2& position);
  static MoveTo* create(float duration, const Vec3& position);
  using ActionInterval::initWithDuration;
  bool initWithDuration(float duration, const Vec2& position);
  bool initWithDuration(float duration, const Vec3& position);

  MoveTo* clone() const override;
  MoveTo* reverse() const override { return nullptr; }
  void startWithTarget(Node* target) override;

 private:
  Vec3 _endPosition;
};

// Moves the target by a distance in a number of parabolic jumps of a height.
class JumpBy : public ActionInterval {
 public:
  JumpBy() = default;
  static JumpBy* create(float duration, const Vec2& position, float height, int jumps);
  using ActionInterval::initWithDuration;
  // False for a non-finite duration, delta or height, or a negative count.
  bool initWithDuration(float duration, const Vec2& position, float height, int jumps);

  JumpBy* clone() const override;
  JumpBy* reverse() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;

 protected:
  Vec2 _startPosition;
  Vec2 _delta;
  float _height = 0;
  int _jumps = 0;
  Vec2 _previousPos;
};

// Jumps to a position.
class JumpTo : public JumpBy {
 public:
  JumpTo() = default;
  static JumpTo* create(float duration, const Vec2& position, float height, int jumps);
  using ActionInterval::initWithDuration;
  bool initWithDuration(float duration, const Vec2& position, float height, int jumps);

  JumpTo* clone() const override;
  JumpTo* reverse() const override { return nullptr; }
  void startWithTarget(Node* target) override;

 private:
  Vec2 _endPosition;
};

// A cubic Bezier path: two control points and the end point.
typedef struct _ccBezierConfig {
  Vec2 endPosition;
  Vec2 controlPoint_1;
  Vec2 controlPoint_2;
} ccBezierConfig;

// Moves the target along a cubic Bezier path relative to its position.
class BezierBy : public ActionInterval {
 public:
  BezierBy() = default;
  static BezierBy* create(float t, const ccBezierConfig& c);
  using ActionInterval::initWithDuration;
  // False for a non-finite duration or point.
  bool initWithDuration(float t, const ccBezierConfig& c);
  const ccBezierConfig& getConfig() const { return _config; }

  BezierBy* clone() const override;
  BezierBy* reverse() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;

 protected:
  ccBezierConfig _config;
  Vec2 _startPosition;
  Vec2 _previousPosition;
};

// Moves the target along a cubic Bezier path given in absolute points.
class BezierTo : public BezierBy {
 public:
  BezierTo() = default;
  static BezierTo* create(float t, const ccBezierConfig& c);
  using ActionInterval::initWithDuration;
  bool initWithDuration(float t, const ccBezierConfig& c);

  BezierTo* clone() const override;
  BezierTo* reverse() const override { return nullptr; }
  void startWithTarget(Node* target) override;

 private:
  ccBezierConfig _toConfig;
};

// Rotates the target to an angle (degrees, clockwise) by the shorter way;
// the plane forms turn the two skew rotations, the 3D form all three axes.
class RotateTo : public ActionInterval {
 public:
  RotateTo() = default;
  static RotateTo* create(float duration, float dstAngleX, float dstAngleY);
  static RotateTo* create(float duration, float dstAngle);
  static RotateTo* create(float duration, const Vec3& dstAngle3D);
  using ActionInterval::initWithDuration;
  bool initWithDuration(float duration, float dstAngleX, float dstAngleY);
  bool initWithDuration(float duration, const Vec3& dstAngle3D);

  RotateTo* clone() const override;
  RotateTo* reverse() const override { return nullptr; }
  void startWithTarget(Node* target) override;
  void update(float t) override;

 private:
  bool _is3D = false;
  Vec3 _dstAngle;
  Vec3 _startAngle;
  Vec3 _diffAngle;
};

// Rotates the target by an angle (degrees, clockwise).
class RotateBy : public ActionInterval {
 public:
  RotateBy() = default;
  static RotateBy* create(float duration, float deltaAngle);
  static RotateBy* create(float duration, float deltaAngleZ_X, float deltaAngleZ_Y);
  static RotateBy* create(float duration, const Vec3& deltaAngle3D);
  using ActionInterval::initWithDuration;
  bool initWithDuration(float duration, float deltaAngle);
  bool initWithDuration(float duration, float deltaAngleZ_X, float deltaAngleZ_Y);
  bool initWithDuration(float duration, const Vec3& deltaAngle3D);

  RotateBy* clone() const override;
  RotateBy* reverse() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;

 private:
  bool _is3D = false;
  Vec3 _deltaAngle;
  Vec3 _startAngle;
};

// Scales the target to factors.
class ScaleTo : public ActionInterval {
 public:
  ScaleTo() = default;
  static ScaleTo* create(float duration, float s);
  static ScaleTo* create(float duration, float sx, float sy);
  static ScaleTo* create(float duration, float sx, float sy, float sz);
  using ActionInterval::initWithDuration;
  bool initWithDuration(float duration, float s);
  bool initWithDuration(float duration, float sx, float sy);
  bool initWithDuration(float duration, float sx, float sy, float sz);

  ScaleTo* clone() const override;
  ScaleTo* reverse() const override { return nullptr; }
  void startWithTarget(Node* target) override;
  void update(float t) override;

 protected:
  float _scaleX = 1, _scaleY = 1, _scaleZ = 1;
  float _startScaleX = 1, _startScaleY = 1, _startScaleZ = 1;
  float _endScaleX = 1, _endScaleY = 1, _endScaleZ = 1;
  float _deltaX = 0, _deltaY = 0, _deltaZ = 0;
};

// Multiplies the target's scale by factors.
class ScaleBy : public ScaleTo {
 public:
  ScaleBy() = default;
  static ScaleBy* create(float duration, float s);
  static ScaleBy* create(float duration, float sx, float sy);
  static ScaleBy* create(float duration, float sx, float sy, float sz);

  ScaleBy* clone() const override;
  ScaleBy* reverse() const override;
  void startWithTarget(Node* target) override;
};

// Skews the target to angles (degrees) by the shorter way.
class SkewTo : public ActionInterval {
 public:
  SkewTo() = default;
  static SkewTo* create(float t, float sx, float sy);
  using ActionInterval::initWithDuration;
  bool initWithDuration(float t, float sx, float sy);

  SkewTo* clone() const override;
  SkewTo* reverse() const override { return nullptr; }
  void startWithTarget(Node* target) override;
  void update(float t) override;

 protected:
  float _skewX = 0, _skewY = 0;
  float _startSkewX = 0, _startSkewY = 0;
  float _endSkewX = 0, _endSkewY = 0;
  float _deltaX = 0, _deltaY = 0;
};

// Skews the target by angles.
class SkewBy : public SkewTo {
 public:
  SkewBy() = default;
  static SkewBy* create(float t, float deltaSkewX, float deltaSkewY);
  using ActionInterval::initWithDuration;
  bool initWithDuration(float t, float deltaSkewX, float deltaSkewY);

  SkewBy* clone() const override;
  SkewBy* reverse() const override;
  void startWithTarget(Node* target) override;
};

// Hides and shows the target a number of times; its visibility comes back
// when the action stops.
class Blink : public ActionInterval {
 public:
  Blink() = default;
  static Blink* create(float duration, int blinks);
  using ActionInterval::initWithDuration;
  // False for a non-finite duration or a negative count.
  bool initWithDuration(float duration, int blinks);

  Blink* clone() const override;
  Blink* reverse() const override;
  void startWithTarget(Node* target) override;
  void stop() override;
  void update(float t) override;

 private:
  int _times = 0;
  bool _originalState = false;
};

// Fades the target's opacity to a value.
class FadeTo : public ActionInterval {
 public:
  FadeTo() = default;
  ~FadeTo() override;
  static FadeTo* create(float duration, GLubyte opacity);
  using ActionInterval::initWithDuration;
  bool initWithDuration(float duration, GLubyte opacity);

  FadeTo* clone() const override;
  FadeTo* reverse() const override { return nullptr; }
  void startWithTarget(Node* target) override;
  void update(float t) override;

  // The fade whose starting opacity a fade in or out returns to. The link is
  // weak: it clears itself when that fade is destroyed.
  void setReverseAction(FadeTo* ac);
  FadeTo* getReverseAction() const { return _reverseAction; }
  // The opacity the target had when this fade started.
  GLubyte getFromOpacity() const { return _fromOpacity; }

 protected:
  GLubyte _toOpacity = 0;
  GLubyte _fromOpacity = 0;
  FadeTo* _reverseAction = nullptr;

 private:
  std::vector<FadeTo*> _reversedBy;  // fades whose reverse action this is
};

// Fades the target in (to full opacity, or to where its reverse fade began).
class FadeIn : public FadeTo {
 public:
  FadeIn() = default;
  static FadeIn* create(float d);
  FadeIn* clone() const override;
  FadeTo* reverse() const override;
  void startWithTarget(Node* target) override;
};

// Fades the target out (to transparent, or to where its reverse fade began).
class FadeOut : public FadeTo {
 public:
  FadeOut() = default;
  static FadeOut* create(float d);
  FadeOut* clone() const override;
  FadeTo* reverse() const override;
  void startWithTarget(Node* target) override;
};

// Tints the target to a colour.
class TintTo : public ActionInterval {
 public:
  TintTo() = default;
  static TintTo* create(float duration, GLubyte red, GLubyte green, GLubyte blue);
  static TintTo* create(float duration, const Color3B& color);
  using ActionInterval::initWithDuration;
  bool initWithDuration(float duration, GLubyte red, GLubyte green, GLubyte blue);

  TintTo* clone() const override;
  TintTo* reverse() const override { return nullptr; }
  void startWithTarget(Node* target) override;
  void update(float t) override;

 private:
  Color3B _to;
  Color3B _from;
};

// Tints the target by channel deltas; channels stay within 0..255.
class TintBy : public ActionInterval {
 public:
  TintBy() = default;
  static TintBy* create(float duration, GLshort deltaRed, GLshort deltaGreen, GLshort deltaBlue);
  using ActionInterval::initWithDuration;
  bool initWithDuration(float duration, GLshort deltaRed, GLshort deltaGreen, GLshort deltaBlue);

  TintBy* clone() const override;
  TintBy* reverse() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;

 private:
  GLshort _deltaR = 0, _deltaG = 0, _deltaB = 0;
  GLshort _fromR = 0, _fromG = 0, _fromB = 0;
};

NS_CC_END
