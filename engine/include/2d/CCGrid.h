#pragma once
// Grids that nodes are drawn through, and the node that owns one.
//
// A grid divides a rectangle into gridSize.width x gridSize.height cells.
// Grid3D keeps one vertex per cell corner ((w+1) x (h+1) vertices, column
// major: vertex (x, y) at index x * (h + 1) + y); TiledGrid3D keeps four
// corners per cell, so its tiles move independently (tile (x, y) at index
// x * h + y). Both keep the original positions beside the current ones;
// effects write the current ones and `reuse` makes them the new originals.
#include <vector>

#include "2d/CCNode.h"
#include "base/ccNativeMemory.h"
#include "base/ccTypes.h"
#include "math/Vec3.h"

NS_CC_BEGIN

class RenderTexture;
class Renderer;
class Texture2D;

// One tile of a tiled grid: its four corners.
struct Quad3 {
  Vec3 bl;
  Vec3 br;
  Vec3 tl;
  Vec3 tr;
};

class GridBase : public Ref {
 public:
  // Grids larger than this many cells are refused (their vertices would not
  // fit in memory).
  static constexpr double kMaxCells = 1024.0 * 1024.0;
  // A usable grid size: finite, at least one cell each way (fractions are
  // cut off), and no more than kMaxCells vertices in all.
  static bool isUsableGridSize(const Size& gridSize);

  // A grid of the default kind (a Grid3D), or null for an unusable size.
  static GridBase* create(const Size& gridSize);
  static GridBase* create(const Size& gridSize, Texture2D* texture, bool flipped);

  GridBase() = default;

  bool initWithSize(const Size& gridSize);
  bool initWithSize(const Size& gridSize, const Rect& rect);
  bool initWithSize(const Size& gridSize, Texture2D* texture, bool flipped);
  bool initWithSize(const Size& gridSize, Texture2D* texture, bool flipped, const Rect& rect);

  bool isActive() const { return _active; }
  void setActive(bool active) { _active = active; }
  int getReuseGrid() const { return _reuseGrid; }
  void setReuseGrid(int reuseGrid) { _reuseGrid = reuseGrid; }
  const Size& getGridSize() const { return _gridSize; }
  void setGridSize(const Size& gridSize) { _gridSize = gridSize; }
  const Vec2& getStep() const { return _step; }
  void setStep(const Vec2& step) { _step = step; }
  bool isTextureFlipped() const { return _isTextureFlipped; }
  void setTextureFlipped(bool flipped);
  const Rect& getGridRect() const { return _gridRect; }
  void setGridRect(const Rect& rect) { _gridRect = rect; }
  Texture2D* getTexture() const { return _texture; }
  // The size the vertices (tiles) were laid out for: the grid size of the
  // last layout (setGridSize alone does not lay them out again).
  const Size& getLayoutSize() const { return _layoutSize; }

  // Drawing: what the frame collects between beforeDraw and afterDraw (the
  // target) goes into an off-screen texture the size of the grid's
  // rectangle (a render texture of the grid's own), and the grid then blits
  // its (moved) vertices or tiles with that texture: window coordinates,
  // seen through the director's projection (a perspective one by default,
  // under which a flat grid covers its rectangle exactly).
  void beforeDraw();
  void afterDraw(Node* target);
  // Around the blit: the blit's projection (and depth test when the grid
  // asks for it) is set and restored at their places in the frame.
  virtual void beforeBlit();
  virtual void afterBlit();
  virtual void blit() { ++_blits; }
  virtual void reuse() {}
  virtual void calculateVertexPoints() {}
  void set2DProjection() {}
  // How often the grid was drawn (beforeDraw..afterDraw pairs and blits).
  unsigned getDrawCount() const { return _draws; }
  unsigned getBlitCount() const { return _blits; }
  // The texture the target was last drawn into (null before the first draw).
  Texture2D* getGrabbedTexture() const;

 protected:
  ~GridBase() override;
  // Hands the blit's quads (window coordinates) to the director's renderer
  // with the grabbed texture; nothing without one.
  void blitQuads(const V3F_C4B_T2F_Quad* quads, size_t count);
  virtual bool needsDepthTest() const { return false; }
  bool ensureGrabber();
  Held<RenderTexture> _grabber{this, "grabber"};
  bool _grabbing = false;
  CountedVector<V3F_C4B_T2F_Quad> _blitQuads;
  bool _active = false;
  int _reuseGrid = 0;
  Size _gridSize;
  Size _layoutSize;
  Rect _gridRect;
  Vec2 _step;
  Held<Texture2D> _texture{this};
  bool _isTextureFlipped = false;
  bool _drawing = false;
  unsigned _draws = 0;
  unsigned _blits = 0;
};

