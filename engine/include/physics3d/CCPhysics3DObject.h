#pragma once
// Physics objects of the 3D physics: the common base (mask, world,
// collision callback) and the rigid body over a Bullet btRigidBody.
//
// Lifetimes: a world retains the objects in it and records itself in each
// (weakly; it clears the record when the object leaves or the world goes).
// A body retains its shape. A body lists joints weakly: a joint that dies
// takes itself off every list, and a body that dies is forgotten by every
// joint that it listed.
#include <functional>
#include <vector>

#include "base/CCHeld.h"
#include "base/CCRef.h"
#include "math/Mat4.h"
#include "math/Vec3.h"

class btCollisionObject;
class btRigidBody;

NS_CC_BEGIN

class Physics3DConstraint;
class Physics3DObject;
class Physics3DShape;
class Physics3DWorld;

struct Physics3DCollisionInfo {
  struct CollisionPoint {
    Vec3 localPositionOnA;
    Vec3 worldPositionOnA;
    Vec3 localPositionOnB;
    Vec3 worldPositionOnB;
    Vec3 worldNormalOnB;
  };
  Physics3DObject* objA = nullptr;
  Physics3DObject* objB = nullptr;
  std::vector<CollisionPoint> collisionPointList;
};

class Physics3DObject : public Ref {
 public:
  // Its structural holder (base/CCRefHolder.h).
  Ref* structuralHolder() const override;
  Ref* structuralScriptHolder() const override;
  unsigned structuralReferences() const override;
  enum class PhysicsObjType { UNKNOWN = 0, RIGID_BODY, COLLIDER };
  typedef std::function<void(const Physics3DCollisionInfo& ci)> CollisionCallbackFunc;

  Physics3DObject() = default;
  ~Physics3DObject() override;

  virtual PhysicsObjType getObjType() const { return PhysicsObjType::UNKNOWN; }
  void setUserData(void* userData) { _userData = userData; }
  void* getUserData() const { return _userData; }

  // The world that holds the object: adds it there (moving it from another
  // world), or with null takes it out of its world.
  void setPhysicsWorld(Physics3DWorld* world);
  Physics3DWorld* getPhysicsWorld() const { return _physicsWorld; }
  // The component that keeps the object (the first to take it, while it
  // keeps it), or null.
  Physics3DComponent* getHoldingComponent() const { return _holdingComponent; }

  // Identity for an object without a Bullet object.
  virtual Mat4 getWorldTransform() const { return Mat4::IDENTITY; }
  // Places the object (rotation and translation of `transform`; scale is
  // dropped). Ignored for an empty object or a transform that is not finite.
  virtual void setWorldTransform(const Mat4& transform) {}

  void setCollisionCallback(const CollisionCallbackFunc& func) { _collisionCallback = func; }
  const CollisionCallbackFunc& getCollisionCallback() const { return _collisionCallback; }
  bool needCollisionCallback() const { return static_cast<bool>(_collisionCallback); }

  // Bullet's collision group and mask at once: two objects collide only
  // when their masks share a bit.
  void setMask(unsigned int mask);
  unsigned int getMask() const { return _mask; }

  // The Bullet object (null while empty).
  virtual btCollisionObject* getCollisionObject() const { return nullptr; }

 protected:
  friend class Physics3DWorld;
  friend class Physics3DComponent;
  Physics3DWorld* _physicsWorld = nullptr;  // weak, kept by the world
  Physics3DComponent* _holdingComponent = nullptr;
  unsigned int _mask = 0xFFFFFFFFu;
  void* _userData = nullptr;
  CollisionCallbackFunc _collisionCallback;
};

struct Physics3DRigidBodyDes {
  float mass = 0.0f;
  Vec3 localInertia;
  Physics3DShape* shape = nullptr;
  Mat4 originalTransform;
  bool disableSleep = false;
};

class Physics3DRigidBody : public Physics3DObject {
 public:
  // Null without a usable shape.
  static Physics3DRigidBody* create(Physics3DRigidBodyDes* info);

  Physics3DRigidBody();
  ~Physics3DRigidBody() override;

  // Sets up an empty body; false without a usable shape or when the body is
  // set up already.
  bool init(Physics3DRigidBodyDes* info);

  PhysicsObjType getObjType() const override { return PhysicsObjType::RIGID_BODY; }
  Mat4 getWorldTransform() const override;
  void setWorldTransform(const Mat4& transform) override;
  btCollisionObject* getCollisionObject() const override;
  btRigidBody* getRigidBody() const { return _btRigidBody; }
  Physics3DShape* getPhysicsShape() const { return _physics3DShape; }

  // An empty body answers zeros and ignores setters; vectors and numbers
  // that are not finite are ignored.
  void applyForce(const Vec3& force, const Vec3& rel_pos);
  void setLinearVelocity(const Vec3& lin_vel);
  void applyCentralForce(const Vec3& force);
  void applyCentralImpulse(const Vec3& impulse);
  void applyTorque(const Vec3& torque);
  void applyTorqueImpulse(const Vec3& torque);
  void applyImpulse(const Vec3& impulse, const Vec3& rel_pos);
  void applyDamping(float timeStep);
  void setGravity(const Vec3& acceleration);
  Vec3 getGravity() const;
  void setDamping(float lin_damping, float ang_damping);
  float getLinearDamping() const;
  float getAngularDamping() const;
  void setMassProps(float mass, const Vec3& inertia);
  float getInvMass() const;
  Vec3 getInvInertiaDiagLocal() const;
  void setInvInertiaDiagLocal(const Vec3& diagInvInertia);
  void setLinearFactor(const Vec3& linearFactor);
  Vec3 getLinearFactor() const;
  void setAngularFactor(const Vec3& angFac);
  void setAngularFactor(float angFac);
  Vec3 getAngularFactor() const;
  Vec3 getLinearVelocity() const;
  void setAngularVelocity(const Vec3& ang_vel);
  Vec3 getAngularVelocity() const;
  Vec3 getTotalForce() const;
  Vec3 getTotalTorque() const;
  void setCenterOfMassTransform(const Mat4& xform);
  Mat4 getCenterOfMassTransform() const;
  void setActive(bool active);
  void setKinematic(bool kinematic);
  bool isKinematic() const;
  void setRestitution(float rest);
  float getRestitution() const;
  void setFriction(float frict);
  float getFriction() const;
  void setRollingFriction(float frict);
  float getRollingFriction() const;
  void setHitFraction(float hitFraction);
  float getHitFraction() const;
  void setCcdMotionThreshold(float ccdMotionThreshold);
  float getCcdMotionThreshold() const;
  void setCcdSweptSphereRadius(float radius);
  float getCcdSweptSphereRadius() const;

  // The body's own list of joints (weak).
  void addConstraint(Physics3DConstraint* constraint);
  void removeConstraint(Physics3DConstraint* constraint);
  // Does nothing for an index at or beyond the count.
  void removeConstraint(unsigned int idx);
  // Null for an index at or beyond the count.
  Physics3DConstraint* getConstraint(unsigned int idx) const;
  unsigned int getConstraintCount() const { return static_cast<unsigned int>(_constraintList.size()); }

 private:
  friend class Physics3DConstraint;
  btRigidBody* _btRigidBody = nullptr;
  Held<Physics3DShape> _physics3DShape{this};
  std::vector<Physics3DConstraint*> _constraintList;
};

NS_CC_END
