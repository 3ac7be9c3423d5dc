#pragma once
// Tile maps and their layers. Stand-ins: each class grows the methods its bindings call.
#include "2d/CCNode.h"
#include "2d/CCSprite.h"

NS_CC_BEGIN

class TMXTiledMap : public Node {
 public:
  TMXTiledMap() = default;
};

class TMXLayer : public SpriteBatchNode {
 public:
  TMXLayer() = default;
};

NS_CC_END
