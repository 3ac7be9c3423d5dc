#pragma once
// A 3D physics world over Bullet: a btDiscreteDynamicsWorld with the default
// collision configuration, a DBVT broadphase and the sequential-impulse
// solver. stepSimulate(dt) is Bullet's stepSimulation(dt) with its default
// fixed step of 1/60 s (one sub-step at most).
//
// The world retains the objects and joints in it; a joint is in Bullet's
// world while each of its bodies is in this one. After each step the objects
// that have a collision callback hear of the contact manifolds. Physics
// components registered with the world are synced around each step.
#include <memory>
#include <vector>

#include "base/CCHeld.h"
#include "base/CCRef.h"
#include "math/Mat4.h"
#include "math/Vec3.h"

class btCollisionObject;
class btDiscreteDynamicsWorld;
class btIDebugDraw;

NS_CC_BEGIN

class Physics3DComponent;
class Physics3DConstraint;
class Physics3DObject;
class Physics3DShape;
class Renderer;

struct Physics3DWorldDes {
  Vec3 gravity{0.0f, -9.8f, 0.0f};
  bool isDebugDrawEnabled = false;
};

class Physics3DWorld : public Ref {
 public:
  // Its structural holder (base/CCRefHolder.h).
  Ref* structuralHolder() const override;
  Ref* structuralScriptHolder() const override { return nullptr; }
  struct HitResult {
    Vec3 hitPosition;
    Vec3 hitNormal;
    Physics3DObject* hitObj = nullptr;
  };

  static Physics3DWorld* create(Physics3DWorldDes* info);
  // A default world: gravity (0, -9.8, 0), debug draw off.
  Physics3DWorld();
  ~Physics3DWorld() override;
  // Re-applies a descriptor (null: the default one).
  bool init(Physics3DWorldDes* info);

  // Null, an empty object and an object in this world already are ignored;
  // an object in another world moves here.
  void addPhysics3DObject(Physics3DObject* physicsObj);
  void removePhysics3DObject(Physics3DObject* physicsObj);
  void removeAllPhysics3DObjects();
  // Null and empty joints are ignored; with `disableCollisionsBetweenLinkedObjs`
  // the joint's two bodies do not collide with each other.
  void addPhysics3DConstraint(Physics3DConstraint* constraint, bool disableCollisionsBetweenLinkedObjs = true);
  void removePhysics3DConstraint(Physics3DConstraint* constraint);
  void removeAllPhysics3DConstraints();

  // A time that is not finite is ignored.
  void stepSimulate(float dt);
  // Time handed to stepSimulate so far.
  float getElapsedTime() const { return _elapsed; }

  void setDebugDrawEnable(bool enableDebugDraw);
  bool isDebugDrawEnabled() const { return _debugDrawEnabled; }
  // Queues Bullet's debug lines on the renderer (the director's for null),
  // drawn with the projection in force at their place in the frame.
  void debugDraw(Renderer* renderer);
  // The lines of the last debugDraw, as (from, to) pairs.
  const std::vector<Vec3>& getDebugLines() const;

  // Bullet's closest hit over every object; false when nothing is hit.
  bool rayCast(const Vec3& startPos, const Vec3& endPos, HitResult* result);
  // The closest hit of a convex shape swept between two transforms.
  bool sweepShape(Physics3DShape* shape, const Mat4& startTransform, const Mat4& endTransform, HitResult* result);

  void setGravity(const Vec3& gravity);
  Vec3 getGravity() const;

  // Whether an object of the world has a collision callback.
  bool needCollisionChecking() const;
  // Reports the current contact manifolds to the objects' callbacks.
  void collisionChecking();
  // Kept for the engine's interface: ghost objects are not used here.
  void setGhostPairCallback() {}

  // The physics object of a Bullet object of this world, or null.
  Physics3DObject* getPhysicsObject(const btCollisionObject* btObj);

  btDiscreteDynamicsWorld* getbtWorld() const;
  const std::vector<Physics3DObject*>& getPhysicsObjects() const { return _objects; }
  const std::vector<Physics3DConstraint*>& getPhysicsConstraints() const { return _constraints.items(); }

  // Components synced around each step (weak: each takes itself off).
  void addPhysicsComponent(Physics3DComponent* component);
  void removePhysicsComponent(Physics3DComponent* component);

 private:
  struct Bullet;
  void attachConstraint(Physics3DConstraint* constraint);
  void detachConstraint(Physics3DConstraint* constraint);
  void refreshConstraints();
  void removeFromBullet(Physics3DObject* physicsObj);
  void addToBullet(Physics3DObject* physicsObj);
  friend class Physics3DObject;

  std::unique_ptr<Bullet> _bullet;
  std::vector<Physics3DObject*> _objects;          // retained
  HeldVector<Physics3DConstraint> _constraints{this};
  std::vector<Physics3DComponent*> _components;    // weak
  bool _debugDrawEnabled = false;
  float _elapsed = 0.0f;
};

NS_CC_END
