#pragma once
// Decoded images: PNG (libpng) and JPEG (libjpeg) files in, PNG and JPEG
// files out. Pixels are kept as decoded, 8 bits per component: RGBA8888 or
// RGB888 for colour, AI88 or I8 for grey; alpha is never premultiplied.
#include <sys/types.h>

#include <atomic>
#include <string>

#include "base/CCRef.h"
#include "base/ccNativeMemory.h"
#include "renderer/CCTexture2D.h"

NS_CC_BEGIN

struct MipmapInfo {
  unsigned char* address = nullptr;
  int len = 0;
};

class Image : public Ref {
 public:
  // The engine's image-format codes.
  enum class Format { JPG, PNG, TIFF, WEBP, PVR, ETC, S3TC, ATITC, TGA, RAW_DATA, UNKNOWN };

  Image() = default;
  ~Image() override;

  // False (and a log line) for a file that is missing, of another format or
  // damaged; the image then stays as it was.
  bool initWithImageFile(const std::string& path);
  bool initWithImageData(const unsigned char* data, ssize_t dataLen);
  // A flag that another thread may raise to end a JPEG decoding under way:
  // it is looked at between rows and between scans, and once raised the
  // decoding gives up (false, no limit noted). Null (the default) for none;
  // the flag must outlive the decodings that use it.
  void setStopFlag(const std::atomic<bool>* stop) { _stop = stop; }
  // Raw pixels of 8-bit components: four per pixel with alpha, else three.
  bool initWithRawData(const unsigned char* data, ssize_t dataLen, int width, int height, int bitsPerComponent,
                       bool preMulti = false);

  unsigned char* getData() const { return _data; }
  ssize_t getDataLen() const { return _dataLen; }
  Format getFileType() const { return _fileType; }
  Texture2D::PixelFormat getRenderFormat() const { return _renderFormat; }
  int getWidth() const { return _width; }
  int getHeight() const { return _height; }
  int getNumberOfMipmaps() const { return 0; }
  MipmapInfo* getMipmaps() { return nullptr; }
  bool hasPremultipliedAlpha() const { return _hasPremultipliedAlpha; }
  bool hasAlpha() const;
  bool isCompressed() const { return false; }
  int getBitPerPixel() const;
  const std::string& getFilePath() const { return _filePath; }
  // After initWithImageData failed: why, when a stated limit refused the
  // data ("is a JPEG of more than 100 scans") or its pixels could not be
  // allocated ("cannot be decoded: out of memory for its 8192 x 8192 pixels
  // (268435456 bytes)"); empty otherwise (damaged or foreign data).
  const std::string& getLimitExceeded() const { return _limitExceeded; }
  // After initWithImageData failed with no limit exceeded: what is wrong
  // with the data ("a damaged PNG stream").
  const std::string& getRefusal() const { return _refusal; }

  // Writes a PNG (".png") or JPEG (".jpg", ".jpeg") by the name's
  // extension; `isToRGB` drops the alpha channel of a PNG (a JPEG never has
  // one). False for an empty image, another extension or a failed write.
  bool saveToFile(const std::string& filename, bool isToRGB = true);
  // The same in a format chosen by the caller (PNG or JPG; others fail),
  // whatever the name's extension.
  bool saveToFile(const std::string& filename, Format format, bool isToRGB);

  static void setPVRImagesHavePremultipliedAlpha(bool haveAlphaPremultiplied);
  static bool getPVRImagesHavePremultipliedAlpha();

 private:
  void reset();
  bool decodePNG(const unsigned char* data, ssize_t dataLen);
  bool decodeJPEG(const unsigned char* data, ssize_t dataLen);
  bool savePNG(const std::string& path, bool isToRGB) const;
  bool saveJPEG(const std::string& path) const;
  int channels() const;
  // Whether a decoded size is accepted; if not, notes why.
  bool acceptSize(const char* format, long long width, long long height);
  // Notes that the pixels of a decoding could not be allocated.
  void noteOutOfMemory(long long width, long long height, size_t bytes);

  unsigned char* _data = nullptr;
  ssize_t _dataLen = 0;
  CountedBytes _heldBytes;  // the pixels
  int _width = 0;
  int _height = 0;
  Format _fileType = Format::UNKNOWN;
  Texture2D::PixelFormat _renderFormat = Texture2D::PixelFormat::NONE;
  bool _hasPremultipliedAlpha = false;
  std::string _filePath;
  // Why the last decoding was refused (for the log line naming the file):
  // what is wrong with the data, or the limit it goes past.
  std::string _refusal;
  std::string _limitExceeded;
  const std::atomic<bool>* _stop = nullptr;
};

NS_CC_END
