#include "base/CCRefHolder.h"

#include "2d/CCComponent.h"
#include "2d/CCNode.h"
#include "2d/CCScene.h"
#include "cocosbuilder/CocosBuilder.h"
#include "physics3d/CCPhysics3DObject.h"
#include "physics3d/CCPhysics3DWorld.h"

NS_CC_BEGIN

Ref* engineHolderOf(const Ref* ref) {
  if (!ref) return nullptr;
  if (auto* node = dynamic_cast<const Node*>(ref)) return node->getParent();
  if (auto* component = dynamic_cast<const Component*>(ref)) return component->getHoldingOwner();
  if (auto* object = dynamic_cast<const Physics3DObject*>(ref)) return object->getPhysicsWorld();
  if (auto* world = dynamic_cast<const Physics3DWorld*>(ref)) return sceneOfPhysics3DWorld(world);
  if (auto* manager = dynamic_cast<const cocosbuilder::CCBAnimationManager*>(ref)) return manager->getHoldingRoot();
  if (dynamic_cast<const CallFunc*>(ref)) return cocosbuilder::CCBAnimationManager::holderOfCallFunc(ref);
  return nullptr;
}

Ref* scriptHolderOf(const Ref* ref) {
  if (!ref) return nullptr;
  if (auto* node = dynamic_cast<const Node*>(ref)) return node->getParent();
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
