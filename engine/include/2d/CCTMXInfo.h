#pragma once
// The records of a parsed tile map and the reader that makes them. TMX files
// (and TMX text) are read with tinyxml2; layer data may be XML tiles, CSV, or
// base64 (plain, zlib or gzip). A map that cannot be read, and one naming a
// tileset file that cannot be read, fails with a log line.
#include <cstdint>
#include <string>
#include <vector>

#include "base/CCRef.h"
#include "base/CCValue.h"
#include "base/CCVector.h"
#include "base/ccNativeMemory.h"
#include "base/ccTypes.h"
#include "math/CCGeometry.h"

NS_CC_BEGIN

// Working state of the reader: the element whose properties are read.
enum {
  TMXPropertyNone,
  TMXPropertyMap,
  TMXPropertyLayer,
  TMXPropertyObjectGroup,
  TMXPropertyObject,
  TMXPropertyTile,
};

// Encoding of the layer being read.
enum {
  TMXLayerAttribNone = 1 << 0,
  TMXLayerAttribBase64 = 1 << 1,
  TMXLayerAttribGzip = 1 << 2,
  TMXLayerAttribZlib = 1 << 3,
  TMXLayerAttribCSV = 1 << 4,
};

enum {
  TMXOrientationOrtho = 0,
  TMXOrientationHex = 1,
  TMXOrientationIso = 2,
  TMXOrientationStaggered = 3,
};

// Hexagonal and staggered maps: which lines (columns for X, rows for Y) are
// shifted by half a tile, the odd or the even ones.
enum { TMXStaggerAxis_X = 0, TMXStaggerAxis_Y = 1 };
enum { TMXStaggerIndex_Odd = 0, TMXStaggerIndex_Even = 1 };

// The high bits of a tile's GID.
typedef enum TMXTileFlags_ : uint32_t {
  kTMXTileHorizontalFlag = 0x80000000u,
  kTMXTileVerticalFlag = 0x40000000u,
  kTMXTileDiagonalFlag = 0x20000000u,
  kTMXFlipedAll = 0xE0000000u,
  kTMXFlippedMask = 0x1FFFFFFFu,
} TMXTileFlags;

// The most tiles one layer may hold, and all the layers of one map.
constexpr uint32_t kTMXMaxLayerTiles = 1u << 24;
constexpr uint32_t kTMXMaxMapTiles = 1u << 25;

class TMXLayerInfo : public Ref {
 public:
  TMXLayerInfo() = default;
  void setProperties(ValueMap properties) { _properties = std::move(properties); }
  ValueMap& getProperties() { return _properties; }

  ValueMap _properties;
  std::string _name;
  Size _layerSize;
  CountedVector<uint32_t> _tiles;  // width * height GIDs, row by row from the top
  bool _visible = true;
  unsigned char _opacity = 255;
  Vec2 _offset;
};

class TMXTilesetInfo : public Ref {
 public:
  TMXTilesetInfo() = default;
  // The pixel rectangle of `gid` (flag bits ignored) in the tileset image.
  Rect getRectForGID(uint32_t gid) const;

  std::string _name;
  int _firstGid = 0;
  Size _tileSize;
  int _spacing = 0;
  int _margin = 0;
  std::string _sourceImage;  // full path once resolved
  std::string _originSourceImage;
  Size _imageSize;
};

class TMXObjectGroup : public Ref {
 public:
  TMXObjectGroup() = default;

  const std::string& getGroupName() const { return _groupName; }
  void setGroupName(const std::string& name) { _groupName = name; }
  // An empty value for an unknown name.
  Value getProperty(const std::string& name) const;
  // The first object of that name, or an empty map.
  ValueMap getObject(const std::string& objectName) const;
  const Vec2& getPositionOffset() const { return _positionOffset; }
  void setPositionOffset(const Vec2& offset) { _positionOffset = offset; }
  ValueMap& getProperties() { return _properties; }
  void setProperties(const ValueMap& properties) { _properties = properties; }
  ValueVector& getObjects() { return _objects; }
  void setObjects(const ValueVector& objects) { _objects = objects; }

 protected:
  std::string _groupName;
  Vec2 _positionOffset;
  ValueMap _properties;
  ValueVector _objects;
};

