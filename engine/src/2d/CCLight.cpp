/*
 * Builds autoreleased light nodes and keeps a light's direction as the rotation of its node.
 * Setting a direction turns the node so that its -z axis points along the vector; reading it back
 * negates the third column of a transform, so turning the node in another way turns the light as
 * well. A create call gives null when the allocation fails.
 */
#include "2d/CCLight.h"

#include <cmath>
#include <new>

NS_CC_BEGIN

namespace {

template <class T>
T* madeLight(T* light) {
  if (light) light->autorelease();
  return light;
}

Vec3 minusZ(const Mat4& m) { return Vec3(-m.m[8], -m.m[9], -m.m[10]); }

}  // namespace

AmbientLight* AmbientLight::create(const Color3B& color) {
  auto* light = madeLight(new (std::nothrow) AmbientLight());
  if (light) light->setColor(color);
  return light;
}

void DirectedLight::setDirection(const Vec3& direction) {
  float length = direction.length();
  // A zero, NaN or infinite length leaves the rotation as it was; the negated test is what catches
  // NaN.
  if (!(length > 0) || !std::isfinite(length)) return;
  Vec3 to = direction / length;
  // The rotation that turns the node's -z axis onto the direction.
  const Vec3 from(0, 0, -1);
  float d = from.dot(to);
  Quaternion rotation;
  if (d < -0.999999f) {
    rotation = Quaternion(0, 1, 0, 0);  // straight behind: half a turn about y
  } else {
    Vec3 axis = Vec3::cross(from, to);
    // Normalising (axis, 1 + d) gives the turn between the two vectors without trigonometry. For
    // +x, d is 0 and the axis is (0, -1, 0): a quarter turn about -y. Near d = -1 both parts
    // shrink to zero, hence the branch above.
    rotation = Quaternion(axis.x, axis.y, axis.z, 1.0f + d);
    rotation.normalize();
  }
  setRotationQuat(rotation);
}

Vec3 DirectedLight::getDirection() const { return minusZ(getNodeToParentTransform()); }

Vec3 DirectedLight::getDirectionInWorld() const { return minusZ(getNodeToWorldTransform()); }

DirectionLight* DirectionLight::create(const Vec3& direction, const Color3B& color) {
  auto* light = madeLight(new (std::nothrow) DirectionLight());
  if (light) {
    light->setDirection(direction);
    light->setColor(color);
  }
  return light;
}

PointLight* PointLight::create(const Vec3& position, const Color3B& color, float range) {
  auto* light = madeLight(new (std::nothrow) PointLight());
  if (light) {
    light->setPosition3D(position);
    light->setColor(color);
    light->_range = range;
  }
  return light;
}

SpotLight* SpotLight::create(const Vec3& direction, const Vec3& position, const Color3B& color, float innerAngle,
                             float outerAngle, float range) {
  auto* light = madeLight(new (std::nothrow) SpotLight());
  if (light) {
    light->setDirection(direction);
    light->setPosition3D(position);
    light->setColor(color);
    light->setInnerAngle(innerAngle);
    light->setOuterAngle(outerAngle);
    light->_range = range;
  }
  return light;
}

// The angle is in radians; its cosine is stored along with it and has to change with it.
void SpotLight::setInnerAngle(float angle) {
  _innerAngle = angle;
  _cosInnerAngle = std::cos(angle);
}

void SpotLight::setOuterAngle(float angle) {
  _outerAngle = angle;
  _cosOuterAngle = std::cos(angle);
}

NS_CC_END
