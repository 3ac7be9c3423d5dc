/*
 * Draws nodes or queued GL work into a texture through a frame buffer, shows the result with a
 * sprite and reads it back as an image or a file. Drawing runs as functions queued on the
 * renderer: onBegin() puts the bound frame buffer and viewport on the _saved stack, binds its own
 * and pushes a projection; onEnd() undoes this from the top of the stack, so the two must pair and
 * may nest. Queued clears act on the innermost open target. ensureFramebuffer() makes the GL
 * objects at the first call that finds a current context.
 */
#include "2d/CCRenderTexture.h"
#include "base/CCEngineRoots.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <cstring>
#include <memory>
#include <new>

#include "2d/CCSprite.h"
#include "ccSideWalks.h"
#include "base/CCDirector.h"
#include "base/CCScheduler.h"
#include "platform/CCCommon.h"
#include "platform/CCFileUtils.h"
#include "renderer/CCRenderer.h"

NS_CC_BEGIN

namespace {

bool hasContext() { return glfwGetCurrentContext() != nullptr; }

// 0 stands for no depth buffer at all: ensureFramebuffer() then attaches only the colour texture.
// Of the others, only GL_DEPTH24_STENCIL8 brings stencil bits.
bool knownDepthStencilFormat(GLuint format) {
  return format == 0 || format == GL_DEPTH_COMPONENT16 || format == GL_DEPTH_COMPONENT24 ||
         format == GL_DEPTH24_STENCIL8;
}

}  // namespace

RenderTexture* RenderTexture::create(int width, int height, Texture2D::PixelFormat format, GLuint depthStencilFormat) {
  auto* texture = new (std::nothrow) RenderTexture();
  if (texture && texture->initWithWidthAndHeight(width, height, format, depthStencilFormat)) {
    texture->autorelease();
    return texture;
  }
  if (texture) texture->release();
  return nullptr;
}

RenderTexture* RenderTexture::create(int width, int height, Texture2D::PixelFormat format) {
  return create(width, height, format, 0);
}

RenderTexture* RenderTexture::create(int width, int height) {
  return create(width, height, Texture2D::PixelFormat::RGBA8888, 0);
}

RenderTexture::~RenderTexture() {
  releaseFramebuffer();
  sidewalk::letGoPart(this, _sprite);
  _sprite.reset();
  _texture.reset();
}

bool RenderTexture::initWithWidthAndHeight(int width, int height, Texture2D::PixelFormat format) {
  return initWithWidthAndHeight(width, height, format, 0);
}

// May run again on a live object: the arguments are checked and the new texture is made before
// anything old is touched, so a refusal up to that point leaves the previous target in use. If GL
// then refuses the frame buffer, false is returned with the new size and texture already stored.
bool RenderTexture::initWithWidthAndHeight(int width, int height, Texture2D::PixelFormat format,
                                           GLuint depthStencilFormat) {
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
    log("RenderTexture: a size of %d x %d pixels is refused (each side 1 to %d)", width, height, kMaxSide);
    return false;
  }
  if (!knownDepthStencilFormat(depthStencilFormat)) {
    log("RenderTexture: unknown depth-stencil format 0x%x", depthStencilFormat);
    return false;
  }
  if (format == Texture2D::PixelFormat::AUTO || format == Texture2D::PixelFormat::NONE ||
      !Texture2D::getPixelFormatInfo(format) || Texture2D::getPixelFormatInfo(format)->compressed) {
    log("RenderTexture: pixel format %d cannot be drawn into", static_cast<int>(format));
    return false;
  }
  Fresh<Texture2D> texture = makeFresh<Texture2D>();
  if (!texture || !texture->initWithRenderTarget(width, height, format, 0)) {
    log("RenderTexture: no texture of %d x %d pixels could be made", width, height);
    return false;
  }
  // The old frame buffer has the old colour texture attached. If it stayed, ensureFramebuffer()
  // would find _fbo set and go on drawing into the old texture.
  releaseFramebuffer();
  _texture = std::move(texture);
  _pixelsWide = width;
  _pixelsHigh = height;
  _pixelFormat = format;
  _depthStencilFormat = depthStencilFormat;
  // The new texture gets a new try: the flag left by an earlier failure would make
  // ensureFramebuffer() return false for good.
  _framebufferFailed = false;
  setContentSize(Size(static_cast<float>(width), static_cast<float>(height)));
  // The frame buffer is made now when a GL context is current (a size GL
  // refuses fails here), else at the first begin() that has one.
  if (hasContext() && !ensureFramebuffer()) return false;
  Sprite* sprite = Sprite::createWithTexture(_texture);
  if (sprite) {
    // The frame buffer's rows run bottom up; its colours are premultiplied.
    sprite->setFlippedY(true);
    // Must come after createWithTexture(), whose setTexture() picks a blend function from the
    // texture's alpha flag. A later setTexture() on this sprite picks again and replaces this one.
    sprite->setBlendFunc(BlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA});
  }
  setSprite(sprite);
  return true;
}

