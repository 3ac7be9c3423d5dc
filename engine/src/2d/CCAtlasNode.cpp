// Atlas nodes and the tile-map atlas with its TGA map reader.
#include "2d/CCAtlasNode.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "CCCreateSupport.h"
#include "CCViewArea.h"
#include "base/CCData.h"
#include "base/CCDirector.h"
#include "platform/CCCommon.h"
#include "platform/CCFileUtils.h"
#include "renderer/CCRenderer.h"
#include "renderer/CCTexture2D.h"
#include "renderer/CCTextureAtlas.h"

// Draws a grid of equal-sized texture items as quads, and fills such a grid from a map whose cells
// come out of a TGA image. The red byte of a map cell picks the item, and a red byte of 0 leaves
// the cell empty. Loading or replacing the map rebuilds the quads at once, while a single cell
// edit either patches one quad or marks them stale, to be rebuilt by settleQuads() before they are
// next drawn. Two index arrays built along with the quads, _rowStarts and _quadColumns, let
// drawing and editing find the quads of a row by binary search.
NS_CC_BEGIN

// --- AtlasNode -------------------------------------------------------------------------------

AtlasNode* AtlasNode::create(const std::string& filename, int tileWidth, int tileHeight, int itemsToRender) {
  auto* node = new AtlasNode();
  return finishCreate(node, node->initWithTileFile(filename, tileWidth, tileHeight, itemsToRender));
}

AtlasNode::~AtlasNode() = default;

bool AtlasNode::initWithTileFile(const std::string& tile, int tileWidth, int tileHeight, int itemsToRender) {
  Texture2D* texture = tile.empty() ? nullptr : Director::getInstance()->getTextureCache()->addImage(tile);
  if (!texture) {
    log("AtlasNode: %s cannot be loaded", logName(tile).c_str());
    return false;
  }
  return initWithTexture(texture, tileWidth, tileHeight, itemsToRender);
}

bool AtlasNode::initWithTexture(Texture2D* texture, int tileWidth, int tileHeight, int itemsToRender) {
  // Bad arguments are refused before any field changes, so a node that was already set up keeps
  // its earlier atlas and item size.
  if (!texture || tileWidth <= 0 || tileHeight <= 0 || itemsToRender < 0) {
    log("AtlasNode: no texture, or item size %d x %d, or %d items", tileWidth, tileHeight, itemsToRender);
    return false;
  }
  _itemWidth = tileWidth;
  _itemHeight = tileHeight;
  auto atlas = makeFresh<TextureAtlas>();
  if (!atlas) return false;
  // The count only sizes the atlas, capped at 16777216 quads; no quads are added here.
  // _quadsToDraw may therefore exceed what the atlas holds, which draw() allows for.
  atlas->initWithTexture(texture, std::min(itemsToRender, 1 << 24));
  _textureAtlas = std::move(atlas);
  // Both calls read the texture through _textureAtlas, so they must follow the assignment above.
  updateBlendFunc();
  calculateMaxItems();
  _quadsToDraw = itemsToRender;
  return true;
}

Texture2D* AtlasNode::getTexture() const { return _textureAtlas ? _textureAtlas->getTexture() : nullptr; }

void AtlasNode::setTexture(Texture2D* texture) {
  // Pending cell edits are turned into quads while the old texture is still set, because their
  // texture coordinates depend on its size and items per row.
  settleQuads();
  if (!_textureAtlas) {
    // If no atlas can be made, _textureAtlas stays null; the two calls at the end cope with that
    // through getTexture().
    auto atlas = makeFresh<TextureAtlas>();
    if (atlas) atlas->initWithTexture(texture, 0);
    _textureAtlas = std::move(atlas);
  } else {
    _textureAtlas->setTexture(texture);
  }
  updateBlendFunc();
  calculateMaxItems();
}

void AtlasNode::setTextureAtlas(TextureAtlas* textureAtlas) {
  if (textureAtlas == _textureAtlas) return;
  // Stale quads belong to the outgoing atlas, so they are settled before it is replaced.
  settleQuads();
  _textureAtlas = textureAtlas;
  calculateMaxItems();
}

