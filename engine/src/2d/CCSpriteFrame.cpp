/*
 * Describes rectangles of textures as reference-counted frames and keeps a shared, name-keyed
 * store of them that is filled from sprite sheet dictionaries. A frame holds its geometry twice,
 * in pixels and in points, and every setter derives one from the other through the director's
 * content scale factor. Sheet loading runs from a property list path to a parsed dictionary, then
 * to a texture, then to one frame per entry. The cache maps hold raw pointers, so whoever inserts
 * or erases a frame must also balance its reference. Loaded sheets are remembered by the path
 * string the caller passed, which makes a repeated load return early.
 */
#include "2d/CCSpriteFrame.h"
#include "base/CCEngineRoots.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "base/CCDirector.h"
#include "platform/CCCommon.h"
#include "platform/CCFileUtils.h"
#include "renderer/CCTexture2D.h"

NS_CC_BEGIN

namespace {

// A zero or negative factor is replaced by 1, because the conversions below divide by this value.
float frameContentScale() {
  float scale = Director::getInstance()->getContentScaleFactor();
  return scale > 0.0f ? scale : 1.0f;
}

// Points times scale gives pixels: at scale 2 a rect of 10, 20, 30, 40 becomes 20, 40, 60, 80.
// Position and size are both scaled.
Rect rectToPixels(const Rect& r) {
  float s = frameContentScale();
  return Rect(r.origin.x * s, r.origin.y * s, r.size.width * s, r.size.height * s);
}
Rect rectToPoints(const Rect& r) {
  float s = frameContentScale();
  return Rect(r.origin.x / s, r.origin.y / s, r.size.width / s, r.size.height / s);
}
Vec2 pointToPoints(const Vec2& p) { return p / frameContentScale(); }
Vec2 pointToPixels(const Vec2& p) { return p * frameContentScale(); }
Size sizeToPoints(const Size& s) { return Size(s.width / frameContentScale(), s.height / frameContentScale()); }

// The numbers of "{1,2}" or "{{1,2},{3,4}}" in order.
std::vector<float> numbersOf(const std::string& text) {
  std::vector<float> numbers;
  const char* p = text.c_str();
  while (*p) {
    if ((*p >= '0' && *p <= '9') || *p == '-' || *p == '+' || *p == '.') {
      char* end = nullptr;
      float v = std::strtof(p, &end);
      // A lone sign or dot starts like a number but strtof consumes nothing. Stepping over it by
      // hand keeps the loop from standing still on that character.
      if (end == p) {
        ++p;
        continue;
      }
      numbers.push_back(v);
      p = end;
    } else {
      ++p;
    }
  }
  return numbers;
}

// Fewer than four numbers yields the zero rect, so malformed or missing text is not reported.
// Numbers after the fourth are ignored.
Rect rectFromString(const std::string& text) {
  std::vector<float> n = numbersOf(text);
  return n.size() >= 4 ? Rect(n[0], n[1], n[2], n[3]) : Rect::ZERO;
}
Vec2 pointFromString(const std::string& text) {
  std::vector<float> n = numbersOf(text);
  return n.size() >= 2 ? Vec2(n[0], n[1]) : Vec2::ZERO;
}
Size sizeFromString(const std::string& text) {
  std::vector<float> n = numbersOf(text);
  return n.size() >= 2 ? Size(n[0], n[1]) : Size::ZERO;
}

// Returns a reference, so a missing key needs an object that outlives the call; the static empty
// value serves for that. For a key that is found, the reference is good only while the map lives
// and keeps that entry.
const Value& frameEntry(const ValueMap& map, const char* key) {
  static const Value kNone;
  auto it = map.find(key);
  return it == map.end() ? kNone : it->second;
}

// The trailing slash is kept so that a file name can be appended directly: "ui/menu.plist" gives
// "ui/". A path without a slash gives an empty string.
std::string directoryOf(const std::string& path) {
  auto slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Holds the reference from new until destroyInstance releases it; null means the next getInstance
// builds a fresh cache.
SpriteFrameCache* s_sharedCache = nullptr;

}  // namespace

// --- SpriteFrame ----------------------------------------------------------------------

SpriteFrame* SpriteFrame::create(const std::string& filename, const Rect& rect) {
  // The rect here is in points, while the overload with rotation and offset takes pixels. The
  // result is autoreleased, so a caller that wants to keep it must retain it.
  auto* frame = new SpriteFrame();
  frame->initWithTextureFilename(filename, rect);
  return static_cast<SpriteFrame*>(frame->autorelease());
}

SpriteFrame* SpriteFrame::create(const std::string& filename, const Rect& rect, bool rotated, const Vec2& offset,
                                 const Size& originalSize) {
  auto* frame = new SpriteFrame();
  frame->initWithTextureFilename(filename, rect, rotated, offset, originalSize);
  return static_cast<SpriteFrame*>(frame->autorelease());
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rect) {
  auto* frame = new SpriteFrame();
  frame->initWithTexture(texture, rect);
  return static_cast<SpriteFrame*>(frame->autorelease());
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                                            const Size& originalSize) {
  auto* frame = new SpriteFrame();
  frame->initWithTexture(texture, rect, rotated, offset, originalSize);
  return static_cast<SpriteFrame*>(frame->autorelease());
}

// NaN marks an anchor point that was never set, since every ordinary coordinate, zero included, is
// a valid anchor. hasAnchorPoint looks at x alone.
SpriteFrame::SpriteFrame() : _anchorPoint(NAN, NAN) {}

SpriteFrame::~SpriteFrame() { CC_SAFE_RELEASE(_texture); }

// Takes points and converts them once, then passes pixels on. The untrimmed size equals the rect
// size, as there is no offset or rotation.
bool SpriteFrame::initWithTexture(Texture2D* texture, const Rect& rect) {
  Rect pixels = rectToPixels(rect);
  return initWithTexture(texture, pixels, false, Vec2::ZERO, pixels.size);
}

bool SpriteFrame::initWithTextureFilename(const std::string& filename, const Rect& rect) {
  Rect pixels = rectToPixels(rect);
  return initWithTextureFilename(filename, pixels, false, Vec2::ZERO, pixels.size);
}

// The full initializer that the others end in; rect, offset and original size are in pixels. It
// resets the file name and the anchor point too, so anything that must differ has to be assigned
// after this call.
bool SpriteFrame::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                                  const Size& originalSize) {
  setTexture(texture);
  _textureFilename.clear();
  _rectInPixels = rect;
  _rect = rectToPoints(rect);
  _offsetInPixels = offset;
  _offset = pointToPoints(offset);
  _originalSizeInPixels = originalSize;
  _originalSize = sizeToPoints(originalSize);
  _rotated = rotated;
  _anchorPoint = Vec2(NAN, NAN);
  return true;
}

