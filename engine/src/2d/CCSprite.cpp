/*
 * Draws textured rectangles, either one by one or many together as a batch. A Sprite folds its
 * rectangle, offset, flips and colour into _quad, in its own coordinates, and draw() hands that
 * quad to the renderer with the node's transform. Under a SpriteBatchNode the sprite draws nothing
 * itself: the batch lists its sprites, nested ones too, in _descendants, and _atlasIndex names
 * each one's slot in the shared TextureAtlas. A visit of the batch sorts that list if it was
 * marked, writes the quads into their slots in batch coordinates and draws them together. List
 * order, slot order and _atlasIndex must stay in step.
 */
#include "2d/CCSprite.h"

#include "CCCreateSupport.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <typeinfo>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "2d/CCAnimation.h"
#include "2d/CCSpriteFrame.h"
#include "base/CCDirector.h"
#include "platform/CCCommon.h"
#include "renderer/CCGLProgram.h"
#include "renderer/CCRenderState.h"
#include "renderer/CCRenderer.h"
#include "renderer/CCTexture2D.h"
#include "renderer/CCTextureAtlas.h"

NS_CC_BEGIN

namespace {

float contentScale() {
  float scale = Director::getInstance()->getContentScaleFactor();
  return scale > 0.0f ? scale : 1.0f;
}

// The node as a sprite, or null (a cheap test for plain sprites first).
inline Sprite* asSprite(Node* node) {
  // Only an exact Sprite passes the typeid() test; subclasses go through the dynamic_cast.
  // appendChild() and removeSpriteFromAtlas() accept the null result, so children that are no
  // sprites are passed over.
  if (node && typeid(*node) == typeid(Sprite)) return static_cast<Sprite*>(node);
  return dynamic_cast<Sprite*>(node);
}

// The most quads an atlas is made for up front (more grow on demand), and
// the largest capacity accepted at all.
constexpr ssize_t kReservedQuads = 4096;
constexpr ssize_t kMaxCapacity = 1 << 24;

// The identity times `m` into `out`, bit for bit what the product gives,
// without its multiplications: in each column a -0 stays -0 only when every
// entry of the column has its sign set (the product's 0 x entry terms are
// all -0 then), else it becomes +0; the other entries stay. False (nothing
// written) when an entry is not finite (0 times it is not a number).
inline bool identityTimes(const Mat4& m, Mat4* out) {
#if defined(__SSE2__)
  // The mask covers the exponent bits of a float. All of them set means infinity or not-a-number,
  // so one integer compare per column finds both kinds.
  const __m128i exponent = _mm_set1_epi32(0x7f800000);
  __m128 columns[4];
  __m128i infinite = _mm_setzero_si128();
  for (int c = 0; c < 4; ++c) {
    columns[c] = _mm_loadu_ps(m.m + 4 * c);
    const __m128i bits = _mm_castps_si128(columns[c]);
    infinite = _mm_or_si128(infinite, _mm_cmpeq_epi32(_mm_and_si128(bits, exponent), exponent));
  }
  if (_mm_movemask_epi8(infinite) != 0) return false;
  for (int c = 0; c < 4; ++c) {
    // 0xf means that all four sign bits of the column are set. Adding -0 leaves -0 as it is,
    // adding +0 turns it into +0, and neither changes another finite value. So (-0, -1, -2, -3)
    // stays, and (-0, 1, 0, 0) becomes (0, 1, 0, 0).
    const float zero = _mm_movemask_ps(columns[c]) == 0xf ? -0.0f : 0.0f;
    _mm_storeu_ps(out->m + 4 * c, _mm_add_ps(columns[c], _mm_set1_ps(zero)));
  }
  return true;
#else
  for (float f : m.m) {
    if (!std::isfinite(f)) return false;
  }
  for (int c = 0; c < 16; c += 4) {
    const bool allSigned = std::signbit(m.m[c]) && std::signbit(m.m[c + 1]) && std::signbit(m.m[c + 2]) &&
                           std::signbit(m.m[c + 3]);
    for (int i = c; i < c + 4; ++i) out->m[i] = m.m[i] + (allSigned ? -0.0f : 0.0f);
  }
  return true;
#endif
}

// The corners of the rectangle (x1, y1)-(x2, y2) through `t` (x, y, 0, 1)
// into `out`'s positions; colours and texture coordinates from `in`.
inline void transformRect(const Mat4& t, float x1, float y1, float x2, float y2, const V3F_C4B_T2F_Quad& in,
                          V3F_C4B_T2F_Quad* out) {
#if defined(__SSE2__)
  // Each corner's (m0 x + m4 y) + m12 and so on, the same sums as below:
  // the four products are shared by the corners.
  const __m128 c0 = _mm_loadu_ps(t.m), c1 = _mm_loadu_ps(t.m + 4), c3 = _mm_loadu_ps(t.m + 12);
  // x1, x2, y1 and y2 each scale one column of the matrix, which gives the four products. z is 0
  // for a local quad, so the third column drops out; w is 1, so the fourth is added as it stands.
  const __m128 px1 = _mm_mul_ps(c0, _mm_set1_ps(x1)), px2 = _mm_mul_ps(c0, _mm_set1_ps(x2)),
               py1 = _mm_mul_ps(c1, _mm_set1_ps(y1)), py2 = _mm_mul_ps(c1, _mm_set1_ps(y2));
  auto corner = [&c3](const V3F_C4B_T2F& from, V3F_C4B_T2F& to, __m128 px, __m128 py) {
    const __m128 r = _mm_add_ps(_mm_add_ps(px, py), c3);
    // Loads 16 bytes: three floats of position and the four colour bytes behind them, so
    // V3F_C4B_T2F must keep the colour straight after the position. The colour only passes through
    // shuffles, not arithmetic, which keeps its bits.
    const __m128 v = _mm_loadu_ps(&from.vertices.x);            // the colour is its last lane
    const __m128 high = _mm_unpackhi_ps(r, v);                  // r.z, -, -, the colour
    _mm_storeu_ps(&to.vertices.x, _mm_shuffle_ps(r, high, _MM_SHUFFLE(3, 0, 1, 0)));
    to.texCoords = from.texCoords;
  };
  corner(in.bl, out->bl, px1, py1);
  corner(in.br, out->br, px2, py1);
  corner(in.tl, out->tl, px1, py2);
  corner(in.tr, out->tr, px2, py2);
#else
  *out = in;
  const float* m = t.m;
  auto corner = [m](float x, float y, Vec3& to) {
    to.x = m[0] * x + m[4] * y + m[12];
    to.y = m[1] * x + m[5] * y + m[13];
    to.z = m[2] * x + m[6] * y + m[14];
  };
  corner(x1, y1, out->bl.vertices);
  corner(x2, y1, out->br.vertices);
  corner(x1, y2, out->tl.vertices);
  corner(x2, y2, out->tr.vertices);
#endif
}

}  // namespace

