/*
 * Shows a node as a camera would see it, by giving it a look-at matrix as its additional
 * transform. Each setter stores one vector and rebuilds the matrix at once. An orbit works out a
 * new eye from spherical coordinates on each update and passes it through the same setter, so
 * startWithTarget must come first for anything to show.
 */
#include "2d/CCActionCamera.h"

#include <cmath>

#include "2d/CCNode.h"
#include "CCActionSupport.h"
#include "base/CCDirector.h"
#include "math/Mat4.h"

NS_CC_BEGIN

namespace {
constexpr float kRadians = static_cast<float>(M_PI) / 180.0f;
float eyeDistance() { return Director::getInstance()->getZEye(); }
}  // namespace

// ---------------------------------------------------------------------------
// ActionCamera

void ActionCamera::startWithTarget(Node* target) { ActionInterval::startWithTarget(target); }

ActionCamera* ActionCamera::clone() const {
  auto* action = new (std::nothrow) ActionCamera();
  if (!action) return nullptr;
  action->initWithDuration(_duration);
  action->_center = _center;
  action->_eye = _eye;
  action->_up = _up;
  action->autorelease();
  return action;
}

// No opposite values are worked out; a copy is played under a reversed clock.
ActionInterval* ActionCamera::reverse() const {
  ActionCamera* copy = clone();
  return copy ? ReverseTime::create(copy) : nullptr;
}

void ActionCamera::setEye(const Vec3& eye) {
  _eye = eye;
  updateTransform();
}

void ActionCamera::setEye(float x, float y, float z) { setEye(Vec3(x, y, z)); }

void ActionCamera::setCenter(const Vec3& center) {
  _center = center;
  updateTransform();
}

void ActionCamera::setUp(const Vec3& up) {
  _up = up;
  updateTransform();
}

// The target is seen through the look-at matrix, about its anchor point,
// turned as the eye sees it but kept at its own depth (the eye's distance
// would push it out of the view's depth range).
void ActionCamera::updateTransform() {
  // Setters may run before the start: the vectors are kept and the next rebuild uses them.
  if (!_target) return;
  Mat4 lookAt;
  Mat4::createLookAt(_eye, _center, _up, &lookAt);
  Vec2 anchor = _target->getAnchorPointInPoints();
  const Vec3 sight = _eye - _center;
  const float distance = std::sqrt(sight.x * sight.x + sight.y * sight.y + sight.z * sight.z);
  Mat4 there, back;
  // Squaring very large coordinates can overflow to infinity, which would spoil the whole matrix,
  // so the depth shift is then dropped.
  Mat4::createTranslation(anchor.x, anchor.y, std::isfinite(distance) ? distance : 0.0f, &there);
  Mat4::createTranslation(-anchor.x, -anchor.y, 0, &back);
  // Applied from right to left: the anchor moves to the origin, the view turns the node, then the
  // anchor moves back. With the eye 100 from the centre, the view puts the centre at depth -100
  // and the last step adds 100.
  Mat4 transform = there * lookAt * back;
  _target->setAdditionalTransform(&transform);
}

// ---------------------------------------------------------------------------
// OrbitCamera

OrbitCamera* OrbitCamera::create(float t, float radius, float deltaRadius, float angleZ, float deltaAngleZ,
                                 float angleX, float deltaAngleX) {
  return makeAction<OrbitCamera>([&](OrbitCamera* a) {
    return a->initWithDuration(t, radius, deltaRadius, angleZ, deltaAngleZ, angleX, deltaAngleX);
  });
}

bool OrbitCamera::initWithDuration(float t, float radius, float deltaRadius, float angleZ, float deltaAngleZ,
                                   float angleX, float deltaAngleX) {
  if (!allFinite(t, radius, deltaRadius, angleZ, deltaAngleZ, angleX, deltaAngleX)) return false;
  ActionInterval::initWithDuration(t);
  _radius = radius;
  _deltaRadius = deltaRadius;
  _angleZ = angleZ;
  _deltaAngleZ = deltaAngleZ;
  _angleX = angleX;
  _deltaAngleX = deltaAngleX;
  _radDeltaZ = deltaAngleZ * kRadians;
  _radDeltaX = deltaAngleX * kRadians;
  return true;
}

// Passes degrees, because the initialiser converts the deltas to radians again.
OrbitCamera* OrbitCamera::clone() const {
  return create(_duration, _radius, _deltaRadius, _angleZ, _deltaAngleZ, _angleX, _deltaAngleX);
}

void OrbitCamera::sphericalRadius(float* newRadius, float* zenith, float* azimuth) {
  Vec3 d = _eye - _center;
  float r = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  float s = std::sqrt(d.x * d.x + d.y * d.y);
  // Avoids 0 / 0 when the eye is straight in front of the centre; the azimuth is then asin(0) = 0.
  if (s == 0.0f) s = FLT_EPSILON;
  if (r == 0.0f) r = FLT_EPSILON;
  if (zenith) *zenith = std::acos(d.z / r);
  // asin covers only -90 to 90 degrees, so a negative x is mirrored: d = (-1, -1, 0) gives 180 +
  // 45 = 225 degrees.
  if (azimuth) *azimuth = d.x < 0 ? static_cast<float>(M_PI) - std::asin(d.y / s) : std::asin(d.y / s);
  float zeye = eyeDistance();
  if (newRadius) *newRadius = zeye > 0 ? r / zeye : r;
}

void OrbitCamera::startWithTarget(Node* target) {
  ActionCamera::startWithTarget(target);
  _radZ = _angleZ * kRadians;
  _radX = _angleX * kRadians;
}

void OrbitCamera::update(float t) {
  // The radius counts in eye distances. With angle Z going from 0 by 90 degrees and angle X at 0,
  // t = 0.5 puts the eye 0.707 r to the side and 0.707 r in front.
  float r = (_radius + _deltaRadius * t) * eyeDistance();
  float za = _radZ + _radDeltaZ * t;
  float xa = _radX + _radDeltaX * t;
  setEye(std::sin(za) * std::cos(xa) * r + _center.x, std::sin(za) * std::sin(xa) * r + _center.y,
         std::cos(za) * r + _center.z);
}

NS_CC_END
