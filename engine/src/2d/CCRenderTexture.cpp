#include "2d/CCRenderTexture.h"

#include <cstdlib>
#include <memory>
#include <new>

#include "base/CCDirector.h"
#include "base/CCScheduler.h"
#include "platform/CCCommon.h"
#include "platform/CCFileUtils.h"

NS_CC_BEGIN

RenderTexture* RenderTexture::create(int width, int height, Texture2D::PixelFormat format) {
  auto* texture = new (std::nothrow) RenderTexture();
  if (texture && texture->initWithWidthAndHeight(width, height, format)) {
    texture->autorelease();
    return texture;
  }
  delete texture;
  return nullptr;
}

bool RenderTexture::initWithWidthAndHeight(int width, int height, Texture2D::PixelFormat format) {
  if (width <= 0 || height <= 0 || width > 16384 || height > 16384) return false;
  _pixelsWide = width;
  _pixelsHigh = height;
  _pixelFormat = format;
  setContentSize(Size(static_cast<float>(width), static_cast<float>(height)));
  return true;
}

Image* RenderTexture::newImage(bool flipImage) {
  if (_pixelsWide <= 0 || _pixelsHigh <= 0) return nullptr;
  size_t size = static_cast<size_t>(_pixelsWide) * _pixelsHigh * 4;
  auto* pixels = static_cast<unsigned char*>(calloc(size, 1));
  if (!pixels) return nullptr;
  auto* image = new (std::nothrow) Image();
  bool ok = image && image->initWithRawData(pixels, static_cast<ssize_t>(size), _pixelsWide, _pixelsHigh, 8);
  free(pixels);
  if (!ok) {
    delete image;
    return nullptr;
  }
  return image;
}

bool RenderTexture::saveToFile(const std::string& fileName, bool isRGBA, SaveCallback callback) {
  size_t dot = fileName.rfind('.');
  std::string ext = dot == std::string::npos ? "" : fileName.substr(dot);
  for (char& c : ext) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  if (ext == ".jpg" || ext == ".jpeg") return saveToFile(fileName, Image::Format::JPG, false, std::move(callback));
  return saveToFile(fileName, Image::Format::PNG, isRGBA, std::move(callback));
}

bool RenderTexture::saveToFile(const std::string& fileName, Image::Format format, bool isRGBA,
                               SaveCallback callback) {
  if (format != Image::Format::PNG && format != Image::Format::JPG) {
    log("RenderTexture: only PNG and JPEG files can be saved");
    return false;
  }
  Image* image = newImage(true);
  if (!image) return false;
  std::string fullPath = FileUtils::getInstance()->getWritablePath() + fileName;
  bool ok = image->saveToFile(fullPath, format, format == Image::Format::JPG || !isRGBA);
  image->release();
  if (!ok || !callback) return ok;
  // The texture stays alive until its callback has run (or been dropped).
  retain();
  std::shared_ptr<RenderTexture> keep(this, [](RenderTexture* t) { t->release(); });
  Director::getInstance()->getScheduler()->performFunctionInCocosThread(
      [keep, callback = std::move(callback), fullPath]() { callback(keep.get(), fullPath); });
  return true;
}

NS_CC_END