// --- Sprite: creation ------------------------------------------------------------------

Sprite* Sprite::create() {
  auto* sprite = new Sprite();
  return finishCreate(sprite, sprite->init());
}

Sprite* Sprite::create(const std::string& filename) {
  auto* sprite = new Sprite();
  return finishCreate(sprite, sprite->initWithFile(filename));
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
  auto* sprite = new Sprite();
  return finishCreate(sprite, sprite->initWithTexture(texture));
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
  auto* sprite = new Sprite();
  return finishCreate(sprite, sprite->initWithTexture(texture, rect, rotated));
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* spriteFrame) {
  auto* sprite = new Sprite();
  return finishCreate(sprite, sprite->initWithSpriteFrame(spriteFrame));
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& spriteFrameName) {
  auto* sprite = new Sprite();
  return finishCreate(sprite, sprite->initWithSpriteFrameName(spriteFrameName));
}

Sprite::Sprite() {
  _quad = V3F_C4B_T2F_Quad();
  _anchorPoint = Vec2(0.5f, 0.5f);
}

void Sprite::replaceHeldTexture(Texture2D* texture) { _textureHold.replace(_texture, texture); }

// (few sprites have a material: declared by count)
void Sprite::replaceHeldMaterial(Material* material) {
  if (material == _material) return;
  if (material) takeHold(this, material);
  Material* old = _material;
  _material = material;
  // Let go last, when _material already points to the new one, since this may destroy the old
  // material.
  if (old) letGoHold(this, old);
}

// (the frame and the atlas go with their members)
Sprite::~Sprite() {
  // The batch's destructor writes to the sprites in _boundSprites, so a sprite that goes first
  // must leave the set.
  if (_batchNode) _batchNode->_boundSprites.erase(this);
  replaceHeldTexture(nullptr);
  if (_material) replaceHeldMaterial(nullptr);
}

void Sprite::setMaterial(Material* material) {
  if (material == _material) return;
  replaceHeldMaterial(material);
}

bool Sprite::init() { return initWithTexture(nullptr, Rect::ZERO); }

bool Sprite::initWithTexture(Texture2D* texture) {
  Rect rect = Rect::ZERO;
  if (texture) rect.size = texture->getContentSize();
  return initWithTexture(texture, rect, false);
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect) { return initWithTexture(texture, rect, false); }

// The init methods of Sprite all end here. The frame, offset, flips and old texture are cleared
// first, so values from an earlier init do not reach the new rectangle.
bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
  if (!Node::init()) return false;
  _dirty = false;
  _opacityModifyRGB = true;
  _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
  _flippedX = _flippedY = false;
  setAnchorPoint(Vec2(0.5f, 0.5f));
  _offsetPosition = Vec2::ZERO;
  _unflippedOffsetPositionFromCenter = Vec2::ZERO;
  _quad = V3F_C4B_T2F_Quad();
  _spriteFrame.reset();
  replaceHeldTexture(nullptr);
  updateColor();
  // The texture comes before the rectangle: setTextureCoords() divides by the texture's size in
  // pixels and does nothing without a texture.
  setTexture(texture);
  setTextureRect(rect, rotated, rect.size);
  return true;
}

bool Sprite::initWithFile(const std::string& filename) {
  if (filename.empty()) return false;
  Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(filename);
  if (!texture) return false;
  Rect rect = Rect::ZERO;
  rect.size = texture->getContentSize();
  if (!initWithTexture(texture, rect, false)) return false;
  _fileName = filename;
  _fileType = 0;
  return true;
}

bool Sprite::initWithFile(const std::string& filename, const Rect& rect) {
  if (filename.empty()) return false;
  Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(filename);
  if (!texture || !initWithTexture(texture, rect, false)) return false;
  _fileName = filename;
  _fileType = 0;
  return true;
}

bool Sprite::initWithSpriteFrame(SpriteFrame* spriteFrame) {
  if (!spriteFrame) return false;
  spriteFrame->retain();  // the init below may drop the only other reference
  bool ok = initWithTexture(spriteFrame->getTexture(), spriteFrame->getRect(), spriteFrame->isRotated());
  // Must follow initWithTexture(), which clears _spriteFrame and the offset. This sets both from
  // the frame, and the content size from the frame's original size.
  if (ok) setSpriteFrame(spriteFrame);
  spriteFrame->release();
  return ok;
}

bool Sprite::initWithSpriteFrameName(const std::string& spriteFrameName) {
  SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(spriteFrameName);
  if (!frame) {
    log("Sprite: no sprite frame named %s", logName(spriteFrameName).c_str());
    return false;
  }
  if (!initWithSpriteFrame(frame)) return false;
  _fileName = spriteFrameName;
  _fileType = 1;
  return true;
}

bool Sprite::initWithPolygon(const PolygonInfo& info) {
  Texture2D* texture = info.filename.empty()
                           ? nullptr
                           : Director::getInstance()->getTextureCache()->addImage(info.filename);
  if (!texture) return false;
  if (!initWithTexture(texture, info.rect, false)) return false;
  _polyInfo = info;
  return true;
}