// Makes the frame buffer once; later calls return true at once. Without a texture or a GL context
// the answer is false only for now, and the next call tries again. An incomplete frame buffer sets
// _framebufferFailed, so GL is not asked again until the next init.
bool RenderTexture::ensureFramebuffer() {
  if (_fbo) return true;
  if (!_texture || _framebufferFailed || !hasContext()) return false;
  // This may run in the middle of other drawing, so the three bindings changed below are noted
  // here and put back on success and failure alike.
  GLint oldFramebuffer = 0, oldTexture = 0, oldRenderbuffer = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &oldFramebuffer);
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &oldTexture);
  glGetIntegerv(GL_RENDERBUFFER_BINDING, &oldRenderbuffer);
  GLuint color = 0;
  glGenTextures(1, &color);
  glBindTexture(GL_TEXTURE_2D, color);
  // The storage is 8-bit RGBA whatever _pixelFormat says, and newImage() reads four bytes a pixel
  // to match. The null data leaves the contents undefined until the clear below.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, _pixelsWide, _pixelsHigh, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  _texture->setRenderTargetName(color);
  glGenFramebuffers(1, &_fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
  if (_depthStencilFormat) {
    glGenRenderbuffers(1, &_depthStencil);
    glBindRenderbuffer(GL_RENDERBUFFER, _depthStencil);
    glRenderbufferStorage(GL_RENDERBUFFER, _depthStencilFormat, _pixelsWide, _pixelsHigh);
    // Counts four bytes a pixel for each accepted format: 256 x 128 pixels give 131072 bytes. The
    // casts make the product in size_t, not in int.
    _depthStencilBytes.set(static_cast<size_t>(_pixelsWide) * static_cast<size_t>(_pixelsHigh) * 4);
    GLenum attachment = _depthStencilFormat == GL_DEPTH24_STENCIL8 ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT;
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, _depthStencil);
  }
  bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  if (complete) {
    // A new target starts transparent.
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(oldFramebuffer));
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(oldTexture));
  glBindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(oldRenderbuffer));
  if (!complete) {
    log("RenderTexture: the frame buffer of %dx%d pixels is not complete", _pixelsWide, _pixelsHigh);
    releaseFramebuffer();
    _texture->setRenderTargetName(0);
    _framebufferFailed = true;
    return false;
  }
  return true;
}

void RenderTexture::releaseFramebuffer() {
  if (hasContext()) {
    if (_fbo) glDeleteFramebuffers(1, &_fbo);
    if (_depthStencil) glDeleteRenderbuffers(1, &_depthStencil);
  }
  _fbo = 0;
  _depthStencil = 0;
  _depthStencilBytes.set(0);
  // The colour texture stays with its Texture2D (a sprite elsewhere may
  // still show it); the texture deletes it when it goes.
}

// A sprite that holds the render texture (through child lists, stencils or
// parts) is refused: the render texture would keep itself.
void RenderTexture::setSprite(Sprite* sprite) {
  sidewalk::replacePart<Sprite>(this, _sprite, sprite,
                                "RenderTexture::setSprite: a render texture cannot show a sprite that holds it");
}