bool SpriteFrame::initWithTextureFilename(const std::string& filename, const Rect& rect, bool rotated,
                                          const Vec2& offset, const Size& originalSize) {
  // Must run before the file name is stored, because it clears that field. The texture stays null
  // until getTexture is first called.
  initWithTexture(nullptr, rect, rotated, offset, originalSize);
  _textureFilename = filename;
  return true;
}

void SpriteFrame::setRectInPixels(const Rect& rectInPixels) {
  _rectInPixels = rectInPixels;
  _rect = rectToPoints(rectInPixels);
}

void SpriteFrame::setRect(const Rect& rect) {
  _rect = rect;
  _rectInPixels = rectToPixels(rect);
}

void SpriteFrame::setOffsetInPixels(const Vec2& offsetInPixels) {
  _offsetInPixels = offsetInPixels;
  _offset = pointToPoints(offsetInPixels);
}

void SpriteFrame::setOffset(const Vec2& offset) {
  _offset = offset;
  _offsetInPixels = pointToPixels(offset);
}

bool SpriteFrame::hasAnchorPoint() const { return !std::isnan(_anchorPoint.x); }

// Loads a frame made from a file name on first use and keeps the texture afterwards. A failed load
// leaves the member null, so the next call tries again.
Texture2D* SpriteFrame::getTexture() {
  if (!_texture && !_textureFilename.empty()) {
    Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(_textureFilename);
    if (texture) setTexture(texture);
  }
  return _texture;
}

// Null is accepted and drops the current texture. The new texture is retained before the old one
// is released, so it cannot die in between if the old one was what kept it alive.
void SpriteFrame::setTexture(Texture2D* texture) {
  if (texture == _texture) return;
  CC_SAFE_RETAIN(texture);
  CC_SAFE_RELEASE(_texture);
  _texture = texture;
}

SpriteFrame* SpriteFrame::clone() const {
  auto* copy = new SpriteFrame();
  copy->initWithTexture(_texture, _rectInPixels, _rotated, _offsetInPixels, _originalSizeInPixels);
  // initWithTexture cleared the name and recomputed the point values with the current scale.
  // Copying them from the source keeps the clone identical even if the scale factor has changed
  // since the source was set up.
  copy->_textureFilename = _textureFilename;
  copy->_rect = _rect;
  copy->_offset = _offset;
  copy->_originalSize = _originalSize;
  copy->_anchorPoint = _anchorPoint;
  return static_cast<SpriteFrame*>(copy->autorelease());
}