// --- Sprite: texture and rectangle -------------------------------------------------------

void Sprite::setTexture(Texture2D* texture) {
  // An atlas has one texture for all its quads, so a batched sprite cannot switch alone; its old
  // texture stays.
  if (_batchNode && texture != _batchNode->getTexture()) {
    log("Sprite: a batched sprite must use its batch node's texture");
    return;
  }
  if (texture != _texture) replaceHeldTexture(texture);
  // Runs even when the texture is the same, so a blend function set by hand is replaced by the one
  // that fits the texture.
  updateBlendFunc();
}

void Sprite::setTexture(const std::string& filename) {
  Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(filename);
  setTexture(texture);
  if (texture != _texture) return;  // refused by the batch
  _unflippedOffsetPositionFromCenter = Vec2::ZERO;
  Rect rect = Rect::ZERO;
  if (texture) rect.size = texture->getContentSize();
  setTextureRect(rect);
}

// The blend function and _opacityModifyRGB must agree. With premultiplied alpha the texture's
// colours already carry their alpha, so updateColor() multiplies the opacity into the vertex
// colour too; otherwise the blend does that multiplication and the colour is left alone. No
// texture counts as not premultiplied.
void Sprite::updateBlendFunc() {
  if (_batchNode) return;  // the batch's blend function applies
  if (!_texture || !_texture->hasPremultipliedAlpha()) {
    _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
    setOpacityModifyRGB(false);
  } else {
    _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    setOpacityModifyRGB(true);
  }
}

void Sprite::setTextureRect(const Rect& rect) { setTextureRect(rect, false, rect.size); }

// rect is the part of the texture to show, in points; untrimmedSize becomes the content size. The
// rectangle is centred in it, then moved by the offset. With 100 x 80 untrimmed, a rect of 60 x 40
// and an offset of (5, -10), _offsetPosition is (5 + 20, -10 + 20) = (25, 10) and the quad reaches
// to (85, 50). Flipped in x, it starts at -5 + 20 = 15 instead.
void Sprite::setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize) {
  _rectRotated = rotated;
  setContentSize(untrimmedSize);
  setVertexRect(rect);
  setTextureCoords(rect);
  Vec2 relativeOffset = _unflippedOffsetPositionFromCenter;
  if (_flippedX) relativeOffset.x = -relativeOffset.x;
  if (_flippedY) relativeOffset.y = -relativeOffset.y;
  _offsetPosition.x = relativeOffset.x + (_contentSize.width - _rect.size.width) / 2;
  _offsetPosition.y = relativeOffset.y + (_contentSize.height - _rect.size.height) / 2;
  updateLocalVertices();
  if (_batchNode) setDirty(true);
}

void Sprite::setVertexRect(const Rect& rect) { _rect = rect; }

void Sprite::updateLocalVertices() {
  float x1 = _offsetPosition.x, y1 = _offsetPosition.y;
  float x2 = x1 + _rect.size.width, y2 = y1 + _rect.size.height;
  _quad.bl.vertices = Vec3(x1, y1, 0);
  _quad.br.vertices = Vec3(x2, y1, 0);
  _quad.tl.vertices = Vec3(x1, y2, 0);
  _quad.tr.vertices = Vec3(x2, y2, 0);
}

// Turns points into pixels and then into fractions of the texture's size, with y counted down from
// the top of the sheet; an unflipped sprite's bottom corners so get the larger value. Without a
// texture, or with an empty one, the old coordinates stay.
void Sprite::setTextureCoords(const Rect& rectInPoints) {
  if (!_texture) return;
  float scale = contentScale();
  Rect rect(rectInPoints.origin.x * scale, rectInPoints.origin.y * scale, rectInPoints.size.width * scale,
            rectInPoints.size.height * scale);
  float atlasWidth = static_cast<float>(_texture->getPixelsWide());
  float atlasHeight = static_cast<float>(_texture->getPixelsHigh());
  if (atlasWidth <= 0 || atlasHeight <= 0) return;
  float left, right, top, bottom;
  if (_rectRotated) {
    // Stored 90 degrees clockwise in the sheet.
    left = rect.origin.x / atlasWidth;
    // The picture lies on its side, so its height runs along the sheet's x and its width along y.
    // A 30 x 50 rect at (10, 20) in a 100 x 100 texture, at scale 1, covers x 0.1 to 0.6 and y 0.2
    // to 0.5. For the same reason a flip in x swaps top and bottom here.
    right = (rect.origin.x + rect.size.height) / atlasWidth;
    top = rect.origin.y / atlasHeight;
    bottom = (rect.origin.y + rect.size.width) / atlasHeight;
    if (_flippedX) std::swap(top, bottom);
    if (_flippedY) std::swap(left, right);
    _quad.bl.texCoords = Tex2F(left, top);
    _quad.br.texCoords = Tex2F(left, bottom);
    _quad.tl.texCoords = Tex2F(right, top);
    _quad.tr.texCoords = Tex2F(right, bottom);
  } else {
    left = rect.origin.x / atlasWidth;
    right = (rect.origin.x + rect.size.width) / atlasWidth;
    top = rect.origin.y / atlasHeight;
    bottom = (rect.origin.y + rect.size.height) / atlasHeight;
    if (_flippedX) std::swap(left, right);
    if (_flippedY) std::swap(top, bottom);
    _quad.bl.texCoords = Tex2F(left, bottom);
    _quad.br.texCoords = Tex2F(right, bottom);
    _quad.tl.texCoords = Tex2F(left, top);
    _quad.tr.texCoords = Tex2F(right, top);
  }
}

void Sprite::setFlippedX(bool flippedX) {
  if (_flippedX == flippedX) return;
  _flippedX = flippedX;
  setTextureRect(_rect, _rectRotated, _contentSize);
}

void Sprite::setFlippedY(bool flippedY) {
  if (_flippedY == flippedY) return;
  _flippedY = flippedY;
  setTextureRect(_rect, _rectRotated, _contentSize);
}

// --- Sprite: frames -------------------------------------------------------------------------

