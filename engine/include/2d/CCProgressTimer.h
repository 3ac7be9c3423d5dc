#pragma once
// The progress timer. Stand-ins: each class grows the methods its bindings call.
#include "2d/CCNode.h"

NS_CC_BEGIN

class ProgressTimer : public Node {
 public:
  ProgressTimer() = default;
};

NS_CC_END
