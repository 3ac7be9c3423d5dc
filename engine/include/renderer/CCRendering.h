#pragma once
// Render states, materials, shader programs and textures. Stand-ins: each class grows the methods its bindings call.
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

class GLProgram : public Ref {
 public:
  GLProgram() = default;
};

class GLProgramState : public Ref {
 public:
  GLProgramState() = default;
};

class GLProgramCache : public Ref {
 public:
  GLProgramCache() = default;
};

class Texture2D : public Ref {
 public:
  Texture2D() = default;
};

class TextureCache : public Ref {
 public:
  TextureCache() = default;
};

NS_CC_END