void Sprite::setSpriteFrame(const std::string& spriteFrameName) {
  SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(spriteFrameName);
  if (!frame) {
    log("Sprite: no sprite frame named %s", logName(spriteFrameName).c_str());
    return;
  }
  setSpriteFrame(frame);
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
  if (!frame) return;
  _spriteFrame = frame;
  _unflippedOffsetPositionFromCenter = frame->getOffset();
  Texture2D* texture = frame->getTexture();
  // Only for another texture: setTexture() picks the blend function anew, and this way frames of
  // one sheet keep a blend set by hand.
  if (texture != _texture) setTexture(texture);
  _rectRotated = frame->isRotated();
  setTextureRect(frame->getRect(), _rectRotated, frame->getOriginalSize());
  if (frame->hasAnchorPoint()) setAnchorPoint(frame->getAnchorPoint());
}

// Returns the stored frame while it still matches what is shown. After a change through
// setTextureRect() or setTexture(), a new frame is made from the current values, turned from
// points into pixels (at a scale of 2, 10 x 20 points become 20 x 40), and stored in place of the
// old one.
SpriteFrame* Sprite::getSpriteFrame() {
  if (_spriteFrame && isFrameDisplayed(_spriteFrame)) return _spriteFrame;
  float s = contentScale();
  SpriteFrame* frame = SpriteFrame::createWithTexture(
      _texture, Rect(_rect.origin.x * s, _rect.origin.y * s, _rect.size.width * s, _rect.size.height * s),
      _rectRotated, _unflippedOffsetPositionFromCenter * s, Size(_contentSize.width * s, _contentSize.height * s));
  _spriteFrame = frame;
  return frame;
}

// Compares with the unflipped offset, so flipping a sprite does not change the answer.
bool Sprite::isFrameDisplayed(SpriteFrame* frame) const {
  if (!frame) return false;
  return frame->getRect().equals(_rect) && frame->getTexture() == _texture &&
         frame->getOffset().equals(_unflippedOffsetPositionFromCenter);
}

void Sprite::setDisplayFrameWithAnimationName(const std::string& animationName, ssize_t frameIndex) {
  Animation* animation = AnimationCache::getInstance()->getAnimation(animationName);
  if (!animation) {
    log("Sprite: no animation named %s", logName(animationName).c_str());
    return;
  }
  const Vector<AnimationFrame*>& frames = animation->getFrames();
  if (frameIndex < 0 || static_cast<size_t>(frameIndex) >= frames.size()) {
    log("Sprite: animation %s has no frame %zd", logName(animationName).c_str(), frameIndex);
    return;
  }
  setSpriteFrame(frames.at(static_cast<size_t>(frameIndex))->getSpriteFrame());
}

// --- Sprite: colour -------------------------------------------------------------------------

void Sprite::updateColor() {
  // Starts from the displayed colour each time, not from the last result, so repeated calls do not
  // darken the quad. With red 200 and opacity 128 the premultiplied red is 200 * 128 / 255 = 100,
  // cut down to a whole number; alpha stays 128.
  Color4B color(_displayedColor.r, _displayedColor.g, _displayedColor.b, _displayedOpacity);
  if (_opacityModifyRGB) {
    color.r = static_cast<GLubyte>(color.r * _displayedOpacity / 255);
    color.g = static_cast<GLubyte>(color.g * _displayedOpacity / 255);
    color.b = static_cast<GLubyte>(color.b * _displayedOpacity / 255);
  }
  _quad.bl.colors = _quad.br.colors = _quad.tl.colors = _quad.tr.colors = color;
  if (_batchNode) setDirty(true);
}

void Sprite::updateDisplayedColor(const Color3B& parentColor) {
  Node::updateDisplayedColor(parentColor);
  updateColor();
}

void Sprite::updateDisplayedOpacity(GLubyte parentOpacity) {
  Node::updateDisplayedOpacity(parentOpacity);
  updateColor();
}

void Sprite::setOpacityModifyRGB(bool modify) {
  if (_opacityModifyRGB == modify) return;
  _opacityModifyRGB = modify;
  updateColor();
}

void Sprite::setRotationSkewX(float rotationX) {
  Node::setRotationSkewX(rotationX);
  if (_batchNode) setDirty(true);
}

void Sprite::setRotationSkewY(float rotationY) {
  Node::setRotationSkewY(rotationY);
  if (_batchNode) setDirty(true);
}

void Sprite::setVisible(bool visible) {
  Node::setVisible(visible);
  if (_batchNode) setDirty(true);
}

// --- Sprite: batch node ---------------------------------------------------------------------

void Sprite::setBatchNode(SpriteBatchNode* batchNode) {
  // The batch does not own the sprite's link to it: it clears the links of
  // its sprites when it goes.
  if (_batchNode != batchNode) {
    // _boundSprites lists the sprites that point at a batch, so the sets and the link change
    // together: the old batch forgets the sprite before the new one learns of it.
    if (_batchNode) _batchNode->_boundSprites.erase(this);
    if (batchNode) batchNode->_boundSprites.insert(this);
  }
  _batchNode = batchNode;
  if (!batchNode) {
    // An index only means something in the batch it came from. A caller that still needs it must
    // read it before this call, as removeSpriteFromAtlas() does.
    _atlasIndex = INDEX_NOT_INITIALIZED;
    setTextureAtlas(nullptr);
    updateLocalVertices();
  } else {
    setTextureAtlas(batchNode->getTextureAtlas());
  }
}

void Sprite::setTextureAtlas(TextureAtlas* textureAtlas) {
  if (textureAtlas == _textureAtlas) return;
  _textureAtlas = textureAtlas;
}