// drawingProjection() uses only the origin of _rtTextureRect and reads the pixel size itself. It
// is called from onBegin(), so new values also reach a begin() that is queued but has not run yet.
void RenderTexture::setVirtualViewport(const Vec2& rtBegin, const Rect& fullRect, const Rect& fullViewport) {
  _rtTextureRect = Rect(rtBegin.x, rtBegin.y, static_cast<float>(_pixelsWide), static_cast<float>(_pixelsHigh));
  _fullRect = fullRect;
  _fullViewport = fullViewport;
  _virtualViewport = true;
}

Mat4 RenderTexture::drawingProjection() const {
  // World points map to texture pixels one to one from the origin (or from
  // the virtual viewport's start, scaled from the full rect to its viewport).
  float left = 0, bottom = 0, width = static_cast<float>(_pixelsWide), height = static_cast<float>(_pixelsHigh);
  // With a texture 256 pixels wide, a full rect of 800 and a full viewport of 400, the width
  // becomes 256 * 800 / 400 = 512 world units, so two units share a pixel. An axis with a zero or
  // negative size is not scaled, which avoids a division by zero.
  if (_virtualViewport) {
    left = _rtTextureRect.origin.x;
    bottom = _rtTextureRect.origin.y;
    if (_fullRect.size.width > 0 && _fullViewport.size.width > 0)
      width *= _fullRect.size.width / _fullViewport.size.width;
    if (_fullRect.size.height > 0 && _fullViewport.size.height > 0)
      height *= _fullRect.size.height / _fullViewport.size.height;
  }
  Mat4 projection;
  Mat4::createOrthographicOffCenter(left, left + width, bottom, bottom + height, -1024, 1024, &projection);
  return projection;
}

void RenderTexture::queue(std::function<void()> work) {
  Renderer* renderer = Director::getInstance()->getRenderer();
  if (renderer) renderer->addFunction(std::move(work), this);
}

void RenderTexture::begin() { queue([this]() { onBegin(); }); }

void RenderTexture::end() { queue([this]() { onEnd(); }); }

void RenderTexture::onBegin() {
  Renderer* renderer = Director::getInstance()->getRenderer();
  Saved saved{false, 0, {0, 0, 0, 0}};
  if (ensureFramebuffer()) {
    saved.bound = true;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &saved.framebuffer);
    glGetIntegerv(GL_VIEWPORT, saved.viewport);
    glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
    glViewport(0, 0, _pixelsWide, _pixelsHigh);
  }
  // begin() without end() frame after frame keeps only the recent states.
  if (_saved.size() >= 64) _saved.erase(_saved.begin());
  // Pushed even when no frame buffer was bound, with bound false: the matching onEnd() then leaves
  // the GL state alone but still pops the projection pushed below, and queueClear() does nothing.
  _saved.push_back(saved);
  // Kept matrices draw with the projection in use (the camera's view of the
  // window, squeezed into the texture); else points map to texture pixels.
  if (renderer) renderer->pushProjection(_keepMatrix ? renderer->getProjection() : drawingProjection());
}

void RenderTexture::onEnd() {
  // An end() without its begin() changes nothing.
  if (_saved.empty()) return;
  Saved saved = _saved.back();
  _saved.pop_back();
  if (saved.bound && hasContext()) {
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(saved.framebuffer));
    glViewport(saved.viewport[0], saved.viewport[1], saved.viewport[2], saved.viewport[3]);
  }
  if (Renderer* renderer = Director::getInstance()->getRenderer()) renderer->popProjection();
}

// The values are captured by copy, so a later beginWithClear() does not change a clear already
// queued. The clear is skipped unless the innermost begin bound its frame buffer, as it would
// otherwise wipe whatever target is bound. GL's own clear values are put back afterwards.
void RenderTexture::queueClear(unsigned int flags, const Color4F& color, float depth, int stencil) {
  queue([this, flags, color, depth, stencil]() {
    if (_saved.empty() || !_saved.back().bound || !hasContext()) return;
    GLfloat oldColor[4];
    GLfloat oldDepth = 1;
    GLint oldStencil = 0;
    glGetFloatv(GL_COLOR_CLEAR_VALUE, oldColor);
    glGetFloatv(GL_DEPTH_CLEAR_VALUE, &oldDepth);
    glGetIntegerv(GL_STENCIL_CLEAR_VALUE, &oldStencil);
    glClearColor(color.r, color.g, color.b, color.a);
    glClearDepth(depth);
    glClearStencil(stencil);
    glClear(flags & (GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT));
    glClearColor(oldColor[0], oldColor[1], oldColor[2], oldColor[3]);
    glClearDepth(oldDepth);
    glClearStencil(oldStencil);
  });
}

