#include "platform/CCImage.h"

#include <cstdlib>
#include <cstring>

#include "platform/CCCommon.h"

NS_CC_BEGIN

Image::~Image() { free(_data); }

bool Image::initWithImageFile(const std::string& path) {
  log("Image: cannot decode %s", path.c_str());
  return false;
}

bool Image::initWithImageData(const unsigned char* data, ssize_t dataLen) { return false; }

bool Image::initWithRawData(const unsigned char* data, ssize_t dataLen, int width, int height,
                            int bitsPerComponent, bool preMulti) {
  if (!data || width <= 0 || height <= 0 || bitsPerComponent != 8) return false;
  ssize_t need = static_cast<ssize_t>(width) * height * 4;
  if (dataLen < need) return false;
  free(_data);
  _data = static_cast<unsigned char*>(malloc(need));
  if (!_data) return false;
  memcpy(_data, data, need);
  _dataLen = need;
  _width = width;
  _height = height;
  _fileType = Format::RAW_DATA;
  _renderFormat = Texture2D::PixelFormat::RGBA8888;
  _hasPremultipliedAlpha = preMulti;
  return true;
}

bool Image::hasAlpha() const {
  const Texture2D::PixelFormatInfo* info = Texture2D::getPixelFormatInfo(_renderFormat);
  return info && info->alpha;
}

NS_CC_END