// toBatch is applied to the local rectangle each time, not to the slot's old corners, so rounding
// errors do not add up from frame to frame. _quad itself keeps its local corners.
void Sprite::updateQuadInBatch(const Mat4& toBatch, bool visible) {
  _dirty = false;
  // The index must name a quad in use, as the slot is written through a raw pointer.
  if (!_textureAtlas || _atlasIndex < 0 || _atlasIndex >= _textureAtlas->getTotalQuads()) return;
  // Straight into the sprite's slot of the atlas.
  V3F_C4B_T2F_Quad* quad = _textureAtlas->getQuads() + _atlasIndex;
  if (!visible) {
    *quad = _quad;
    // Four corners at one point cover no pixels. The slot itself stays taken, so hiding a sprite
    // moves no other index.
    quad->bl.vertices = quad->br.vertices = quad->tl.vertices = quad->tr.vertices = Vec3(0, 0, 0);
    return;
  }
  const float x1 = _offsetPosition.x, y1 = _offsetPosition.y;
  transformRect(toBatch, x1, y1, x1 + _rect.size.width, y1 + _rect.size.height, _quad, quad);
}

bool Sprite::acceptsBatchChild(Node* child) const {
  auto* sprite = dynamic_cast<Sprite*>(child);
  if (!sprite) {
    log("Sprite: a batched sprite only takes sprites as children");
    return false;
  }
  if (sprite->getTexture() != _batchNode->getTexture()) {
    log("Sprite: a batched sprite's children must use the batch's texture");
    return false;
  }
  return true;
}

void Sprite::addChild(Node* child, int localZOrder, int tag) {
  if (!child) return;
  if (_batchNode && !acceptsBatchChild(child)) return;
  Node::addChild(child, localZOrder, tag);
  // Only a child that Node::addChild() really took gets a slot. The static_cast relies on the
  // dynamic_cast in acceptsBatchChild().
  if (_batchNode && child->getParent() == this) _batchNode->appendChild(static_cast<Sprite*>(child));
}

void Sprite::addChild(Node* child, int localZOrder, const std::string& name) {
  if (!child) return;
  if (_batchNode && !acceptsBatchChild(child)) return;
  Node::addChild(child, localZOrder, name);
  if (_batchNode && child->getParent() == this) _batchNode->appendChild(static_cast<Sprite*>(child));
}

void Sprite::removeChild(Node* child, bool cleanup) {
  if (!child || child->getParent() != this) return;
  // Nodes that were its children before it joined the batch are no sprites.
  if (_batchNode) _batchNode->removeSpriteFromAtlas(asSprite(child));
  Node::removeChild(child, cleanup);
}

void Sprite::removeAllChildrenWithCleanup(bool cleanup) {
  if (_batchNode) {
    Vector<Node*> children = _children;
    for (Node* child : children) _batchNode->removeSpriteFromAtlas(asSprite(child));
  }
  Node::removeAllChildrenWithCleanup(cleanup);
}

void Sprite::reorderChild(Node* child, int localZOrder) {
  if (!child || child->getParent() != this) return;
  Node::reorderChild(child, localZOrder);
  // The child's whole subtree may change its place in the batch's draw order, so the batch must
  // sort again at its next visit.
  if (_batchNode) _batchNode->reorderBatch(true);
}

// --- Sprite: drawing ------------------------------------------------------------------------

void Sprite::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
  // A batched sprite is drawn by its batch from the atlas; drawing it here too would show it
  // twice.
  if (!renderer || !_texture || _batchNode) return;
  // The usual sprite: no material, no program state; its quad goes to the
  // renderer's buffer.
  if (!_material && !_glProgramState) {
    renderer->addQuad(_texture, _blendFunc, _quad, transform);
    return;
  }
  // Otherwise by a command, at the sprite's place in the frame (kept out of
  // the usual path).
  [this, renderer, &transform]() __attribute__((noinline)) {
    // A material with a technique wins, then a program state whose program has a GL name. When
    // neither can be used, the sprite falls back to the plain quad at the end.
    if (_material && _material->getTechnique()) {
      _materialCommand.init(_globalZOrder);
      // transform is captured by value, since the command runs later, when the caller's matrix may
      // be gone. The material is looked up again at that time because it may have been replaced.
      _materialCommand.func = [this, transform]() {
        // A pass's draw may run script (uniform callbacks): hold what it uses.
        Technique* technique = _material ? _material->getTechnique() : nullptr;
        if (!technique) return;
        technique->retain();
        Vector<Pass*> passes = technique->getPasses();
        for (Pass* pass : passes) {
          pass->bind(transform);
          GLProgramState* state = pass->getGLProgramState() ? pass->getGLProgramState() : _glProgramState;
          if (!state)
            state = GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR);
          if (_texture)
            Renderer::drawQuadsWithProgram(state, _texture, pass->getBlendFunc(_blendFunc), &_quad, 1, transform);
          pass->unbind();
        }
        technique->release();
      };
      renderer->addCommand(&_materialCommand, this);
      return;
    }
    GLProgram* program = _glProgramState ? _glProgramState->getGLProgram() : nullptr;
    if (program && program->getProgram()) {
      _programCommand.init(_globalZOrder);
      _programCommand.func = [this, transform]() {
        Renderer::drawQuadsWithProgram(_glProgramState, _texture, _blendFunc, &_quad, 1, transform);
      };
      renderer->addCommand(&_programCommand, this);
      return;
    }
    renderer->addQuad(_texture, _blendFunc, _quad, transform);
  }();
}

std::string Sprite::getDescription() const {
  char buffer[96];
  snprintf(buffer, sizeof(buffer), "<Sprite | Tag = %d, TextureID = %u>", _tag, _texture ? _texture->getName() : 0u);
  return buffer;
}

// --- SpriteBatchNode ------------------------------------------------------------------------

SpriteBatchNode* SpriteBatchNode::create(const std::string& fileImage, ssize_t capacity) {
  auto* batch = new SpriteBatchNode();
  return finishCreate(batch, batch->initWithFile(fileImage, capacity));
}

SpriteBatchNode* SpriteBatchNode::createWithTexture(Texture2D* texture, ssize_t capacity) {
  auto* batch = new SpriteBatchNode();
  return finishCreate(batch, batch->initWithTexture(texture, capacity));
}

SpriteBatchNode::SpriteBatchNode() = default;

