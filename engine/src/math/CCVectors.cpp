/*
 * Does the longer arithmetic of the vectors, rectangles and quaternions; angles are in radians.
 * The normalize methods share one rule: a unit value returns early, and one too short to divide by
 * is left as it is. The quaternion code relies on unit length, which callers must keep, and its
 * static functions write to `dst`.
 */
#include <algorithm>
#include <cmath>

#include "math/CCGeometry.h"
#include "math/Quaternion.h"
#include "math/Vec3.h"
#include "math/Vec4.h"

NS_CC_BEGIN

void Vec2::normalize() {
  float n = x * x + y * y;
  if (n == 1.0f) return;
  n = std::sqrt(n);
  if (n < MATH_TOLERANCE) return;
  n = 1.0f / n;
  x *= n;
  y *= n;
}

void Vec2::clamp(const Vec2& min, const Vec2& max) {
  // The upper bound is applied last, so it wins if `min` is above `max`.
  x = std::min(std::max(x, min.x), max.x);
  y = std::min(std::max(y, min.y), max.y);
}

Vec2 Vec2::getClampPoint(const Vec2& min, const Vec2& max) const {
  Vec2 r(*this);
  r.clamp(min, max);
  return r;
}

float Vec2::getAngle(const Vec2& other) const {
  Vec2 a = getNormalized();
  Vec2 b = other.getNormalized();
  // The signed angle from this vector to `other`, between -pi and pi: from (1, 0) to (0, 1) the
  // cross product is 1 and the dot 0, which gives +pi/2.
  float angle = std::atan2(a.cross(b), a.dot(b));
  if (std::fabs(angle) < 1.192092896e-07f) return 0.0f;
  return angle;
}

void Vec2::rotate(const Vec2& point, float angle) {
  float s = std::sin(angle), c = std::cos(angle);
  // Both offsets are taken before x changes, since y needs the old x. Turning (2, 0) by a quarter
  // turn about (1, 0) gives (1, 1).
  float dx = x - point.x, dy = y - point.y;
  x = dx * c - dy * s + point.x;
  y = dy * c + dx * s + point.y;
}

Vec2 Vec2::rotateByAngle(const Vec2& pivot, float angle) const {
  Vec2 r(*this);
  r.rotate(pivot, angle);
  return r;
}

void Vec3::normalize() {
  float n = x * x + y * y + z * z;
  if (n == 1.0f) return;
  n = std::sqrt(n);
  if (n < MATH_TOLERANCE) return;
  n = 1.0f / n;
  x *= n;
  y *= n;
  z *= n;
}

float Vec3::angle(const Vec3& a, const Vec3& b) {
  Vec3 c = cross(a, b);
  // The result has no sign and lies between 0 and pi. The vectors need not be unit length, and
  // atan2 stays accurate for nearly parallel ones, where acos would not.
  return std::atan2(std::sqrt(c.lengthSquared()) + MATH_FLOAT_SMALL, a.dot(b));
}

void Vec4::normalize() {
  float n = lengthSquared();
  if (n == 1.0f) return;
  n = std::sqrt(n);
  if (n < MATH_TOLERANCE) return;
  n = 1.0f / n;
  x *= n;
  y *= n;
  z *= n;
  w *= n;
}

bool Rect::intersectsCircle(const Vec2& center, float radius) const {
  Vec2 rectangleCenter(getMidX(), getMidY());
  float w = size.width / 2.0f, h = size.height / 2.0f;
  // Folds the problem into one quadrant by symmetry. A 4 by 2 rectangle and a circle 3 across and
  // 2 up from its centre leave a corner offset of (1, 1): radius 1.5 hits, as 2 <= 2.25, while
  // radius 1 misses.
  float dx = std::fabs(center.x - rectangleCenter.x), dy = std::fabs(center.y - rectangleCenter.y);
  if (dx > radius + w || dy > radius + h) return false;
  if (dx <= w || dy <= h) return true;
  float cx = dx - w, cy = dy - h;
  return cx * cx + cy * cy <= radius * radius;
}

Rect Rect::unionWithRect(const Rect& r) const {
  // The union also covers the gap between the two, and an empty rectangle still counts with its
  // origin.
  float minX = std::min(getMinX(), r.getMinX()), minY = std::min(getMinY(), r.getMinY());
  float maxX = std::max(getMaxX(), r.getMaxX()), maxY = std::max(getMaxY(), r.getMaxY());
  return Rect(minX, minY, maxX - minX, maxY - minY);
}

