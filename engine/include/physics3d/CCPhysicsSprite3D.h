#pragma once
// A 3D sprite with a rigid body, tied to it by a physics component.
#include <string>

#include "3d/CCSprite3D.h"
#include "physics3d/CCPhysics3DComponent.h"

NS_CC_BEGIN

struct Physics3DRigidBodyDes;
class Physics3DObject;

class PhysicsSprite3D : public Sprite3D {
 public:
  // Null when the model does not load. The sprite takes the body's transform.
  static PhysicsSprite3D* create(const std::string& modelPath, Physics3DRigidBodyDes* rigidDes,
                                 const Vec3& translateInPhysics = Vec3::ZERO,
                                 const Quaternion& rotInPhsyics = Quaternion::ZERO);

  PhysicsSprite3D();
  ~PhysicsSprite3D() override;

  Physics3DObject* getPhysicsObj() const;
  // The component that ties the body to the sprite (also in its component
  // list while the sprite keeps it there).
  Physics3DComponent* getPhysicsComponent() const { return _physicsComponent; }
  void setSyncFlag(Physics3DComponent::PhysicsSyncFlag syncFlag);
  void syncNodeToPhysics();
  void syncPhysicsToNode();

 private:
  Held<Physics3DComponent> _physicsComponent{this};
};

NS_CC_END