SpriteBatchNode::~SpriteBatchNode() {
  // The links are cleared by hand: setBatchNode(nullptr) would erase from _boundSprites while this
  // loop walks it.
  for (Sprite* sprite : _boundSprites) {
    sprite->_batchNode = nullptr;
    sprite->_atlasIndex = Sprite::INDEX_NOT_INITIALIZED;
  }
  for (Sprite* sprite : _descendants) letGoHold(this, sprite);
  _textureAtlas.reset();
}

bool SpriteBatchNode::init() { return initWithTexture(nullptr, 0); }

bool SpriteBatchNode::initWithTexture(Texture2D* texture, ssize_t capacity) {
  if (capacity < 0 || capacity > kMaxCapacity) {
    log("SpriteBatchNode: capacity %ld refused", static_cast<long>(capacity));
    return false;
  }
  if (capacity == 0) capacity = DEFAULT_CAPACITY;
  auto* atlas = new TextureAtlas();
  atlas->initWithTexture(texture, capacity);
  _textureAtlas = atlas;
  atlas->release();  // the reference of `new`: the batch holds it now
  updateBlendFunc();
  // Each entry of _descendants carries one hold of the batch, so holds and entries go together.
  for (Sprite* sprite : _descendants) letGoHold(this, sprite);
  _descendants.clear();
  _descendants.reserve(static_cast<size_t>(std::min(capacity, kReservedQuads)));
  return true;
}

bool SpriteBatchNode::initWithFile(const std::string& fileImage, ssize_t capacity) {
  Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(fileImage);
  if (!texture) return false;
  return initWithTexture(texture, capacity);
}

void SpriteBatchNode::setTextureAtlas(TextureAtlas* textureAtlas) {
  if (!textureAtlas || textureAtlas == _textureAtlas) return;
  _textureAtlas = textureAtlas;
  for (Sprite* sprite : _descendants) sprite->setTextureAtlas(textureAtlas);
}

Texture2D* SpriteBatchNode::getTexture() const { return _textureAtlas ? _textureAtlas->getTexture() : nullptr; }

void SpriteBatchNode::setTexture(Texture2D* texture) {
  if (!_textureAtlas) return;
  _textureAtlas->setTexture(texture);
  updateBlendFunc();
}

void SpriteBatchNode::updateBlendFunc() {
  Texture2D* texture = getTexture();
  if (!texture || !texture->hasPremultipliedAlpha()) {
    _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
    setOpacityModifyRGB(false);
  } else {
    _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    setOpacityModifyRGB(true);
  }
}

void SpriteBatchNode::increaseAtlasCapacity() {
  if (!_textureAtlas) return;
  // Grows by about a third: 29 becomes 30 * 4 / 3 = 40. The + 1 makes small capacities grow too: 0
  // gives 1 and 2 gives 4, where 2 * 4 / 3 would stay at 2 and the loop in insertQuadFromSprite()
  // would not end.
  ssize_t quantity = (_textureAtlas->getCapacity() + 1) * 4 / 3;
  _textureAtlas->resizeCapacity(quantity);
}

bool SpriteBatchNode::acceptsChild(Node* child) const {
  auto* sprite = dynamic_cast<Sprite*>(child);
  if (!sprite) {
    log("SpriteBatchNode: only sprites can be children");
    return false;
  }
  if (sprite->getTexture() != getTexture()) {
    log("SpriteBatchNode: a child sprite must use the batch's texture");
    return false;
  }
  return true;
}

void SpriteBatchNode::addChild(Node* child, int localZOrder, int tag) {
  if (!child || !acceptsChild(child)) return;
  Node::addChild(child, localZOrder, tag);
  if (child->getParent() == this) appendChild(static_cast<Sprite*>(child));
}

void SpriteBatchNode::addChild(Node* child, int localZOrder, const std::string& name) {
  if (!child || !acceptsChild(child)) return;
  Node::addChild(child, localZOrder, name);
  if (child->getParent() == this) appendChild(static_cast<Sprite*>(child));
}

// Gives the sprite and the sprites below it slots at the end of the atlas, parents before
// children; _reorderChildDirty makes the next sortAllChildren() put them into draw order. The new
// index is the list's length before the push, so this counts on the atlas holding as many quads as
// _descendants has entries.
void SpriteBatchNode::appendChild(Sprite* sprite) {
  if (!sprite || !_textureAtlas) return;
  _reorderChildDirty = true;
  sprite->setBatchNode(this);
  sprite->setDirty(true);
  if (_textureAtlas->getTotalQuads() >= _textureAtlas->getCapacity()) increaseAtlasCapacity();
  takeHold(this, sprite);
  _descendants.push_back(sprite);
  ssize_t index = static_cast<ssize_t>(_descendants.size()) - 1;
  sprite->setAtlasIndex(index);
  _textureAtlas->insertQuad(sprite->getQuad(), index);
  for (Node* child : sprite->getChildren()) appendChild(asSprite(child));
}

void SpriteBatchNode::removeSpriteFromAtlas(Sprite* sprite) {
  if (!sprite || !_textureAtlas) return;
  auto it = std::find(_descendants.begin(), _descendants.end(), sprite);
  if (it != _descendants.end()) {
    ssize_t index = sprite->getAtlasIndex();
    if (index >= 0 && index < _textureAtlas->getTotalQuads()) _textureAtlas->removeQuadAtIndex(index);
    // Removing a quad moves the later ones down by one, and their indices follow: with slots 0 to
    // 4, removing 2 turns 3 into 2 and 4 into 3. The list is in slot order, so only entries behind
    // the sprite are looked at.
    for (auto later = it + 1; later != _descendants.end(); ++later) {
      if ((*later)->getAtlasIndex() > index) (*later)->setAtlasIndex((*later)->getAtlasIndex() - 1);
    }
    _descendants.erase(it);
    // The sprite is used again below and by the callers, so the batch's reference goes through
    // autorelease() and not through letGoHold().
    withdrawHold(this, sprite);
    sprite->autorelease();  // the caller may still use it
  }
  // Comes after the index was read above, since this resets it. It also runs for a sprite that was
  // not in the list, and its children are still searched.
  sprite->setBatchNode(nullptr);
  for (Node* child : sprite->getChildren()) removeSpriteFromAtlas(asSprite(child));
}

