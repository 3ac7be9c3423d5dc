#pragma once
// A sprite on a texture made pixel by pixel, for the small images the
// engine draws itself (controls' thumbs and rings, a page view's dots).
#include <functional>
#include <new>
#include <vector>

#include "2d/CCSprite.h"
#include "renderer/CCTexture2D.h"

NS_CC_BEGIN

// A sprite of w x h pixels, pixel(x, y) with y from the bottom; null when
// the texture cannot be made.
inline Sprite* spriteFromPixels(int w, int h, const std::function<Color4B(int, int)>& pixel) {
  std::vector<unsigned char> data(static_cast<size_t>(w) * h * 4);
  for (int row = 0; row < h; ++row) {
    for (int x = 0; x < w; ++x) {
      Color4B c = pixel(x, h - 1 - row);
      unsigned char* p = &data[(static_cast<size_t>(row) * w + x) * 4];
      p[0] = c.r;
      p[1] = c.g;
      p[2] = c.b;
      p[3] = c.a;
    }
  }
  auto* texture = new (std::nothrow) Texture2D();
  if (!texture) return nullptr;
  Sprite* sprite = nullptr;
  if (texture->initWithData(data.data(), static_cast<ssize_t>(data.size()), Texture2D::PixelFormat::RGBA8888, w, h,
                            Size(static_cast<float>(w), static_cast<float>(h))))
    sprite = Sprite::createWithTexture(texture);
  texture->release();
  return sprite;
}

NS_CC_END
