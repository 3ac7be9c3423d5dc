#pragma once
// Actions that move a node's camera. Stand-ins: each class grows the methods its bindings call.
#include "2d/CCActionInterval.h"

NS_CC_BEGIN

class ActionCamera : public ActionInterval {
 public:
  ActionCamera() = default;
};

class OrbitCamera : public ActionCamera {
 public:
  OrbitCamera() = default;
};

NS_CC_END
