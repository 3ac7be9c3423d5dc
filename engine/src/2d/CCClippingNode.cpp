// ClippingNode (declared in 2d/CCClippingNode.h).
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

NS_CC_END
