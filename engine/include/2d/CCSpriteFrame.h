#pragma once
// Sprite frames and their cache.
//
// A SpriteFrame names a rectangle of a texture, with the flag that it is
// stored rotated (90 degrees clockwise) in its sheet, the offset of the
// trimmed rectangle from the centre of the untrimmed image and the untrimmed
// size. Every quantity exists in points and in pixels (points times the
// director's content scale factor); setting one updates the other.
//
// The SpriteFrameCache is the one table of named frames, filled from
// sprite-sheet property lists: the "frames" dictionary in the formats 0
// (x/y/width/height/offsetX/offsetY/originalWidth/originalHeight), 1 and 2
// (frame/offset/rotated/sourceSize) and 3 (textureRect/textureRotated/
// spriteOffset/spriteSourceSize/aliases), the texture taken from
// "metadata"/"textureFileName" (beside the plist), else the plist's name
// with ".png", unless one is given.
#include <set>
#include <string>
#include <unordered_map>

#include "base/CCRef.h"
#include "base/CCValue.h"
#include "math/CCGeometry.h"

NS_CC_BEGIN

class Texture2D;

class SpriteFrame : public Ref {
 public:
  // Short forms take the rectangle in points; the full forms take the
  // rectangle, offset and original size in pixels.
  static SpriteFrame* create(const std::string& filename, const Rect& rect);
  static SpriteFrame* create(const std::string& filename, const Rect& rect, bool rotated, const Vec2& offset,
                             const Size& originalSize);
  static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rect);
  static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                                        const Size& originalSize);

  SpriteFrame();

  bool initWithTexture(Texture2D* texture, const Rect& rect);
  bool initWithTextureFilename(const std::string& filename, const Rect& rect);
  bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                       const Size& originalSize);
  bool initWithTextureFilename(const std::string& filename, const Rect& rect, bool rotated, const Vec2& offset,
                               const Size& originalSize);

  const Rect& getRectInPixels() const { return _rectInPixels; }
  void setRectInPixels(const Rect& rectInPixels);
  const Rect& getRect() const { return _rect; }
  void setRect(const Rect& rect);
  bool isRotated() const { return _rotated; }
  void setRotated(bool rotated) { _rotated = rotated; }
  const Vec2& getOffsetInPixels() const { return _offsetInPixels; }
  void setOffsetInPixels(const Vec2& offsetInPixels);
  const Vec2& getOffset() const { return _offset; }
  void setOffset(const Vec2& offset);
  const Size& getOriginalSizeInPixels() const { return _originalSizeInPixels; }
  void setOriginalSizeInPixels(const Size& sizeInPixels) { _originalSizeInPixels = sizeInPixels; }
  const Size& getOriginalSize() const { return _originalSize; }
  void setOriginalSize(const Size& size) { _originalSize = size; }
  const Vec2& getAnchorPoint() const { return _anchorPoint; }
  void setAnchorPoint(const Vec2& anchorPoint) { _anchorPoint = anchorPoint; }
  // False until an anchor point is set (the anchor is NaN, NaN until then).
  bool hasAnchorPoint() const;

  // The texture, loaded through the director's cache on first use when the
  // frame was made from a file name.
  Texture2D* getTexture();
  void setTexture(Texture2D* texture);
  const std::string& getTextureFilename() const { return _textureFilename; }

  SpriteFrame* clone() const;

 protected:
  ~SpriteFrame() override;

  Vec2 _offset;
  Vec2 _anchorPoint;
  Size _originalSize;
  Rect _rectInPixels;
  bool _rotated = false;
  Rect _rect;
  Vec2 _offsetInPixels;
  Size _originalSizeInPixels;
  Texture2D* _texture = nullptr;
  std::string _textureFilename;
};

class SpriteFrameCache : public Ref {
 public:
  static SpriteFrameCache* getInstance();
  static void destroyInstance();
  SpriteFrameCache() = default;

  bool init();
  void addSpriteFramesWithFile(const std::string& plist);
  void addSpriteFramesWithFile(const std::string& plist, const std::string& textureFileName);
  void addSpriteFramesWithFile(const std::string& plist, Texture2D* texture);
  // Property-list text; a null texture loads none (the frames get none).
  void addSpriteFramesWithFileContent(const std::string& plistContent, Texture2D* texture);
  // A dictionary already read, with its texture (or null).
  void addSpriteFramesWithDictionary(const ValueMap& dictionary, Texture2D* texture);
  bool isSpriteFramesWithFileLoaded(const std::string& plist) const;
  // Loads the sheet's texture again (a sheet not loaded: false).
  bool reloadTexture(const std::string& plist);

  // A null frame or an empty name does nothing.
  void addSpriteFrame(SpriteFrame* frame, const std::string& frameName);
  // By name, then by alias; null when neither is known.
  SpriteFrame* getSpriteFrameByName(const std::string& name);

  void removeSpriteFrames();
  void removeUnusedSpriteFrames();
  void removeSpriteFrameByName(const std::string& name);
  void removeSpriteFramesFromFile(const std::string& plist);
  void removeSpriteFramesFromFileContent(const std::string& plistContent);
  void removeSpriteFramesFromTexture(Texture2D* texture);

  size_t getSpriteFrameCount() const { return _frames.size(); }

 protected:
  ~SpriteFrameCache() override;
  void removeSpriteFramesFromDictionary(const ValueMap& dictionary);
  Texture2D* textureForSheet(const ValueMap& dictionary, const std::string& fullPlistPath);

  std::unordered_map<std::string, SpriteFrame*> _frames;
  std::unordered_map<std::string, std::string> _aliases;
  std::set<std::string> _loadedFileNames;
};

NS_CC_END
