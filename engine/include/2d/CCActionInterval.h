#pragma once
// Actions that run over a duration. Stand-ins: each class grows the methods its bindings call.
#include "2d/CCAction.h"

NS_CC_BEGIN

class ActionInterval : public FiniteTimeAction {
 public:
  ActionInterval() = default;
};

class Sequence : public ActionInterval {
 public:
  Sequence() = default;
};

class Spawn : public ActionInterval {
 public:
  Spawn() = default;
};

class Repeat : public ActionInterval {
 public:
  Repeat() = default;
};

class RepeatForever : public ActionInterval {
 public:
  RepeatForever() = default;
};

class ReverseTime : public ActionInterval {
 public:
  ReverseTime() = default;
};

class DelayTime : public ActionInterval {
 public:
  DelayTime() = default;
};

class TargetedAction : public ActionInterval {
 public:
  TargetedAction() = default;
};

class ActionFloat : public ActionInterval {
 public:
  ActionFloat() = default;
};

class MoveBy : public ActionInterval {
 public:
  MoveBy() = default;
};

class MoveTo : public MoveBy {
 public:
  MoveTo() = default;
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

class Animate : public ActionInterval {
 public:
  Animate() = default;
};

NS_CC_END
