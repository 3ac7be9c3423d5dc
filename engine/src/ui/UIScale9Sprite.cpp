// Scale9Sprite (declared in ui/UIScale9Sprite.h).
#include "ui/UIScale9Sprite.h"

#include <algorithm>
#include <cmath>

#include "../2d/ccSideWalks.h"
#include "2d/CCSpriteFrame.h"
#include "base/CCDirector.h"
#include "platform/CCCommon.h"
#include "renderer/CCRenderer.h"
#include "renderer/CCTexture2D.h"

// Draws one image as up to nine textured quads, so that its corners keep their size while the
// edges and middle stretch with the node. The create, init and update calls that bring in an image
// end in setImage, which records the region, trimming and blend mode and then derives the insets.
// Setters that change geometry only mark the quads dirty; draw asks getQuads, which rebuilds them
// when needed and refreshes their colours on every call. The gray state tints the vertices and
// swaps in a cached grayscale copy of the texture, so it needs no rebuild.
NS_CC_BEGIN
namespace ui {

namespace {

// A new sprite initialised by `init`, autoreleased, or null.
template <class Init>
Scale9Sprite* make(Init init) {
  // With nothrow a failed allocation yields null, and the && then keeps `init` from being called
  // on it.
  auto* sprite = new (std::nothrow) Scale9Sprite();
  return autoreleaseIf(sprite, sprite && init(sprite));
}

// Lengths of the three bands along one axis for a total `size`: the two
// ends keep theirs (shrunk in proportion when they do not fit), the middle
// takes the rest.
void bands(float first, float last, float size, float out[3]) {
  // In both branches the three lengths add up to `size`. With ends of 10 and 30 and a size of 20,
  // k is 0.5 and the bands become 5, 0 and 15; with a size of 100 they are 10, 60 and 30. The
  // `ends > 0` test keeps the division valid.
  float ends = first + last;
  if (ends > size && ends > 0) {
    float k = size / ends;
    out[0] = first * k;
    out[1] = 0;
    out[2] = last * k;
  } else {
    out[0] = first;
    out[1] = size - ends;
    out[2] = last;
  }
}

// Stops a NaN or infinite size, inset or offset from spreading into the vertex positions.
float finiteOrZero(float v) { return std::isfinite(v) ? v : 0.0f; }

// Integer weights that add up to 1000, with 500 added to round to nearest. Pure red gives (76245 +
// 500) / 1000 = 76, and white stays at exactly 255, so the cast cannot overflow.
GLubyte luminance(GLubyte r, GLubyte g, GLubyte b) {
  return static_cast<GLubyte>((299 * r + 587 * g + 114 * b + 500) / 1000);
}

// A grayscale RGBA copy of `source` (a reference for the caller), or null
// for a texture without readable pixels.
Texture2D* grayCopy(Texture2D* source) {
  int w = source->getPixelsWide(), h = source->getPixelsHigh();
  const Texture2D::PixelFormatInfo* info = Texture2D::getPixelFormatInfo(source->getPixelFormat());
  // The null result is a normal outcome that drawnTexture handles by showing the source texture
  // itself.
  if (w <= 0 || h <= 0 || source->getPixels().empty() || !info || info->compressed) return nullptr;
  std::vector<unsigned char> data(static_cast<size_t>(w) * h * 4);
  unsigned char* out = data.data();
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x, out += 4) {
      Color4B c = source->getPixelRGBA(x, y);
      out[0] = out[1] = out[2] = luminance(c.r, c.g, c.b);
      // Alpha is copied unchanged, so the gray copy keeps the shape and soft edges of the source.
      out[3] = c.a;
    }
  }
  auto* gray = new (std::nothrow) Texture2D();
  if (gray && gray->initWithData(data.data(), static_cast<ssize_t>(data.size()), Texture2D::PixelFormat::RGBA8888, w,
                                 h, source->getContentSizeInPixels()))
    return gray;
  // The object may exist although its initialisation failed; the reference from `new` has to be
  // dropped here, since the caller only gets null.
  if (gray) gray->release();
  return nullptr;
}

}  // namespace

