#pragma once
// Sprites and sprite batch nodes. Stand-ins: each class grows the methods its bindings call.
#include "2d/CCNode.h"

NS_CC_BEGIN

class Sprite : public Node {
 public:
  Sprite() = default;
};

class SpriteBatchNode : public Node {
 public:
  SpriteBatchNode() = default;
};

NS_CC_END
