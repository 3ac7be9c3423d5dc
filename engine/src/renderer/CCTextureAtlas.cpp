/*
 * Keeps an ordered, contiguous list of quads that share one texture and hands them to the renderer
 * in a single call. The capacity is a limit on the count, kept apart from the vector's own
 * storage; some methods raise it when needed, while updateQuad stays within it. Inserting or
 * removing a quad shifts the indices after it, and a bad index leaves the list unchanged.
 */
#include "renderer/CCTextureAtlas.h"

#include <algorithm>
#include <cstdio>

#include "base/CCDirector.h"
#include "platform/CCCommon.h"
#include "renderer/CCRenderer.h"
#include "renderer/CCTexture2D.h"

NS_CC_BEGIN

namespace {
// Quads reserved up front; a larger capacity grows the storage on demand.
constexpr ssize_t kReservedQuads = 4096;
}

TextureAtlas* TextureAtlas::create(const std::string& file, ssize_t capacity) {
  auto* atlas = new TextureAtlas();
  if (atlas->initWithFile(file, capacity)) return static_cast<TextureAtlas*>(atlas->autorelease());
  // A failed init drops the only reference, which destroys the atlas. On success the caller gets
  // an autoreleased object and must retain it to keep it.
  atlas->release();
  return nullptr;
}

TextureAtlas* TextureAtlas::createWithTexture(Texture2D* texture, ssize_t capacity) {
  auto* atlas = new TextureAtlas();
  if (atlas->initWithTexture(texture, capacity)) return static_cast<TextureAtlas*>(atlas->autorelease());
  atlas->release();
  return nullptr;
}

TextureAtlas::~TextureAtlas() = default;

bool TextureAtlas::initWithFile(const std::string& file, ssize_t capacity) {
  Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(file);
  if (!texture) {
    log("TextureAtlas: cannot load %s", logName(file).c_str());
    return false;
  }
  return initWithTexture(texture, capacity);
}

bool TextureAtlas::initWithTexture(Texture2D* texture, ssize_t capacity) {
  if (capacity < 0) return false;
  setTexture(texture);
  _quads.clear();
  _capacity = capacity;
  _quads.reserve(static_cast<size_t>(std::min<ssize_t>(capacity, kReservedQuads)));
  return true;
}

void TextureAtlas::setTexture(Texture2D* texture) {
  _texture = texture;
}

// With 3 quads, index 3 is valid only with inclusiveEnd, which insertion uses to append.
bool TextureAtlas::validIndex(ssize_t index, bool inclusiveEnd) const {
  ssize_t total = getTotalQuads();
  if (index >= 0 && (index < total || (inclusiveEnd && index == total))) return true;
  log("TextureAtlas: index %ld out of range (%ld quads)", static_cast<long>(index), static_cast<long>(total));
  return false;
}

void TextureAtlas::updateQuad(const V3F_C4B_T2F_Quad& quad, ssize_t index) {
  // An index equal to the count appends while there is room. Once the atlas is full the same index
  // is logged as out of range and the quad is dropped.
  if (index == getTotalQuads() && index < _capacity) {
    _quads.push_back(quad);
    return;
  }
  if (validIndex(index, false)) _quads[static_cast<size_t>(index)] = quad;
}

void TextureAtlas::insertQuad(const V3F_C4B_T2F_Quad& quad, ssize_t index) {
  if (!validIndex(index, true)) return;
  // Grows by a third plus one, so there is room even from zero: 0 becomes 1, 30 becomes 41.
  if (getTotalQuads() >= _capacity) resizeCapacity(_capacity * 4 / 3 + 1);
  _quads.insert(_quads.begin() + index, quad);
}

void TextureAtlas::insertQuadFromIndex(ssize_t fromIndex, ssize_t newIndex) {
  if (!validIndex(fromIndex, false) || !validIndex(newIndex, false) || fromIndex == newIndex) return;
  // Copied first, as erasing overwrites its slot. newIndex is the quad's final position: moving 0
  // to 2 in A B C D gives B C D, then B C A D.
  V3F_C4B_T2F_Quad quad = _quads[static_cast<size_t>(fromIndex)];
  _quads.erase(_quads.begin() + fromIndex);
  _quads.insert(_quads.begin() + newIndex, quad);
}

void TextureAtlas::removeQuadAtIndex(ssize_t index) {
  if (validIndex(index, false)) _quads.erase(_quads.begin() + index);
}

void TextureAtlas::removeQuadsAtIndex(ssize_t index, ssize_t amount) {
  // A range that runs past the end removes nothing; it is not cut short.
  if (amount <= 0 || !validIndex(index, false) || index + amount > getTotalQuads()) return;
  _quads.erase(_quads.begin() + index, _quads.begin() + index + amount);
}

bool TextureAtlas::resizeCapacity(ssize_t capacity) {
  if (capacity < 0) return false;
  if (capacity == _capacity) return true;
  // Shrinking below the count drops quads from the end. Growing only raises the limit and
  // allocates nothing here.
  if (static_cast<size_t>(capacity) < _quads.size()) _quads.resize(static_cast<size_t>(capacity));
  _capacity = capacity;
  return true;
}

void TextureAtlas::increaseTotalQuadsWith(ssize_t amount) {
  if (amount <= 0) return;
  if (getTotalQuads() + amount > _capacity) resizeCapacity(getTotalQuads() + amount);
  _quads.resize(_quads.size() + static_cast<size_t>(amount));
}

std::string TextureAtlas::getDescription() const {
  char buffer[64];
  snprintf(buffer, sizeof(buffer), "<TextureAtlas | totalQuads = %ld>", static_cast<long>(getTotalQuads()));
  return buffer;
}

void TextureAtlas::drawQuads(Renderer* renderer, const BlendFunc& blend, const Mat4& modelView) {
  if (renderer) renderer->addQuads(_texture, blend, _quads.data(), _quads.size(), modelView);
}

NS_CC_END
