// Tile maps: the map node built from a TMX reader, and its tile layers.
#include "2d/CCTMXTiledMap.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "2d/CCCamera.h"
#include "CCCreateSupport.h"
#include "CCViewArea.h"
#include "base/CCDirector.h"
#include "platform/CCCommon.h"
#include "platform/CCFileUtils.h"
#include "renderer/CCRenderer.h"
#include "renderer/CCTexture2D.h"
#include "renderer/CCTextureAtlas.h"

// Builds a tile map node from a TMXMapInfo and draws its layers. TMXTiledMap reads the record,
// picks one tileset for each layer and adds the finished TMXLayer nodes as children. A layer keeps
// its tiles as a flat array, row by row from the top, and caches ready-made quads in square chunks
// that are built when first drawn. On each visit it brings the cache up to date, works out which
// cells the view can reach and submits them row by row. A tile requested through getTileAt becomes
// a real sprite and leaves the chunks, so any change to tiles or sprites has to drop the chunk
// concerned or mark all quads dirty.
NS_CC_BEGIN

namespace {

// Pixels per point, used as a divisor throughout, so a value that is not above zero is replaced by
// 1.
float mapContentScale() {
  float scale = Director::getInstance()->getContentScaleFactor();
  return scale > 0.0f ? scale : 1.0f;
}

}  // namespace

// --- TMXLayer --------------------------------------------------------------------------------

TMXLayer* TMXLayer::create(TMXTilesetInfo* tilesetInfo, TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo) {
  auto* layer = new TMXLayer();
  return finishCreate(layer, layer->initWithTilesetInfo(tilesetInfo, layerInfo, mapInfo));
}

TMXLayer::~TMXLayer() = default;

// The texture is loaded before anything is changed, so a missing image leaves the layer as it was.
// Can be called again on a layer in use: the old sprites are removed first, while their indices
// still fit the old tile array.
bool TMXLayer::initWithTilesetInfo(TMXTilesetInfo* tilesetInfo, TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo) {
  if (!tilesetInfo || !layerInfo || !mapInfo) {
    log("TMXLayer: a tileset, layer and map record are needed");
    return false;
  }
  Texture2D* texture = nullptr;
  if (!tilesetInfo->_sourceImage.empty())
    texture = Director::getInstance()->getTextureCache()->addImage(tilesetInfo->_sourceImage);
  if (!texture) {
    log("TMXLayer: tileset image %s cannot be loaded", logName(tilesetInfo->_sourceImage).c_str());
    return false;
  }
  removeAllChildrenWithCleanup(true);
  if (!initWithTexture(texture, DEFAULT_CAPACITY)) return false;
  // getRectForGID needs the image width to count columns. The size is written into the shared
  // tileset record, so other layers using that tileset see it too.
  if (tilesetInfo->_imageSize.width <= 0 || tilesetInfo->_imageSize.height <= 0)
    tilesetInfo->_imageSize = Size(static_cast<float>(texture->getPixelsWide()),
                                   static_cast<float>(texture->getPixelsHigh()));
  setTileSet(tilesetInfo);
  _layerName = layerInfo->_name;
  _layerSize = layerInfo->_layerSize;
  _tiles.assign(layerInfo->_tiles.begin(), layerInfo->_tiles.end());
  // Makes the array match the layer size whatever the record held, with added cells empty. Index
  // computations elsewhere rely on width * height entries.
  _tiles.resize(static_cast<size_t>(_layerSize.width) * static_cast<size_t>(_layerSize.height), 0u);
  _layerOpacity = layerInfo->_opacity;
  setOpacity(_layerOpacity);
  setVisible(layerInfo->_visible);
  _properties = layerInfo->_properties;
  _layerOrientation = mapInfo->getOrientation();
  _staggerAxis = mapInfo->getStaggerAxis();
  _staggerIndex = mapInfo->getStaggerIndex();
  _hexSideLength = mapInfo->getHexSideLength();
  _mapTileSize = mapInfo->getTileSize();
  float scale = mapContentScale();
  setPosition(Vec2(layerInfo->_offset.x / scale, layerInfo->_offset.y / scale));
  setAnchorPoint(Vec2::ZERO);
  updateContentSize();
  // Needed even though setTileSet marks the quads dirty, because that method returns early when
  // the tileset is unchanged.
  _quadsDirty = true;
  return true;
}

namespace {

// Where the lines of a hexagonal or staggered layer go: the step between
// columns and between rows, and whether a column (axis X) or row (axis Y)
// is one of the shifted ones. A staggered layer is a hexagonal one whose
// hexagons have no sides along the axis.
struct StaggerLayout {
  float columnStep, rowStep;
  bool alongX;
  int shiftedParity;
  // Steps are in pixels. A hexagonal layer along X with tiles 64 wide and a side of 32 puts its
  // columns (64 + 32) / 2 = 48 apart; a staggered one counts the side as 0 and gets 32. Across the
  // axis the step is the full tile.
  StaggerLayout(int orientation, int axis, int index, int hexSide, const Size& tile) {
    alongX = axis == TMXStaggerAxis_X;
    const float side = orientation == TMXOrientationHex ? static_cast<float>(hexSide) : 0.0f;
    columnStep = alongX ? (tile.width + side) / 2 : tile.width;
    rowStep = alongX ? tile.height : (tile.height + side) / 2;
    shiftedParity = index == TMXStaggerIndex_Even ? 0 : 1;
  }
  bool shifted(float line) const { return static_cast<long long>(line) % 2 == shiftedParity; }
};

bool staggers(int orientation) { return orientation == TMXOrientationHex || orientation == TMXOrientationStaggered; }

}  // namespace

