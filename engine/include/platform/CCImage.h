#pragma once
// Images: decoded pixels, rows from the top.
#include <string>

#include "base/CCRef.h"
#include "renderer/CCTexture2D.h"

NS_CC_BEGIN

class Image : public Ref {
 public:
  enum class Format { JPG, PNG, TIFF, WEBP, PVR, ETC, S3TC, ATITC, TGA, RAW_DATA, UNKNOWN };

  Image() = default;

  bool initWithImageFile(const std::string& path);
  bool initWithImageData(const unsigned char* data, ssize_t dataLen);
  // Raw RGBA8888 pixels (bitsPerComponent 8).
  bool initWithRawData(const unsigned char* data, ssize_t dataLen, int width, int height, int bitsPerComponent,
                       bool preMulti = false);

  unsigned char* getData() { return _data; }
  ssize_t getDataLen() const { return _dataLen; }
  Format getFileType() const { return _fileType; }
  Texture2D::PixelFormat getRenderFormat() const { return _renderFormat; }
  int getWidth() const { return _width; }
  int getHeight() const { return _height; }
  bool hasPremultipliedAlpha() const { return _hasPremultipliedAlpha; }
  std::string getFilePath() const { return _filePath; }
  int getBitPerPixel() const { return Texture2D::getBitsPerPixelForFormat(_renderFormat); }
  bool hasAlpha() const;

 protected:
  ~Image() override;

  unsigned char* _data = nullptr;
  ssize_t _dataLen = 0;
  int _width = 0;
  int _height = 0;
  Format _fileType = Format::UNKNOWN;
  Texture2D::PixelFormat _renderFormat = Texture2D::PixelFormat::NONE;
  bool _hasPremultipliedAlpha = false;
  std::string _filePath;
};

NS_CC_END