// --- SpriteFrameCache ---------------------------------------------------------------

SpriteFrameCache* SpriteFrameCache::getInstance() {
  if (!s_sharedCache) {
    s_sharedCache = new SpriteFrameCache();
    s_sharedCache->init();
  }
  return s_sharedCache;
}

void SpriteFrameCache::destroyInstance() { CC_SAFE_RELEASE_NULL(s_sharedCache); }

SpriteFrameCache::~SpriteFrameCache() {
  // Covers a shared cache that is destroyed by a plain release instead of destroyInstance, so the
  // global pointer does not dangle.
  if (s_sharedCache == this) s_sharedCache = nullptr;
  removeSpriteFrames();
}

bool SpriteFrameCache::init() {
  _frames.reserve(20);
  return true;
}

// Replaces a frame already stored under the name, unlike dictionary loading, which keeps the
// existing one. A null frame or an empty name is ignored.
void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& frameName) {
  if (!frame || frameName.empty()) return;
  // Retaining first matters when the same frame is added again under its own name: releasing first
  // could destroy it before it is stored.
  rootRetain(EngineRoot::kCaches, frame);
  auto it = _frames.find(frameName);
  if (it != _frames.end()) {
    rootRelease(EngineRoot::kCaches, it->second);
    it->second = frame;
  } else {
    _frames.emplace(frameName, frame);
  }
}

// A real frame name wins over an alias, and an alias is followed one step only. An alias whose
// frame has been removed gives null. The returned pointer carries no extra reference for the
// caller.
SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) {
  auto it = _frames.find(name);
  if (it != _frames.end()) return it->second;
  auto alias = _aliases.find(name);
  if (alias != _aliases.end()) {
    it = _frames.find(alias->second);
    if (it != _frames.end()) return it->second;
  }
  return nullptr;
}

// Builds the frames of one parsed sheet, all sharing the given texture. Geometry is read as
// pixels, and the format number decides which keys are used; without a metadata map it is 0.
void SpriteFrameCache::addSpriteFramesWithDictionary(const ValueMap& dictionary, Texture2D* texture) {
  const ValueMap& frames = frameEntry(dictionary, "frames").asValueMap();
  int format = 0;
  const Value& metadata = frameEntry(dictionary, "metadata");
  if (metadata.getType() == Value::Type::MAP) format = frameEntry(metadata.asValueMap(), "format").asInt();
  if (format < 0 || format > 3) {
    log("SpriteFrameCache: sprite sheet format %d is not supported", format);
    return;
  }
  for (const auto& [name, value] : frames) {
    // The skip also passes over the entry's aliases. To replace frames, remove them first, as
    // reloadTexture does.
    if (_frames.count(name)) continue;  // the first sheet keeps the name
    const ValueMap& f = value.asValueMap();
    auto* frame = new SpriteFrame();
    if (format == 0) {
      float x = frameEntry(f, "x").asFloat(), y = frameEntry(f, "y").asFloat();
      float w = frameEntry(f, "width").asFloat(), h = frameEntry(f, "height").asFloat();
      float ox = frameEntry(f, "offsetX").asFloat(), oy = frameEntry(f, "offsetY").asFloat();
      // The original size is cut to whole numbers and its sign dropped, so -64 becomes 64.
      float ow = std::abs(static_cast<float>(frameEntry(f, "originalWidth").asInt()));
      float oh = std::abs(static_cast<float>(frameEntry(f, "originalHeight").asInt()));
      frame->initWithTexture(texture, Rect(x, y, w, h), false, Vec2(ox, oy), Size(ow, oh));
    } else if (format == 1 || format == 2) {
      Rect rect = rectFromString(frameEntry(f, "frame").asString());
      // Formats 1 and 2 share their keys, but rotation is read only for 2; a format 1 entry is
      // always unrotated.
      bool rotated = format == 2 && frameEntry(f, "rotated").asBool();
      Vec2 offset = pointFromString(frameEntry(f, "offset").asString());
      Size source = sizeFromString(frameEntry(f, "sourceSize").asString());
      frame->initWithTexture(texture, rect, rotated, offset, source);
    } else {
      Size spriteSize = sizeFromString(frameEntry(f, "spriteSize").asString());
      Vec2 offset = pointFromString(frameEntry(f, "spriteOffset").asString());
      Size source = sizeFromString(frameEntry(f, "spriteSourceSize").asString());
      Rect rect = rectFromString(frameEntry(f, "textureRect").asString());
      // A sprite size with both sides positive overrides the size in the texture rect; otherwise
      // the rect's own size stands. The position always comes from the rect.
      if (spriteSize.width > 0 && spriteSize.height > 0) rect.size = spriteSize;
      bool rotated = frameEntry(f, "textureRotated").asBool();
      for (const Value& alias : frameEntry(f, "aliases").asValueVector()) {
        std::string key = alias.asString();
        // A clash is only logged: the assignment below still points the alias at the newest frame.
        if (_aliases.count(key)) log("SpriteFrameCache: alias %s is already in use", logName(key).c_str());
        _aliases[key] = name;
      }
      frame->initWithTexture(texture, rect, rotated, offset, source);
    }
    _frames.emplace(name, frame);  // the reference of `new`
  }
}

