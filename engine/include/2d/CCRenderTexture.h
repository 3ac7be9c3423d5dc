#pragma once
// The render texture. Stand-ins: each class grows the methods its bindings call.
#include "2d/CCNode.h"

NS_CC_BEGIN

class RenderTexture : public Node {
 public:
  RenderTexture() = default;
};

NS_CC_END
