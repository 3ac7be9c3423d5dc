#pragma once
// Textures and the texture cache. Stand-ins: each class grows the methods its bindings call.
#include "base/CCRef.h"

NS_CC_BEGIN

class Texture2D : public Ref {
 public:
  // The engine's pixel-format codes.
  enum class PixelFormat {
    AUTO,
    BGRA8888,
    RGBA8888,
    RGB888,
    RGB565,
    A8,
    I8,
    AI88,
    RGBA4444,
    RGB5A1,
    PVRTC4,
    PVRTC4A,
    PVRTC2,
    PVRTC2A,
    ETC,
    S3TC_DXT1,
    S3TC_DXT3,
    S3TC_DXT5,
    ATC_RGB,
    ATC_EXPLICIT_ALPHA,
    ATC_INTERPOLATED_ALPHA,
    DEFAULT = AUTO,
    NONE = -1
  };

  // Sampling parameters (GL enumerants).
  struct _TexParams {
    unsigned int minFilter;
    unsigned int magFilter;
    unsigned int wrapS;
    unsigned int wrapT;
  };

  Texture2D() = default;

  // Keeps the parameters and, when the texture has a GL name and a context
  // is current, applies them to it.
  void setTexParameters(const _TexParams& texParams);
  const _TexParams& getTexParameters() const { return _texParams; }
  unsigned int getName() const { return _name; }

 private:
  unsigned int _name = 0;
  _TexParams _texParams{0x2601, 0x2601, 0x812F, 0x812F};  // GL_LINEAR, GL_CLAMP_TO_EDGE
};

class TextureCache : public Ref {
 public:
  TextureCache() = default;
};

NS_CC_END
