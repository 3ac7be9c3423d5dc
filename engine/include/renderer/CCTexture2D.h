#pragma once
// Textures and the texture cache.
//
// A Texture2D holds the decoded pixels of an image (or of rendered text) in
// one of the engine's pixel formats, with its size in pixels and in points
// (pixels divided by the director's content scale factor). When a GL context
// is current, the pixels are also uploaded as a GL texture (getName() != 0);
// without one (headless tests, worker threads) the texture keeps working on
// the CPU side and draws nothing.
//
// The TextureCache maps full paths (or keys the caller chooses) to textures:
// the same texture for repeated loads, null for a file that cannot be
// decoded. Asynchronous loads decode on one worker thread and make the
// texture and call back on the main thread during a later frame.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "base/CCHeld.h"
#include "base/CCRef.h"
#include "base/ccNativeMemory.h"
#include "base/ccTypes.h"
#include "math/CCGeometry.h"

NS_CC_BEGIN

class Image;
class Scheduler;
class GLProgram;

class Texture2D : public Ref {
 public:
  // The engine's pixel-format codes (scripts see them as integers).
  enum class PixelFormat {
    AUTO = 0,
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

  struct TexParams {
    GLuint minFilter;
    GLuint magFilter;
    GLuint wrapS;
    GLuint wrapT;
  };
  typedef TexParams _TexParams;

  struct PixelFormatInfo {
    int bpp;
    bool compressed;
    bool alpha;
    const char* name;
  };

  Texture2D();

  // The format images with alpha are stored in when none is asked for.
  static void setDefaultAlphaPixelFormat(PixelFormat format);
  static PixelFormat getDefaultAlphaPixelFormat();
  // Bits per pixel of a format; 0 for AUTO, NONE and unknown codes.
  static unsigned int getBitsPerPixelForFormat(PixelFormat format);
  static const PixelFormatInfo* getPixelFormatInfo(PixelFormat format);

  // `data` holds pixelsWide x pixelsHigh pixels of `format`, rows from the
  // top; contentSize is in pixels. Converts nothing: the format is kept.
  bool initWithData(const void* data, ssize_t dataLen, PixelFormat format, int pixelsWide, int pixelsHigh,
                    const Size& contentSize);
  // A texture that a render target draws into: a size and a format, no
  // pixels of its own; `name` is its GL texture (0 until one is made, see
  // setRenderTargetName), which the texture then owns.
  bool initWithRenderTarget(int pixelsWide, int pixelsHigh, PixelFormat format, GLuint name);
  void setRenderTargetName(GLuint name);
  // From a decoded image; `format` AUTO keeps the image's own format, or
  // the default alpha format for images with alpha. A null or empty image
  // fails (false).
  bool initWithImage(Image* image);
  bool initWithImage(Image* image, PixelFormat format);
  // Renders `text` with FreeType into an A8 texture of the measured size.
  bool initWithString(const std::string& text, const std::string& fontName, float fontSize,
                      const Size& dimensions = Size(0, 0), int hAlignment = 1, int vAlignment = 0);
  bool initWithString(const std::string& text, const FontDefinition& fontDefinition);
  // Mipmap records have no script form; the stand-in takes none.
  bool initWithMipmaps(void* mipmaps, int mipmapsNum, PixelFormat format, int pixelsWide, int pixelsHigh) {
    return false;
  }

  PixelFormat getPixelFormat() const { return _pixelFormat; }
  unsigned int getBitsPerPixelForFormat() const { return getBitsPerPixelForFormat(_pixelFormat); }
  // The format's name ("RGBA8888"), or null for AUTO and NONE.
  const char* getStringForFormat() const;
  int getPixelsWide() const { return _pixelsWide; }
  int getPixelsHigh() const { return _pixelsHigh; }
  GLuint getName() const { return _name; }
  Size getContentSize() const;
  const Size& getContentSizeInPixels() const { return _contentSize; }
  float getMaxS() const { return _maxS; }
  void setMaxS(float maxS) { _maxS = maxS; }
  float getMaxT() const { return _maxT; }
  void setMaxT(float maxT) { _maxT = maxT; }
  bool hasPremultipliedAlpha() const { return _hasPremultipliedAlpha; }
  bool hasMipmaps() const { return _hasMipmaps; }
  const std::string& getPath() const { return _filePath; }
  void setPath(const std::string& path) { _filePath = path; }
  std::string getDescription() const;

  // The pixels as they were given (rows from the top). Once uploaded they
  // live in the GL texture only; the first call after that reads them back
  // from it (a GL context current) and keeps them. Empty when that cannot be done.
  const std::vector<unsigned char>& getPixels() const;
  // One pixel as RGBA (alpha formats give white with that alpha); zero
  // outside the texture.
  Color4B getPixelRGBA(int x, int y) const;

  void setTexParameters(const TexParams& texParams);
  const TexParams& getTexParameters() const { return _texParams; }
  void setAntiAliasTexParameters();
  void setAliasTexParameters();
  bool isAntialiased() const { return _antialiased; }
  // Mipmaps are made for power-of-two textures only.
  void generateMipmap();

  // Drops the GL texture (its pixels are read back first; the next draw uploads again).
  void releaseGLTexture();
  // Uploads the pixels when a GL context is current and nothing is uploaded
  // (then drops the copy); whether a GL texture exists afterwards.
  bool ensureUploaded();

