#pragma once
// Actions that take no time. Stand-ins: each class grows the methods its bindings call.
#include "2d/CCAction.h"

NS_CC_BEGIN

class ActionInstant : public FiniteTimeAction {
 public:
  ActionInstant() = default;
};

class Show : public ActionInstant {
 public:
  Show() = default;
};

class Hide : public ActionInstant {
 public:
  Hide() = default;
};

class ToggleVisibility : public ActionInstant {
 public:
  ToggleVisibility() = default;
};

class RemoveSelf : public ActionInstant {
 public:
  RemoveSelf() = default;
};

class FlipX : public ActionInstant {
 public:
  FlipX() = default;
};

class FlipY : public ActionInstant {
 public:
  FlipY() = default;
};

class Place : public ActionInstant {
 public:
  Place() = default;
};

class CallFunc : public ActionInstant {
 public:
  CallFunc() = default;
};

class CallFuncN : public CallFunc {
 public:
  CallFuncN() = default;
};

NS_CC_END