// Has to run again whenever the layer size, tile size, orientation or stagger changes. The size is
// worked out in pixels and divided by the content scale at the end.
void TMXLayer::updateContentSize() {
  float scale = mapContentScale();
  Size size(_layerSize.width * _mapTileSize.width, _layerSize.height * _mapTileSize.height);
  if (staggers(_layerOrientation)) {
    StaggerLayout l(_layerOrientation, _staggerAxis, _staggerIndex, _hexSideLength, _mapTileSize);
    // The lines of one parity sit half a tile further across (axis Y: the
    // shifted rows, to the right) or up (axis X: the columns not shifted
    // down), so the layer reaches half a tile further; a single line is not shifted.
    if (l.alongX) {
      // Neighbouring columns overlap, so each adds one step and the last adds the rest of its
      // tile: 10 columns of width 64 with step 48 cover 480 + 16 = 496.
      size.width = l.columnStep * _layerSize.width + (_mapTileSize.width - l.columnStep);
      size.height += _layerSize.width > 1 ? _mapTileSize.height / 2 : 0;
    } else {
      size.width += _layerSize.height > 1 ? _mapTileSize.width / 2 : 0;
      size.height = l.rowStep * _layerSize.height + (_mapTileSize.height - l.rowStep);
    }
  }
  // The diamond's width and height both grow with columns plus rows: 10 x 10 tiles of 64 x 32 give
  // 20 * 64 / 2 = 640 by 20 * 32 / 2 = 320.
  if (_layerOrientation == TMXOrientationIso)
    size = Size((_layerSize.width + _layerSize.height) * _mapTileSize.width / 2,
                (_layerSize.width + _layerSize.height) * _mapTileSize.height / 2);
  setContentSize(Size(size.width / scale, size.height / scale));
}

// Values other than the known axis and index constants fall back to axis Y and the odd index, and
// a negative side becomes 0.
void TMXLayer::setStagger(int axis, int index, int hexSideLength) {
  _staggerAxis = axis == TMXStaggerAxis_X ? TMXStaggerAxis_X : TMXStaggerAxis_Y;
  _staggerIndex = index == TMXStaggerIndex_Even ? TMXStaggerIndex_Even : TMXStaggerIndex_Odd;
  _hexSideLength = std::max(0, hexSideLength);
  updateContentSize();
  setupTiles();
}

// Maps a tile coordinate to its place in _tiles; all access by coordinate goes through here.
// Fractions are cut off, so (2.7, 1.2) in a layer 10 wide is 2 + 1 * 10 = 12. The negated
// condition also turns away NaN. On false, index is left untouched.
bool TMXLayer::tileIndex(const Vec2& pos, size_t* index) const {
  if (!(pos.x >= 0 && pos.y >= 0 && pos.x < _layerSize.width && pos.y < _layerSize.height)) return false;
  size_t i = static_cast<size_t>(pos.x) + static_cast<size_t>(pos.y) * static_cast<size_t>(_layerSize.width);
  if (i >= _tiles.size()) return false;
  *index = i;
  return true;
}

// Returns the GID without its flip bits, which go to flags if that is given. A coordinate outside
// the layer reads like an empty cell: 0 and no flips.
uint32_t TMXLayer::getTileGIDAt(const Vec2& tileCoordinate, TMXTileFlags* flags) {
  size_t index;
  if (!tileIndex(tileCoordinate, &index)) {
    if (flags) *flags = static_cast<TMXTileFlags>(0);
    return 0;
  }
  uint32_t tile = _tiles[index];
  if (flags) *flags = static_cast<TMXTileFlags>(tile & kTMXFlipedAll);
  return tile & kTMXFlippedMask;
}

void TMXLayer::setTileGID(uint32_t gid, const Vec2& tileCoordinate) {
  setTileGID(gid, tileCoordinate, static_cast<TMXTileFlags>(0));
}

// Flips come only from flags; flip bits inside gid are masked off. GID 0 removes the tile, and a
// GID below the tileset's first one is refused because a layer draws from a single tileset.
void TMXLayer::setTileGID(uint32_t gid, const Vec2& tileCoordinate, TMXTileFlags flags) {
  size_t index;
  if (!tileIndex(tileCoordinate, &index)) {
    log("TMXLayer: tile (%g, %g) is outside the layer", tileCoordinate.x, tileCoordinate.y);
    return;
  }
  gid &= kTMXFlippedMask;
  if (gid == 0) {
    removeTileAt(tileCoordinate);
    return;
  }
  if (!_tileSet || gid < static_cast<uint32_t>(_tileSet->_firstGid)) {
    log("TMXLayer: GID %u is not in the layer's tileset", gid);
    return;
  }
  uint32_t tile = gid | (static_cast<uint32_t>(flags) & kTMXFlipedAll);
  // An unchanged tile returns early, which spares its chunk a rebuild.
  if (_tiles[index] == tile) return;
  _tiles[index] = tile;
  dropChunkOfTile(index);
  // Only a tile that already has a sprite needs this; any other is picked up when its chunk is
  // built again.
  if (Sprite* sprite = spriteAt(index)) placeSprite(sprite, tileCoordinate, tile);
}