// Counts whole items only: a texture 100 wide with items 32 wide gives 3 per row, and the
// remaining 4 are ignored. Without a texture both counts are 0, which currentMaking() takes as a
// sign that no quads can be made.
void AtlasNode::calculateMaxItems() {
  Texture2D* texture = getTexture();
  if (!texture || _itemWidth <= 0 || _itemHeight <= 0) {
    _itemsPerRow = _itemsPerColumn = 0;
    return;
  }
  Size size = texture->getContentSize();
  _itemsPerRow = static_cast<int>(size.width / _itemWidth);
  _itemsPerColumn = static_cast<int>(size.height / _itemHeight);
}

void AtlasNode::updateBlendFunc() {
  Texture2D* texture = getTexture();
  _blendFunc = texture && !texture->hasPremultipliedAlpha() ? BlendFunc::ALPHA_NON_PREMULTIPLIED
                                                             : BlendFunc::ALPHA_PREMULTIPLIED;
}

// With premultiplied alpha the colour channels must be scaled by the opacity to match the blend
// function: red 200 at opacity 128 becomes 200 * 128 / 255 = 100. Otherwise the colour stays as it
// is and only alpha carries the opacity.
Color4B AtlasNode::quadColor() const {
  GLubyte opacity = getDisplayedOpacity();
  const Color3B& rgb = getDisplayedColor();
  Texture2D* texture = getTexture();
  if (texture && texture->hasPremultipliedAlpha())
    return Color4B(static_cast<GLubyte>(rgb.r * opacity / 255), static_cast<GLubyte>(rgb.g * opacity / 255),
                   static_cast<GLubyte>(rgb.b * opacity / 255), opacity);
  return Color4B(rgb.r, rgb.g, rgb.b, opacity);
}

void AtlasNode::draw(Renderer* renderer, const Mat4& transform, uint32_t) {
  settleQuads();
  if (!renderer || !_textureAtlas || !_textureAtlas->getTexture()) return;
  // _quadsToDraw is clamped to 0 at the low end and to the quads really in the atlas at the high
  // end, so the renderer is never given a count past the array.
  ssize_t count = std::min(std::max<ssize_t>(_quadsToDraw, 0), _textureAtlas->getTotalQuads());
  if (count > 0)
    renderer->addQuads(_textureAtlas->getTexture(), _blendFunc, _textureAtlas->getQuads(), static_cast<size_t>(count),
                       transform);
}

// --- TileMapAtlas ----------------------------------------------------------------------------

TileMapAtlas* TileMapAtlas::create(const std::string& tile, const std::string& mapFile, int tileWidth,
                                   int tileHeight) {
  auto* atlas = new TileMapAtlas();
  return finishCreate(atlas, atlas->initWithTileFile(tile, mapFile, tileWidth, tileHeight));
}

TileMapAtlas::~TileMapAtlas() { freeTGA(); }

void TileMapAtlas::freeTGA() {
  if (!_tgaInfo) return;
  delete[] _tgaInfo->imageData;
  delete _tgaInfo;
  _tgaInfo = nullptr;
}

bool TileMapAtlas::initWithTileFile(const std::string& tile, const std::string& mapFile, int tileWidth,
                                    int tileHeight) {
  // The map is read first; if the texture then fails, the map is freed again so that the node does
  // not keep cells it cannot draw.
  if (!loadTGA(mapFile)) return false;
  if (!AtlasNode::initWithTileFile(tile, tileWidth, tileHeight, 0)) {
    freeTGA();
    return false;
  }
  // The base class was initialised with 0 items; this call adds one quad for each non-empty cell.
  updateAtlasValues();
  setContentSize(Size(static_cast<float>(_tgaInfo->width * _itemWidth),
                      static_cast<float>(_tgaInfo->height * _itemHeight)));
  return true;
}

