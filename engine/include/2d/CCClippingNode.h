#pragma once
// The clipping node (CCClippingNode.cpp). Stand-ins: each class grows the methods its bindings call.
#include "2d/CCNode.h"

NS_CC_BEGIN

// A node drawn through a stencil node (CCClippingNode.cpp).
class ClippingNode : public Node {
 public:
  ClippingNode() = default;
  bool init() override;
  // Null is a clipping node without a stencil.
  virtual bool init(Node* stencil);
  Node* getStencil() const { return _stencil; }
  virtual void setStencil(Node* stencil);

 protected:
  ~ClippingNode() override;
  Node* _stencil = nullptr;  // retained
};

NS_CC_END