// Clears the cell and drops its chunk so that the cached quad goes too. If the tile has a sprite,
// removeChild also takes it out of _tileSprites.
void TMXLayer::removeTileAt(const Vec2& tileCoordinate) {
  size_t index;
  if (!tileIndex(tileCoordinate, &index)) {
    log("TMXLayer: tile (%g, %g) is outside the layer", tileCoordinate.x, tileCoordinate.y);
    return;
  }
  _tiles[index] = 0;
  dropChunkOfTile(index);
  if (Sprite* sprite = spriteAt(index)) removeChild(sprite, true);
}

Sprite* TMXLayer::spriteAt(size_t index) const {
  auto it = _tileSprites.find(index);
  return it == _tileSprites.end() ? nullptr : it->second;
}

// Creates the tile's sprite on first request and returns the same one afterwards. Null means the
// coordinate is outside, the cell is empty, or there is no tileset or texture.
Sprite* TMXLayer::getTileAt(const Vec2& tileCoordinate) {
  size_t index;
  if (!tileIndex(tileCoordinate, &index)) return nullptr;
  uint32_t tile = _tiles[index];
  if ((tile & kTMXFlippedMask) == 0 || !_tileSet || !getTexture()) return nullptr;
  if (Sprite* sprite = spriteAt(index)) return sprite;
  auto* sprite = new Sprite();
  sprite->initWithTexture(getTexture());
  placeSprite(sprite, Vec2(std::floor(tileCoordinate.x), std::floor(tileCoordinate.y)), tile);
  sprite->setOpacity(_layerOpacity);
  SpriteBatchNode::addChild(sprite, 0, static_cast<int>(index));
  if (sprite->getParent() != this) {
    // Refused (the layer is as deep as a tree may be): the tile keeps no
    // sprite.
    sprite->release();
    return nullptr;
  }
  // Recorded only once the sprite has been accepted as a child. The map holds a plain pointer, the
  // child list owns the sprite, so sprites must leave through methods that also update this map.
  _tileSprites[index] = sprite;
  sprite->release();
  // The chunk may still hold this tile's quad. Built again, it skips cells that have a sprite, so
  // the tile is not drawn twice.
  dropChunkOfTile(index);
  return sprite;
}

// Gives the sprite the same picture and place that buildChunk gives a quad. Texture rectangles are
// in pixels and are converted to points first.
void TMXLayer::placeSprite(Sprite* sprite, const Vec2& pos, uint32_t tile) {
  if (!_tileSet) return;
  float scale = mapContentScale();
  Rect rect = _tileSet->getRectForGID(tile);
  rect = Rect(rect.origin.x / scale, rect.origin.y / scale, rect.size.width / scale, rect.size.height / scale);
  sprite->setTextureRect(rect);
  bool h = (tile & kTMXTileHorizontalFlag) != 0, v = (tile & kTMXTileVerticalFlag) != 0;
  // A diagonal flip is a quarter turn of a vertically flipped tile.
  if (tile & kTMXTileDiagonalFlag) {
    // With only the diagonal bit this is a quarter turn plus a vertical flip. Adding the
    // horizontal bit cancels that flip and leaves a plain quarter turn.
    sprite->setRotation(90);
    sprite->setFlippedX(v);
    sprite->setFlippedY(!h);
  } else {
    sprite->setRotation(0);
    sprite->setFlippedX(h);
    sprite->setFlippedY(v);
  }
  // Anchored at the centre so that the turn above keeps the sprite over its cell, hence the half
  // size added to the corner. A 32 pixel tile at scale 2 is 16 points wide, so a corner at x = 64
  // gives a position of 72.
  sprite->setAnchorPoint(Vec2(0.5f, 0.5f));
  Vec2 corner = getPositionAt(pos);
  sprite->setPosition(Vec2(corner.x + rect.size.width / 2, corner.y + rect.size.height / 2));
}

// Returns the bottom-left corner of a cell in points, relative to the layer. Tile rows count down
// from the top while positions grow upwards, so the row is subtracted from the height: in an
// orthogonal layer of 10 rows with 32 pixel tiles, (2, 3) lies at x = 64, y = (10 - 3 - 1) * 32 =
// 192 before scaling.
Vec2 TMXLayer::getPositionAt(const Vec2& pos) {
  float tw = _mapTileSize.width, th = _mapTileSize.height;
  float x = std::floor(pos.x), y = std::floor(pos.y);
  Vec2 p;
  switch (_layerOrientation) {
    case TMXOrientationIso:
      // The top corner is tile (0, 0), the bottom one the last tile.
      p = Vec2(tw / 2 * (_layerSize.height + x - y - 1), th / 2 * (_layerSize.width + _layerSize.height - 2 - x - y));
      break;
    case TMXOrientationHex:
    case TMXOrientationStaggered: {
      StaggerLayout l(_layerOrientation, _staggerAxis, _staggerIndex, _hexSideLength, _mapTileSize);
      // Shifted columns sit half a tile below the others, shifted rows half
      // a tile right of them: all inside the layer's content rectangle.
      if (l.alongX) {
        const bool up = _layerSize.width > 1 && !l.shifted(x);
        p = Vec2(x * l.columnStep, (_layerSize.height - y - 1) * th + (up ? th / 2 : 0));
      } else {
        const bool right = _layerSize.height > 1 && l.shifted(y);
        p = Vec2(x * tw + (right ? tw / 2 : 0), (_layerSize.height - y - 1) * l.rowStep);
      }
      break;
    }
    default:
      p = Vec2(x * tw, (_layerSize.height - y - 1) * th);
      break;
  }
  float scale = mapContentScale();
  return Vec2(p.x / scale, p.y / scale);
}