// Uncompressed or run-length TGA of 24 or 32 bits (true colour) or 8 bits
// (grey); kept as RGB cells, rows from the bottom.
bool TileMapAtlas::loadTGA(const std::string& file) {
  std::string path = file.empty() ? "" : FileUtils::getInstance()->fullPathForFilename(file);
  Data data = path.empty() ? Data() : FileUtils::getInstance()->getDataFromFile(path);
  const unsigned char* b = data.getBytes();
  size_t size = static_cast<size_t>(data.getSize());
  auto bad = [&](const char* why) {
    log("TileMapAtlas: %s: %s", logName(file).c_str(), why);
    return false;
  };
  if (!b || size < 18) return bad("not a TGA file");
  unsigned char idLength = b[0], colorMapType = b[1], type = b[2];
  // Sizes are little-endian byte pairs: 0x2C followed by 0x01 is 44 + 256 = 300.
  int width = b[12] | (b[13] << 8), height = b[14] | (b[15] << 8);
  unsigned char depth = b[16], descriptor = b[17];
  bool rle = type == 10 || type == 11;
  bool grey = type == 3 || type == 11;
  if (colorMapType != 0 || !(type == 2 || type == 3 || type == 10 || type == 11)) return bad("unsupported TGA type");
  if ((grey && depth != 8) || (!grey && depth != 24 && depth != 32)) return bad("unsupported TGA depth");
  if (width <= 0 || height <= 0) return bad("bad TGA size: no cells");
  if (width > kMaxMapSide || height > kMaxMapSide || static_cast<long>(width) * height > kMaxMapCells) {
    log("TileMapAtlas: %s: the TGA map of %d x %d cells is too large (at most %d cells a side and %ld cells)",
        logName(file).c_str(), width, height, kMaxMapSide, kMaxMapCells);
    return false;
  }
  size_t bpp = depth / 8, cells = static_cast<size_t>(width) * height;
  // Pixel data starts after the 18-byte header and the optional ID field, whose length is the
  // first header byte.
  size_t pos = 18 + idLength;
  std::vector<unsigned char> rgb(cells * 3);
  // Writes one pixel as three bytes, R, G, B. Grey is copied to all three, so the red byte that
  // selects the tile is the grey value; a fourth source byte is dropped.
  auto store = [&](size_t cell, const unsigned char* px) {
    if (grey) {
      rgb[cell * 3] = rgb[cell * 3 + 1] = rgb[cell * 3 + 2] = px[0];
    } else {  // BGR(A)
      rgb[cell * 3] = px[2];
      rgb[cell * 3 + 1] = px[1];
      rgb[cell * 3 + 2] = px[0];
    }
  };
  size_t cell = 0;
  while (cell < cells) {
    if (!rle) {
      if (pos + bpp > size) return bad("TGA data ends early");
      store(cell++, b + pos);
      pos += bpp;
      continue;
    }
    if (pos >= size) return bad("TGA data ends early");
    unsigned char header = b[pos++];
    // The low seven bits hold the count minus one, and the high bit marks a repeated pixel. 0x83
    // means one stored pixel used for 4 cells; 0x02 means 3 separate pixels follow.
    size_t count = (header & 0x7f) + 1u;
    // store() does no bounds check of its own, so the run must be known to fit before any of it is
    // written. Runs may cross from one row into the next, since cells are counted over the whole
    // image.
    if (cell + count > cells) return bad("TGA run past the image");
    if (header & 0x80) {
      if (pos + bpp > size) return bad("TGA data ends early");
      for (size_t i = 0; i < count; ++i) store(cell++, b + pos);
      pos += bpp;
    } else {
      if (pos + bpp * count > size) return bad("TGA data ends early");
      for (size_t i = 0; i < count; ++i, pos += bpp) store(cell++, b + pos);
    }
  }
  bool topDown = (descriptor & 0x20) != 0;
  if (topDown) {
    size_t row = static_cast<size_t>(width) * 3;
    // Rows are swapped in pairs from the outside in, so that row 0 ends up at the bottom. With 5
    // rows, 0 and 4 swap, 1 and 3 swap, and row 2 stays.
    for (int y = 0; y < height / 2; ++y)
      std::swap_ranges(rgb.begin() + static_cast<long>(y * row), rgb.begin() + static_cast<long>((y + 1) * row),
                       rgb.begin() + static_cast<long>((height - 1 - y) * row));
  }
  freeTGA();
  _tgaInfo = new sImageTGA();
  _tgaInfo->type = type;
  // The stored cells have three bytes whatever depth the source had, so the depth is recorded as
  // 24.
  _tgaInfo->pixelDepth = 24;
  _tgaInfo->width = static_cast<signed short>(width);
  _tgaInfo->height = static_cast<signed short>(height);
  _tgaInfo->imageData = new unsigned char[rgb.size()];
  std::memcpy(_tgaInfo->imageData, rgb.data(), rgb.size());
  return true;
}