// Succeeds without an image: the sprite starts with a zero size and draws nothing until it is
// given one.
Scale9Sprite* Scale9Sprite::create() {
  return make([](Scale9Sprite* s) { return s->init(); });
}
Scale9Sprite* Scale9Sprite::create(const std::string& file, const Rect& rect, const Rect& capInsets) {
  return make([&](Scale9Sprite* s) { return s->initWithFile(file, rect, capInsets); });
}
Scale9Sprite* Scale9Sprite::create(const Rect& capInsets, const std::string& file) {
  return make([&](Scale9Sprite* s) { return s->initWithFile(capInsets, file); });
}
Scale9Sprite* Scale9Sprite::create(const std::string& file, const Rect& rect) {
  return make([&](Scale9Sprite* s) { return s->initWithFile(file, rect); });
}
Scale9Sprite* Scale9Sprite::create(const std::string& file) {
  return make([&](Scale9Sprite* s) { return s->initWithFile(file); });
}
Scale9Sprite* Scale9Sprite::createWithSpriteFrame(SpriteFrame* spriteFrame) {
  return make([&](Scale9Sprite* s) { return s->initWithSpriteFrame(spriteFrame); });
}
Scale9Sprite* Scale9Sprite::createWithSpriteFrame(SpriteFrame* spriteFrame, const Rect& capInsets) {
  return make([&](Scale9Sprite* s) { return s->initWithSpriteFrame(spriteFrame, capInsets); });
}
Scale9Sprite* Scale9Sprite::createWithSpriteFrameName(const std::string& name) {
  return make([&](Scale9Sprite* s) { return s->initWithSpriteFrameName(name); });
}
Scale9Sprite* Scale9Sprite::createWithSpriteFrameName(const std::string& name, const Rect& capInsets) {
  return make([&](Scale9Sprite* s) { return s->initWithSpriteFrameName(name, capInsets); });
}

Scale9Sprite::Scale9Sprite() {
  setAnchorPoint(Vec2(0.5f, 0.5f));
  setCascadeColorEnabled(true);
  setCascadeOpacityEnabled(true);
}

Scale9Sprite::~Scale9Sprite() {
  _scale9Image.reset();
  _graySource.reset();
  _grayTexture.reset();
}

// --- initialisers ---------------------------------------------------------------------

bool Scale9Sprite::init() { return init(nullptr, Rect::ZERO, false, Rect::ZERO); }

bool Scale9Sprite::init(Sprite* sprite, const Rect& rect, const Rect& capInsets) {
  return init(sprite, rect, false, capInsets);
}

bool Scale9Sprite::init(Sprite* sprite, const Rect& rect, bool rotated, const Rect& capInsets) {
  // With an explicit region the untrimmed size is the region's own size and the offset is zero, so
  // the image counts as having no trimmed margin.
  Size original = rect.equals(Rect::ZERO) && sprite ? sprite->getContentSize() : rect.size;
  return init(sprite, rect, rotated, Vec2::ZERO, original, capInsets);
}

bool Scale9Sprite::init(Sprite* sprite, const Rect& rect, bool rotated, const Vec2& offset, const Size& originalSize,
                        const Rect& capInsets) {
  // Unlike updateWithSprite, a null sprite is accepted here and gives an empty but valid node.
  if (!Node::init()) return false;
  return setImage(sprite, rect, rotated, offset, originalSize, capInsets, false);
}

bool Scale9Sprite::updateWithSprite(Sprite* sprite, const Rect& rect, bool rotated, const Rect& capInsets) {
  Size original = rect.equals(Rect::ZERO) && sprite ? sprite->getContentSize() : rect.size;
  return updateWithSprite(sprite, rect, rotated, Vec2::ZERO, original, capInsets);
}

