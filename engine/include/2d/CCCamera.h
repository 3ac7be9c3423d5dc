#pragma once
// Cameras. Stand-ins: each class grows the methods its bindings call.
#include "2d/CCNode.h"

NS_CC_BEGIN

class Camera : public Node {
 public:
  Camera() = default;
};

NS_CC_END
