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

#include "base/ccNativeMemory.h"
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

  // How many tile quads the last visit handed to the renderer: a layer
  // hands on only those of the tiles in view (the window, or what the
  // visiting camera sees of the layer's plane).
  size_t getDrawnTileQuads() const { return _drawnTileQuads; }

 protected:
  ~TMXLayer() override;
  bool tileIndex(const Vec2& pos, size_t* index) const;
  // Tile quads are made per chunk of kChunkSide x kChunkSide cells when a
  // draw first needs them, and kept until a tile of theirs changes; chunks
  // not drawn go again once more than kMaxKeptQuads quads are kept.
  static constexpr size_t kChunkSide = 32;
  static constexpr size_t kMaxKeptQuads = 1u << 19;
  struct QuadChunk {
    CountedVector<V3F_C4B_T2F_Quad> quads;  // layer space, in tile order
    CountedVector<uint16_t> columns;        // each quad's column within the chunk
    CountedVector<uint32_t> rowStarts;      // where each row's quads start (rows + 1)
    bool built = false;
    uint64_t drawnAt = 0;
  };
  // Brings the quads' colour up to date; drops every chunk when the tiles changed.
  void prepareChunks();
  void dropChunk(QuadChunk& chunk);
  void dropChunkOfTile(size_t index);
  QuadChunk& chunkAt(size_t cx, size_t cy);
  void buildChunk(size_t cx, size_t cy, QuadChunk& chunk);
  // Hands on the quads of row `row`, columns [x0, x1], in tile order.
  void drawRow(Renderer* renderer, const Mat4& transform, size_t row, size_t x0, size_t x1);
  void placeSprite(Sprite* sprite, const Vec2& pos, uint32_t gid);
  void updateContentSize();
  Sprite* spriteAt(size_t index) const;

  std::string _layerName;
  Size _layerSize;
  Size _mapTileSize;
  CountedVector<uint32_t> _tiles;
  Held<TMXTilesetInfo> _tileSet{this};
  int _layerOrientation = TMXOrientationOrtho;
  int _staggerAxis = TMXStaggerAxis_Y;
  int _staggerIndex = TMXStaggerIndex_Odd;
  int _hexSideLength = 0;
  ValueMap _properties;
  unsigned char _layerOpacity = 255;
  std::unordered_map<size_t, Sprite*> _tileSprites;  // children standing for tiles
  std::vector<QuadChunk> _chunks;
  size_t _chunksAcross = 0, _chunksDown = 0;
  size_t _keptQuads = 0;
  uint64_t _draws = 0;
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