bool Scale9Sprite::updateWithSprite(Sprite* sprite, const Rect& rect, bool rotated, const Vec2& offset,
                                    const Size& originalSize, const Rect& capInsets) {
  // A null sprite is refused before anything changes, so the current image stays in place.
  if (!sprite) return false;
  return setImage(sprite, rect, rotated, offset, originalSize, capInsets, true);
}

// A zero `rect` takes the sprite's own region, rotation, untrimmed size and
// offset.
bool Scale9Sprite::setImage(Sprite* sprite, const Rect& rect, bool rotated, const Vec2& offset,
                            const Size& originalSize, const Rect& capInsets, bool keepSize) {
  // Must be worked out before the image and _originalSize are replaced below. A size counts as
  // chosen only if it differs from the old image's own: a 60x60 image stretched to 200x80 stays
  // 200x80 when a 90x90 one arrives, while a node still at 60x60 becomes 90x90.
  bool hadSize = keepSize && _scale9Image && !_contentSize.equals(_originalSize);
  // The sprite is kept aside (not a child): one that holds this scale-9
  // sprite is refused, it would keep it for ever.
  if (sprite && sidewalk::holds(sprite, this)) {
    // The refusal comes before the first assignment, so the previous image and its geometry
    // survive it.
    log("Scale9Sprite: a scale-9 sprite cannot show a sprite that holds it");
    return false;
  }
  _scale9Image = sprite;
  sidewalk::keepsInMember(this, sprite);
  if (sprite) {
    // In this case the `rotated`, `offset` and `originalSize` arguments are ignored.
    bool own = rect.equals(Rect::ZERO);
    _rect = own ? sprite->getTextureRect() : rect;
    _rotated = own ? sprite->isTextureRectRotated() : rotated;
    _originalSize = own ? sprite->getContentSize() : originalSize;
    _offset = offset;
    if (own) {
      // The sprite keeps where its region's lower left corner sits.
      const Vec2& corner = sprite->getOffsetPosition();
      // Turns the corner position into an offset from the centred position, the form rebuildQuads
      // expects. With an untrimmed width of 100, a region 60 wide and its corner at 25, centring
      // would put the corner at 20, so the offset is 5.
      _offset = Vec2(corner.x - (_originalSize.width - _rect.size.width) / 2,
                     corner.y - (_originalSize.height - _rect.size.height) / 2);
    }
    Texture2D* texture = sprite->getTexture();
    bool premultiplied = texture && texture->hasPremultipliedAlpha();
    // The blend mode and the colour handling must agree: with premultiplied texels vertexColor has
    // to multiply the opacity into the colour as well. Each new sprite sets both again, replacing
    // an earlier blend function.
    _blendFunc = premultiplied ? BlendFunc::ALPHA_PREMULTIPLIED : BlendFunc::ALPHA_NON_PREMULTIPLIED;
    _opacityModifyRGB = premultiplied;
  } else {
    _rect = Rect::ZERO;
    _rotated = false;
    _originalSize = Size::ZERO;
    _offset = Vec2::ZERO;
  }
  _capInsets = capInsets;
  // Has to follow the assignments of _rect and _originalSize, because the insets are measured
  // against domainSize.
  updateInsets();
  if (hadSize) {
    _quadsDirty = true;
  } else {
    setContentSize(_originalSize);
  }
  return true;
}

bool Scale9Sprite::initWithFile(const std::string& file, const Rect& rect, const Rect& capInsets) {
  // An empty name is not passed to Sprite::create; it takes the same logged failure path as a file
  // that does not load.
  Sprite* sprite = file.empty() ? nullptr : Sprite::create(file);
  if (!sprite) {
    log("Scale9Sprite: cannot load the image %s", logName(file).c_str());
    return false;
  }
  return init(sprite, rect, false, capInsets);
}