void SpriteBatchNode::removeChild(Node* child, bool cleanup) {
  if (!child || child->getParent() != this) return;
  removeSpriteFromAtlas(asSprite(child));
  Node::removeChild(child, cleanup);
}

void SpriteBatchNode::removeChildAtIndex(ssize_t index, bool doCleanup) {
  if (index < 0 || index >= getChildrenCount()) {
    log("SpriteBatchNode: no child at index %ld", static_cast<long>(index));
    return;
  }
  removeChild(_children.at(static_cast<size_t>(index)), doCleanup);
}

void SpriteBatchNode::removeAllChildrenWithCleanup(bool cleanup) {
  std::vector<Sprite*> descendants;
  // The list is emptied first, so whatever runs during the removal finds no entries to work on.
  // The holds are let go only after Node has dropped the children, which keeps the pointers in the
  // local list valid until then.
  descendants.swap(_descendants);
  for (Sprite* sprite : descendants) sprite->setBatchNode(nullptr);
  Node::removeAllChildrenWithCleanup(cleanup);
  for (Sprite* sprite : descendants) letGoHold(this, sprite);
  if (_textureAtlas) _textureAtlas->removeAllQuads();
}

void SpriteBatchNode::reorderChild(Node* child, int localZOrder) {
  if (!child || child->getParent() != this) return;
  if (localZOrder == child->getLocalZOrder()) return;
  Node::reorderChild(child, localZOrder);
}

void SpriteBatchNode::collectInDrawOrder(Node* node, std::vector<Sprite*>& out) {
  Sprite* sprite = asSprite(node);
  if (!sprite) return;  // only sprites are batched (with their sprite subtrees)
  sprite->sortAllChildren();
  const auto& children = sprite->getChildren();
  size_t i = 0;
  // Draw order is the children with z below 0, then the sprite, then the rest. With children A (z
  // -1), B (0) and C (2), a sprite S gives A, S, B, C. Stopping at the first z of 0 or more needs
  // the list sorted above.
  for (; i < children.size() && children.at(i)->getLocalZOrder() < 0; ++i) collectInDrawOrder(children.at(i), out);
  out.push_back(sprite);
  for (; i < children.size(); ++i) collectInDrawOrder(children.at(i), out);
}

void SpriteBatchNode::sortAllChildren() {
  // A batched sprite's own reorder marks the batch too (reorderBatch).
  if (!_reorderChildDirty) return;
  Node::sortAllChildren();
  std::vector<Sprite*> ordered;
  ordered.reserve(_descendants.size());
  for (Node* child : _children) collectInDrawOrder(child, ordered);
  if (_textureAtlas) {
    std::vector<V3F_C4B_T2F_Quad> quads;
    quads.reserve(ordered.size());
    // This refers to the atlas's own list, so the quads must be copied out before
    // removeAllQuads(). A sprite without a valid slot brings its local quad, and updateQuads()
    // then writes the transformed corners.
    const auto& old = _textureAtlas->getQuadList();
    for (Sprite* sprite : ordered) {
      ssize_t index = sprite->getAtlasIndex();
      quads.push_back(index >= 0 && static_cast<size_t>(index) < old.size() ? old[static_cast<size_t>(index)]
                                                                             : sprite->getQuad());
    }
    _textureAtlas->removeAllQuads();
    if (_textureAtlas->getCapacity() < static_cast<ssize_t>(quads.size())) {
      _textureAtlas->resizeCapacity(static_cast<ssize_t>(quads.size()));
    }
    for (size_t i = 0; i < quads.size(); ++i) _textureAtlas->updateQuad(quads[i], static_cast<ssize_t>(i));
  }
  std::unordered_set<Sprite*> inTree(ordered.begin(), ordered.end());
  for (size_t i = 0; i < ordered.size(); ++i) {
    Sprite* sprite = ordered[i];
    if (sprite->getBatchNode() != this) sprite->setBatchNode(this);
    sprite->setAtlasIndex(static_cast<ssize_t>(i));
    // The new list's holds are taken before the old list's are let go at the end, so a sprite in
    // both lists stays held throughout.
    takeHold(this, sprite);
  }
  _descendants.swap(ordered);
  // `ordered` now holds the old list: sprites no longer in the tree leave.
  for (Sprite* sprite : ordered) {
    if (sprite->getBatchNode() == this && !inTree.count(sprite)) sprite->setBatchNode(nullptr);
    letGoHold(this, sprite);
  }
  _reorderChildDirty = false;
}

// Numbers a subtree in draw order and returns the next free index. With children A (z -1) and B (z
// 1) of P, starting at 5, A gets 5, P gets 6, B gets 7, and 8 comes back. Only the indices change;
// the quads in the atlas are not moved.
ssize_t SpriteBatchNode::rebuildIndexInOrder(Sprite* parent, ssize_t index) {
  if (!parent) return index;
  const auto& children = parent->getChildren();
  for (Node* child : children) {
    auto* sprite = dynamic_cast<Sprite*>(child);
    if (sprite && sprite->getLocalZOrder() < 0) index = rebuildIndexInOrder(sprite, index);
  }
  if (static_cast<Node*>(parent) != static_cast<Node*>(this)) {
    parent->setAtlasIndex(index);
    ++index;
  }
  for (Node* child : children) {
    auto* sprite = dynamic_cast<Sprite*>(child);
    if (sprite && sprite->getLocalZOrder() >= 0) index = rebuildIndexInOrder(sprite, index);
  }
  return index;
}

