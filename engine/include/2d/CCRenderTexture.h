#pragma once
// The render texture: an off-screen target of a given pixel size. It does not
// draw yet, so what it holds (and what it saves) is transparent black.
#include <functional>
#include <string>

#include "2d/CCNode.h"
#include "platform/CCImage.h"
#include "renderer/CCTexture2D.h"

NS_CC_BEGIN

class RenderTexture : public Node {
 public:
  using SaveCallback = std::function<void(RenderTexture*, const std::string&)>;

  RenderTexture() = default;
  static RenderTexture* create(int width, int height,
                               Texture2D::PixelFormat format = Texture2D::PixelFormat::RGBA8888);
  bool initWithWidthAndHeight(int width, int height, Texture2D::PixelFormat format);
  int getPixelsWide() const { return _pixelsWide; }
  int getPixelsHigh() const { return _pixelsHigh; }

  // A new image (one reference, the caller's) of the texture's pixels, or
  // null when the texture has no size.
  Image* newImage(bool flipImage = true);

  // Writes the texture to getWritablePath() + fileName: as JPEG when the name
  // ends in ".jpg" or ".jpeg", else as PNG; with `isRGBA` false the alpha
  // channel is dropped. The callback runs at the director's next frame with
  // the texture and the full path. False (no callback) when nothing could be
  // written.
  bool saveToFile(const std::string& fileName, bool isRGBA = true, SaveCallback callback = nullptr);
  // The same in the format given (PNG or JPG only; a JPEG has no alpha).
  bool saveToFile(const std::string& fileName, Image::Format format, bool isRGBA = true,
                  SaveCallback callback = nullptr);

 private:
  int _pixelsWide = 0;
  int _pixelsHigh = 0;
  Texture2D::PixelFormat _pixelFormat = Texture2D::PixelFormat::RGBA8888;
};

NS_CC_END