// The texture named in the metadata is taken relative to the property list's folder. Without such
// a name, the list's own path is used with its extension swapped, so "ui/menu.plist" leads to
// "ui/menu.png".
Texture2D* SpriteFrameCache::textureForSheet(const ValueMap& dictionary, const std::string& fullPlistPath) {
  std::string texturePath;
  const Value& metadata = frameEntry(dictionary, "metadata");
  if (metadata.getType() == Value::Type::MAP) texturePath = frameEntry(metadata.asValueMap(), "textureFileName").asString();
  if (!texturePath.empty()) {
    texturePath = directoryOf(fullPlistPath) + texturePath;
  } else {
    texturePath = fullPlistPath;
    auto dot = texturePath.find_last_of('.');
    // Only a dot inside the file name, and not its first character, counts as an extension. For
    // "v1.2/menu" the dot lies before the slash, so nothing is cut and the result is
    // "v1.2/menu.png". With no slash, npos + 1 wraps to 0 and the test still works.
    if (dot != std::string::npos && dot > texturePath.find_last_of('/') + 1) texturePath.erase(dot);
    texturePath += ".png";
  }
  Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(texturePath);
  if (!texture) log("SpriteFrameCache: cannot load the texture %s", logName(texturePath).c_str());
  return texture;
}

void SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
  std::string fullPath = FileUtils::getInstance()->fullPathForFilename(plist);
  if (fullPath.empty()) {
    log("SpriteFrameCache: %s is not found", logName(plist).c_str());
    return;
  }
  // The key is the string as passed, not the resolved path, so two spellings of one file count as
  // two sheets. Pass the same spelling when asking, reloading or removing.
  if (_loadedFileNames.count(plist)) return;
  ValueMap dictionary = FileUtils::getInstance()->getValueMapFromFile(fullPath);
  if (dictionary.empty()) return;
  addSpriteFramesWithDictionary(dictionary, textureForSheet(dictionary, fullPath));
  _loadedFileNames.insert(plist);
}

void SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, const std::string& textureFileName) {
  std::string fullPath = FileUtils::getInstance()->fullPathForFilename(plist);
  if (fullPath.empty()) {
    log("SpriteFrameCache: %s is not found", logName(plist).c_str());
    return;
  }
  // The texture is loaded before the property list is read, so a failure here leaves the cache
  // unchanged.
  Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(textureFileName);
  if (!texture) {
    log("SpriteFrameCache: cannot load the texture %s", logName(textureFileName).c_str());
    return;
  }
  addSpriteFramesWithFile(plist, texture);
}

void SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, Texture2D* texture) {
  if (_loadedFileNames.count(plist)) return;
  std::string fullPath = FileUtils::getInstance()->fullPathForFilename(plist);
  if (fullPath.empty()) {
    log("SpriteFrameCache: %s is not found", logName(plist).c_str());
    return;
  }
  ValueMap dictionary = FileUtils::getInstance()->getValueMapFromFile(fullPath);
  if (dictionary.empty()) return;
  addSpriteFramesWithDictionary(dictionary, texture);
  _loadedFileNames.insert(plist);
}

// Content has no path, so nothing is recorded as loaded. A second call parses again, but names
// already in the cache keep their frames.
void SpriteFrameCache::addSpriteFramesWithFileContent(const std::string& plistContent, Texture2D* texture) {
  ValueMap dictionary =
      FileUtils::getInstance()->getValueMapFromData(plistContent.data(), static_cast<int>(plistContent.size()));
  addSpriteFramesWithDictionary(dictionary, texture);
}

bool SpriteFrameCache::isSpriteFramesWithFileLoaded(const std::string& plist) const {
  return _loadedFileNames.count(plist) > 0;
}