// Turns a cell position into an index counted in cells, not bytes; callers multiply by 3.
// Fractions are cut off: (2.7, 1.2) in a map 10 wide gives 2 + 1 * 10 = 12. The range test is
// written as a negated conjunction so that NaN fails it too, and *index is left unset on failure.
bool TileMapAtlas::cellIndex(const Vec2& position, size_t* index) const {
  if (!_tgaInfo || !(position.x >= 0 && position.y >= 0 && position.x < _tgaInfo->width &&
                     position.y < _tgaInfo->height))
    return false;
  *index = static_cast<size_t>(position.x) + static_cast<size_t>(position.y) * static_cast<size_t>(_tgaInfo->width);
  return true;
}

// A position outside the map gives black, the same answer as a cell that holds 0, 0, 0.
Color3B TileMapAtlas::getTileAt(const Vec2& position) const {
  size_t i;
  if (!cellIndex(position, &i)) return Color3B(0, 0, 0);
  const unsigned char* px = _tgaInfo->imageData + i * 3;
  return Color3B(px[0], px[1], px[2]);
}

void TileMapAtlas::setTile(const Color3B& tile, const Vec2& position) {
  size_t i;
  if (!cellIndex(position, &i)) {
    log("TileMapAtlas: cell (%g, %g) is outside the map", position.x, position.y);
    return;
  }
  unsigned char* px = _tgaInfo->imageData + i * 3;
  // Only the red byte decides whether a cell has a quad; green and blue are stored but do not
  // affect drawing.
  const bool hadTile = px[0] != 0, hasTile = tile.r != 0;
  px[0] = tile.r;
  px[1] = tile.g;
  px[2] = tile.b;
  const int x = static_cast<int>(position.x), y = static_cast<int>(position.y);
  QuadMaking making;
  // Patching is allowed only if the number of quads stays the same, nothing is pending, and
  // texture, sizes, scale and colour match those the present quads were made with. The size checks
  // also guard quadIndex(), which reads _rowStarts unchecked. Adding or clearing a tile would
  // shift all later quads, so that goes through a rebuild.
  const bool inPlace = !_quadsStale && hadTile == hasTile && currentMaking(&making) && sameMaking(making, _made) &&
                       _rowStarts.size() == static_cast<size_t>(_tgaInfo->height) + 1 &&
                       _quadColumns.size() == static_cast<size_t>(_textureAtlas->getTotalQuads());
  const ssize_t slot = inPlace && hasTile ? quadIndex(x, y) : -1;
  // An empty cell that stays empty needs no quad change. A tile whose quad is not found has slot
  // -1 and falls through to the rebuild.
  if (inPlace && (!hasTile || slot >= 0)) {
    if (hasTile) {
      V3F_C4B_T2F_Quad quad;
      makeQuad(_made, x, y, tile.r, &quad);
      _textureAtlas->updateQuad(quad, slot);
    }
    _quadsToDraw = _textureAtlas->getTotalQuads();
    return;
  }
  // Several edits before the next draw share one rebuild. The colour is kept as of the latest
  // edit, so a later tint change does not slip in with the delayed rebuild.
  _quadsStale = true;
  _staleColor = quadColor();
}

void TileMapAtlas::releaseMap() {
  freeTGA();
  // With no map left, the rebuild just removes the quads and the index.
  updateAtlasValues();
}

// Takes a deep copy, so the caller keeps ownership of info and its pixels. Three bytes per cell
// are read from imageData, so it must hold width * height * 3 bytes. Null, empty or oversized
// input leaves the node without a map and without quads.
void TileMapAtlas::setTGAInfo(sImageTGA* info) {
  // Passing the node's own map must stop here, as freeTGA() would delete the data about to be
  // copied.
  if (info == _tgaInfo) return;
  freeTGA();
  if (info && info->imageData && info->width > 0 && info->height > 0 &&
      static_cast<long>(info->width) * info->height > kMaxMapCells) {
    log("TileMapAtlas: a map of %d x %d cells is too large (at most %ld cells)", info->width, info->height,
        kMaxMapCells);
  } else if (info && info->imageData && info->width > 0 && info->height > 0) {
    size_t bytes = static_cast<size_t>(info->width) * info->height * 3;
    _tgaInfo = new sImageTGA(*info);
    // The struct copy above shares the caller's pixel pointer; it is replaced at once so that each
    // map frees its own buffer.
    _tgaInfo->imageData = new unsigned char[bytes];
    std::memcpy(_tgaInfo->imageData, info->imageData, bytes);
  }
  updateAtlasValues();
}

