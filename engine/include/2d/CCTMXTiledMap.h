#pragma once
// Tile maps and their layers. A layer keeps its GIDs (flag bits included)
// and draws one quad per tile from its tileset's texture; a tile asked for
// as a sprite (getTileAt) is drawn by that sprite instead, as a child of the
// layer's batch. Tile coordinates run from the top-left tile; a coordinate
// outside the layer reads as GID 0 and changes nothing.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "2d/CCNode.h"
#include "2d/CCSprite.h"
#include "2d/CCTMXInfo.h"

NS_CC_BEGIN

class TMXLayer : public SpriteBatchNode {
 public:
  // Null when any record is null or the tileset image cannot be loaded.
  static TMXLayer* create(TMXTilesetInfo* tilesetInfo, TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo);
  TMXLayer() = default;

  bool initWithTilesetInfo(TMXTilesetInfo* tilesetInfo, TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo);

  // 0 outside the layer. `flags` (may be null) receives the flag bits.
  uint32_t getTileGIDAt(const Vec2& tileCoordinate, TMXTileFlags* flags = nullptr);
  // GID 0 removes the tile; a GID below the tileset's first one, or a
  // coordinate outside the layer, is refused (logged).
  void setTileGID(uint32_t gid, const Vec2& tileCoordinate);
  void setTileGID(uint32_t gid, const Vec2& tileCoordinate, TMXTileFlags flags);
  void setTileGID(uint32_t gid, const Vec2& tileCoordinate, uint32_t flags) {
    setTileGID(gid, tileCoordinate, static_cast<TMXTileFlags>(flags & kTMXFlipedAll));
  }
  void removeTileAt(const Vec2& tileCoordinate);
  // The tile's sprite (made on first request), or null for an empty tile or
  // a coordinate outside the layer.
  Sprite* getTileAt(const Vec2& tileCoordinate);
  // The layer-space position of a tile's bottom-left corner.
  Vec2 getPositionAt(const Vec2& tileCoordinate);

  // The tile array stays the layer's only store of its tiles: kept.
  void releaseMap() {}
  // Rebuilds the tile quads and the sprites' quads.
  void setupTiles();
  // Copies width * height GIDs (null is ignored).
  void setTiles(uint32_t* tiles);
  const uint32_t* getTiles() const { return _tiles.data(); }
  size_t getTileCount() const { return _tiles.size(); }

  const std::string& getLayerName() const { return _layerName; }
  void setLayerName(const std::string& name) { _layerName = name; }
  const Size& getLayerSize() const { return _layerSize; }
  // Keeps the tiles that stay inside the new size; new cells are empty.
  void setLayerSize(const Size& size);
  const Size& getMapTileSize() const { return _mapTileSize; }
  void setMapTileSize(const Size& size);
  TMXTilesetInfo* getTileSet() const { return _tileSet; }
  void setTileSet(TMXTilesetInfo* info);
  int getLayerOrientation() const { return _layerOrientation; }
  void setLayerOrientation(int orientation);
  // How a hexagonal or staggered layer shifts its lines (TMXStaggerAxis_*,
  // TMXStaggerIndex_*) and its hexagons' side length along the axis.
  void setStagger(int axis, int index, int hexSideLength);
  int getStaggerAxis() const { return _staggerAxis; }
  int getStaggerIndex() const { return _staggerIndex; }
  int getHexSideLength() const { return _hexSideLength; }
  ValueMap& getProperties() { return _properties; }
  void setProperties(const ValueMap& properties) { _properties = properties; }
  Value getProperty(const std::string& propertyName) const;

  void removeChild(Node* child, bool cleanup) override;
  void removeAllChildrenWithCleanup(bool cleanup) override;
  void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
  std::string getDescription() const override;

