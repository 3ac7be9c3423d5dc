#pragma once
// The physics body a node can carry. Scripts have no class for it; the node
// only keeps it (retained) for the physics world.
#include "base/CCRef.h"

NS_CC_BEGIN

class Node;

class PhysicsBody : public Ref {
 public:
  PhysicsBody() = default;
  Node* getNode() const { return _node; }
  void setNode(Node* node) { _node = node; }

 private:
  Node* _node = nullptr;  // the node that carries the body (not retained)
};

NS_CC_END
