#pragma once
// Lights: the base light and the ambient, direction, point and spot lights. Stand-ins: each class grows the methods its bindings call.
#include "2d/CCNode.h"

NS_CC_BEGIN

class BaseLight : public Node {
 public:
  BaseLight() = default;
};

class AmbientLight : public BaseLight {
 public:
  AmbientLight() = default;
};

class DirectionLight : public BaseLight {
 public:
  DirectionLight() = default;
};

class PointLight : public BaseLight {
 public:
  PointLight() = default;
};

class SpotLight : public BaseLight {
 public:
  SpotLight() = default;
};

NS_CC_END