// For changes that affect the whole layer: drops all cached quads at the next visit and places
// existing sprites anew, turning each index back into column and row. The width test avoids a
// division by zero.
void TMXLayer::setupTiles() {
  _quadsDirty = true;
  for (auto& entry : _tileSprites) {
    size_t i = entry.first;
    size_t w = static_cast<size_t>(_layerSize.width);
    if (w) placeSprite(entry.second, Vec2(static_cast<float>(i % w), static_cast<float>(i / w)), _tiles[i]);
  }
}

// The array must hold at least as many values as the layer has cells, row by row from the top with
// flip bits included. The values are copied, so the caller keeps the array.
void TMXLayer::setTiles(uint32_t* tiles) {
  if (!tiles) return;
  std::copy(tiles, tiles + _tiles.size(), _tiles.begin());
  setupTiles();
}

void TMXLayer::setLayerSize(const Size& size) {
  float w = std::floor(size.width), h = std::floor(size.height);
  // Negated so that NaN is refused as well. The product is taken as double, since a float could
  // round a large cell count.
  if (!(w >= 0 && h >= 0 && static_cast<double>(w) * h <= kTMXMaxLayerTiles)) {
    log("TMXLayer: layer size %g x %g refused", size.width, size.height);
    return;
  }
  size_t oldW = static_cast<size_t>(_layerSize.width), oldH = static_cast<size_t>(_layerSize.height);
  size_t newW = static_cast<size_t>(w), newH = static_cast<size_t>(h);
  CountedVector<uint32_t> tiles(newW * newH, 0u);
  for (size_t y = 0; y < std::min(oldH, newH); ++y)
    for (size_t x = 0; x < std::min(oldW, newW); ++x) tiles[y * newW + x] = _tiles[y * oldW + x];
  // Sprites of tiles that fell outside go; the others keep their place.
  std::vector<Sprite*> gone;
  std::unordered_map<size_t, Sprite*> kept;
  // The index depends on the width, so kept sprites get new keys: the tile at (3, 2) moves from 2
  // * 10 + 3 = 23 to 2 * 6 + 3 = 15 when the width goes from 10 to 6.
  for (auto& entry : _tileSprites) {
    size_t x = entry.first % (oldW ? oldW : 1), y = entry.first / (oldW ? oldW : 1);
    if (x < newW && y < newH) {
      kept[y * newW + x] = entry.second;
    } else {
      gone.push_back(entry.second);
    }
  }
  _tiles.swap(tiles);
  _tileSprites.swap(kept);
  _layerSize = Size(w, h);
  // Runs after the swaps, once the map no longer refers to these sprites. The base method is
  // called directly because their cells no longer exist and there is nothing to clear.
  for (Sprite* sprite : gone) SpriteBatchNode::removeChild(sprite, true);
  updateContentSize();
  setupTiles();
}

void TMXLayer::setMapTileSize(const Size& size) {
  _mapTileSize = size;
  updateContentSize();
  setupTiles();
}

void TMXLayer::setLayerOrientation(int orientation) {
  _layerOrientation = orientation;
  updateContentSize();
  setupTiles();
}

void TMXLayer::setTileSet(TMXTilesetInfo* info) {
  if (info == _tileSet) return;
  _tileSet = info;
  _quadsDirty = true;
}

Value TMXLayer::getProperty(const std::string& propertyName) const {
  auto it = _properties.find(propertyName);
  return it == _properties.end() ? Value() : it->second;
}

// Removing a tile's sprite also empties its cell; otherwise the next chunk build would draw the
// tile again as a quad. The map entry is erased before the base call, which may destroy the
// sprite. Children that are not tile sprites are simply removed.
void TMXLayer::removeChild(Node* child, bool cleanup) {
  if (!child || child->getParent() != this) return;
  for (auto it = _tileSprites.begin(); it != _tileSprites.end(); ++it) {
    if (it->second == child) {
      // The tile goes with its sprite.
      _tiles[it->first] = 0;
      dropChunkOfTile(it->first);
      _tileSprites.erase(it);
      break;
    }
  }
  SpriteBatchNode::removeChild(child, cleanup);
}

// Only tiles that had sprites are emptied; tiles drawn from chunks stay in the layer.
void TMXLayer::removeAllChildrenWithCleanup(bool cleanup) {
  for (auto& entry : _tileSprites) _tiles[entry.first] = 0;
  _tileSprites.clear();
  _quadsDirty = true;
  SpriteBatchNode::removeAllChildrenWithCleanup(cleanup);
}

