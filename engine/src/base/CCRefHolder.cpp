#include "base/CCRefHolder.h"

#include "2d/CCComponent.h"
#include "2d/CCNode.h"
#include "2d/CCScene.h"
#include "cocosbuilder/CocosBuilder.h"
#include "cocostudio/CCArmature.h"
#include "physics3d/CCPhysics3DObject.h"
#include "physics3d/CCPhysics3DWorld.h"

NS_CC_BEGIN

namespace {

// A node's parent; for a child armature without one, the bone showing it.
Node* nodeHolderOf(const Node* node) {
  if (Node* parent = node->getParent()) return parent;
  if (auto* armature = dynamic_cast<const cocostudio::Armature*>(node)) return armature->getHoldingBone();
  return nullptr;
}

}  // namespace

Ref* engineHolderOf(const Ref* ref) {
  if (!ref) return nullptr;
  if (auto* node = dynamic_cast<const Node*>(ref)) return nodeHolderOf(node);
  if (auto* component = dynamic_cast<const Component*>(ref)) return component->getHoldingOwner();
  if (auto* object = dynamic_cast<const Physics3DObject*>(ref)) return object->getPhysicsWorld();
  if (auto* world = dynamic_cast<const Physics3DWorld*>(ref)) return sceneOfPhysics3DWorld(world);
  if (auto* manager = dynamic_cast<const cocosbuilder::CCBAnimationManager*>(ref)) return manager->getHoldingRoot();
  if (dynamic_cast<const CallFunc*>(ref)) return cocosbuilder::CCBAnimationManager::holderOfCallFunc(ref);
  return nullptr;
}

unsigned holderReferencesOf(const Ref* ref) {
  auto* node = dynamic_cast<const Node*>(ref);
  if (!node) return engineHolderOf(ref) ? 1 : 0;
  if (Node* parent = node->getParent()) {
    auto* bone = dynamic_cast<const cocostudio::Bone*>(node);
    auto* armature = dynamic_cast<const cocostudio::Armature*>(parent);
    return 1 + (bone && armature ? armature->boneListReferences(bone) : 0);
  }
  if (auto* armature = dynamic_cast<const cocostudio::Armature*>(node)) {
    if (cocostudio::Bone* bone = armature->getHoldingBone())
      return bone->getDisplayManager()->referencesTo(armature);
  }
  return 0;
}

Ref* scriptHolderOf(const Ref* ref) {
  if (!ref) return nullptr;
  if (auto* node = dynamic_cast<const Node*>(ref)) return nodeHolderOf(node);
  if (auto* component = dynamic_cast<const Component*>(ref)) return component->getHoldingOwner();
  if (auto* object = dynamic_cast<const Physics3DObject*>(ref)) {
    Physics3DWorld* world = object->getPhysicsWorld();
    if (Scene* scene = sceneOfPhysics3DWorld(world)) return scene;
    return world;
  }
  if (auto* manager = dynamic_cast<const cocosbuilder::CCBAnimationManager*>(ref)) return manager->getHoldingRoot();
  if (dynamic_cast<const CallFunc*>(ref)) return cocosbuilder::CCBAnimationManager::holderOfCallFunc(ref);
  return nullptr;
}

NS_CC_END