class TMXMapInfo : public Ref {
 public:
  static TMXMapInfo* create(const std::string& tmxFile);
  static TMXMapInfo* createWithXML(const std::string& tmxString, const std::string& resourcePath);
  TMXMapInfo() = default;

  // Read a file / TMX text; false (and a log line) when it cannot be read.
  bool initWithTMXFile(const std::string& tmxFile);
  bool initWithXML(const std::string& tmxString, const std::string& resourcePath);
  bool parseXMLFile(const std::string& xmlFilename);
  bool parseXMLString(const std::string& xmlString);

  int getOrientation() const { return _orientation; }
  void setOrientation(int orientation) { _orientation = orientation; }
  int getStaggerAxis() const { return _staggerAxis; }
  void setStaggerAxis(int axis) { _staggerAxis = axis; }
  int getStaggerIndex() const { return _staggerIndex; }
  void setStaggerIndex(int index) { _staggerIndex = index; }
  // The length of a hexagon's side along the stagger axis, pixels.
  int getHexSideLength() const { return _hexSideLength; }
  void setHexSideLength(int length) { _hexSideLength = length; }
  const Size& getMapSize() const { return _mapSize; }
  void setMapSize(const Size& size) { _mapSize = size; }
  const Size& getTileSize() const { return _tileSize; }
  void setTileSize(const Size& size) { _tileSize = size; }
  Vector<TMXLayerInfo*>& getLayers() { return _layers; }
  void setLayers(const Vector<TMXLayerInfo*>& layers) { _layers = layers; }
  Vector<TMXTilesetInfo*>& getTilesets() { return _tilesets; }
  void setTilesets(const Vector<TMXTilesetInfo*>& tilesets) { _tilesets = tilesets; }
  Vector<TMXObjectGroup*>& getObjectGroups() { return _objectGroups; }
  void setObjectGroups(const Vector<TMXObjectGroup*>& groups) { _objectGroups = groups; }
  int getParentElement() const { return _parentElement; }
  void setParentElement(int element) { _parentElement = element; }
  int getParentGID() const { return _parentGID; }
  void setParentGID(int gid) { _parentGID = gid; }
  int getLayerAttribs() const { return _layerAttribs; }
  void setLayerAttribs(int attribs) { _layerAttribs = attribs; }
  bool isStoringCharacters() const { return _storingCharacters; }
  void setStoringCharacters(bool storing) { _storingCharacters = storing; }
  ValueMap& getProperties() { return _properties; }
  void setProperties(const ValueMap& properties) { _properties = properties; }
  ValueMapIntKey& getTileProperties() { return _tileProperties; }
  void setTileProperties(const ValueMapIntKey& properties) { _tileProperties = properties; }
  const std::string& getCurrentString() const { return _currentString; }
  void setCurrentString(const std::string& text) { _currentString = text; }
  const std::string& getTMXFileName() const { return _TMXFileName; }
  void setTMXFileName(const std::string& fileName) { _TMXFileName = fileName; }
  const std::string& getExternalTilesetFileName() const { return _externalTilesetFilename; }
  // The directory that file names inside the map are resolved against.
  const std::string& getResources() const { return _resources; }

 protected:
  void internalInit(const std::string& tmxFileName, const std::string& resourcePath);
  bool parseDocument(const std::string& text);

  int _orientation = TMXOrientationOrtho;
  int _staggerAxis = TMXStaggerAxis_Y;
  int _staggerIndex = TMXStaggerIndex_Odd;
  int _hexSideLength = 0;
  Size _mapSize;
  Size _tileSize;
  Vector<TMXLayerInfo*> _layers;
  Vector<TMXTilesetInfo*> _tilesets;
  Vector<TMXObjectGroup*> _objectGroups;
  int _parentElement = TMXPropertyNone;
  int _parentGID = 0;
  int _layerAttribs = 0;
  bool _storingCharacters = false;
  ValueMap _properties;
  ValueMapIntKey _tileProperties;
  std::string _currentString;
  std::string _TMXFileName;
  std::string _resources;
  std::string _externalTilesetFilename;

  friend class TMXReader;
};

NS_CC_END
