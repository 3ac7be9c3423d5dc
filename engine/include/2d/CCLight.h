#pragma once
// Lights: nodes that hold what a lit drawing needs — a colour (the node's),
// an intensity, an enabled switch, a light flag matched against what the
// lit nodes accept, and per kind a direction, a range and a cone. The
// values are recorded and readable; nothing in the engine draws lit yet.
#include "2d/CCNode.h"

NS_CC_BEGIN

enum class LightType { DIRECTIONAL = 0, POINT = 1, SPOT = 2, AMBIENT = 3 };

enum class LightFlag {
  LIGHT0 = 1,
  LIGHT1 = 1 << 1,
  LIGHT2 = 1 << 2,
  LIGHT3 = 1 << 3,
  LIGHT4 = 1 << 4,
  LIGHT5 = 1 << 5,
  LIGHT6 = 1 << 6,
  LIGHT7 = 1 << 7,
  LIGHT8 = 1 << 8,
  LIGHT9 = 1 << 9,
  LIGHT10 = 1 << 10,
  LIGHT11 = 1 << 11,
  LIGHT12 = 1 << 12,
  LIGHT13 = 1 << 13,
  LIGHT14 = 1 << 14,
  LIGHT15 = 1 << 15,
};

class BaseLight : public Node {
 public:
  virtual LightType getLightType() const = 0;
  float getIntensity() const { return _intensity; }
  void setIntensity(float intensity) { _intensity = intensity; }
  LightFlag getLightFlag() const { return _lightFlag; }
  void setLightFlag(LightFlag flag) { _lightFlag = flag; }
  bool isEnabled() const { return _enabled; }
  void setEnabled(bool enabled) { _enabled = enabled; }

 protected:
  BaseLight() = default;

  float _intensity = 1.0f;
  LightFlag _lightFlag = LightFlag::LIGHT0;
  bool _enabled = true;
};

class AmbientLight : public BaseLight {
 public:
  static AmbientLight* create(const Color3B& color);
  AmbientLight() = default;
  LightType getLightType() const override { return LightType::AMBIENT; }
};

// Shared by the lights that point somewhere: the direction is the node's
// -z axis, kept by turning the node.
class DirectedLight : public BaseLight {
 public:
  void setDirection(const Vec3& direction);
  Vec3 getDirection() const;
  // The direction in world space (under the parents' rotations).
  Vec3 getDirectionInWorld() const;

 protected:
  DirectedLight() = default;
};

class DirectionLight : public DirectedLight {
 public:
  static DirectionLight* create(const Vec3& direction, const Color3B& color);
  DirectionLight() = default;
  LightType getLightType() const override { return LightType::DIRECTIONAL; }
};

class PointLight : public BaseLight {
 public:
  static PointLight* create(const Vec3& position, const Color3B& color, float range);
  PointLight() = default;
  LightType getLightType() const override { return LightType::POINT; }
  float getRange() const { return _range; }
  void setRange(float range) { _range = range; }

 protected:
  float _range = 0.0f;
};

class SpotLight : public DirectedLight {
 public:
  // Angles in radians: the full-intensity cone and the cone's edge.
  static SpotLight* create(const Vec3& direction, const Vec3& position, const Color3B& color, float innerAngle,
                           float outerAngle, float range);
  SpotLight() = default;
  LightType getLightType() const override { return LightType::SPOT; }
  float getRange() const { return _range; }
  void setRange(float range) { _range = range; }
  void setInnerAngle(float angle);
  float getInnerAngle() const { return _innerAngle; }
  float getCosInnerAngle() const { return _cosInnerAngle; }
  void setOuterAngle(float angle);
  float getOuterAngle() const { return _outerAngle; }
  float getCosOuterAngle() const { return _cosOuterAngle; }

 protected:
  float _range = 0.0f;
  float _innerAngle = 0.0f;
  float _cosInnerAngle = 1.0f;
  float _outerAngle = 0.0f;
  float _cosOuterAngle = 1.0f;
};

NS_CC_END
