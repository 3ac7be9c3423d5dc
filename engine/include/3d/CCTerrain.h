#pragma once
// A height-map terrain node. Registered for scripts with the 3D classes;
// its own behaviour comes with the terrain module.
#include "2d/CCNode.h"

NS_CC_BEGIN

class Terrain : public Node {
 public:
  Terrain() = default;
};

NS_CC_END
