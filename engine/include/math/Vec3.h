/*
 * Provides three-float arithmetic, dot and cross products, distances and comparisons, mostly
 * inline. The in-place methods back the compound operators, and the binary operators return new
 * vectors. The cross product formula stands once, in the static form that returns a value, and the
 * other two forms call it. Equality is exact and goes through equals; fuzzyEquals takes a
 * tolerance.
 */
#pragma once
// A three-component float vector.
#include <cmath>

#include "math/CCMathBase.h"

NS_CC_BEGIN

class Vec3 {
 public:
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;

  Vec3() = default;
  Vec3(float xx, float yy, float zz) : x(xx), y(yy), z(zz) {}
  // The vector from p1 to p2, so the order matters: (1, 2, 3) and (4, 6, 3) give (3, 4, 0).
  Vec3(const Vec3& p1, const Vec3& p2) : x(p2.x - p1.x), y(p2.y - p1.y), z(p2.z - p1.z) {}
  Vec3(const Vec3&) = default;
  Vec3& operator=(const Vec3&) = default;

  void set(float xx, float yy, float zz) { x = xx; y = yy; z = zz; }
  void set(const Vec3& v) { *this = v; }
  void setZero() { x = y = z = 0.0f; }
  bool isZero() const { return x == 0.0f && y == 0.0f && z == 0.0f; }
  bool isOne() const { return x == 1.0f && y == 1.0f && z == 1.0f; }

  void add(const Vec3& v) { x += v.x; y += v.y; z += v.z; }
  void subtract(const Vec3& v) { x -= v.x; y -= v.y; z -= v.z; }
  void scale(float s) { x *= s; y *= s; z *= s; }
  void negate() { x = -x; y = -y; z = -z; }
  float dot(const Vec3& v) const { return x * v.x + y * v.y + z * v.z; }
  static float dot(const Vec3& a, const Vec3& b) { return a.dot(b); }
  // The full result is built before the assignment, so no component is overwritten while still
  // needed.
  void cross(const Vec3& v) { *this = cross(*this, v); }
  // Perpendicular to both inputs, and zero when they are parallel. (1, 0, 0) with (0, 1, 0) gives
  // (0, 0, 1); swapping the operands flips the sign.
  static Vec3 cross(const Vec3& a, const Vec3& b) {
    return Vec3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
  }
  // `dst` may be a or b, since the product is complete before it is stored; it must not be null.
  static void cross(const Vec3& a, const Vec3& b, Vec3* dst) { *dst = cross(a, b); }
  float length() const { return std::sqrt(x * x + y * y + z * z); }
  float lengthSquared() const { return x * x + y * y + z * z; }
  float distance(const Vec3& v) const { return std::sqrt(distanceSquared(v)); }
  // Leaves out the square root; compare it with a squared limit, such as 25 for a distance of 5.
  float distanceSquared(const Vec3& v) const {
    float dx = v.x - x, dy = v.y - y, dz = v.z - z;
    return dx * dx + dy * dy + dz * dz;
  }
  // Scales to unit length; a (nearly) zero vector is left as it is.
  void normalize();
  Vec3 getNormalized() const { Vec3 v(*this); v.normalize(); return v; }
  static float angle(const Vec3& a, const Vec3& b);
  // Alpha is not clamped, so values below 0 or above 1 run past the end points.
  Vec3 lerp(const Vec3& target, float alpha) const { return *this * (1.0f - alpha) + target * alpha; }
  bool equals(const Vec3& v) const { return x == v.x && y == v.y && z == v.z; }
  // The tolerance applies to each axis alone and includes the bound, so the distance between two
  // matching vectors can exceed `var`.
  bool fuzzyEquals(const Vec3& v, float var) const {
    return std::fabs(x - v.x) <= var && std::fabs(y - v.y) <= var && std::fabs(z - v.z) <= var;
  }

  Vec3 operator+(const Vec3& v) const { return Vec3(x + v.x, y + v.y, z + v.z); }
  Vec3& operator+=(const Vec3& v) { add(v); return *this; }
  Vec3 operator-(const Vec3& v) const { return Vec3(x - v.x, y - v.y, z - v.z); }
  Vec3& operator-=(const Vec3& v) { subtract(v); return *this; }
  Vec3 operator-() const { return Vec3(-x, -y, -z); }
  Vec3 operator*(float s) const { return Vec3(x * s, y * s, z * s); }
  Vec3& operator*=(float s) { scale(s); return *this; }
  Vec3 operator/(float s) const { return Vec3(x / s, y / s, z / s); }
  bool operator==(const Vec3& v) const { return equals(v); }
  bool operator!=(const Vec3& v) const { return !equals(v); }

  static const Vec3 ZERO;
  static const Vec3 ONE;
  static const Vec3 UNIT_X;
  static const Vec3 UNIT_Y;
  static const Vec3 UNIT_Z;
};

inline Vec3 operator*(float s, const Vec3& v) { return v * s; }

NS_CC_END
