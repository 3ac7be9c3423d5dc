/*
 * Holds a rotation as four floats and composes, conjugates, inverts and interpolates such
 * rotations. A default-built value is the identity, and the axis-angle and matrix constructors
 * hand `this` to the static create functions as the destination. Methods that change the object
 * have get forms that run the same step on a copy. The quaternion product operators both end in
 * the static multiply, so they share its operand order.
 */
#pragma once
// A rotation quaternion (x, y, z the vector part, w the scalar part).
#include "math/Vec3.h"

NS_CC_BEGIN

class Mat4;

class Quaternion {
 public:
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 1.0f;

  Quaternion() = default;
  Quaternion(float xx, float yy, float zz, float ww) : x(xx), y(yy), z(zz), w(ww) {}
  Quaternion(const Vec3& axis, float angle) { createFromAxisAngle(axis, angle, this); }
  explicit Quaternion(const Mat4& m) { createFromRotationMatrix(m, this); }

  static const Quaternion& identity();
  static const Quaternion& zero();
  // Exact comparison: a product that should cancel out but carries rounding error does not count
  // as identity.
  bool isIdentity() const { return x == 0.0f && y == 0.0f && z == 0.0f && w == 1.0f; }
  bool isZero() const { return x == 0.0f && y == 0.0f && z == 0.0f && w == 0.0f; }

  // Stores the four components as given.
  void set(float xx, float yy, float zz, float ww) { x = xx; y = yy; z = zz; w = ww; }
  void set(const Vec3& axis, float angle) { createFromAxisAngle(axis, angle, this); }
  void setIdentity() { set(0.0f, 0.0f, 0.0f, 1.0f); }

  static void createFromAxisAngle(const Vec3& axis, float angle, Quaternion* dst);
  static void createFromRotationMatrix(const Mat4& m, Quaternion* dst);
  // Negating the vector part reverses the rotation; this equals the inverse only at unit length.
  void conjugate() { x = -x; y = -y; z = -z; }
  Quaternion getConjugated() const { return Quaternion(-x, -y, -z, w); }
  // Inverts in place; false (and unchanged) for a zero quaternion.
  bool inverse();
  // The result of inverse() is dropped, so a zero quaternion comes back as zero.
  Quaternion getInversed() const { Quaternion q(*this); q.inverse(); return q; }
  // The destination is also the left operand, so the static multiply must read its inputs before
  // overwriting them.
  void multiply(const Quaternion& q) { multiply(*this, q, this); }
  static void multiply(const Quaternion& a, const Quaternion& b, Quaternion* dst);
  void normalize();
  Quaternion getNormalized() const { Quaternion q(*this); q.normalize(); return q; }
  // The rotation angle in radians; `axis` receives the unit axis.
  float toAxisAngle(Vec3* axis) const;
  static void lerp(const Quaternion& a, const Quaternion& b, float t, Quaternion* dst);
  static void slerp(const Quaternion& a, const Quaternion& b, float t, Quaternion* dst);

  Quaternion operator*(const Quaternion& q) const { Quaternion r; multiply(*this, q, &r); return r; }
  Vec3 operator*(const Vec3& v) const;
  Quaternion& operator*=(const Quaternion& q) { multiply(q); return *this; }
  // Compares components, not rotations: q and -q turn a vector the same way yet are unequal here.
  bool operator==(const Quaternion& q) const { return x == q.x && y == q.y && z == q.z && w == q.w; }
  bool operator!=(const Quaternion& q) const { return !(*this == q); }

  static const Quaternion ZERO;
};

NS_CC_END
