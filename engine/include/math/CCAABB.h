#pragma once
// An axis-aligned bounding box.
#include "math/Mat4.h"

NS_CC_BEGIN

class AABB {
 public:
  Vec3 _min;
  Vec3 _max;

  AABB();  // empty: min above max
  AABB(const Vec3& min, const Vec3& max) : _min(min), _max(max) {}

  Vec3 getCenter() const { return (_min + _max) * 0.5f; }
  // Eight corners: the front face (z max) left-top, left-bottom, right-bottom,
  // right-top, then the back face right-top, right-bottom, left-bottom, left-top.
  void getCorners(Vec3* dst) const;
  bool intersects(const AABB& other) const;
  bool containPoint(const Vec3& point) const;
  void merge(const AABB& other);
  void set(const Vec3& min, const Vec3& max) { _min = min; _max = max; }
  void reset();
  bool isEmpty() const { return _min.x > _max.x || _min.y > _max.y || _min.z > _max.z; }
  void updateMinMax(const Vec3* points, int count);
  void transform(const Mat4& mat);
};

NS_CC_END
