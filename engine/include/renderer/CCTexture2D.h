#pragma once
// Textures and the texture cache. Stand-ins: each class grows the methods its bindings call.
#include "base/CCRef.h"

NS_CC_BEGIN

class Texture2D : public Ref {
 public:
  Texture2D() = default;
};

class TextureCache : public Ref {
 public:
  TextureCache() = default;
};

NS_CC_END
