// Bounding boxes and rays.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "math/CCRay.h"

NS_CC_BEGIN

// --- AABB -----------------------------------------------------------------------

AABB::AABB() { reset(); }

// Leaves the box inside out, so the first point merged in replaces both ends: with x = 1,
// min(99999, 1) and max(-99999, 1) are both 1.
void AABB::reset() {
  _min.set(99999.0f, 99999.0f, 99999.0f);
  _max.set(-99999.0f, -99999.0f, -99999.0f);
}

// `dst` must hold 8 vectors. The first four lie on the max z face and the last four on the min z
// face, in the same order as OBB::getCorners.
void AABB::getCorners(Vec3* dst) const {
  dst[0].set(_min.x, _max.y, _max.z);
  dst[1].set(_min.x, _min.y, _max.z);
  dst[2].set(_max.x, _min.y, _max.z);
  dst[3].set(_max.x, _max.y, _max.z);
  dst[4].set(_max.x, _max.y, _min.z);
  dst[5].set(_max.x, _min.y, _min.z);
  dst[6].set(_min.x, _min.y, _min.z);
  dst[7].set(_min.x, _max.y, _min.z);
}

bool AABB::intersects(const AABB& o) const {
  // Two boxes are apart as soon as one axis separates them; the comparisons are inclusive, so
  // touching faces count as a hit.
  return _min.x <= o._max.x && _max.x >= o._min.x && _min.y <= o._max.y && _max.y >= o._min.y &&
         _min.z <= o._max.z && _max.z >= o._min.z;
}

bool AABB::containPoint(const Vec3& p) const {
  return p.x >= _min.x && p.x <= _max.x && p.y >= _min.y && p.y <= _max.y && p.z >= _min.z && p.z <= _max.z;
}

void AABB::merge(const AABB& o) {
  _min.set(std::min(_min.x, o._min.x), std::min(_min.y, o._min.y), std::min(_min.z, o._min.z));
  _max.set(std::max(_max.x, o._max.x), std::max(_max.y, o._max.y), std::max(_max.z, o._max.z));
}

// Grows the current box rather than starting over, so call reset first for a fresh one. A count of
// 0 changes nothing.
void AABB::updateMinMax(const Vec3* points, int count) {
  for (int i = 0; i < count; ++i) {
    const Vec3& p = points[i];
    _min.set(std::min(_min.x, p.x), std::min(_min.y, p.y), std::min(_min.z, p.z));
    _max.set(std::max(_max.x, p.x), std::max(_max.y, p.y), std::max(_max.z, p.z));
  }
}

// Boxes the eight moved corners, so the result still encloses the old box but may be larger: a 2
// by 2 square turned by 45 degrees becomes about 2.83 wide.
void AABB::transform(const Mat4& mat) {
  Vec3 corners[8];
  getCorners(corners);
  for (Vec3& c : corners) mat.transformPoint(&c);
  reset();
  updateMinMax(corners, 8);
}

// --- OBB ------------------------------------------------------------------------

OBB::OBB() { reset(); }

OBB::OBB(const AABB& aabb) {
  reset();
  // Extents are half sizes: a box from 2 to 6 has its centre at 4 and an extent of 2.
  _center = (aabb._min + aabb._max) * 0.5f;
  _extents = aabb._max - _center;
  computeExtAxis();
}

OBB::OBB(const Vec3* vertices, int count) {
  reset();
  // Without vertices the box stays as reset left it, with no size and sitting at the origin.
  // Otherwise it keeps the world axes and is not turned to fit the points.
  if (!vertices || count <= 0) return;
  AABB box;
  box.updateMinMax(vertices, count);
  _center = (box._min + box._max) * 0.5f;
  _extents = box._max - _center;
  computeExtAxis();
}

void OBB::reset() {
  _center.setZero();
  _xAxis.set(1.0f, 0.0f, 0.0f);
  _yAxis.set(0.0f, 1.0f, 0.0f);
  _zAxis.set(0.0f, 0.0f, 1.0f);
  _extents.setZero();
  computeExtAxis();
}

// The axes must be unit length and at right angles, because containPoint and the ray test measure
// along them with plain dot products. getCorners reads _extentX to _extentZ, which no method here
// sets itself, so each change of axes or extents ends with computeExtAxis.
void OBB::set(const Vec3& center, const Vec3& xAxis, const Vec3& yAxis, const Vec3& zAxis, const Vec3& extents) {
  _center = center;
  _xAxis = xAxis;
  _yAxis = yAxis;
  _zAxis = zAxis;
  _extents = extents;
  computeExtAxis();
}

bool OBB::containPoint(const Vec3& point) const {
  // The dot products give the point's offset along each box axis, to be compared with the half
  // size there.
  Vec3 d = point - _center;
  return std::fabs(d.dot(_xAxis)) <= _extents.x && std::fabs(d.dot(_yAxis)) <= _extents.y &&
         std::fabs(d.dot(_zAxis)) <= _extents.z;
}

void OBB::getCorners(Vec3* dst) const {
  dst[0] = _center - _extentX + _extentY + _extentZ;
  dst[1] = _center - _extentX - _extentY + _extentZ;
  dst[2] = _center + _extentX - _extentY + _extentZ;
  dst[3] = _center + _extentX + _extentY + _extentZ;
  dst[4] = _center + _extentX + _extentY - _extentZ;
  dst[5] = _center + _extentX - _extentY - _extentZ;
  dst[6] = _center - _extentX - _extentY - _extentZ;
  dst[7] = _center - _extentX + _extentY - _extentZ;
}