// Brings the chunk cache in line with the layer before anything is drawn, and must run before
// chunkAt. A dirty flag or a changed grid throws all chunks away, while a mere colour change is
// written into the quads that exist.
void TMXLayer::prepareChunks() {
  Texture2D* texture = getTexture();
  GLubyte opacity = getDisplayedOpacity();
  const Color3B& rgb = getDisplayedColor();
  bool premultiplied = texture && texture->hasPremultipliedAlpha();
  Color4B color(rgb.r, rgb.g, rgb.b, opacity);
  // Textures with premultiplied alpha need the colour scaled by the opacity too: 200 at opacity
  // 128 becomes 200 * 128 / 255 = 100.
  if (premultiplied) {
    color.r = static_cast<GLubyte>(rgb.r * opacity / 255);
    color.g = static_cast<GLubyte>(rgb.g * opacity / 255);
    color.b = static_cast<GLubyte>(rgb.b * opacity / 255);
  }
  bool colorChanged = color.r != _quadColor.r || color.g != _quadColor.g || color.b != _quadColor.b ||
                      color.a != _quadColor.a;
  _quadColor = color;
  const size_t width = static_cast<size_t>(_layerSize.width), height = static_cast<size_t>(_layerSize.height);
  // Rounded up, so a partly filled last column or row of cells still gets a chunk.
  const size_t across = (width + kChunkSide - 1) / kChunkSide, down = (height + kChunkSide - 1) / kChunkSide;
  if (_quadsDirty || across != _chunksAcross || down != _chunksDown) {
    _quadsDirty = false;
    _chunks.clear();
    _chunks.shrink_to_fit();
    _chunks.resize(across * down);
    _chunksAcross = across;
    _chunksDown = down;
    _keptQuads = 0;
    return;
  }
  if (!colorChanged) return;
  // A new colour or opacity: the kept quads take it where they are.
  for (QuadChunk& chunk : _chunks)
    for (V3F_C4B_T2F_Quad& quad : chunk.quads) quad.tl.colors = quad.tr.colors = quad.bl.colors = quad.br.colors = color;
}

// Swapping with empty vectors gives the memory back, which clear() would not. The chunk stays in
// the grid and is built again by chunkAt when next needed.
void TMXLayer::dropChunk(QuadChunk& chunk) {
  _keptQuads -= chunk.quads.size();
  CountedVector<V3F_C4B_T2F_Quad>().swap(chunk.quads);
  CountedVector<uint16_t>().swap(chunk.columns);
  CountedVector<uint32_t>().swap(chunk.rowStarts);
  chunk.built = false;
}

void TMXLayer::dropChunkOfTile(size_t index) {
  const size_t width = static_cast<size_t>(_layerSize.width);
  // With dirty quads the whole grid is about to be replaced and may not match the current width,
  // so there is nothing to drop.
  if (_quadsDirty || width == 0) return;
  const size_t cx = (index % width) / kChunkSide, cy = (index / width) / kChunkSide;
  if (cx < _chunksAcross && cy < _chunksDown) dropChunk(_chunks[cy * _chunksAcross + cx]);
}

TMXLayer::QuadChunk& TMXLayer::chunkAt(size_t cx, size_t cy) {
  QuadChunk& chunk = _chunks[cy * _chunksAcross + cx];
  if (!chunk.built) buildChunk(cx, cy, chunk);
  // Stamps the chunk with the current visit. The clean-up at the end of visit spares chunks with
  // this stamp, whose quads have just been passed to the renderer.
  chunk.drawnAt = _draws;
  return chunk;
}

// Makes quads for the chunk's filled cells, packed without gaps. rowStarts tells where each row
// begins: rows with 3, 0 and 2 quads give 0, 3, 3, 5. Columns rise within a row, which the binary
// search in drawRow depends on.
void TMXLayer::buildChunk(size_t cx, size_t cy, QuadChunk& chunk) {
  // Set before the early returns below, so a layer without texture or tileset does not try again
  // at each visit. The zeroed rowStarts make such a chunk read as empty.
  chunk.built = true;
  const size_t width = static_cast<size_t>(_layerSize.width), height = static_cast<size_t>(_layerSize.height);
  const size_t x0 = cx * kChunkSide, y0 = cy * kChunkSide;
  const size_t x1 = std::min(width, x0 + kChunkSide), y1 = std::min(height, y0 + kChunkSide);
  chunk.rowStarts.assign(y1 - y0 + 1, 0u);
  Texture2D* texture = getTexture();
  if (!texture || !_tileSet) return;
  float texW = static_cast<float>(texture->getPixelsWide()), texH = static_cast<float>(texture->getPixelsHigh());
  if (texW <= 0 || texH <= 0) return;
  float scale = mapContentScale();
  const uint32_t firstGid = static_cast<uint32_t>(_tileSet->_firstGid);
  const Color4B color = _quadColor;
  for (size_t y = y0; y < y1; ++y) {
    for (size_t x = x0; x < x1; ++x) {
      const size_t i = y * width + x;
      uint32_t tile = _tiles[i];
      uint32_t gid = tile & kTMXFlippedMask;
      // Leaves out empty cells, GIDs below the layer's tileset and tiles shown by their own
      // sprite.
      if (gid == 0 || gid < firstGid || (!_tileSprites.empty() && _tileSprites.count(i))) continue;
      Rect rect = _tileSet->getRectForGID(tile);
      Vec2 pos = getPositionAt(Vec2(static_cast<float>(x), static_cast<float>(y)));
      float w = rect.size.width / scale, h = rect.size.height / scale;
      V3F_C4B_T2F_Quad quad;
      quad.bl.vertices = Vec3(pos.x, pos.y, 0);
      quad.br.vertices = Vec3(pos.x + w, pos.y, 0);
      quad.tl.vertices = Vec3(pos.x, pos.y + h, 0);
      quad.tr.vertices = Vec3(pos.x + w, pos.y + h, 0);
      // Texture coordinates run from 0 to 1 with the top of the image at the small end, which is
      // why top uses the rectangle's origin.
      float left = rect.origin.x / texW, right = (rect.origin.x + rect.size.width) / texW;
      float top = rect.origin.y / texH, bottom = (rect.origin.y + rect.size.height) / texH;
      Tex2F tl(left, top), tr(right, top), bl(left, bottom), br(right, bottom);
      // Diagonal first (a transpose), then horizontal, then vertical.
      if (tile & kTMXTileDiagonalFlag) std::swap(tr, bl);
      // The order matters for combined flips. Diagonal plus horizontal puts the image's
      // bottom-left at the quad's top-left and its top-left at the top-right: a quarter turn
      // clockwise.
      if (tile & kTMXTileHorizontalFlag) {
        std::swap(tl, tr);
        std::swap(bl, br);
      }
      if (tile & kTMXTileVerticalFlag) {
        std::swap(tl, bl);
        std::swap(tr, br);
      }
      quad.tl.texCoords = tl;
      quad.tr.texCoords = tr;
      quad.bl.texCoords = bl;
      quad.br.texCoords = br;
      quad.tl.colors = quad.tr.colors = quad.bl.colors = quad.br.colors = color;
      chunk.quads.push_back(quad);
      chunk.columns.push_back(static_cast<uint16_t>(x - x0));
    }
    chunk.rowStarts[y - y0 + 1] = static_cast<uint32_t>(chunk.quads.size());
  }
  _keptQuads += chunk.quads.size();
}

