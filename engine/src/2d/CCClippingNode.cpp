// ClippingNode (declared in 2d/CCClippingNode.h) and NodeGrid (2d/CCGrid.h).
#include "2d/CCGrid.h"
#include "2d/CCClippingNode.h"

NS_CC_BEGIN

ClippingNode::~ClippingNode() { CC_SAFE_RELEASE_NULL(_stencil); }

bool ClippingNode::init() { return init(nullptr); }

bool ClippingNode::init(Node* stencil) {
  setStencil(stencil);
  return true;
}

void ClippingNode::setStencil(Node* stencil) {
  if (stencil == _stencil) return;
  CC_SAFE_RETAIN(stencil);
  CC_SAFE_RELEASE(_stencil);
  _stencil = stencil;
}

NodeGrid::~NodeGrid() { CC_SAFE_RELEASE_NULL(_nodeGrid); }

void NodeGrid::setGrid(GridBase* grid) {
  if (grid == _nodeGrid) return;
  CC_SAFE_RETAIN(grid);
  CC_SAFE_RELEASE(_nodeGrid);
  _nodeGrid = grid;
}

NS_CC_END