  GLProgram* getGLProgram() const { return _glProgram; }
  void setGLProgram(GLProgram* program);

  // Immediate drawing in the current GL state (nothing without a context).
  void drawAtPoint(const Vec2& point);
  void drawInRect(const Rect& rect);

 protected:
  ~Texture2D() override;
  // It keeps only its program, which keeps nothing: in no loop of holds.
  bool inNoLoopOfHolds() const override { return true; }
  void applyTexParameters();
  void reset();
  // Makes the GL texture from `pixels` (a GL context current); false when none was made.
  bool upload(const unsigned char* pixels);
  void deleteGLTexture();
  // Counts what the texture holds now: its pixels and the GL's copy.
  void recount() const;

  // Until the upload; afterwards only when read back.
  mutable std::vector<unsigned char> _pixels;
  bool _pixelsInGL = false;
  PixelFormat _pixelFormat = PixelFormat::NONE;
  int _pixelsWide = 0;
  int _pixelsHigh = 0;
  GLuint _name = 0;
  float _maxS = 0.0f;
  float _maxT = 0.0f;
  Size _contentSize;
  bool _hasPremultipliedAlpha = false;
  bool _hasMipmaps = false;
  bool _antialiased = true;
  TexParams _texParams;
  std::string _filePath;
  Held<GLProgram> _glProgram{this};
  mutable CountedBytes _heldBytes;

  static PixelFormat s_defaultAlphaPixelFormat;
};

class TextureCache : public Ref {
 public:
  TextureCache();

  // Loads (or finds) the texture of a file, keyed by its full path; null
  // when the file is missing or cannot be decoded (logged).
  Texture2D* addImage(const std::string& path);
  // A texture made from a decoded image under `key`; the cached one when
  // the key is taken. A null image gives null.
  Texture2D* addImage(Image* image, const std::string& key);
  // Decodes on the worker thread; `callback` runs on the main thread during
  // a later frame with the texture, or null when the load failed (a file
  // already cached is delivered the same way, without decoding). Pending
  // loads do not keep the cache: they end with it, uncalled.
  void addImageAsync(const std::string& path, const std::function<void(Texture2D*)>& callback);
  // Pending loads of that file (or of every file) will not call back.
  void unbindImageAsync(const std::string& filename);
  void unbindAllImageAsync();
  // Ends the worker thread: a JPEG it is decoding is given up (that load
  // gives null), and what it was doing else is finished first.
  void waitForQuit();

  Texture2D* getTextureForKey(const std::string& key) const;
  bool reloadTexture(const std::string& fileName);
  void removeAllTextures();
  // Drops the textures that only the cache holds.
  void removeUnusedTextures();
  void removeTexture(Texture2D* texture);
  void removeTextureForKey(const std::string& key);
  void renameTextureWithKey(const std::string& srcName, const std::string& dstName);
  std::string getTextureFilePath(Texture2D* texture) const;
  std::string getDescription() const;
  // One line per texture and a total line.
  std::string getCachedTextureInfo() const;
  size_t getTextureCount() const { return _textures.size(); }

  // Runs the callbacks of finished asynchronous loads (the director's
  // scheduler calls it each frame while loads are pending).
  void addImageAsyncCallBack(float dt);
  // Whether asynchronous loads are queued, decoding or waiting to call back.
  bool hasPendingAsync() const;
  // Makes sure finished loads are delivered by the director's scheduler
  // (after the scheduler dropped everything, as a restart does).
  void scheduleAsyncDelivery();
  // Unschedules the delivery (when nothing is pending, or as the cache goes).
  void stopAsyncDelivery();

 protected:
  ~TextureCache() override;

  struct AsyncRequest {
    std::string fullPath;
    std::vector<std::function<void(Texture2D*)>> callbacks;
    Image* image = nullptr;       // the decoded image, set by the worker
    Texture2D* cached = nullptr;  // retained: the texture the cache had already
    bool done = false;
    std::string refusal;     // set by the worker when there is no image: why
    bool overLimit = false;  // the refusal is a limit's ("is a JPEG of more than 100 scans")
  };
  void startWorker();
  void workerLoop();
  // On the worker thread: the decoded image of a file, or null with
  // `refusal` saying why (`overLimit` when a limit refused it).
  // `stop` raised makes a JPEG decoding give up.
  static Image* decodeFile(const std::string& fullPath, std::string* refusal, bool* overLimit,
                           const std::atomic<bool>* stop);
  // The texture of a decoded image, now in the cache under `fullPath`; null
  // (no exception) when it cannot be made, with `refusal` saying why.
  Texture2D* cacheTextureOf(Image* image, const std::string& fullPath, std::string* refusal);
  // The texture an asynchronous load ends with, or null after a log line.
  Texture2D* finishAsync(AsyncRequest* request);
  std::string fullPathFor(const std::string& path) const;

  std::unordered_map<std::string, Texture2D*> _textures;

  mutable std::mutex _mutex;
  std::condition_variable _wake;
  std::thread _worker;
  bool _quit = false;
  std::atomic<bool> _stopDecoding{false};  // raised with _quit, read by the worker's decoding
  std::deque<AsyncRequest*> _requests;  // in order: waiting, decoding, done
  size_t _asyncRefs = 0;                // requests not yet called back
  Scheduler* _deliveryScheduler = nullptr;  // a root's reference while the delivery is scheduled
};

NS_CC_END