class Grid3D : public GridBase {
 public:
  static Grid3D* create(const Size& gridSize);
  static Grid3D* create(const Size& gridSize, const Rect& rect);
  static Grid3D* create(const Size& gridSize, Texture2D* texture, bool flipped);
  static Grid3D* create(const Size& gridSize, Texture2D* texture, bool flipped, const Rect& rect);
  Grid3D() = default;

  // Out-of-range positions read the origin and are not written.
  Vec3 getVertex(const Vec2& pos) const;
  Vec3 getOriginalVertex(const Vec2& pos) const;
  void setVertex(const Vec2& pos, const Vec3& vertex);
  // Direct access for effects: (w+1)*(h+1) vertices, column major.
  CountedVector<Vec3>& vertices() { return _vertices; }
  const CountedVector<Vec3>& originalVertices() const { return _originalVertices; }
  const CountedVector<Tex2F>& texCoords() const { return _texCoordinates; }
  size_t vertexIndex(int x, int y) const { return static_cast<size_t>(x) * (static_cast<size_t>(_layoutSize.height) + 1) + y; }

  bool getNeedDepthTestForBlit() const { return _needDepthTestForBlit; }
  void setNeedDepthTestForBlit(bool neededDepthTest) { _needDepthTestForBlit = neededDepthTest; }

  void reuse() override;
  void calculateVertexPoints() override;
  // One quad per cell, corners moved as the vertices are.
  void blit() override;

 protected:
  bool needsDepthTest() const override { return _needDepthTestForBlit; }

 private:
  CountedVector<Vec3> _vertices;
  CountedVector<Vec3> _originalVertices;
  CountedVector<Tex2F> _texCoordinates;
  bool _needDepthTestForBlit = false;
};

class TiledGrid3D : public GridBase {
 public:
  static TiledGrid3D* create(const Size& gridSize);
  static TiledGrid3D* create(const Size& gridSize, const Rect& rect);
  static TiledGrid3D* create(const Size& gridSize, Texture2D* texture, bool flipped);
  static TiledGrid3D* create(const Size& gridSize, Texture2D* texture, bool flipped, const Rect& rect);
  TiledGrid3D() = default;

  // Out-of-range positions read an empty quad and are not written.
  Quad3 getTile(const Vec2& pos) const;
  Quad3 getOriginalTile(const Vec2& pos) const;
  void setTile(const Vec2& pos, const Quad3& coords);
  CountedVector<Quad3>& tiles() { return _tiles; }
  const CountedVector<Quad3>& originalTiles() const { return _originalTiles; }
  size_t tileIndex(int x, int y) const { return static_cast<size_t>(x) * static_cast<size_t>(_layoutSize.height) + y; }

  void reuse() override;
  void calculateVertexPoints() override;
  // One quad per tile, each showing its own part of the texture.
  void blit() override;

 private:
  CountedVector<Quad3> _tiles;
  CountedVector<Quad3> _originalTiles;
  // The texture coordinates of each tile's corners (bl, br, tl, tr).
  CountedVector<Tex2F> _tileTexCoords;
};

// A node drawn through a grid: while the grid is active, its children (or its
// target, when it has one) are drawn into the grid and the grid is blitted.
class NodeGrid : public Node {
 public:
  static NodeGrid* create();
  static NodeGrid* create(const Rect& rect);
  NodeGrid() = default;

  GridBase* getGrid() const { return _nodeGrid; }
  // Retained; null removes the grid.
  void setGrid(GridBase* grid);
  // Retained; null clears the target. The node grid itself, or a node that
  // holds it (an ancestor, or through stencils and targets), is refused (log
  // line), as the engine refuses whatever would then make the target hold
  // it: the holds never close a loop. The target is drawn after the node's
  // children unless it is one of them; targets nest (a target that is or
  // holds a node grid with a target) at most kMaxTargetNesting deep in one
  // drawing: a deeper one is left out (one log line per node grid), and a
  // node grid reached again through a target draws nothing more.
  void setTarget(Node* target);
  static constexpr int kMaxTargetNesting = 2;
  Node* getTarget() const { return _gridTarget; }
  const Rect& getGridRect() const { return _gridRect; }
  void setGridRect(const Rect& rect) { _gridRect = rect; }

  void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;

 protected:
  ~NodeGrid() override;
  Held<GridBase> _nodeGrid{this};
  Held<Node> _gridTarget{this, "gridTarget"};
  Rect _gridRect;
  bool _visiting = false;
  bool _targetTooDeepLogged = false;
};

NS_CC_END