// Draws the cells x0 to x1 of one row, both included, with at most one addQuads call for each
// chunk crossed. A row's quads lie next to each other in a chunk, so a pointer and a count
// describe them.
void TMXLayer::drawRow(Renderer* renderer, const Mat4& transform, size_t row, size_t x0, size_t x1) {
  const size_t cy = row / kChunkSide, r = row % kChunkSide;
  for (size_t cx = x0 / kChunkSide; cx <= x1 / kChunkSide; ++cx) {
    QuadChunk& chunk = chunkAt(cx, cy);
    // Only the first and last chunk are cut to the requested range; those between are used over
    // their full width.
    const uint16_t from = static_cast<uint16_t>(cx == x0 / kChunkSide ? x0 % kChunkSide : 0);
    const uint16_t to = static_cast<uint16_t>(cx == x1 / kChunkSide ? x1 % kChunkSide : kChunkSide - 1);
    auto begin = chunk.columns.begin() + chunk.rowStarts[r], end = chunk.columns.begin() + chunk.rowStarts[r + 1];
    // Finds the quads whose columns lie in from..to. With columns 2, 5, 6 and a range of 3 to 6,
    // first is entry 1 and last is one past entry 2, so two quads are drawn.
    auto first = std::lower_bound(begin, end, from);
    auto last = std::upper_bound(first, end, to);
    const size_t count = static_cast<size_t>(last - first);
    if (count == 0) continue;
    const size_t at = static_cast<size_t>(first - chunk.columns.begin());
    renderer->addQuads(getTexture(), _blendFunc, chunk.quads.data() + at, count, transform);
    _drawnTileQuads += count;
  }
}

namespace {

// Whole cells from a range of numbers, clamped to [0, count - 1]: false
// when none is left.
bool cellSpan(double low, double high, double count, size_t* first, size_t* last) {
  // Rounds inwards and clamps before the casts, so both results are valid indices: 1.2 to 7.9 with
  // a count of 6 gives 2 to 5.
  low = std::max(0.0, std::ceil(low));
  high = std::min(count - 1, std::floor(high));
  if (!(low <= high)) return false;
  *first = static_cast<size_t>(low);
  *last = static_cast<size_t>(high);
  return true;
}

}  // namespace

