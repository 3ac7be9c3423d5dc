#pragma once
// Atlas nodes: quads of equally sized items of one texture, kept in a
// texture atlas; and the tile-map atlas, whose items are laid out by a TGA
// map image (each cell's red value picks the item, 0 leaves it empty).
#include <string>
#include <vector>

#include "2d/CCNode.h"
#include "base/ccNativeMemory.h"

NS_CC_BEGIN

class Texture2D;
class TextureAtlas;

// The decoded map image of a tile-map atlas: one RGB value per cell, rows
// from the bottom.
struct sImageTGA {
  int status = 0;
  unsigned char type = 0, pixelDepth = 0;
  signed short width = 0, height = 0;
  unsigned char* imageData = nullptr;
  int flipped = 0;
};

class AtlasNode : public Node {
 public:
  // Null when the image cannot be loaded or an item size is not positive.
  static AtlasNode* create(const std::string& filename, int tileWidth, int tileHeight, int itemsToRender);
  AtlasNode() = default;

  bool initWithTileFile(const std::string& tile, int tileWidth, int tileHeight, int itemsToRender);
  bool initWithTexture(Texture2D* texture, int tileWidth, int tileHeight, int itemsToRender);
  // Rebuilds the quads (nothing to do for a bare atlas node).
  virtual void updateAtlasValues() {}

  Texture2D* getTexture() const;
  void setTexture(Texture2D* texture);
  TextureAtlas* getTextureAtlas() const {
    settleQuads();
    return _textureAtlas;
  }
  void setTextureAtlas(TextureAtlas* textureAtlas);
  const BlendFunc& getBlendFunc() const { return _blendFunc; }
  void setBlendFunc(const BlendFunc& blendFunc) { _blendFunc = blendFunc; }
  ssize_t getQuadsToDraw() const {
    settleQuads();
    return _quadsToDraw;
  }
  void setQuadsToDraw(ssize_t quadsToDraw) {
    settleQuads();
    _quadsToDraw = quadsToDraw;
  }

  void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

 protected:
  ~AtlasNode() override;
  // Brings quads whose rebuilding was put off up to date, before the atlas
  // or the count of quads to draw is read or replaced.
  virtual void settleQuads() const {}
  void calculateMaxItems();
  void updateBlendFunc();
  Color4B quadColor() const;

  int _itemWidth = 0, _itemHeight = 0;
  int _itemsPerRow = 0, _itemsPerColumn = 0;
  Held<TextureAtlas> _textureAtlas{this};
  BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
  ssize_t _quadsToDraw = 0;
};

class TileMapAtlas : public AtlasNode {
 public:
  // The largest map read: its sides fit the map record, and its cells'
  // quads stay within about 100 MB.
  static constexpr int kMaxMapSide = 32767;
  static constexpr long kMaxMapCells = 1L << 20;
  // Null when the tile image or the map cannot be loaded (or is larger).
  static TileMapAtlas* create(const std::string& tile, const std::string& mapFile, int tileWidth, int tileHeight);
  TileMapAtlas() = default;

  bool initWithTileFile(const std::string& tile, const std::string& mapFile, int tileWidth, int tileHeight);
  // {0, 0, 0} outside the map (or once it is released).
  Color3B getTileAt(const Vec2& position) const;
  // Ignored (logged) outside the map. A cell that keeps a tile has its quad
  // changed in place; one that gains or loses its tile has the quads rebuilt
  // once, when they are next used (however many cells changed by then).
  void setTile(const Color3B& tile, const Vec2& position);
  // Drops the map image: later reads give {0, 0, 0}, writes are ignored.
  void releaseMap();
  sImageTGA* getTGAInfo() const { return _tgaInfo; }
  // Takes a copy of the cells of `info` (null releases the map).
  void setTGAInfo(sImageTGA* info);

  void updateAtlasValues() override;
  // Hands on the quads of the cells in view (all of them when that cannot
  // be told, or when the atlas's quads were changed from outside).
  void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

 protected:
  ~TileMapAtlas() override;
  bool loadTGA(const std::string& file);
  void freeTGA();
  bool cellIndex(const Vec2& position, size_t* index) const;
  void settleQuads() const override;
  // What the quads were made with: a quad can be changed in place only
  // while these stay the same.
  struct QuadMaking {
    Texture2D* texture = nullptr;
    float texWidth = 0, texHeight = 0, contentScale = 1;
    int itemsPerRow = 0, itemWidth = 0, itemHeight = 0;
    Color4B color;
  };
  bool currentMaking(QuadMaking* making) const;
  static bool sameMaking(const QuadMaking& a, const QuadMaking& b);
  // The quad of cell (x, y) holding item `value` (not 0).
  static void makeQuad(const QuadMaking& making, int x, int y, unsigned char value, V3F_C4B_T2F_Quad* quad);
  // Builds every cell's quad with `color`.
  void rebuildQuads(const Color4B& color);
  // The index of cell (x, y)'s quad, -1 when it has none.
  ssize_t quadIndex(int x, int y) const;

  sImageTGA* _tgaInfo = nullptr;  // owned, RGB cells
  // The atlas's quads by map row (rows from the bottom): where each row's
  // start, and each quad's column.
  CountedVector<uint32_t> _rowStarts;
  CountedVector<uint16_t> _quadColumns;
  int _itemsToRender = 0;
  QuadMaking _made;
  // A cell gained or lost its tile: the quads are rebuilt, with the node's
  // colour at that time, before they are next used.
  bool _quadsStale = false;
  Color4B _staleColor;
};

NS_CC_END
