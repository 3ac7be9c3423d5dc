#pragma once
// Render states, materials, techniques and passes. Stand-ins: each class grows the methods its bindings call.
#include "base/CCRef.h"

NS_CC_BEGIN

class RenderState : public Ref {
 public:
  RenderState() = default;
};

class Material : public RenderState {
 public:
  Material() = default;
};

class Technique : public RenderState {
 public:
  Technique() = default;
};

class Pass : public RenderState {
 public:
  Pass() = default;
};

NS_CC_END
