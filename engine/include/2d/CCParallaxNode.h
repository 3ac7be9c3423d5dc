#pragma once
// The parallax node. Stand-ins: each class grows the methods its bindings call.
#include "2d/CCNode.h"

NS_CC_BEGIN

class ParallaxNode : public Node {
 public:
  ParallaxNode() = default;
};

NS_CC_END
