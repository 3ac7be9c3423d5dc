#pragma once
// Conversions between the engine's math and Bullet's (single precision).
// Matrices are column-major with the translation in 12-14.
#include <btBulletDynamicsCommon.h>

#include <cmath>

#include "math/Mat4.h"
#include "math/Quaternion.h"
#include "math/Vec3.h"

NS_CC_BEGIN
namespace physics3d {

// Sends Bullet's allocations through the engine's counted allocator
// (CCPhysics3DMemory.cpp). Done once, before main, by the world's file:
// a block Bullet allocated before would be freed through the wrong hook.
void countBulletMemory();

inline btVector3 toBt(const Vec3& v) { return btVector3(v.x, v.y, v.z); }
inline Vec3 fromBt(const btVector3& v) { return Vec3(v.x(), v.y(), v.z()); }

inline bool finite(float f) { return std::isfinite(f); }
inline bool finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
inline bool finite(const Mat4& m) {
  for (float f : m.m) {
    if (!std::isfinite(f)) return false;
  }
  return true;
}

// A usable rotation: a zero or non-finite quaternion is the identity.
inline Quaternion unitRotation(const Quaternion& q) {
  const float n = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
  if (!std::isfinite(n) || n < 1e-12f) return Quaternion(0, 0, 0, 1);
  const float inv = 1.0f / std::sqrt(n);
  return Quaternion(q.x * inv, q.y * inv, q.z * inv, q.w * inv);
}

// The rotation and translation of a matrix (scale dropped); a matrix that is
// not finite gives the identity.
inline btTransform toBt(const Mat4& m) {
  btTransform t;
  t.setIdentity();
  if (!finite(m)) return t;
  // A rigid matrix goes over as it is; one with scale or shear is reduced
  // to its rotation.
  const float lx = Vec3(m.m[0], m.m[1], m.m[2]).length(), ly = Vec3(m.m[4], m.m[5], m.m[6]).length(),
              lz = Vec3(m.m[8], m.m[9], m.m[10]).length();
  if (std::fabs(lx - 1.0f) < 1e-4f && std::fabs(ly - 1.0f) < 1e-4f && std::fabs(lz - 1.0f) < 1e-4f &&
      std::fabs(m.determinant() - 1.0f) < 1e-3f) {
    t.setFromOpenGLMatrix(m.m);
    return t;
  }
  Vec3 scale, translation;
  Quaternion rotation;
  if (m.decompose(&scale, &rotation, &translation)) {
    const Quaternion q = unitRotation(rotation);
    t.setRotation(btQuaternion(q.x, q.y, q.z, q.w));
  }
  t.setOrigin(btVector3(m.m[12], m.m[13], m.m[14]));
  return t;
}

inline Mat4 fromBt(const btTransform& t) {
  Mat4 m;
  t.getOpenGLMatrix(m.m);
  return m;
}

inline Mat4 rotationTranslation(const Vec3& translation, const Quaternion& rotation) {
  Mat4 r, t;
  Mat4::createRotation(unitRotation(rotation), &r);
  Mat4::createTranslation(translation, &t);
  return t * r;
}

}  // namespace physics3d
NS_CC_END