// Draws only the cells the view can reach. The transform is updated first because the viewed area
// is computed from it, and prepareChunks comes before any row is drawn. If no area can be
// determined, all rows are drawn.
void TMXLayer::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
  if (!_visible) return;
  const uint32_t flags = processParentFlags(parentTransform, parentFlags);
  const Mat4& transform = _modelViewTransform;
  prepareChunks();
  ++_draws;
  _drawnTileQuads = 0;
  const size_t width = static_cast<size_t>(_layerSize.width), height = static_cast<size_t>(_layerSize.height);
  const float scale = mapContentScale();
  const double tw = _mapTileSize.width / scale, th = _mapTileSize.height / scale;
  Rect area;
  if (renderer && width > 0 && height > 0 && getTexture() && _tileSet && tw > 0 && th > 0) {
    if (!viewedArea(transform, &area)) {
      for (size_t row = 0; row < height; ++row) drawRow(renderer, transform, row, 0, width - 1);
    } else if (area.size.width >= 0 && area.size.height >= 0) {
      // The cells whose quads (starting at their cell's corner, as large as
      // the tileset's tiles) reach into the area; rows count from the top.
      const double minX = area.getMinX(), maxX = area.getMaxX(), minY = area.getMinY(), maxY = area.getMaxY();
      const double qw = _tileSet->_tileSize.width / scale, qh = _tileSet->_tileSize.height / scale;
      const double columns = static_cast<double>(width), rows = static_cast<double>(height);
      // Positions count rows from the bottom and tiles from the top, so the span is mirrored: of
      // 10 rows, 2 to 4 from the bottom are rows 5 to 7.
      auto rowsFromBottom = [&](double low, double high, size_t* top, size_t* bottom) {
        size_t a, b;
        if (!cellSpan(low, high, rows, &a, &b)) return false;
        *top = height - 1 - b;
        *bottom = height - 1 - a;
        return true;
      };
      size_t x0, x1, y0, y1;
      if (_layerOrientation == TMXOrientationIso) {
        // Cell (x, y) sits at tw / 2 (H - 1 + x - y), th / 2 (W + H - 2 - x - y).
        const double uLow = std::ceil(2 * (minX - qw) / tw - (rows - 1)), uHigh = std::floor(2 * maxX / tw - (rows - 1));
        // u stands for x - y, which fixes the horizontal place, and v for x + y, which fixes the
        // vertical one. Both are bounded by the viewed area, widened by one quad to the left and
        // below, because quads extend right and up from their corner.
        const double vLow = std::ceil(columns + rows - 2 - 2 * maxY / th);
        const double vHigh = std::floor(columns + rows - 2 - 2 * (minY - qh) / th);
        // Since y = (v - u) / 2, the bounds of u and v limit the rows. With u in -3..1 and v in
        // 0..4 the span is -0.5 to 3.5, so rows 0 to 3.
        if (cellSpan((vLow - uHigh) / 2, (vHigh - uLow) / 2, rows, &y0, &y1)) {
          for (size_t row = y0; row <= y1; ++row) {
            const double y = static_cast<double>(row);
            // For a fixed row, x is both u + y and v - y, so the tighter bound counts on each
            // side. With the same numbers, row 0 gets columns 0 to 1.
            if (cellSpan(std::max(uLow + y, vLow - y), std::min(uHigh + y, vHigh - y), columns, &x0, &x1))
              drawRow(renderer, transform, row, x0, x1);
          }
        }
      } else {
        double columnStep = tw, rowStep = th, shiftX = 0, shiftY = 0;
        if (staggers(_layerOrientation)) {
          StaggerLayout l(_layerOrientation, _staggerAxis, _staggerIndex, _hexSideLength, _mapTileSize);
          columnStep = l.columnStep / scale;
          rowStep = l.rowStep / scale;
          // How far a shifted line may sit from its place.
          (l.alongX ? shiftY : shiftX) = (l.alongX ? th : tw) / 2;
        }
        // A quad is visible if it starts up to its own size before the area. With minX 100 and
        // both tile and step 32, (100 - 32) / 32 = 2.125 makes column 3 the first, which covers 96
        // to 128. The shift widens the range for lines moved by half a tile.
        if (columnStep > 0 && rowStep > 0 &&
            cellSpan((minX - qw - shiftX) / columnStep, maxX / columnStep, columns, &x0, &x1) &&
            rowsFromBottom((minY - qh - shiftY) / rowStep, maxY / rowStep, &y0, &y1)) {
          // Rows go from top to bottom, so where tiles overlap the lower row covers the upper one.
          // Drawing chunk by chunk would break that order.
          for (size_t row = y0; row <= y1; ++row) drawRow(renderer, transform, row, x0, x1);
        }
      }
    }
  }
  // Chunks out of view go once too many quads are kept.
  if (_keptQuads > kMaxKeptQuads)
    for (QuadChunk& chunk : _chunks)
      if (chunk.built && chunk.drawnAt != _draws) dropChunk(chunk);
  // The batch node's own drawing follows the chunk quads; tiles that have sprites are left to it.
  updateQuads();
  draw(renderer, transform, flags);
}

std::string TMXLayer::getDescription() const {
  char buffer[96];
  snprintf(buffer, sizeof(buffer), "<TMXLayer | tag = %d, size = %d,%d>", _tag, static_cast<int>(_layerSize.width),
           static_cast<int>(_layerSize.height));
  return buffer;
}

// --- TMXTiledMap -----------------------------------------------------------------------------

TMXTiledMap* TMXTiledMap::create(const std::string& tmxFile) {
  auto* map = new TMXTiledMap();
  return finishCreate(map, map->initWithTMXFile(tmxFile));
}

TMXTiledMap* TMXTiledMap::createWithXML(const std::string& tmxString, const std::string& resourcePath) {
  auto* map = new TMXTiledMap();
  return finishCreate(map, map->initWithXML(tmxString, resourcePath));
}

// The map record is needed only while building and is released on either outcome. The file name is
// remembered only after success.
bool TMXTiledMap::initWithTMXFile(const std::string& tmxFile) {
  if (tmxFile.empty()) {
    log("TMXTiledMap: no file name");
    return false;
  }
  auto* info = new TMXMapInfo();
  bool ok = info->initWithTMXFile(tmxFile) && buildWithMapInfo(info);
  if (ok) _tmxFile = tmxFile;
  info->release();
  return ok;
}

bool TMXTiledMap::initWithXML(const std::string& tmxString, const std::string& resourcePath) {
  auto* info = new TMXMapInfo();
  bool ok = info->initWithXML(tmxString, resourcePath) && buildWithMapInfo(info);
  // A map built from a string keeps the XML text itself here, not a path.
  if (ok) _tmxFile = tmxString;
  info->release();
  return ok;
}

