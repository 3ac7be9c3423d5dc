#pragma once
// The render texture: an off-screen target of a given pixel size, a GL
// frame-buffer object with a colour texture (and a depth-stencil buffer
// when asked for). Between begin() and end() what nodes visit goes into it,
// in the renderer's frame order: begin/end/clear queue their work into the
// director's renderer, which runs it when it draws the frame. The texture
// shows itself through a sprite centred on the node.
//
// Without a GL context nothing is drawn: the node keeps its settings, and
// newImage and saveToFile fail (null, false).
#include <functional>
#include <string>
#include <vector>

#include "2d/CCNode.h"
#include "platform/CCImage.h"
#include "renderer/CCTexture2D.h"

NS_CC_BEGIN

class Sprite;

class RenderTexture : public Node {
 public:
  using SaveCallback = std::function<void(RenderTexture*, const std::string&)>;
  // The longest side made (a log line refuses a longer one, or one under 1).
  static constexpr int kMaxSide = 16384;

  RenderTexture() = default;
  static RenderTexture* create(int width, int height, Texture2D::PixelFormat format, GLuint depthStencilFormat);
  static RenderTexture* create(int width, int height, Texture2D::PixelFormat format);
  static RenderTexture* create(int width, int height);
  // `depthStencilFormat` 0 (none), GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT24
  // or GL_DEPTH24_STENCIL8; sizes from 1 to 16384.
  bool initWithWidthAndHeight(int width, int height, Texture2D::PixelFormat format, GLuint depthStencilFormat);
  bool initWithWidthAndHeight(int width, int height, Texture2D::PixelFormat format);
  int getPixelsWide() const { return _pixelsWide; }
  int getPixelsHigh() const { return _pixelsHigh; }
  // The GL frame buffer (0 until one is made).
  GLuint getFramebuffer() const { return _fbo; }

  void begin();
  // begin() and a clear of colour; with depth also of depth; with stencil
  // also of stencil. The values become the clear settings.
  void beginWithClear(float r, float g, float b, float a);
  void beginWithClear(float r, float g, float b, float a, float depthValue);
  void beginWithClear(float r, float g, float b, float a, float depthValue, int stencilValue);
  void end();
  void endToLua() { end(); }
  void clear(float r, float g, float b, float a);
  void clearDepth(float depthValue);
  void clearStencil(int stencilValue);

  const Color4F& getClearColor() const { return _clearColor; }
  void setClearColor(const Color4F& color) { _clearColor = color; }
  float getClearDepth() const { return _clearDepth; }
  void setClearDepth(float depth) { _clearDepth = depth; }
  int getClearStencil() const { return _clearStencil; }
  void setClearStencil(int stencil) { _clearStencil = stencil; }
  // What a visit with auto-draw clears first (GL_COLOR_BUFFER_BIT, ...).
  unsigned int getClearFlags() const { return _clearFlags; }
  void setClearFlags(unsigned int flags) { _clearFlags = flags; }
  // With auto-draw, each visit draws the node's children into the texture.
  bool isAutoDraw() const { return _autoDraw; }
  void setAutoDraw(bool autoDraw) { _autoDraw = autoDraw; }
  // Whether drawing into the texture keeps the projection in use when it
  // begins (what the window shows fills the texture) instead of mapping
  // points to the texture's pixels.
  void setKeepMatrix(bool keepMatrix) { _keepMatrix = keepMatrix; }
  // Draws the window area `fullRect` (of the viewport `fullViewport`) as
  // the part `rtBegin`.. of the texture instead of the window's own origin.
  void setVirtualViewport(const Vec2& rtBegin, const Rect& fullRect, const Rect& fullViewport);

  Sprite* getSprite() const { return _sprite; }
  // Retained; null shows nothing.
  void setSprite(Sprite* sprite);

  // A new image (one reference, the caller's) of the texture's pixels as
  // they are now; rows top first when `flipImage`. Null without a size, a
  // frame buffer or a GL context.
  Image* newImage(bool flipImage = true);
  // The same image autoreleased (null as above).
  Image* createImage(bool flipImage = true);

  // Queues a save of the texture, as the frame being collected leaves it, to
  // getWritablePath() + fileName: as JPEG when the name ends in ".jpg" or
  // ".jpeg", else as PNG; with `isRGBA` false the alpha channel is dropped.
  // The callback runs at the director's next frame with the texture and the
  // full path, once the file is written. False (nothing queued) without a
  // size or a GL context.
  bool saveToFile(const std::string& fileName, bool isRGBA = true, SaveCallback callback = nullptr);
  // The same in the format given (PNG or JPG only; a JPEG has no alpha).
  bool saveToFile(const std::string& fileName, Image::Format format, bool isRGBA = true,
                  SaveCallback callback = nullptr);

  void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;

 protected:
  ~RenderTexture() override;

 private:
  struct Saved {
    bool bound;
    GLint framebuffer;
    GLint viewport[4];
  };

  bool ensureFramebuffer();
  void releaseFramebuffer();
  void queue(std::function<void()> work);
  void queueClear(unsigned int flags, const Color4F& color, float depth, int stencil);
  void onBegin();
  void onEnd();
  Mat4 drawingProjection() const;

  int _pixelsWide = 0;
  int _pixelsHigh = 0;
  Texture2D::PixelFormat _pixelFormat = Texture2D::PixelFormat::RGBA8888;
  GLuint _depthStencilFormat = 0;
  GLuint _fbo = 0;
  GLuint _depthStencil = 0;
  CountedBytes _depthStencilBytes;  // the depth-stencil buffer's storage
  bool _framebufferFailed = false;
  Held<Texture2D> _texture{this};
  Held<Sprite> _sprite{this, "sprite"};
  Color4F _clearColor = Color4F(0, 0, 0, 0);
  float _clearDepth = 0.0f;
  int _clearStencil = 0;
  unsigned int _clearFlags = 0;
  bool _autoDraw = false;
  bool _keepMatrix = false;
  bool _virtualViewport = false;
  Rect _rtTextureRect;
  Rect _fullRect;
  Rect _fullViewport;
  std::vector<Saved> _saved;
};

NS_CC_END
