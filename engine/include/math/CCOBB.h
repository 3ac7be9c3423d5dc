#pragma once
// An oriented bounding box: a centre, three unit axes and the half extents
// along them (_extentX/Y/Z are the axes scaled by the extents).
#include "math/CCAABB.h"

NS_CC_BEGIN

class OBB {
 public:
  Vec3 _center;
  Vec3 _xAxis;
  Vec3 _yAxis;
  Vec3 _zAxis;
  Vec3 _extents;
  Vec3 _extentX;
  Vec3 _extentY;
  Vec3 _extentZ;

  OBB();
  explicit OBB(const AABB& aabb);
  OBB(const Vec3* vertices, int count);

  bool containPoint(const Vec3& point) const;
  void set(const Vec3& center, const Vec3& xAxis, const Vec3& yAxis, const Vec3& zAxis, const Vec3& extents);
  void reset();
  // Eight corners in the same order as AABB::getCorners.
  void getCorners(Vec3* dst) const;
  // Separating-axis test.
  bool intersects(const OBB& box) const;
  void transform(const Mat4& mat);

 private:
  float projectPoint(const Vec3& point, const Vec3& axis) const { return point.dot(axis); }
  void getInterval(const OBB& box, const Vec3& axis, float& min, float& max) const;
  Vec3 getEdgeDirection(int index) const;
  Vec3 getFaceDirection(int index) const;
  void computeExtAxis() { _extentX = _xAxis * _extents.x; _extentY = _yAxis * _extents.y; _extentZ = _zAxis * _extents.z; }
};

NS_CC_END