// Decides by the first filled cell alone, as a layer draws from one tileset. Searching backwards
// relies on the list being in order of rising first GIDs: with tilesets at 1 and 101, GID 150 gets
// the second. An empty layer gives null, as does a GID below all tilesets.
TMXTilesetInfo* TMXTiledMap::tilesetForLayer(TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo) const {
  auto& tilesets = mapInfo->getTilesets();
  // The tileset of the layer's first tile: the last one starting at or
  // before its GID.
  for (uint32_t tile : layerInfo->_tiles) {
    uint32_t gid = tile & kTMXFlippedMask;
    if (gid == 0) continue;
    for (size_t i = tilesets.size(); i-- > 0;) {
      TMXTilesetInfo* tileset = tilesets.at(i);
      if (gid >= static_cast<uint32_t>(tileset->_firstGid)) return tileset;
    }
    return nullptr;
  }
  return nullptr;
}

bool TMXTiledMap::buildWithMapInfo(TMXMapInfo* mapInfo) {
  // Build every layer before touching the node, so a failure leaves it as it was.
  std::vector<TMXLayer*> layers;
  bool ok = true;
  for (TMXLayerInfo* layerInfo : mapInfo->getLayers()) {
    TMXTilesetInfo* tileset = tilesetForLayer(layerInfo, mapInfo);
    TMXLayer* layer = nullptr;
    if (tileset) {
      layer = new TMXLayer();
      if (!layer->initWithTilesetInfo(tileset, layerInfo, mapInfo)) {
        layer->release();
        ok = false;
        break;
      }
    } else {
      // A layer without tiles: empty, drawing nothing.
      layer = new TMXLayer();
      layer->init();
      layer->setLayerName(layerInfo->_name);
      layer->setMapTileSize(mapInfo->getTileSize());
      layer->setLayerOrientation(mapInfo->getOrientation());
      layer->setStagger(mapInfo->getStaggerAxis(), mapInfo->getStaggerIndex(), mapInfo->getHexSideLength());
      // Allocates the cells, all 0, so the empty layer has its proper size and can be asked about
      // coordinates like any other.
      layer->setLayerSize(layerInfo->_layerSize);
      layer->setProperties(layerInfo->_properties);
      layer->setVisible(layerInfo->_visible);
      layer->setOpacity(layerInfo->_opacity);
    }
    layers.push_back(layer);
  }
  if (!ok) {
    // These layers have no parent yet, so the references from new are the only ones to give up.
    for (TMXLayer* layer : layers) layer->release();
    log("TMXTiledMap: the map's tilesets cannot be loaded");
    return false;
  }
  // A map read again drops the layers of the earlier reading.
  std::vector<Node*> earlier;
  for (Node* child : _children)
    if (dynamic_cast<TMXLayer*>(child)) earlier.push_back(child);
  // Collected in a separate list first, since removing a child while walking _children would upset
  // the loop. Children that are not tile layers stay.
  for (Node* child : earlier) removeChild(child, true);
  _mapSize = mapInfo->getMapSize();
  _tileSize = mapInfo->getTileSize();
  _mapOrientation = mapInfo->getOrientation();
  _objectGroups = mapInfo->getObjectGroups();
  _properties = mapInfo->getProperties();
  _tileProperties = mapInfo->getTileProperties();
  Size size;
  int index = 0;
  for (TMXLayer* layer : layers) {
    // The index serves as both z-order and tag, so later layers in the map are drawn over earlier
    // ones and can be found by their number.
    addChild(layer, index, index);
    ++index;
    const Size& s = layer->getContentSize();
    size.width = std::max(size.width, s.width);
    size.height = std::max(size.height, s.height);
    // The child list now keeps the layer, so the reference from new is given up.
    layer->release();
  }
  _layerCount = index;
  // The map is as large as its widest and its tallest layer; layer offsets are not counted.
  setContentSize(size);
  return true;
}

// Returns the first child layer with this name. An empty name finds nothing, even if a layer has
// no name.
TMXLayer* TMXTiledMap::getLayer(const std::string& layerName) const {
  if (layerName.empty()) return nullptr;
  for (Node* child : _children) {
    auto* layer = dynamic_cast<TMXLayer*>(child);
    if (layer && layer->getLayerName() == layerName) return layer;
  }
  return nullptr;
}

TMXObjectGroup* TMXTiledMap::getObjectGroup(const std::string& groupName) const {
  if (groupName.empty()) return nullptr;
  for (TMXObjectGroup* group : _objectGroups)
    if (group && group->getGroupName() == groupName) return group;
  return nullptr;
}

Value TMXTiledMap::getProperty(const std::string& propertyName) const {
  auto it = _properties.find(propertyName);
  return it == _properties.end() ? Value() : it->second;
}

// Keys are plain GIDs, so flip bits must be masked off before asking. Only tiles that have
// properties are listed.
Value TMXTiledMap::getPropertiesForGID(int gid) const {
  auto it = _tileProperties.find(gid);
  return it == _tileProperties.end() ? Value() : it->second;
}

// The pointer leads into the map's own table, so changes made through it stay, and it must not be
// used after the map has been read again. On false, value is not written.
bool TMXTiledMap::getPropertiesForGID(int gid, Value** value) {
  auto it = _tileProperties.find(gid);
  if (it == _tileProperties.end()) return false;
  if (value) *value = &it->second;
  return true;
}

std::string TMXTiledMap::getDescription() const {
  char buffer[64];
  snprintf(buffer, sizeof(buffer), "<TMXTiledMap | Tag = %d, Layers = %d>", _tag, _layerCount);
  return buffer;
}

NS_CC_END