bool Scale9Sprite::initWithFile(const std::string& file, const Rect& rect) {
  return initWithFile(file, rect, Rect::ZERO);
}
// The argument order carries the meaning: a rectangle before the file name is the cap insets, one
// after it is the texture region.
bool Scale9Sprite::initWithFile(const Rect& capInsets, const std::string& file) {
  return initWithFile(file, Rect::ZERO, capInsets);
}
bool Scale9Sprite::initWithFile(const std::string& file) { return initWithFile(file, Rect::ZERO, Rect::ZERO); }

bool Scale9Sprite::initWithSpriteFrame(SpriteFrame* spriteFrame, const Rect& capInsets) {
  Sprite* sprite = spriteFrame ? Sprite::createWithSpriteFrame(spriteFrame) : nullptr;
  if (!sprite) return false;
  // The geometry comes from the frame itself, so a trimmed or rotated atlas entry keeps its
  // margins and orientation.
  return init(sprite, spriteFrame->getRect(), spriteFrame->isRotated(), spriteFrame->getOffset(),
              spriteFrame->getOriginalSize(), capInsets);
}

bool Scale9Sprite::initWithSpriteFrame(SpriteFrame* spriteFrame) { return initWithSpriteFrame(spriteFrame, Rect::ZERO); }

bool Scale9Sprite::initWithSpriteFrameName(const std::string& name, const Rect& capInsets) {
  SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
  if (!frame) {
    log("Scale9Sprite: no sprite frame named %s", logName(name).c_str());
    return false;
  }
  return initWithSpriteFrame(frame, capInsets);
}

bool Scale9Sprite::initWithSpriteFrameName(const std::string& name) { return initWithSpriteFrameName(name, Rect::ZERO); }

void Scale9Sprite::setSpriteFrame(SpriteFrame* spriteFrame, const Rect& capInsets) {
  Sprite* sprite = spriteFrame ? Sprite::createWithSpriteFrame(spriteFrame) : nullptr;
  // A null frame leaves the current image untouched. Otherwise a size that was set on the node
  // survives the change, as in updateWithSprite.
  if (!sprite) return;
  setImage(sprite, spriteFrame->getRect(), spriteFrame->isRotated(), spriteFrame->getOffset(),
           spriteFrame->getOriginalSize(), capInsets, true);
}

// The new scale-9 sprite refers to the same inner Sprite, not a copy of it. It starts at the
// image's untrimmed size; this node's stretched size, state, flips and rendering type are not
// carried over.
Scale9Sprite* Scale9Sprite::resizableSpriteWithCapInsets(const Rect& capInsets) const {
  Sprite* image = _scale9Image;
  Rect rect = _rect;
  bool rotated = _rotated;
  Vec2 offset = _offset;
  Size original = _originalSize;
  return make([&](Scale9Sprite* s) { return s->init(image, rect, rotated, offset, original, capInsets); });
}

// Leaves the content size and insets as they are. As no image remains, the next one set through
// updateWithSprite or setSpriteFrame brings its own size instead of keeping the old one.
void Scale9Sprite::resetRender() {
  _scale9Image.reset();
  _rect = Rect::ZERO;
  _rotated = false;
  _originalSize = Size::ZERO;
  _offset = Vec2::ZERO;
  _quadsDirty = true;
}

// --- insets, size, state ---------------------------------------------------------------

Size Scale9Sprite::domainSize() const {
  const Size& o = _originalSize;
  // Insets and source bands are measured in this untrimmed size. If it is zero, negative or not
  // finite, the region's size stands in, as if nothing had been trimmed.
  if (std::isfinite(o.width) && std::isfinite(o.height) && o.width > 0 && o.height > 0) return o;
  return _rect.size;
}