// The colour and flags stay in the members after the call, and an auto-drawing visit() repeats
// this clear each time. clear() sets them too, as it comes through here; clearDepth() and
// clearStencil() leave _clearFlags alone.
void RenderTexture::beginWithClear(float r, float g, float b, float a) {
  _clearColor = Color4F(r, g, b, a);
  _clearFlags = GL_COLOR_BUFFER_BIT;
  begin();
  queueClear(_clearFlags, _clearColor, _clearDepth, _clearStencil);
}

void RenderTexture::beginWithClear(float r, float g, float b, float a, float depthValue) {
  _clearColor = Color4F(r, g, b, a);
  _clearDepth = depthValue;
  _clearFlags = GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT;
  begin();
  queueClear(_clearFlags, _clearColor, _clearDepth, _clearStencil);
}

void RenderTexture::beginWithClear(float r, float g, float b, float a, float depthValue, int stencilValue) {
  _clearColor = Color4F(r, g, b, a);
  _clearDepth = depthValue;
  _clearStencil = stencilValue;
  _clearFlags = GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
  begin();
  queueClear(_clearFlags, _clearColor, _clearDepth, _clearStencil);
}

void RenderTexture::clear(float r, float g, float b, float a) {
  beginWithClear(r, g, b, a);
  end();
}

void RenderTexture::clearDepth(float depthValue) {
  _clearDepth = depthValue;
  begin();
  queueClear(GL_DEPTH_BUFFER_BIT, _clearColor, depthValue, _clearStencil);
  end();
}

void RenderTexture::clearStencil(int stencilValue) {
  _clearStencil = stencilValue;
  begin();
  queueClear(GL_STENCIL_BUFFER_BIT, _clearColor, _clearDepth, stencilValue);
  end();
}

void RenderTexture::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
  if (!_visible) return;
  const uint32_t flags = processParentFlags(parentTransform, parentFlags);
  const Mat4 transform = _modelViewTransform;
  if (!renderer) return;
  if (_autoDraw && isVisitableByVisitingCamera()) {
    // The children go into the texture (placed as children of this node),
    // then the texture shows through the sprite.
    begin();
    if (_clearFlags) queueClear(_clearFlags, _clearColor, _clearDepth, _clearStencil);
    sortAllChildren();
    // A copy of the list, since a child's visit may add or remove children while the loop runs.
    // The sprite is left out because it shows this texture, and drawing it here would read from
    // the target being written.
    Vector<Node*> children = _children;
    for (Node* child : children)
      if (child != _sprite) child->visit(renderer, transform, flags);
    // (holds of one walk: they make no suspects of loops of holds)
    children.clearCallHolds();
    end();
  }
  if (_sprite) {
    // Held: a child visited above may have replaced the sprite.
    Sprite* sprite = _sprite;
    sprite->retain();
    sprite->visit(renderer, transform, flags);
    sprite->endCallHold();
  }
}

