#pragma once
// The draw node. Stand-ins: each class grows the methods its bindings call.
#include "2d/CCNode.h"

NS_CC_BEGIN

class DrawNode : public Node {
 public:
  DrawNode() = default;
};

NS_CC_END
