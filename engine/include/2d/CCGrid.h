#pragma once
// Grids that nodes are drawn through, and the node that owns one. Stand-ins: each class grows the methods its bindings call.
#include "2d/CCNode.h"

NS_CC_BEGIN

class GridBase : public Ref {
 public:
  GridBase() = default;
};

class Grid3D : public GridBase {
 public:
  Grid3D() = default;
};

class TiledGrid3D : public GridBase {
 public:
  TiledGrid3D() = default;
};

// A node drawn through a grid (NodeGrid.cpp).
class NodeGrid : public Node {
 public:
  NodeGrid() = default;
  GridBase* getGrid() const { return _nodeGrid; }
  // Retained; null removes the grid.
  void setGrid(GridBase* grid);

 protected:
  ~NodeGrid() override;
  GridBase* _nodeGrid = nullptr;
};

NS_CC_END
