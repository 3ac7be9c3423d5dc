/*
 * Provides four-float arithmetic, with w treated as an ordinary fourth component throughout the
 * inline operations. Named methods such as add and scale change the vector in place, while the
 * operators return new values. There are no compound assignment operators here, unlike in Vec2 and
 * Vec3.
 */
#pragma once
// A four-component float vector.
#include <cmath>

#include "math/CCMathBase.h"

NS_CC_BEGIN

class Vec4 {
 public:
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  // Starts at 0, whereas a default Quaternion has w = 1.
  float w = 0.0f;

  Vec4() = default;
  Vec4(float xx, float yy, float zz, float ww) : x(xx), y(yy), z(zz), w(ww) {}
  Vec4(const Vec4&) = default;
  Vec4& operator=(const Vec4&) = default;

  void set(float xx, float yy, float zz, float ww) { x = xx; y = yy; z = zz; w = ww; }
  void set(const Vec4& v) { *this = v; }
  bool isZero() const { return x == 0.0f && y == 0.0f && z == 0.0f && w == 0.0f; }
  void add(const Vec4& v) { x += v.x; y += v.y; z += v.z; w += v.w; }
  void subtract(const Vec4& v) { x -= v.x; y -= v.y; z -= v.z; w -= v.w; }
  void scale(float s) { x *= s; y *= s; z *= s; w *= s; }
  void negate() { x = -x; y = -y; z = -z; w = -w; }
  // With w = 1 in one vector, the other's w is added as a constant term.
  float dot(const Vec4& v) const { return x * v.x + y * v.y + z * v.z + w * v.w; }
  // Includes w: (1, 2, 2, 4) has length 5, not the 3 of its first three components.
  float length() const { return std::sqrt(lengthSquared()); }
  float lengthSquared() const { return x * x + y * y + z * z + w * w; }
  void normalize();
  Vec4 getNormalized() const { Vec4 v(*this); v.normalize(); return v; }

  Vec4 operator+(const Vec4& v) const { return Vec4(x + v.x, y + v.y, z + v.z, w + v.w); }
  Vec4 operator-(const Vec4& v) const { return Vec4(x - v.x, y - v.y, z - v.z, w - v.w); }
  Vec4 operator-() const { return Vec4(-x, -y, -z, -w); }
  Vec4 operator*(float s) const { return Vec4(x * s, y * s, z * s, w * s); }
  Vec4 operator/(float s) const { return Vec4(x / s, y / s, z / s, w / s); }
  // Exact comparison, so 0 equals -0, but a vector holding a NaN is unequal even to itself.
  bool operator==(const Vec4& v) const { return x == v.x && y == v.y && z == v.z && w == v.w; }
  bool operator!=(const Vec4& v) const { return !(*this == v); }

  static const Vec4 ZERO;
  static const Vec4 ONE;
  static const Vec4 UNIT_X;
  static const Vec4 UNIT_Y;
  static const Vec4 UNIT_Z;
  static const Vec4 UNIT_W;
};

NS_CC_END