// The cap rectangle as four insets; zero means the middle third.
void Scale9Sprite::updateInsets() {
  Size domain = domainSize();
  float w = domain.width, h = domain.height;
  Rect caps = _capInsets;
  if (caps.equals(Rect::ZERO)) caps = Rect(w / 3, h / 3, w / 3, h / 3);
  _insetLeft = caps.origin.x;
  _insetTop = caps.origin.y;
  // Cap rectangles have their origin at the top left. For a 100x60 image and caps of (10, 20, 70,
  // 30) the insets are left 10, top 20, right 100 - 10 - 70 = 20 and bottom 60 - 20 - 30 = 10.
  // They may turn out negative or too large here; rebuildQuads clamps them.
  _insetRight = w - caps.origin.x - caps.size.width;
  _insetBottom = h - caps.origin.y - caps.size.height;
  _quadsDirty = true;
}

// The inverse of updateInsets: after one inset changes, the rectangle is computed again so both
// forms describe the same cut. For a width of 100, left 10 and right 20 give a cap width of 70.
void Scale9Sprite::applyInsets() {
  Size domain = domainSize();
  float w = domain.width, h = domain.height;
  _capInsets = Rect(_insetLeft, _insetTop, w - _insetLeft - _insetRight, h - _insetTop - _insetBottom);
  _quadsDirty = true;
}

void Scale9Sprite::setCapInsets(const Rect& capInsets) {
  _capInsets = capInsets;
  updateInsets();
}

void Scale9Sprite::setInsetLeft(float inset) {
  _insetLeft = inset;
  applyInsets();
}
void Scale9Sprite::setInsetTop(float inset) {
  _insetTop = inset;
  applyInsets();
}
void Scale9Sprite::setInsetRight(float inset) {
  _insetRight = inset;
  applyInsets();
}
void Scale9Sprite::setInsetBottom(float inset) {
  _insetBottom = inset;
  applyInsets();
}

void Scale9Sprite::setContentSize(const Size& size) {
  Node::setContentSize(size);
  // Target bands are computed from the content size, so the cached vertices no longer fit.
  _quadsDirty = true;
}

// No dirty mark is needed: getQuads recomputes the colour and drawnTexture checks the state each
// time they are called.
void Scale9Sprite::setState(State state) { _state = state; }

void Scale9Sprite::setRenderingType(RenderingType type) {
  _renderingType = type;
  _quadsDirty = true;
}

void Scale9Sprite::setFlippedX(bool flippedX) {
  _flippedX = flippedX;
  // Flipping is baked into the vertex positions, so the quads have to be built again.
  _quadsDirty = true;
}

void Scale9Sprite::setFlippedY(bool flippedY) {
  _flippedY = flippedY;
  _quadsDirty = true;
}

// --- slices ----------------------------------------------------------------------------------

// The displayed colour, grey (its luminance) in the gray state.
Color4B Scale9Sprite::vertexColor() const {
  Color3B c = _displayedColor;
  if (_state == State::GRAY) {
    GLubyte y = luminance(c.r, c.g, c.b);
    c = Color3B(y, y, y);
  }
  Color4B color(c.r, c.g, c.b, _displayedOpacity);
  if (_opacityModifyRGB) {
    // The product is computed as int and does not overflow a byte. A channel of 200 at opacity 128
    // becomes 25600 / 255 = 100, rounded down.
    color.r = static_cast<GLubyte>(color.r * _displayedOpacity / 255);
    color.g = static_cast<GLubyte>(color.g * _displayedOpacity / 255);
    color.b = static_cast<GLubyte>(color.b * _displayedOpacity / 255);
  }
  return color;
}