bool TileMapAtlas::currentMaking(QuadMaking* making) const {
  Texture2D* texture = getTexture();
  // A zero items-per-row count, as when an item is wider than the texture, has to be refused
  // because makeQuad() divides by it.
  if (!texture || _itemsPerRow <= 0) return false;
  making->texture = texture;
  making->texWidth = static_cast<float>(texture->getPixelsWide());
  making->texHeight = static_cast<float>(texture->getPixelsHigh());
  making->contentScale = Director::getInstance()->getContentScaleFactor();
  if (making->contentScale <= 0) making->contentScale = 1;
  making->itemsPerRow = _itemsPerRow;
  making->itemWidth = _itemWidth;
  making->itemHeight = _itemHeight;
  making->color = quadColor();
  return true;
}

bool TileMapAtlas::sameMaking(const QuadMaking& a, const QuadMaking& b) {
  return a.texture == b.texture && a.texWidth == b.texWidth && a.texHeight == b.texHeight &&
         a.contentScale == b.contentScale && a.itemsPerRow == b.itemsPerRow && a.itemWidth == b.itemWidth &&
         a.itemHeight == b.itemHeight && a.color == b.color;
}

// The value counts items along the rows from the top left: with 4 per row, value 10 is row 2,
// column 2. For items 16 wide at content scale 2 on a texture 128 pixels wide, left is 2 * 32 /
// 128 = 0.5 and right is 0.75. Vertices stay in unscaled units with y up, while texture rows run
// down, so top pairs with the upper vertices.
void TileMapAtlas::makeQuad(const QuadMaking& making, int x, int y, unsigned char value, V3F_C4B_T2F_Quad* quad) {
  const float itemW = making.itemWidth * making.contentScale, itemH = making.itemHeight * making.contentScale;
  const int row = value / making.itemsPerRow, col = value % making.itemsPerRow;
  const float left = col * itemW / making.texWidth, right = left + itemW / making.texWidth;
  const float top = row * itemH / making.texHeight, bottom = top + itemH / making.texHeight;
  const float x0 = static_cast<float>(x * making.itemWidth), y0 = static_cast<float>(y * making.itemHeight);
  quad->bl.vertices = Vec3(x0, y0, 0);
  quad->br.vertices = Vec3(x0 + making.itemWidth, y0, 0);
  quad->tl.vertices = Vec3(x0, y0 + making.itemHeight, 0);
  quad->tr.vertices = Vec3(x0 + making.itemWidth, y0 + making.itemHeight, 0);
  quad->tl.texCoords = Tex2F(left, top);
  quad->tr.texCoords = Tex2F(right, top);
  quad->bl.texCoords = Tex2F(left, bottom);
  quad->br.texCoords = Tex2F(right, bottom);
  quad->tl.colors = quad->tr.colors = quad->bl.colors = quad->br.colors = making.color;
}

// Finds the quad of a cell, or -1 if it has none. The binary search relies on rebuildQuads()
// adding the columns of each row in ascending order.
ssize_t TileMapAtlas::quadIndex(int x, int y) const {
  auto begin = _quadColumns.begin() + _rowStarts[static_cast<size_t>(y)];
  auto end = _quadColumns.begin() + _rowStarts[static_cast<size_t>(y) + 1];
  auto found = std::lower_bound(begin, end, static_cast<uint16_t>(x));
  return found != end && *found == x ? found - _quadColumns.begin() : -1;
}

void TileMapAtlas::settleQuads() const {
  // Reading or drawing the quads is not a change of the node's state.
  if (_quadsStale) const_cast<TileMapAtlas*>(this)->rebuildQuads(_staleColor);
}

void TileMapAtlas::updateAtlasValues() { rebuildQuads(quadColor()); }

