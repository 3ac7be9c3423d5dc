#pragma once
// The motion streak. Stand-ins: each class grows the methods its bindings call.
#include "2d/CCNode.h"

NS_CC_BEGIN

class MotionStreak : public Node {
 public:
  MotionStreak() = default;
};

NS_CC_END
