/*
 * Provides two-float arithmetic, plane geometry and comparisons, mostly inline. The compound
 * operators go through the in-place methods add, subtract and scale, while the binary operators
 * build new values and leave their operands alone. The point-style accessors forward to the plain
 * ones, so both sets give the same results. Angles are in radians, and the equality tests are
 * exact except for fuzzyEquals.
 */
#pragma once
// A two-component float vector; also the engine's point type.
#include <cmath>

#include "math/CCMathBase.h"

NS_CC_BEGIN

class Vec2 {
 public:
  float x = 0.0f;
  float y = 0.0f;

  Vec2() = default;
  Vec2(float xx, float yy) : x(xx), y(yy) {}
  // The vector from p1 to p2.
  Vec2(const Vec2& p1, const Vec2& p2) : x(p2.x - p1.x), y(p2.y - p1.y) {}
  Vec2(const Vec2&) = default;
  Vec2& operator=(const Vec2&) = default;

  void set(float xx, float yy) { x = xx; y = yy; }
  void set(const Vec2& v) { *this = v; }
  void setZero() { x = y = 0.0f; }
  bool isZero() const { return x == 0.0f && y == 0.0f; }
  bool isOne() const { return x == 1.0f && y == 1.0f; }

  void add(const Vec2& v) { x += v.x; y += v.y; }
  void subtract(const Vec2& v) { x -= v.x; y -= v.y; }
  void scale(float s) { x *= s; y *= s; }
  void scale(const Vec2& s) { x *= s.x; y *= s.y; }
  void negate() { x = -x; y = -y; }

  float dot(const Vec2& v) const { return x * v.x + y * v.y; }
  static float dot(const Vec2& a, const Vec2& b) { return a.dot(b); }
  // The z part of the 3D cross product: positive when v lies counterclockwise from this vector
  // with y up. (1, 0) with (0, 1) gives 1; swapped, it gives -1.
  float cross(const Vec2& v) const { return x * v.y - y * v.x; }
  float length() const { return std::sqrt(x * x + y * y); }
  float lengthSquared() const { return x * x + y * y; }
  float distance(const Vec2& v) const { return std::sqrt(distanceSquared(v)); }
  // Skips the square root, so it suits comparisons against a squared radius.
  float distanceSquared(const Vec2& v) const {
    float dx = v.x - x, dy = v.y - y;
    return dx * dx + dy * dy;
  }
  // Scales to unit length; a (nearly) zero vector is left as it is.
  void normalize();
  // Works on a copy, so a nearly zero vector comes back unchanged rather than at unit length.
  Vec2 getNormalized() const { Vec2 v(*this); v.normalize(); return v; }
  void clamp(const Vec2& min, const Vec2& max);

  // The engine's point-style accessors.
  float getLength() const { return length(); }
  float getLengthSq() const { return lengthSquared(); }
  float getDistance(const Vec2& v) const { return distance(v); }
  float getDistanceSq(const Vec2& v) const { return distanceSquared(v); }
  // Measured from the positive x axis, between -pi and pi; atan2 uses both signs, so (-1, 0) gives
  // pi and not 0.
  float getAngle() const { return std::atan2(y, x); }
  // The angle between this vector and `other`, in radians.
  float getAngle(const Vec2& other) const;
  Vec2 getMidpoint(const Vec2& other) const { return Vec2((x + other.x) / 2.0f, (y + other.y) / 2.0f); }
  Vec2 getClampPoint(const Vec2& min, const Vec2& max) const;
  // A quarter turn counterclockwise with y up: (1, 0) becomes (0, 1). getRPerp turns the other
  // way, to (0, -1).
  Vec2 getPerp() const { return Vec2(-y, x); }
  Vec2 getRPerp() const { return Vec2(y, -x); }
  // The projection of this vector onto `other`.
  Vec2 project(const Vec2& other) const { return other * (dot(other) / other.dot(other)); }
  // Complex multiplication: rotates by the angle of `other` and scales by its length.
  Vec2 rotate(const Vec2& other) const { return Vec2(x * other.x - y * other.y, x * other.y + y * other.x); }
  // Multiplies by the conjugate of `other`: the angle is undone, but the length is multiplied in
  // again. With other = (0, 2), (1, 0) rotates to (0, 2) and unrotates to (4, 0), so only a unit
  // `other` gives a true round trip.
  Vec2 unrotate(const Vec2& other) const { return Vec2(x * other.x + y * other.y, y * other.x - x * other.y); }
  // Rotates this point by `angle` radians around `point`.
  void rotate(const Vec2& point, float angle);
  Vec2 rotateByAngle(const Vec2& pivot, float angle) const;
  // Alpha is not clamped: 0 gives this vector, 1 gives `other`, and values outside that range
  // extrapolate. From (0, 0) to (8, 4), 0.25 gives (2, 1).
  Vec2 lerp(const Vec2& other, float alpha) const { return *this * (1.0f - alpha) + other * alpha; }
  bool equals(const Vec2& v) const { return x == v.x && y == v.y; }
  // Tests a box, not a circle: each axis may differ by up to `variance`, bounds included. A
  // negative variance matches nothing.
  bool fuzzyEquals(const Vec2& v, float variance) const {
    return x - variance <= v.x && v.x <= x + variance && y - variance <= v.y && v.y <= y + variance;
  }
  // A unit vector, so passing it to the one-argument rotate turns without scaling.
  static Vec2 forAngle(float a) { return Vec2(std::cos(a), std::sin(a)); }

  Vec2 operator+(const Vec2& v) const { return Vec2(x + v.x, y + v.y); }
  Vec2& operator+=(const Vec2& v) { add(v); return *this; }
  Vec2 operator-(const Vec2& v) const { return Vec2(x - v.x, y - v.y); }
  Vec2& operator-=(const Vec2& v) { subtract(v); return *this; }
  Vec2 operator-() const { return Vec2(-x, -y); }
  Vec2 operator*(float s) const { return Vec2(x * s, y * s); }
  Vec2& operator*=(float s) { scale(s); return *this; }
  Vec2 operator/(float s) const { return Vec2(x / s, y / s); }
  // Orders by x first, with y breaking ties: (1, 5) < (2, 0) and (1, 2) < (1, 5). This is a
  // sorting order, not a comparison of lengths.
  bool operator<(const Vec2& v) const { return x == v.x ? y < v.y : x < v.x; }
  bool operator>(const Vec2& v) const { return x == v.x ? y > v.y : x > v.x; }
  bool operator==(const Vec2& v) const { return x == v.x && y == v.y; }
  bool operator!=(const Vec2& v) const { return !(*this == v); }

  // Declarations only: a static member of the class's own type cannot be initialized here, where
  // the class is still incomplete.
  static const Vec2 ZERO;
  static const Vec2 ONE;
  static const Vec2 UNIT_X;
  static const Vec2 UNIT_Y;
  static const Vec2 ANCHOR_MIDDLE;
  static const Vec2 ANCHOR_BOTTOM_LEFT;
  static const Vec2 ANCHOR_TOP_LEFT;
  static const Vec2 ANCHOR_BOTTOM_RIGHT;
  static const Vec2 ANCHOR_TOP_RIGHT;
  static const Vec2 ANCHOR_MIDDLE_RIGHT;
  static const Vec2 ANCHOR_MIDDLE_LEFT;
  static const Vec2 ANCHOR_MIDDLE_TOP;
  static const Vec2 ANCHOR_MIDDLE_BOTTOM;
};

inline Vec2 operator*(float s, const Vec2& v) { return v * s; }

using Point = Vec2;

NS_CC_END
