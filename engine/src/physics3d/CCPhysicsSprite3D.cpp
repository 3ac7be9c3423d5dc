/*
 * Builds a sprite whose body is driven through a physics component, and hands the sprite's physics
 * calls on to that component. The sprite keeps a plain pointer to it, and without a component the
 * calls do nothing.
 */
#include "physics3d/CCPhysicsSprite3D.h"

#include <new>

#include "physics3d/CCPhysics3DObject.h"

NS_CC_BEGIN

PhysicsSprite3D* PhysicsSprite3D::create(const std::string& modelPath, Physics3DRigidBodyDes* rigidDes,
                                         const Vec3& translateInPhysics, const Quaternion& rotInPhsyics) {
  auto* sprite = new (std::nothrow) PhysicsSprite3D();
  if (!sprite || !sprite->initWithFile(modelPath)) {
    delete sprite;
    return nullptr;
  }
  Physics3DRigidBody* body = nullptr;
  try {
    // No description gives a null body, and the component is still made with it.
    body = rigidDes ? Physics3DRigidBody::create(rigidDes) : nullptr;
  } catch (...) {
    delete sprite;  // Bullet had no memory for the body: the caller reports that
    throw;
  }
  sprite->_physicsComponent = Physics3DComponent::create(body, translateInPhysics, rotInPhsyics);
  if (sprite->_physicsComponent) {
    sprite->addComponent(sprite->_physicsComponent);  // the sprite takes the body's transform
  }
  // Left until nothing more can fail in the body's creation: the paths above delete the sprite
  // directly, which an earlier autorelease would turn into a double release.
  sprite->autorelease();
  return sprite;
}

PhysicsSprite3D::PhysicsSprite3D() = default;

PhysicsSprite3D::~PhysicsSprite3D() = default;

Physics3DObject* PhysicsSprite3D::getPhysicsObj() const {
  return _physicsComponent ? _physicsComponent->getPhysics3DObject() : nullptr;
}

void PhysicsSprite3D::setSyncFlag(Physics3DComponent::PhysicsSyncFlag syncFlag) {
  if (_physicsComponent) _physicsComponent->setSyncFlag(syncFlag);
}

void PhysicsSprite3D::syncNodeToPhysics() {
  if (_physicsComponent) _physicsComponent->syncNodeToPhysics();
}

void PhysicsSprite3D::syncPhysicsToNode() {
  if (_physicsComponent) _physicsComponent->syncPhysicsToNode();
}

NS_CC_END
