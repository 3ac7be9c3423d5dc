#pragma once
// Ties a node to a physics object. The object sits at node x offset (the
// offset: a translation and rotation, setTransformInPhysics). When the node
// enters a running scene that has a physics world, the object joins that
// world (unless it is in one) and leaves it when the node exits; around each
// step of the world the node pushes its transform (NODE_TO_PHYSICS) before
// and takes the object's (PHYSICS_TO_NODE) after.
#include <string>

#include "2d/CCComponent.h"
#include "math/Mat4.h"
#include "math/Quaternion.h"
#include "math/Vec3.h"

NS_CC_BEGIN

class Physics3DObject;
class Physics3DWorld;

class Physics3DComponent : public Component {
 public:
  // Its structural holder (base/CCRefHolder.h).
  bool mayHaveStructuralParts() const override;
  unsigned structuralReferences() const override;
  void forEachStructuralPart(void (*visit)(void* context, Ref* part), void* context) const override;
  enum class PhysicsSyncFlag { NONE = 0, NODE_TO_PHYSICS = 1, PHYSICS_TO_NODE = 2, NODE_AND_NODE = 3 };

  static Physics3DComponent* create();
  // A zero quaternion (the form for a missing rotation) is the identity.
  static Physics3DComponent* create(Physics3DObject* physicsObj, const Vec3& translateInPhysics = Vec3::ZERO,
                                    const Quaternion& rotInPhsyics = Quaternion::ZERO);
  static const std::string& getPhysics3DComponentName();

  Physics3DComponent();
  ~Physics3DComponent() override;
  bool init() override;

  void setPhysics3DObject(Physics3DObject* physicsObj);
  Physics3DObject* getPhysics3DObject() const { return _physics3DObj; }
  // Whether the object is in the world the component put it into on enter
  // (that reference of the world's is kept for the component).
  bool placedItsObject() const;
  void setTransformInPhysics(const Vec3& translateInPhysics, const Quaternion& rotInPhsyics);
  void setSyncFlag(PhysicsSyncFlag syncFlag) { _syncFlag = syncFlag; }
  PhysicsSyncFlag getSyncFlag() const { return _syncFlag; }

  // Adds the object to `world` and syncs around that world's steps (null
  // does nothing).
  void addToPhysicsWorld(Physics3DWorld* world);
  // Without an owner or an object these do nothing.
  void syncNodeToPhysics();
  void syncPhysicsToNode();
  // Around a step of the world the component is synced with.
  void preSimulate();
  void postSimulate();

  void onEnter() override;
  void onExit() override;
  void onAdd() override;
  void onRemove() override;

 private:
  friend class Physics3DWorld;
  void joinScene();
  void leaveScene();
  void syncWith(Physics3DWorld* world);

  Physics3DObject* _physics3DObj = nullptr;  // retained
  Physics3DWorld* _syncWorld = nullptr;      // weak: the world clears it as it goes
  PhysicsSyncFlag _syncFlag = PhysicsSyncFlag::NODE_AND_NODE;
  Mat4 _transformInPhysics;                  // the offset
  Mat4 _invTransformInPhysics;
  bool _offsetIsIdentity = true;
  bool _joinedWorld = false;  // the object was put into the scene's world on enter
};

NS_CC_END