// Returns an image that the caller owns and must release, or null on failure. It reads what the
// texture holds at the moment of the call, so saveToFile() calls it from a queued function, after
// the drawing queued earlier.
Image* RenderTexture::newImage(bool flipImage) {
  if (_pixelsWide <= 0 || _pixelsHigh <= 0 || !ensureFramebuffer()) return nullptr;
  const size_t row = static_cast<size_t>(_pixelsWide) * 4;
  std::unique_ptr<unsigned char[]> pixels(new (std::nothrow) unsigned char[row * _pixelsHigh]);
  if (!pixels) return nullptr;
  GLint oldFramebuffer = 0, oldPack = 4;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &oldFramebuffer);
  glGetIntegerv(GL_PACK_ALIGNMENT, &oldPack);
  glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
  // Rows must be packed tightly to fit the buffer. Under an alignment of 8, rows of 3 pixels (12
  // bytes) would start 16 bytes apart and run past its end.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, _pixelsWide, _pixelsHigh, GL_RGBA, GL_UNSIGNED_BYTE, pixels.get());
  glPixelStorei(GL_PACK_ALIGNMENT, oldPack);
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(oldFramebuffer));
  if (flipImage) {
    // GL's rows run bottom up; an image's top down.
    std::unique_ptr<unsigned char[]> line(new (std::nothrow) unsigned char[row]);
    if (!line) return nullptr;
    // Swaps rows from both ends towards the middle: of 5 rows, 0 with 4 and 1 with 3, while row 2
    // stays.
    for (int top = 0, bottom = _pixelsHigh - 1; top < bottom; ++top, --bottom) {
      memcpy(line.get(), pixels.get() + row * top, row);
      memcpy(pixels.get() + row * top, pixels.get() + row * bottom, row);
      memcpy(pixels.get() + row * bottom, line.get(), row);
    }
  }
  auto* image = new (std::nothrow) Image();
  if (!image || !image->initWithRawData(pixels.get(), static_cast<ssize_t>(row * _pixelsHigh), _pixelsWide,
                                        _pixelsHigh, 8)) {
    CC_SAFE_RELEASE(image);
    return nullptr;
  }
  return image;
}

Image* RenderTexture::createImage(bool flipImage) {
  Image* image = newImage(flipImage);
  if (image) image->autorelease();
  return image;
}

// Picks the format from the last dot onwards, in lower case: "shot.JPG" gives ".jpg" and a JPEG
// without alpha, while a name without a dot or with another ending is written as PNG. The file
// name itself is not changed.
bool RenderTexture::saveToFile(const std::string& fileName, bool isRGBA, SaveCallback callback) {
  size_t dot = fileName.rfind('.');
  std::string ext = dot == std::string::npos ? "" : fileName.substr(dot);
  for (char& c : ext) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  if (ext == ".jpg" || ext == ".jpeg") return saveToFile(fileName, Image::Format::JPG, false, std::move(callback));
  return saveToFile(fileName, Image::Format::PNG, isRGBA, std::move(callback));
}

// True means that the save is queued, not that the file exists. A failed write is only logged, and
// the callback runs only after a successful one.
bool RenderTexture::saveToFile(const std::string& fileName, Image::Format format, bool isRGBA,
                               SaveCallback callback) {
  if (format != Image::Format::PNG && format != Image::Format::JPG) {
    log("RenderTexture: only PNG and JPEG files can be saved");
    return false;
  }
  if (_pixelsWide <= 0 || _pixelsHigh <= 0) return false;
  if (!ensureFramebuffer()) {
    log("RenderTexture: nothing to save without a GL frame buffer");
    return false;
  }
  std::string fullPath = FileUtils::getInstance()->getWritablePath() + fileName;
  queue([this, format, isRGBA, fullPath, callback = std::move(callback)]() {
    Image* image = newImage(true);
    // The last argument asks for RGB without alpha: for JPEG, which has none, and for PNG when
    // isRGBA is false.
    bool ok = image && image->saveToFile(fullPath, format, format == Image::Format::JPG || !isRGBA);
    CC_SAFE_RELEASE(image);
    if (!ok) {
      log("RenderTexture: could not write \"%s\"", logName(fullPath).c_str());
      return;
    }
    if (!callback) return;
    // The texture stays alive until its callback has run (or been dropped).
    // The scheduler keeps it with the function it runs on the main thread.
    rootRetain(EngineRoot::kScheduler, this);
    std::shared_ptr<RenderTexture> keep(this, [](RenderTexture* t) { rootRelease(EngineRoot::kScheduler, t); });
    Director::getInstance()->getScheduler()->performFunctionInCocosThread(
        [keep, callback, fullPath]() { callback(keep.get(), fullPath); });
  });
  return true;
}

NS_CC_END
