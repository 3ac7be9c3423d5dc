#pragma once
// Atlas nodes and the tile-map atlas. Stand-ins: each class grows the methods its bindings call.
#include "2d/CCNode.h"

NS_CC_BEGIN

class AtlasNode : public Node {
 public:
  AtlasNode() = default;
};

class TileMapAtlas : public AtlasNode {
 public:
  TileMapAtlas() = default;
};

NS_CC_END