// Works only for a sheet recorded as loaded under this exact string. Frames are replaced by new
// objects, so code that holds an old frame must fetch it again by name.
bool SpriteFrameCache::reloadTexture(const std::string& plist) {
  if (!_loadedFileNames.count(plist)) return false;
  std::string fullPath = FileUtils::getInstance()->fullPathForFilename(plist);
  if (fullPath.empty()) return false;
  ValueMap dictionary = FileUtils::getInstance()->getValueMapFromFile(fullPath);
  if (dictionary.empty()) return false;
  // Everything that can fail comes before the removal, so a false result leaves the cached frames
  // in place. The removal itself is needed because adding skips names that exist.
  Texture2D* texture = textureForSheet(dictionary, fullPath);
  if (!texture) return false;
  removeSpriteFramesFromDictionary(dictionary);
  addSpriteFramesWithDictionary(dictionary, texture);
  return true;
}

void SpriteFrameCache::removeSpriteFrames() {
  // The map stores plain pointers, so clearing it would not give the references back; each is
  // released first.
  for (auto& frameEntry : _frames) rootRelease(EngineRoot::kCaches, frameEntry.second);
  _frames.clear();
  _aliases.clear();
  _loadedFileNames.clear();
}

void SpriteFrameCache::removeUnusedSpriteFrames() {
  bool removed = false;
  for (auto it = _frames.begin(); it != _frames.end();) {
    // A count of 1 means the cache holds the last reference, so releasing it destroys the frame.
    // erase returns the next iterator, which keeps the walk valid.
    if (it->second->getReferenceCount() == 1) {
      rootRelease(EngineRoot::kCaches, it->second);
      it = _frames.erase(it);
      removed = true;
    } else {
      ++it;
    }
  }
  // Which sheets are still complete is not tracked: any removal lets every
  // sheet load again.
  if (removed) _loadedFileNames.clear();
}

// Accepts a frame name or an alias. An alias is looked up first, and both the alias and the frame
// it points to are removed.
void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
  if (name.empty()) return;
  std::string key = name;
  auto alias = _aliases.find(name);
  if (alias != _aliases.end()) {
    // The target name is copied before the erase, which destroys the string stored in the alias
    // entry.
    key = alias->second;
    _aliases.erase(alias);
  }
  auto it = _frames.find(key);
  if (it != _frames.end()) {
    rootRelease(EngineRoot::kCaches, it->second);
    _frames.erase(it);
  }
  // Any non-empty name, found or not, lets all sheets load again, since the cache does not record
  // which sheet a frame came from.
  _loadedFileNames.clear();
}

// Matches by name alone, so a frame that another source stored under a listed name is removed too.
// Listed names that are not cached are skipped.
void SpriteFrameCache::removeSpriteFramesFromDictionary(const ValueMap& dictionary) {
  for (const auto& item : frameEntry(dictionary, "frames").asValueMap()) {
    auto it = _frames.find(item.first);
    if (it == _frames.end()) continue;
    rootRelease(EngineRoot::kCaches, it->second);
    _frames.erase(it);
  }
}

// Reads the file again to learn the frame names, because the cache keeps no list per sheet. If the
// file cannot be found or parsed, nothing is removed and the sheet still counts as loaded.
void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist) {
  std::string fullPath = FileUtils::getInstance()->fullPathForFilename(plist);
  if (fullPath.empty()) return;
  ValueMap dictionary = FileUtils::getInstance()->getValueMapFromFile(fullPath);
  if (dictionary.empty()) {
    log("SpriteFrameCache: cannot read %s", logName(plist).c_str());
    return;
  }
  removeSpriteFramesFromDictionary(dictionary);
  _loadedFileNames.erase(plist);
}

void SpriteFrameCache::removeSpriteFramesFromFileContent(const std::string& plistContent) {
  ValueMap dictionary =
      FileUtils::getInstance()->getValueMapFromData(plistContent.data(), static_cast<int>(plistContent.size()));
  if (dictionary.empty()) {
    log("SpriteFrameCache: cannot read the property list content");
    return;
  }
  removeSpriteFramesFromDictionary(dictionary);
}

void SpriteFrameCache::removeSpriteFramesFromTexture(Texture2D* texture) {
  for (auto it = _frames.begin(); it != _frames.end();) {
    // getTexture may load the texture of a frame that so far has only a file name, so this
    // comparison can trigger file loading.
    if (it->second->getTexture() == texture) {
      rootRelease(EngineRoot::kCaches, it->second);
      it = _frames.erase(it);
    } else {
      ++it;
    }
  }
}

NS_CC_END
