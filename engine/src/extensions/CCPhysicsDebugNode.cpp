#include "extensions/physics-nodes/CCPhysicsDebugNode.h"

#include "../2d/CCCreateSupport.h"
#include "extensions/physics-nodes/CCPhysicsSprite.h"

NS_CC_BEGIN
namespace extension {

PhysicsDebugNode::~PhysicsDebugNode() { releasePhysicsStructure(_space); }

PhysicsDebugNode* PhysicsDebugNode::create(cpSpace* space) {
  auto* node = new PhysicsDebugNode();
  node->setSpace(space);
  return finishCreate(node, node->init());
}

void PhysicsDebugNode::setSpace(cpSpace* space) {
  if (space == _space) return;
  holdPhysicsStructure(space);
  cpSpace* old = _space;
  _space = space;
  releasePhysicsStructure(old);
}

void PhysicsDebugNode::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
  DrawNode::draw(renderer, transform, flags);
}

}  // namespace extension
NS_CC_END
