#pragma once
// Actions that move the view of a node in 3D: the target is seen from an eye
// position looking at a centre with an up direction (its additional
// transform is that look-at matrix).
#include "2d/CCActionInterval.h"
#include <cfloat>

#include "math/Vec3.h"

NS_CC_BEGIN

class ActionCamera : public ActionInterval {
 public:
  ActionCamera() = default;

  void setEye(const Vec3& eye);
  void setEye(float x, float y, float z);
  const Vec3& getEye() const { return _eye; }
  void setCenter(const Vec3& center);
  const Vec3& getCenter() const { return _center; }
  void setUp(const Vec3& up);
  const Vec3& getUp() const { return _up; }

  void startWithTarget(Node* target) override;
  ActionCamera* clone() const override;
  ActionInterval* reverse() const override;

 protected:
  void updateTransform();

  Vec3 _center{0, 0, 0};
  Vec3 _eye{0, 0, FLT_EPSILON};
  Vec3 _up{0, 1, 0};
};

// Swings the eye around the centre on a sphere: radius, angle about Z from
// the Z axis and angle about X, each with its change over the duration
// (angles in degrees; the radius in units of the director's eye distance).
class OrbitCamera : public ActionCamera {
 public:
  OrbitCamera() = default;
  static OrbitCamera* create(float t, float radius, float deltaRadius, float angleZ, float deltaAngleZ,
                             float angleX, float deltaAngleX);
  using ActionInterval::initWithDuration;
  // False for a value that is not finite.
  bool initWithDuration(float t, float radius, float deltaRadius, float angleZ, float deltaAngleZ, float angleX,
                        float deltaAngleX);
  // The eye's position relative to the centre in spherical coordinates.
  void sphericalRadius(float* newRadius, float* zenith, float* azimuth);

  OrbitCamera* clone() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;

 private:
  float _radius = 0, _deltaRadius = 0;
  float _angleZ = 0, _deltaAngleZ = 0;
  float _angleX = 0, _deltaAngleX = 0;
  float _radZ = 0, _radDeltaZ = 0, _radX = 0, _radDeltaX = 0;
};

NS_CC_END