// Quads are stored row by row without gaps for empty cells. _quadColumns holds the column of each
// quad and _rowStarts the index of each row's first quad. A map with tiles in columns 0 and 2 of
// row 0 and column 1 of row 1 gives columns 0, 2, 1 and row starts 0, 2, 3.
void TileMapAtlas::rebuildQuads(const Color4B& color) {
  _quadsStale = false;
  _rowStarts.clear();
  _quadColumns.clear();
  if (!_textureAtlas) return;
  _textureAtlas->removeAllQuads();
  _quadsToDraw = 0;
  // Leaving here keeps both index arrays empty, which makes setTile() avoid patching and draw()
  // take the base class path.
  if (!_tgaInfo || !currentMaking(&_made)) return;
  // currentMaking() filled in the present colour; the one passed in replaces it, as it may date
  // from an earlier edit.
  _made.color = color;
  _rowStarts.assign(static_cast<size_t>(_tgaInfo->height) + 1, 0u);
  V3F_C4B_T2F_Quad quad;
  for (int y = 0; y < _tgaInfo->height; ++y) {
    _rowStarts[static_cast<size_t>(y)] = static_cast<uint32_t>(_textureAtlas->getTotalQuads());
    for (int x = 0; x < _tgaInfo->width; ++x) {
      unsigned char value = _tgaInfo->imageData[(static_cast<size_t>(y) * _tgaInfo->width + x) * 3];
      if (value == 0) continue;
      makeQuad(_made, x, y, value, &quad);
      _textureAtlas->insertQuad(quad, _textureAtlas->getTotalQuads());
      _quadColumns.push_back(static_cast<uint16_t>(x));
    }
  }
  // The extra last entry closes the final row, so that row y always spans _rowStarts[y] to
  // _rowStarts[y + 1].
  _rowStarts.back() = static_cast<uint32_t>(_textureAtlas->getTotalQuads());
  _quadsToDraw = _textureAtlas->getTotalQuads();
}

// Submits only the quads of cells within the viewed area, one contiguous run per row. If that area
// is not available or the index does not match the atlas, all quads are drawn through the base
// class.
void TileMapAtlas::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
  settleQuads();
  if (!renderer || !_textureAtlas || !_textureAtlas->getTexture()) return;
  const size_t total = static_cast<size_t>(_textureAtlas->getTotalQuads());
  Rect area;
  if (!_tgaInfo || _quadColumns.size() != total || _rowStarts.empty() || _itemWidth <= 0 || _itemHeight <= 0 ||
      !viewedArea(transform, &area)) {
    AtlasNode::draw(renderer, transform, flags);
    return;
  }
  if (area.size.width < 0 || area.size.height < 0) return;
  const size_t limit = std::min(total, static_cast<size_t>(std::max<ssize_t>(_quadsToDraw, 0)));
  // Cell (x, y) covers [x w, (x + 1) w] x [y h, (y + 1) h].
  const double w = _itemWidth, h = _itemHeight;
  // Cells that merely touch the area are included. With cells 32 wide and an area from x = 64 to
  // 100, the first column is ceil((64 - 32) / 32) = 1 and the last is floor(100 / 32) = 3.
  const double firstColumn = std::max(0.0, std::ceil((area.getMinX() - w) / w));
  const double lastColumn = std::min(_tgaInfo->width - 1.0, std::floor(area.getMaxX() / w));
  const double firstRow = std::max(0.0, std::ceil((area.getMinY() - h) / h));
  const double lastRow = std::min(_tgaInfo->height - 1.0, std::floor(area.getMaxY() / h));
  // An area beside the map gives an empty range, for example a last column below 0. It must be
  // caught before the casts to unsigned types.
  if (!(firstColumn <= lastColumn) || !(firstRow <= lastRow)) return;
  const uint16_t from = static_cast<uint16_t>(firstColumn), to = static_cast<uint16_t>(lastColumn);
  const V3F_C4B_T2F_Quad* quads = _textureAtlas->getQuads();
  for (size_t row = static_cast<size_t>(firstRow); row <= static_cast<size_t>(lastRow); ++row) {
    // Clamping both ends to the limit keeps to _quadsToDraw: a row beyond it becomes empty, and a
    // row across it is cut short.
    auto begin = _quadColumns.begin() + std::min<size_t>(_rowStarts[row], limit);
    auto end = _quadColumns.begin() + std::min<size_t>(_rowStarts[row + 1], limit);
    auto first = std::lower_bound(begin, end, from), last = std::upper_bound(first, end, to);
    if (first == last) continue;
    renderer->addQuads(_textureAtlas->getTexture(), _blendFunc, quads + (first - _quadColumns.begin()),
                       static_cast<size_t>(last - first), transform);
  }
}

NS_CC_END