// Cuts the untrimmed image into a 3x3 grid, clips each cell to the region that really exists in
// the texture, and maps what is left into node space. Source measures run top down in points,
// while vertices use a y axis that points up.
void Scale9Sprite::rebuildQuads() {
  _quads.clear();
  // Cleared before the early returns, so an image that cannot be drawn leaves an empty list that
  // is not computed again until something marks it dirty.
  _quadsDirty = false;
  Texture2D* texture = _scale9Image ? _scale9Image->getTexture() : nullptr;
  if (!texture || texture->getPixelsWide() <= 0 || texture->getPixelsHigh() <= 0) return;
  float w = _rect.size.width, h = _rect.size.height;  // the region in the texture
  Size domain = domainSize();                         // the untrimmed image
  float ow = domain.width, oh = domain.height;
  // Written as !(x > 0) so that NaN is rejected along with zero and negative sizes.
  if (!(w > 0) || !(h > 0) || !(ow > 0) || !(oh > 0)) return;
  // The region's top left corner in the untrimmed image (top down).
  float rx = (ow - w) / 2 + finiteOrZero(_offset.x), ry = (oh - h) / 2 - finiteOrZero(_offset.y);

  // Source bands (untrimmed image, top down) and target bands (node space,
  // top down from the node's top).
  float srcX[3], srcY[3], dstX[3], dstY[3];
  float W = finiteOrZero(_contentSize.width), H = finiteOrZero(_contentSize.height);
  if (_renderingType == RenderingType::SLICE) {
    // Left is clamped first and right gets only what remains, so the bands never exceed the image
    // and the upper bound never falls below zero. With a width of 60, insets of 40 and 30 become
    // 40 and 20, leaving no middle band.
    float l = std::clamp(finiteOrZero(_insetLeft), 0.0f, ow), r = std::clamp(finiteOrZero(_insetRight), 0.0f, ow - l);
    float t = std::clamp(finiteOrZero(_insetTop), 0.0f, oh), b = std::clamp(finiteOrZero(_insetBottom), 0.0f, oh - t);
    srcX[0] = l, srcX[1] = ow - l - r, srcX[2] = r;
    srcY[0] = t, srcY[1] = oh - t - b, srcY[2] = b;
    bands(l, r, W, dstX);
    float rows[3];
    bands(b, t, H, rows);  // bottom, middle, top
    dstY[0] = rows[2], dstY[1] = rows[1], dstY[2] = rows[0];
  } else {
    // Outside slice mode only the middle cell has a size; the loop skips the other eight, leaving
    // at most one quad stretched over the whole node.
    srcX[0] = srcX[2] = srcY[0] = srcY[2] = 0;
    srcX[1] = ow, srcY[1] = oh;
    dstX[0] = dstX[2] = dstY[0] = dstY[2] = 0;
    dstX[1] = W, dstY[1] = H;
  }

  // The region is given in points but the texture size in pixels, so positions are scaled before
  // dividing by the atlas size.
  float scale = Director::getInstance()->getContentScaleFactor();
  if (!(scale > 0)) scale = 1;
  float atlasW = static_cast<float>(texture->getPixelsWide()), atlasH = static_cast<float>(texture->getPixelsHigh());
  float x0 = _rect.origin.x * scale, y0 = _rect.origin.y * scale;
  // Texture coordinates of the point (u, v) of the untrimmed image, in points
  // from its top left corner.
  auto tex = [&](float u, float v) {
    u = (u - rx) * scale, v = (v - ry) * scale;
    // A rotated region lies in the atlas turned a quarter clockwise, taking h across and w down.
    // At scale 1, with origin (100, 50), w 40 and h 20, the region's top left corner maps to (120,
    // 50), its top right to (120, 90) and its bottom left to (100, 50).
    if (_rotated) return Tex2F((x0 + (h * scale - v)) / atlasW, (y0 + u) / atlasH);
    return Tex2F((x0 + u) / atlasW, (y0 + v) / atlasH);
  };
  // Where each band starts.
  float srcX0[3] = {0, srcX[0], srcX[0] + srcX[1]}, srcY0[3] = {0, srcY[0], srcY[0] + srcY[1]};
  float dstX0[3] = {0, dstX[0], dstX[0] + dstX[1]}, dstY0[3] = {0, dstY[0], dstY[0] + dstY[1]};
  Color4B color = vertexColor();
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      // Skipping empty source bands also protects the divisions by srcX and srcY below.
      if (!(srcX[col] > 0) || !(srcY[row] > 0) || !(dstX[col] > 0) || !(dstY[row] > 0)) continue;
      // The part of the cell the region covers (all of it when untrimmed).
      float u0 = std::max(srcX0[col], rx), u1 = std::min(srcX0[col] + srcX[col], rx + w);
      float v0 = std::max(srcY0[row], ry), v1 = std::min(srcY0[row] + srcY[row], ry + h);
      // A cell that lies wholly in the trimmed margin has no texels and produces no quad.
      if (!(u1 > u0) || !(v1 > v0)) continue;
      float kx = dstX[col] / srcX[col], ky = dstY[row] / srcY[row];
      // A trimmed margin stretches along with its band. If a source band starts at 20 and is 20
      // wide, its target starts at 20 and is 60 wide, and the region begins at 25, then kx is 3
      // and left is 20 + 5 * 3 = 35.
      float left = dstX0[col] + (u0 - srcX0[col]) * kx, right = dstX0[col] + (u1 - srcX0[col]) * kx;
      float top = H - (dstY0[row] + (v0 - srcY0[row]) * ky), bottom = H - (dstY0[row] + (v1 - srcY0[row]) * ky);
      // Only positions are mirrored, not texture coordinates, so each cell moves to the opposite
      // side and its content is reversed too. After this `left` may be the larger value.
      if (_flippedX) left = W - left, right = W - right;
      if (_flippedY) top = H - top, bottom = H - bottom;
      V3F_C4B_T2F_Quad quad;
      quad.tl.vertices = Vec3(left, top, 0);
      quad.tr.vertices = Vec3(right, top, 0);
      quad.bl.vertices = Vec3(left, bottom, 0);
      quad.br.vertices = Vec3(right, bottom, 0);
      quad.tl.texCoords = tex(u0, v0);
      quad.tr.texCoords = tex(u1, v0);
      quad.bl.texCoords = tex(u0, v1);
      quad.br.texCoords = tex(u1, v1);
      quad.tl.colors = quad.tr.colors = quad.bl.colors = quad.br.colors = color;
      _quads.push_back(quad);
    }
  }
}