// --- Quaternion ---------------------------------------------------------------

const Quaternion& Quaternion::identity() {
  static const Quaternion value(0.0f, 0.0f, 0.0f, 1.0f);
  return value;
}

const Quaternion& Quaternion::zero() {
  static const Quaternion value(0.0f, 0.0f, 0.0f, 0.0f);
  return value;
}

void Quaternion::createFromAxisAngle(const Vec3& axis, float angle, Quaternion* dst) {
  // A unit quaternion carries half the angle: a quarter turn about z is about (0, 0, 0.707,
  // 0.707).
  float half = angle * 0.5f;
  float s = std::sin(half);
  Vec3 n = axis.getNormalized();
  dst->set(n.x * s, n.y * s, n.z * s, std::cos(half));
}

bool Quaternion::inverse() {
  // `n` is the squared length, so the conjugate is divided by it without a root: (0, 0, 0, 2)
  // gives n = 4 and w = 0.5. On false the value is unchanged.
  float n = x * x + y * y + z * z + w * w;
  if (n == 1.0f) {
    conjugate();
    return true;
  }
  if (n < MATH_TOLERANCE) return false;
  n = 1.0f / n;
  set(-x * n, -y * n, -z * n, w * n);
  return true;
}

void Quaternion::multiply(const Quaternion& a, const Quaternion& b, Quaternion* dst) {
  // The product turns by `b` first and then by `a`. The locals let `dst` be one of the inputs.
  float x = a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y;
  float y = a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x;
  float z = a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w;
  float w = a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z;
  dst->set(x, y, z, w);
}

void Quaternion::normalize() {
  float n = x * x + y * y + z * z + w * w;
  if (n == 1.0f) return;
  n = std::sqrt(n);
  if (n < MATH_TOLERANCE) return;
  n = 1.0f / n;
  x *= n;
  y *= n;
  z *= n;
  w *= n;
}

float Quaternion::toAxisAngle(Vec3* axis) const {
  Quaternion q = getNormalized();
  Vec3 v(q.x, q.y, q.z);
  v.normalize();
  if (axis) *axis = v;
  // Rounding can push w just past 1, where acos gives NaN, hence the clamp. With no rotation the
  // axis comes out as zero.
  return 2.0f * std::acos(std::max(-1.0f, std::min(1.0f, q.w)));
}

void Quaternion::lerp(const Quaternion& a, const Quaternion& b, float t, Quaternion* dst) {
  // The result isn't normalised: halfway between no turn and a half turn about z is (0, 0, 0.5,
  // 0.5), of length 0.707.
  float u = 1.0f - t;
  dst->set(u * a.x + t * b.x, u * a.y + t * b.y, u * a.z + t * b.z, u * a.w + t * b.w);
}

void Quaternion::slerp(const Quaternion& a, const Quaternion& b, float t, Quaternion* dst) {
  float cosom = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  Quaternion end = b;
  // q and -q are the same rotation, so flipping `b` picks the shorter way round.
  if (cosom < 0.0f) {
    cosom = -cosom;
    end.set(-b.x, -b.y, -b.z, -b.w);
  }
  float s0, s1;
  // For nearly equal inputs sinom nears 0 and the division would break down, so plain weights take
  // over. For rotations 90 degrees apart omega is 45 degrees, and t = 0.5 weighs both by 0.541.
  if (1.0f - cosom > MATH_EPSILON) {
    float omega = std::acos(cosom);
    float sinom = std::sin(omega);
    s0 = std::sin((1.0f - t) * omega) / sinom;
    s1 = std::sin(t * omega) / sinom;
  } else {
    s0 = 1.0f - t;
    s1 = t;
  }
  dst->set(s0 * a.x + s1 * end.x, s0 * a.y + s1 * end.y, s0 * a.z + s1 * end.z, s0 * a.w + s1 * end.w);
}

Vec3 Quaternion::operator*(const Vec3& v) const {
  Vec3 q(x, y, z);
  // Gives q * v * conjugate(q) for a unit quaternion with two cross products. A quarter turn about
  // z takes (1, 0, 0) to (0, 1, 0).
  Vec3 uv = Vec3::cross(q, v);
  Vec3 uuv = Vec3::cross(q, uv);
  return v + (uv * w + uuv) * 2.0f;
}

NS_CC_END