// Follows the last child down from level to level and returns the index where that chain ends, so
// the answer depends on the order of the child lists. A last child that is no sprite ends the
// chain at its parent.
ssize_t SpriteBatchNode::highestAtlasIndexInChild(Sprite* sprite) {
  if (!sprite) return 0;
  const auto& children = sprite->getChildren();
  if (children.empty()) return sprite->getAtlasIndex();
  auto* last = dynamic_cast<Sprite*>(children.back());
  return last ? highestAtlasIndexInChild(last) : sprite->getAtlasIndex();
}

ssize_t SpriteBatchNode::lowestAtlasIndexInChild(Sprite* sprite) {
  if (!sprite) return 0;
  const auto& children = sprite->getChildren();
  if (children.empty()) return sprite->getAtlasIndex();
  auto* first = dynamic_cast<Sprite*>(children.front());
  return first ? lowestAtlasIndexInChild(first) : sprite->getAtlasIndex();
}

// Works out a slot from the sprite's neighbours and changes nothing. The sprite must already be in
// its parent's child list, else the answer is 0.
ssize_t SpriteBatchNode::atlasIndexForChild(Sprite* sprite, int z) {
  if (!sprite || !sprite->getParent()) return 0;
  Node* parent = sprite->getParent();
  const auto& siblings = parent->getChildren();
  ssize_t childIndex = siblings.getIndex(sprite);
  if (childIndex < 0) return 0;
  bool ignoreParent = parent == this;
  Sprite* previous = childIndex > 0 ? dynamic_cast<Sprite*>(siblings.at(static_cast<size_t>(childIndex - 1))) : nullptr;
  if (ignoreParent) {
    if (childIndex == 0 || !previous) return 0;
    return highestAtlasIndexInChild(previous) + 1;
  }
  auto* parentSprite = dynamic_cast<Sprite*>(parent);
  ssize_t parentIndex = parentSprite ? parentSprite->getAtlasIndex() : 0;
  // For the first child of a parent in slot 7: with z below 0 it gets slot 7 itself, which puts it
  // before the parent once the insert moves the parent up; otherwise it gets 8, right behind the
  // parent.
  if (childIndex == 0 || !previous) return z < 0 ? parentIndex : parentIndex + 1;
  // The previous sibling is on the same side of the parent, so the sprite goes behind the end of
  // that sibling's chain: if that is slot 9, the answer is 10.
  if ((previous->getLocalZOrder() < 0 && z < 0) || (previous->getLocalZOrder() >= 0 && z >= 0)) {
    return highestAtlasIndexInChild(previous) + 1;
  }
  return parentIndex + 1;
}

void SpriteBatchNode::insertQuadFromSprite(Sprite* sprite, ssize_t index) {
  if (!sprite || !_textureAtlas) return;
  if (index < 0 || index > _textureAtlas->getTotalQuads()) {
    log("SpriteBatchNode: atlas index %ld out of range", static_cast<long>(index));
    return;
  }
  // index may equal the number of quads, which appends. The insert needs a free slot and a
  // capacity above index, and each turn raises the capacity by at least one.
  while (index >= _textureAtlas->getCapacity() || _textureAtlas->getCapacity() == _textureAtlas->getTotalQuads()) {
    increaseAtlasCapacity();
  }
  sprite->setBatchNode(this);
  sprite->setAtlasIndex(index);
  _textureAtlas->insertQuad(sprite->getQuad(), index);
  sprite->setDirty(true);
}

SpriteBatchNode* SpriteBatchNode::addSpriteWithoutQuad(Sprite* child, int z, int tag) {
  if (!child) return this;
  Node::addChild(child, z, tag);
  if (child->getParent() != this) return this;
  // z serves twice here, as the local z order and as the atlas index; the new entry goes into the
  // list before the first one whose index is not below it.
  child->setAtlasIndex(z);
  auto it = _descendants.begin();
  while (it != _descendants.end() && (*it)->getAtlasIndex() < z) ++it;
  takeHold(this, child);
  _descendants.insert(it, child);
  reorderBatch(false);
  return this;
}

// Walks the tree depth first and gives each sprite its transform relative to the batch; the
// batch's own transform is left to draw(). Hidden sprites are walked too, with shown false for all
// sprites below them, so their quads collapse instead of keeping old corners.
void SpriteBatchNode::updateQuadsOf(Node* parent, const Mat4& toBatch, bool visible) {
  // The batch's own children: their transforms times the identity (the
  // product's bits, made without it).
  const bool underIdentity = &toBatch == &Mat4::IDENTITY;
  for (Node* child : parent->getChildren()) {
    Sprite* sprite = asSprite(child);
    if (!sprite) continue;
    const Mat4& local = sprite->getNodeToParentTransform();
    Mat4 transform;
    // identityTimes() refuses a matrix with an infinite or not-a-number entry, and that one takes
    // the full product.
    if (!underIdentity || !identityTimes(local, &transform)) Mat4::multiply(toBatch, local, &transform);
    const bool shown = visible && sprite->isVisible();
    sprite->updateQuadInBatch(transform, shown);
    if (!sprite->getChildren().empty()) updateQuadsOf(sprite, transform, shown);
  }
}

void SpriteBatchNode::updateQuads() {
  // Sorting comes first, as it sets the indices that decide which slot each quad is written to.
  sortAllChildren();
  updateQuadsOf(this, Mat4::IDENTITY, true);
}

// Does not visit the children: their quads are in the atlas and are drawn together. The quads are
// written afresh at each visit, whatever the sprites' dirty marks say.
void SpriteBatchNode::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
  if (!_visible) return;
  const uint32_t flags = processParentFlags(parentTransform, parentFlags);
  updateQuads();
  if (isVisitableByVisitingCamera()) draw(renderer, _modelViewTransform, flags);
}

void SpriteBatchNode::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
  if (!renderer || !_textureAtlas || _textureAtlas->getTotalQuads() == 0) return;
  _textureAtlas->drawQuads(renderer, _blendFunc, transform);
}

std::string SpriteBatchNode::getDescription() const {
  char buffer[64];
  snprintf(buffer, sizeof(buffer), "<SpriteBatchNode | tag = %d>", _tag);
  return buffer;
}

NS_CC_END