  // The tile quads (layer space) that the next draw hands on.
  const std::vector<V3F_C4B_T2F_Quad>& getTileQuads();
  // How many tile quads the last visit handed to the renderer: an
  // orthogonal layer seen by the default camera hands only those of the
  // tiles inside the window.
  size_t getDrawnTileQuads() const { return _drawnTileQuads; }

 protected:
  ~TMXLayer() override;
  bool tileIndex(const Vec2& pos, size_t* index) const;
  void buildTileQuads();
  void placeSprite(Sprite* sprite, const Vec2& pos, uint32_t gid);
  void updateContentSize();
  Sprite* spriteAt(size_t index) const;

  std::string _layerName;
  Size _layerSize;
  Size _mapTileSize;
  std::vector<uint32_t> _tiles;
  TMXTilesetInfo* _tileSet = nullptr;  // retained
  int _layerOrientation = TMXOrientationOrtho;
  int _staggerAxis = TMXStaggerAxis_Y;
  int _staggerIndex = TMXStaggerIndex_Odd;
  int _hexSideLength = 0;
  ValueMap _properties;
  unsigned char _layerOpacity = 255;
  std::unordered_map<size_t, Sprite*> _tileSprites;  // children standing for tiles
  // Whether only the tiles inside the window are drawn, and which:
  // columns [x0, x1] of rows [y0, y1] (rows counted from the top).
  bool visibleTiles(const Mat4& transform, size_t* x0, size_t* x1, size_t* y0, size_t* y1) const;
  std::vector<V3F_C4B_T2F_Quad> _tileQuads;
  // The tile (its index in _tiles) of each quad, ascending; and the largest
  // quad, how far a tile may reach past its cell.
  std::vector<size_t> _quadTiles;
  Size _largestQuad;
  size_t _drawnTileQuads = 0;
  bool _quadsDirty = true;
  Color4B _quadColor;
};

class TMXTiledMap : public Node {
 public:
  // Null (and a log line) when the map, or a tileset it needs, cannot be read.
  static TMXTiledMap* create(const std::string& tmxFile);
  static TMXTiledMap* createWithXML(const std::string& tmxString, const std::string& resourcePath);
  TMXTiledMap() = default;

  bool initWithTMXFile(const std::string& tmxFile);
  bool initWithXML(const std::string& tmxString, const std::string& resourcePath);

  TMXLayer* getLayer(const std::string& layerName) const;
  TMXObjectGroup* getObjectGroup(const std::string& groupName) const;
  Vector<TMXObjectGroup*>& getObjectGroups() { return _objectGroups; }
  void setObjectGroups(const Vector<TMXObjectGroup*>& groups) { _objectGroups = groups; }
  Value getProperty(const std::string& propertyName) const;
  ValueMap& getProperties() { return _properties; }
  void setProperties(const ValueMap& properties) { _properties = properties; }
  // The tile properties of a GID: an empty value / false when it has none.
  Value getPropertiesForGID(int gid) const;
  bool getPropertiesForGID(int gid, Value** value);
  const Size& getMapSize() const { return _mapSize; }
  void setMapSize(const Size& size) { _mapSize = size; }
  const Size& getTileSize() const { return _tileSize; }
  void setTileSize(const Size& size) { _tileSize = size; }
  int getMapOrientation() const { return _mapOrientation; }
  void setMapOrientation(int orientation) { _mapOrientation = orientation; }
  int getLayerNum() const { return _layerCount; }
  const std::string& getResourceFile() const { return _tmxFile; }
  std::string getDescription() const override;

 protected:
  bool buildWithMapInfo(TMXMapInfo* mapInfo);
  TMXTilesetInfo* tilesetForLayer(TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo) const;

  Size _mapSize;
  Size _tileSize;
  int _mapOrientation = TMXOrientationOrtho;
  Vector<TMXObjectGroup*> _objectGroups;
  ValueMap _properties;
  ValueMapIntKey _tileProperties;
  int _layerCount = 0;
  std::string _tmxFile;
};

NS_CC_END