// Projects the corners of the `box` argument, not of this object, so intersects can use it for
// both sides.
void OBB::getInterval(const OBB& box, const Vec3& axis, float& min, float& max) const {
  Vec3 corners[8];
  box.getCorners(corners);
  min = max = projectPoint(corners[0], axis);
  for (int i = 1; i < 8; ++i) {
    float v = projectPoint(corners[i], axis);
    min = std::min(min, v);
    max = std::max(max, v);
  }
}

Vec3 OBB::getEdgeDirection(int index) const {
  switch (index) {
    case 0: return _xAxis;
    case 1: return _yAxis;
    default: return _zAxis;
  }
}

// A box's face normals run along its edges, so both directions are the same three axes.
Vec3 OBB::getFaceDirection(int index) const { return getEdgeDirection(index); }

// Separating axis test: two boxes are apart exactly when their projections on one of 15 axes leave
// a gap. Those are the three face normals of each box and the nine cross products of their edges.
// One gap ends the search, and touching intervals count as overlap.
bool OBB::intersects(const OBB& box) const {
  float min1, max1, min2, max2;
  for (int i = 0; i < 3; ++i) {
    Vec3 axis = getFaceDirection(i);
    getInterval(*this, axis, min1, max1);
    getInterval(box, axis, min2, max2);
    if (max1 < min2 || max2 < min1) return false;
  }
  for (int i = 0; i < 3; ++i) {
    Vec3 axis = box.getFaceDirection(i);
    getInterval(*this, axis, min1, max1);
    getInterval(box, axis, min2, max2);
    if (max1 < min2 || max2 < min1) return false;
  }
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      // This axis isn't normalised; both intervals are stretched by the same factor, so comparing
      // them still holds.
      Vec3 axis = Vec3::cross(getEdgeDirection(i), box.getEdgeDirection(j));
      if (axis.lengthSquared() < MATH_EPSILON) continue;  // parallel edges: covered by the face axes
      getInterval(*this, axis, min1, max1);
      getInterval(box, axis, min2, max2);
      if (max1 < min2 || max2 < min1) return false;
    }
  }
  return true;
}

void OBB::transform(const Mat4& mat) {
  Vec3 c(_center);
  mat.transformPoint(&c);
  _center = c;
  // The axes turn as directions, without the translation. Normalising strips the matrix's scale
  // from them, so it is put into the extents below instead: an extent of 1 under a scale of 2
  // becomes 2.
  mat.transformVector(&_xAxis);
  mat.transformVector(&_yAxis);
  mat.transformVector(&_zAxis);
  _xAxis.normalize();
  _yAxis.normalize();
  _zAxis.normalize();
  Vec3 scale;
  Quaternion rot;
  Vec3 trans;
  mat.decompose(&scale, &rot, &trans);
  _extents.x *= scale.x;
  _extents.y *= scale.y;
  _extents.z *= scale.z;
  computeExtAxis();
}

// --- Ray ------------------------------------------------------------------------

void Ray::set(const Vec3& origin, const Vec3& direction) {
  _origin = origin;
  _direction = direction;
  // With a unit direction, the distance that intersects reports is in world units.
  _direction.normalize();
}

// Slab test of a ray in box coordinates; `t` is the entry distance (0 inside).
static bool raySlabs(const float origin[3], const float dir[3], const float lo[3], const float hi[3], float* t) {
  // Starting at 0 rejects boxes behind the ray. For a slab from -1 to 1 and direction +1, an
  // origin of -5 gives 4 to 6, a hit at 4; an origin of 5 gives -6 to -4, so tmax falls below
  // tmin.
  float tmin = 0.0f, tmax = FLT_MAX;
  for (int i = 0; i < 3; ++i) {
    // A ray parallel to the slab never crosses its planes, so it misses unless it already starts
    // between them. This also avoids dividing by zero.
    if (std::fabs(dir[i]) < MATH_EPSILON) {
      if (origin[i] < lo[i] || origin[i] > hi[i]) return false;
      continue;
    }
    float inv = 1.0f / dir[i];
    float t1 = (lo[i] - origin[i]) * inv, t2 = (hi[i] - origin[i]) * inv;
    if (t1 > t2) std::swap(t1, t2);
    tmin = std::max(tmin, t1);
    tmax = std::min(tmax, t2);
    if (tmin > tmax) return false;
  }
  // Written only on a hit, so the caller's distance keeps its old value after a miss.
  if (t) *t = tmin;
  return true;
}

bool Ray::intersects(const AABB& box, float* distance) const {
  const float o[3] = {_origin.x, _origin.y, _origin.z};
  const float d[3] = {_direction.x, _direction.y, _direction.z};
  const float lo[3] = {box._min.x, box._min.y, box._min.z};
  const float hi[3] = {box._max.x, box._max.y, box._max.z};
  return raySlabs(o, d, lo, hi, distance);
}

bool Ray::intersects(const OBB& box, float* distance) const {
  // Takes the ray into the box's own frame, where the box runs from -extents to +extents. Unit
  // axes keep lengths, so the distance needs no conversion back.
  Vec3 rel = _origin - box._center;
  const float o[3] = {rel.dot(box._xAxis), rel.dot(box._yAxis), rel.dot(box._zAxis)};
  const float d[3] = {_direction.dot(box._xAxis), _direction.dot(box._yAxis), _direction.dot(box._zAxis)};
  const float hi[3] = {box._extents.x, box._extents.y, box._extents.z};
  const float lo[3] = {-hi[0], -hi[1], -hi[2]};
  return raySlabs(o, d, lo, hi, distance);
}

void Ray::transform(const Mat4& matrix) {
  matrix.transformPoint(&_origin);
  matrix.transformVector(&_direction);
  // A scaling matrix changes the direction's length, so it is made a unit vector again.
  _direction.normalize();
}

NS_CC_END
