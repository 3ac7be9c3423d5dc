#pragma once
// A ray: an origin and a unit direction.
#include "math/CCOBB.h"

NS_CC_BEGIN

class Ray {
 public:
  Vec3 _origin;
  Vec3 _direction;

  Ray() : _direction(0.0f, 0.0f, 1.0f) {}
  Ray(const Vec3& origin, const Vec3& direction) { set(origin, direction); }

  // Stores the origin and the normalised direction.
  void set(const Vec3& origin, const Vec3& direction);
  // Whether the ray hits the box; the distance along the ray to the hit when asked.
  bool intersects(const AABB& aabb, float* distance = nullptr) const;
  bool intersects(const OBB& obb, float* distance = nullptr) const;
  void transform(const Mat4& matrix);
};

NS_CC_END