// The colour is written on every call because the displayed colour, opacity and state can change
// without marking the quads dirty. The returned reference is to the member list, whose contents
// change at the next rebuild.
const std::vector<V3F_C4B_T2F_Quad>& Scale9Sprite::getQuads() {
  if (_quadsDirty) rebuildQuads();
  Color4B color = vertexColor();
  for (auto& quad : _quads) quad.tl.colors = quad.tr.colors = quad.bl.colors = quad.br.colors = color;
  return _quads;
}

Texture2D* Scale9Sprite::drawnTexture() {
  Texture2D* texture = _scale9Image ? _scale9Image->getTexture() : nullptr;
  if (!texture || _state != State::GRAY) return texture;
  // The source is remembered even when no copy could be made, so a failed conversion is not
  // repeated each frame. The original texture is then drawn, and only the vertex tint is gray.
  if (_graySource != texture) {
    _grayTexture.reset();
    _graySource = texture;
    // A copy of its own: the member takes the reference it comes with.
    Texture2D* gray = grayCopy(texture);
    _grayTexture = gray;
    if (gray) gray->release();
  }
  return _grayTexture ? _grayTexture.get() : texture;
}

void Scale9Sprite::draw(Renderer* renderer, const Mat4& transform, uint32_t) {
  if (!renderer || !_scale9Image) return;
  const auto& quads = getQuads();
  // The renderer receives a pointer into _quads rather than a separate list, and the state picks
  // the texture at this moment, after the quads are ready.
  if (!quads.empty()) renderer->addQuads(drawnTexture(), _blendFunc, quads.data(), quads.size(), transform);
}

}  // namespace ui
NS_CC_END
