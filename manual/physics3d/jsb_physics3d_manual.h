#pragma once
// The 3D physics module's hand-written pieces that the generated module
// names: the rigid-body descriptor kind, the record conversions and the
// natives that no description can say.
#include <btBulletDynamicsCommon.h>
#include <jsapi.h>

#include "jsb_generated_support.h"
#include "physics3d/CCPhysics3D.h"
#include "renderer/CCRenderer.h"

// A rigid-body descriptor read from a script object. The shape it names is
// held (retained) while the descriptor lives, so script run by a later
// property's getter cannot free it under the call.
struct JsbRigidBodyDes {
  cocos2d::Physics3DRigidBodyDes des;
  JsbRigidBodyDes() = default;
  JsbRigidBodyDes(const JsbRigidBodyDes&) = delete;
  JsbRigidBodyDes& operator=(const JsbRigidBodyDes&) = delete;
  ~JsbRigidBodyDes() { CC_SAFE_RELEASE(des.shape); }
};

// Fills `out` from a plain object (every property optional); false only when
// the value is not an object.
bool jsval_to_rigid_body_descriptor(JSContext* cx, JS::HandleValue v, JsbRigidBodyDes* out);
// {hitPosition, hitNormal, hitObj}, or null.
JS::Value hit_result_to_jsval(JSContext* cx, const cocos2d::Physics3DWorld::HitResult& hit);
bool jsval_to_Physics3DWorld_HitResult(JSContext* cx, JS::HandleValue v, cocos2d::Physics3DWorld::HitResult* out);
// {objA, objB, collisionPointList}, or null.
JS::Value collision_info_to_jsval(JSContext* cx, const cocos2d::Physics3DCollisionInfo& info);
JS::Value collision_point_to_jsval(JSContext* cx, const cocos2d::Physics3DCollisionInfo::CollisionPoint& point);

template <>
struct JsbKind<JsbRigidBodyDes> {
  static bool read(JSContext* cx, JS::HandleValue v, JsbRigidBodyDes* out) {
    return jsval_to_rigid_body_descriptor(cx, v, out);
  }
};
