// Grids (GridBase, Grid3D, TiledGrid3D) and NodeGrid, declared in 2d/CCGrid.h.
#include "2d/CCGrid.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <cmath>
#include <new>

#include "2d/CCRenderTexture.h"
#include "2d/CCSprite.h"
#include "base/CCDirector.h"
#include "base/CCRefHolder.h"
#include "renderer/CCRenderer.h"
#include "renderer/CCTexture2D.h"
#include "ccSideWalks.h"
#include "platform/CCCommon.h"

// Captures what a node grid draws into an offscreen texture, then draws that texture back as a
// mesh whose corners can be moved. NodeGrid::visit drives each frame: beforeDraw opens the
// capture, the children and the target are visited, and afterDraw closes it and runs beforeBlit,
// blit and afterBlit in that order. Grid3D shares each corner between neighbouring cells, so the
// picture bends as one sheet, while TiledGrid3D gives every tile corners of its own, so tiles can
// part. Both keep a second copy of the positions as originals, which moving a vertex or tile
// leaves alone until reuse copies the current ones over it.
NS_CC_BEGIN

namespace {

// Drawings of node grids' targets under way, one inside the other.
int targetWalks = 0;

// Forwards the arguments to whichever initWithSize overload fits them. The caller gets an
// autoreleased grid, or null when allocation fails or the grid size is refused.
template <class T, class... Args>
T* createGrid(Args&&... args) {
  auto* grid = new (std::nothrow) T();
  if (grid && grid->initWithSize(std::forward<Args>(args)...)) {
    grid->autorelease();
    return grid;
  }
  delete grid;
  return nullptr;
}

bool inRange(const Size& gridSize, const Vec2& pos, bool vertices) {
  const float extra = vertices ? 1.0f : 0.0f;
  return pos.x >= 0 && pos.y >= 0 && pos.x < gridSize.width + extra && pos.y < gridSize.height + extra;
}

// The projection a grid is blitted with: the director's. Its perspective
// (the default) sees the window's plane z = 0 exactly as the window's
// orthographic projection does, so a flat grid covers its rectangle and
// vertices moved along z come nearer or go farther.
Mat4 blitProjection() {
  Director* director = Director::getInstance();
  const Size win = director->getWinSize();
  // An empty window also takes this way out, as the aspect ratio below divides by its height.
  if (director->getProjection() != Director::Projection::_3D || !(win.width > 0) || !(win.height > 0))
    return Renderer::windowProjection(win.width, win.height);
  const float zeye = director->getZEye();
  Mat4 perspective, lookAt;
  // The eye stands at zeye over the window's centre, so with these near and far planes a vertex
  // stays in view for z from -2048 up to zeye - 10; beyond either end it is clipped.
  Mat4::createPerspective(60, win.width / win.height, 10, zeye + 2048, &perspective);
  Mat4::createLookAt(Vec3(win.width / 2, win.height / 2, zeye), Vec3(win.width / 2, win.height / 2, 0),
                     Vec3(0, 1, 0), &lookAt);
  return perspective * lookAt;
}

void setCorner(V3F_C4B_T2F& corner, const Vec3& position, const Tex2F& texCoords) {
  corner.vertices = position;
  corner.colors = Color4B(255, 255, 255, 255);
  corner.texCoords = texCoords;
}

}  // namespace

// --- GridBase -------------------------------------------------------------------

bool GridBase::isUsableGridSize(const Size& gridSize) {
  // Worked out in double because the product of two large float sizes could overflow a float.
  const double w = gridSize.width, h = gridSize.height;
  if (!std::isfinite(w) || !std::isfinite(h)) return false;
  // Below 1 the floor would leave no cells, and initWithSize divides by the number of cells.
  if (w < 1 || h < 1) return false;
  // Checked on the vertex count, which is the larger.
  return (std::floor(w) + 1) * (std::floor(h) + 1) <= kMaxCells;
}

// The base factory builds a Grid3D, the grid with shared vertices.
GridBase* GridBase::create(const Size& gridSize) { return createGrid<Grid3D>(gridSize); }

GridBase* GridBase::create(const Size& gridSize, Texture2D* texture, bool flipped) {
  return createGrid<Grid3D>(gridSize, texture, flipped);
}

GridBase::~GridBase() {
  _texture.reset();
  _grabber.reset();
}

bool GridBase::initWithSize(const Size& gridSize) { return initWithSize(gridSize, Rect::ZERO); }

bool GridBase::initWithSize(const Size& gridSize, const Rect& rect) { return initWithSize(gridSize, nullptr, false, rect); }

bool GridBase::initWithSize(const Size& gridSize, Texture2D* texture, bool flipped) {
  return initWithSize(gridSize, texture, flipped, Rect::ZERO);
}

// The other overloads end here, with a null texture, no flip or an empty rectangle for what they
// were not given. A refused size returns before any field changes.
bool GridBase::initWithSize(const Size& gridSize, Texture2D* texture, bool flipped, const Rect& rect) {
  if (!isUsableGridSize(gridSize)) return false;
  // Whole cells only.
  _gridSize = Size(std::floor(gridSize.width), std::floor(gridSize.height));
  // An empty rectangle stands for the whole window.
  _gridRect = rect;
  // Both sides must be zero for this. A rectangle with just one zero side is kept, and its step on
  // that axis becomes 0.
  if (_gridRect.size.width == 0 && _gridRect.size.height == 0) {
    _gridRect.origin = Vec2::ZERO;
    _gridRect.size = Director::getInstance()->getWinSize();
  }
  _texture = texture;
  _isTextureFlipped = flipped;
  // Window units per cell: a rectangle 480 wide with 16 cells steps by 30.
  _step.x = _gridRect.size.width / _gridSize.width;
  _step.y = _gridRect.size.height / _gridSize.height;
  _active = false;
  _reuseGrid = 0;
  // Comes after the fields above because the layout reads the size, rectangle, step and flip. The
  // call reaches the subclass's own layout.
  calculateVertexPoints();
  return true;
}

void GridBase::setTextureFlipped(bool flipped) {
  if (_isTextureFlipped == flipped) return;
  _isTextureFlipped = flipped;
  // Lays out the whole grid again, so vertices or tiles moved so far go back to flat and the
  // originals are replaced too.
  calculateVertexPoints();
}

// Makes the capture texture fit the rectangle's size in pixels, rounded up: 33.3 units at scale 2
// need 67 pixels. An existing texture of the right size is used again; false means that no capture
// can start.
bool GridBase::ensureGrabber() {
  float scale = Director::getInstance()->getContentScaleFactor();
  if (!(scale > 0) || !std::isfinite(scale)) scale = 1.0f;
  const double w = std::ceil(static_cast<double>(_gridRect.size.width) * scale);
  const double h = std::ceil(static_cast<double>(_gridRect.size.height) * scale);
  // Written as a negated test so that NaN is refused as well, before the casts to int.
  if (!(w >= 1 && h >= 1 && w <= 16384 && h <= 16384)) return false;
  const int pixelsWide = static_cast<int>(w), pixelsHigh = static_cast<int>(h);
  if (!_grabber || _grabber->getPixelsWide() != pixelsWide || _grabber->getPixelsHigh() != pixelsHigh) {
    // Depth and stencil for what the target draws with them (clipping).
    RenderTexture* grabber =
        RenderTexture::create(pixelsWide, pixelsHigh, Texture2D::PixelFormat::RGBA8888, GL_DEPTH24_STENCIL8);
    // The held grabber is replaced only once the new one and its sprite exist.
    if (!grabber || !grabber->getSprite()) return false;
    _grabber = grabber;
  }
  // The grid's rectangle (window coordinates) fills the texture.
  _grabber->setVirtualViewport(_gridRect.origin, _gridRect,
                               Rect(0, 0, static_cast<float>(pixelsWide), static_cast<float>(pixelsHigh)));
  return true;
}

// Null until a first capture texture has been made.
Texture2D* GridBase::getGrabbedTexture() const {
  return _grabber && _grabber->getSprite() ? _grabber->getSprite()->getTexture() : nullptr;
}

// _drawing marks that afterDraw has a blit to do, and _grabbing that a capture is really open.
// They differ when no texture can be had: the target then draws straight to where it would have
// gone without a grid.
void GridBase::beforeDraw() {
  _drawing = true;
  if (_grabbing || !ensureGrabber()) return;
  _grabbing = true;
  // Cleared to transparent, so pixels the target leaves untouched let the scene behind show
  // through after the blit. Depth starts at its farthest value and the stencil at 0.
  _grabber->beginWithClear(0, 0, 0, 0, 1, 0);
}

void GridBase::afterDraw(Node* /*target*/) {
  // Without a beforeDraw first, nothing happens, so a stray or second call cannot blit again.
  if (!_drawing) return;
  _drawing = false;
  if (_grabbing) {
    _grabbing = false;
    // The capture must end before the blit, or the grid would be drawn into the very texture it
    // reads from.
    _grabber->end();
  }
  ++_draws;
  beforeBlit();
  blit();
  afterBlit();
}

void GridBase::beforeBlit() {
  Renderer* renderer = Director::getInstance()->getRenderer();
  if (!renderer) return;
  // Projection and depth choice are settled here and copied into the function, so later changes to
  // the director or the grid do not alter this blit.
  const Mat4 projection = blitProjection();
  const bool depth = needsDepthTest();
  renderer->addFunction(
      [renderer, projection, depth]() {
        renderer->pushProjection(projection);
        // Without a current GL context the GL calls are skipped, but the projection is still
        // pushed, as afterBlit's function pops it regardless.
        if (depth && glfwGetCurrentContext()) {
          glEnable(GL_DEPTH_TEST);
          // Depth values left by earlier drawing could otherwise hide parts of the grid.
          glClear(GL_DEPTH_BUFFER_BIT);
        }
      },
      this);
}

void GridBase::afterBlit() {
  Renderer* renderer = Director::getInstance()->getRenderer();
  if (!renderer) return;
  // needsDepthTest has to answer as it did in beforeBlit; a change to false in between would leave
  // the depth test switched on for later drawing.
  const bool depth = needsDepthTest();
  renderer->addFunction(
      [renderer, depth]() {
        if (depth && glfwGetCurrentContext()) glDisable(GL_DEPTH_TEST);
        renderer->popProjection();
      },
      this);
}

// Corners are already in window coordinates, hence the identity transform. Without a capture
// texture nothing is added.
void GridBase::blitQuads(const V3F_C4B_T2F_Quad* quads, size_t count) {
  Renderer* renderer = Director::getInstance()->getRenderer();
  Texture2D* texture = getGrabbedTexture();
  if (!renderer || !texture || count == 0) return;
  // The grabbed colours are premultiplied.
  renderer->addQuads(texture, BlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA}, quads, count, Mat4::IDENTITY);
}

// --- Grid3D -----------------------------------------------------------------------

Grid3D* Grid3D::create(const Size& gridSize) { return createGrid<Grid3D>(gridSize); }
Grid3D* Grid3D::create(const Size& gridSize, const Rect& rect) { return createGrid<Grid3D>(gridSize, rect); }
Grid3D* Grid3D::create(const Size& gridSize, Texture2D* texture, bool flipped) {
  return createGrid<Grid3D>(gridSize, texture, flipped);
}
Grid3D* Grid3D::create(const Size& gridSize, Texture2D* texture, bool flipped, const Rect& rect) {
  return createGrid<Grid3D>(gridSize, texture, flipped, rect);
}

void Grid3D::calculateVertexPoints() {
  // setGridSize/setStep only store: the vertices follow the last usable size.
  if (!isUsableGridSize(_gridSize)) return;
  // The getters, setVertex and blit go by this size and not by _gridSize, so a size stored later
  // cannot put their indices out of step with the arrays.
  _layoutSize = Size(std::floor(_gridSize.width), std::floor(_gridSize.height));
  const int w = static_cast<int>(_layoutSize.width), h = static_cast<int>(_layoutSize.height);
  // A 4 x 3 grid has 5 x 4 = 20 vertices.
  const size_t count = static_cast<size_t>(w + 1) * static_cast<size_t>(h + 1);
  _vertices.assign(count, Vec3());
  _texCoordinates.assign(count, Tex2F());
  const float width = _gridRect.size.width, height = _gridRect.size.height;
  for (int x = 0; x <= w; ++x) {
    for (int y = 0; y <= h; ++y) {
      const size_t i = vertexIndex(x, y);
      // Offsets inside the rectangle. Positions add the origin to them, texture coordinates do
      // not: at step 30 in a width of 480, column 4 lies 120 in and gets u = 0.25.
      const float vx = x * _step.x, vy = y * _step.y;
      _vertices[i] = Vec3(_gridRect.origin.x + vx, _gridRect.origin.y + vy, 0.0f);
      // A rectangle with one zero side gets coordinate 0 on that axis instead of a division by
      // zero.
      const float u = width != 0 ? vx / width : 0.0f;
      const float v = height != 0 ? vy / height : 0.0f;
      // Flipping mirrors v: 0.25 becomes 0.75.
      _texCoordinates[i] = Tex2F(u, _isTextureFlipped ? 1.0f - v : v);
    }
  }
  _originalVertices = _vertices;
}

// Outside the grid the answer is a zero vector, which cannot be told from a vertex that really
// lies there.
Vec3 Grid3D::getVertex(const Vec2& pos) const {
  if (!inRange(_layoutSize, pos, true) || _vertices.empty()) return Vec3();
  const size_t i = vertexIndex(static_cast<int>(pos.x), static_cast<int>(pos.y));
  return i < _vertices.size() ? _vertices[i] : Vec3();
}

Vec3 Grid3D::getOriginalVertex(const Vec2& pos) const {
  if (!inRange(_layoutSize, pos, true) || _originalVertices.empty()) return Vec3();
  const size_t i = vertexIndex(static_cast<int>(pos.x), static_cast<int>(pos.y));
  return i < _originalVertices.size() ? _originalVertices[i] : Vec3();
}

// Takes a window position, not an offset. Texture coordinates stay as they were, so the picture
// stretches along with the vertex. Positions outside the grid are ignored.
void Grid3D::setVertex(const Vec2& pos, const Vec3& vertex) {
  if (!inRange(_layoutSize, pos, true)) return;
  const size_t i = vertexIndex(static_cast<int>(pos.x), static_cast<int>(pos.y));
  if (i < _vertices.size()) _vertices[i] = vertex;
}

void Grid3D::blit() {
  const int w = static_cast<int>(_layoutSize.width), h = static_cast<int>(_layoutSize.height);
  const size_t needed = static_cast<size_t>(w + 1) * static_cast<size_t>(h + 1);
  if (w > 0 && h > 0 && _vertices.size() >= needed && _texCoordinates.size() >= needed) {
    // One quad per cell, built from shared vertices: 20 vertices make 12 quads on a 4 x 3 grid,
    // and moving an inner vertex reshapes the four cells around it.
    _blitQuads.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
    size_t q = 0;
    for (int x = 0; x < w; ++x)
      for (int y = 0; y < h; ++y) {
        V3F_C4B_T2F_Quad& quad = _blitQuads[q++];
        const size_t bl = vertexIndex(x, y), br = vertexIndex(x + 1, y);
        const size_t tl = vertexIndex(x, y + 1), tr = vertexIndex(x + 1, y + 1);
        setCorner(quad.bl, _vertices[bl], _texCoordinates[bl]);
        setCorner(quad.br, _vertices[br], _texCoordinates[br]);
        setCorner(quad.tl, _vertices[tl], _texCoordinates[tl]);
        setCorner(quad.tr, _vertices[tr], _texCoordinates[tr]);
      }
    blitQuads(_blitQuads.data(), _blitQuads.size());
  }
  GridBase::blit();
}

// Makes the current, displaced positions the new originals, so work that starts from the originals
// carries on from there. Each call uses up one count: with _reuseGrid at 2, two calls copy and a
// third does nothing.
void Grid3D::reuse() {
  if (_reuseGrid > 0) {
    _originalVertices = _vertices;
    --_reuseGrid;
  }
}

// --- TiledGrid3D ------------------------------------------------------------------

TiledGrid3D* TiledGrid3D::create(const Size& gridSize) { return createGrid<TiledGrid3D>(gridSize); }
TiledGrid3D* TiledGrid3D::create(const Size& gridSize, const Rect& rect) { return createGrid<TiledGrid3D>(gridSize, rect); }
TiledGrid3D* TiledGrid3D::create(const Size& gridSize, Texture2D* texture, bool flipped) {
  return createGrid<TiledGrid3D>(gridSize, texture, flipped);
}
TiledGrid3D* TiledGrid3D::create(const Size& gridSize, Texture2D* texture, bool flipped, const Rect& rect) {
  return createGrid<TiledGrid3D>(gridSize, texture, flipped, rect);
}

// Neighbouring tiles begin with equal corners but store them separately, so a 4 x 3 grid holds 12
// quads and 48 texture coordinates.
void TiledGrid3D::calculateVertexPoints() {
  if (!isUsableGridSize(_gridSize)) return;
  _layoutSize = Size(std::floor(_gridSize.width), std::floor(_gridSize.height));
  const int w = static_cast<int>(_layoutSize.width), h = static_cast<int>(_layoutSize.height);
  _tiles.assign(static_cast<size_t>(w) * static_cast<size_t>(h), Quad3());
  _tileTexCoords.assign(_tiles.size() * 4, Tex2F());
  const float width = _gridRect.size.width, height = _gridRect.size.height;
  // Expects offsets inside the rectangle, not window positions; the origin must not be added.
  auto texCoord = [&](float vx, float vy) {
    const float u = width != 0 ? vx / width : 0.0f;
    const float v = height != 0 ? vy / height : 0.0f;
    return Tex2F(u, _isTextureFlipped ? 1.0f - v : v);
  };
  for (int x = 0; x < w; ++x) {
    for (int y = 0; y < h; ++y) {
      const float x1 = _gridRect.origin.x + x * _step.x, y1 = _gridRect.origin.y + y * _step.y;
      const float x2 = x1 + _step.x, y2 = y1 + _step.y;
      const size_t i = tileIndex(x, y);
      Quad3& q = _tiles[i];
      q.bl = Vec3(x1, y1, 0);
      q.br = Vec3(x2, y1, 0);
      q.tl = Vec3(x1, y2, 0);
      q.tr = Vec3(x2, y2, 0);
      Tex2F* t = &_tileTexCoords[i * 4];
      // The order is bottom left, bottom right, top left, top right; blit reads the four back by
      // the same positions.
      t[0] = texCoord(x * _step.x, y * _step.y);
      t[1] = texCoord((x + 1) * _step.x, y * _step.y);
      t[2] = texCoord(x * _step.x, (y + 1) * _step.y);
      t[3] = texCoord((x + 1) * _step.x, (y + 1) * _step.y);
    }
  }
  _originalTiles = _tiles;
}

// A position outside the grid gives a default Quad3. Tiles are counted by cell, so the last column
// is the width less one.
Quad3 TiledGrid3D::getTile(const Vec2& pos) const {
  if (!inRange(_layoutSize, pos, false)) return Quad3();
  const size_t i = tileIndex(static_cast<int>(pos.x), static_cast<int>(pos.y));
  return i < _tiles.size() ? _tiles[i] : Quad3();
}

Quad3 TiledGrid3D::getOriginalTile(const Vec2& pos) const {
  if (!inRange(_layoutSize, pos, false)) return Quad3();
  const size_t i = tileIndex(static_cast<int>(pos.x), static_cast<int>(pos.y));
  return i < _originalTiles.size() ? _originalTiles[i] : Quad3();
}

// Replaces all four corners with window positions. The tile keeps its piece of the picture
// wherever it goes, because its texture coordinates do not change.
void TiledGrid3D::setTile(const Vec2& pos, const Quad3& coords) {
  if (!inRange(_layoutSize, pos, false)) return;
  const size_t i = tileIndex(static_cast<int>(pos.x), static_cast<int>(pos.y));
  if (i < _tiles.size()) _tiles[i] = coords;
}

void TiledGrid3D::blit() {
  // Guards the reads below, which take four texture coordinates for each tile.
  if (!_tiles.empty() && _tileTexCoords.size() >= _tiles.size() * 4) {
    _blitQuads.resize(_tiles.size());
    for (size_t i = 0; i < _tiles.size(); ++i) {
      const Quad3& tile = _tiles[i];
      const Tex2F* t = &_tileTexCoords[i * 4];
      V3F_C4B_T2F_Quad& quad = _blitQuads[i];
      setCorner(quad.bl, tile.bl, t[0]);
      setCorner(quad.br, tile.br, t[1]);
      setCorner(quad.tl, tile.tl, t[2]);
      setCorner(quad.tr, tile.tr, t[3]);
    }
    blitQuads(_blitQuads.data(), _blitQuads.size());
  }
  GridBase::blit();
}

// As in Grid3D, each count lets one call turn the moved tiles into the new originals.
void TiledGrid3D::reuse() {
  if (_reuseGrid > 0) {
    _originalTiles = _tiles;
    --_reuseGrid;
  }
}

// --- NodeGrid ---------------------------------------------------------------------

NodeGrid* NodeGrid::create() {
  auto* node = new (std::nothrow) NodeGrid();
  if (node && node->init()) {
    node->autorelease();
    return node;
  }
  delete node;
  return nullptr;
}

NodeGrid* NodeGrid::create(const Rect& rect) {
  NodeGrid* node = create();
  if (node) node->setGridRect(rect);
  return node;
}

// The reference to the target is given up last, after the note of it kept aside has been dropped.
NodeGrid::~NodeGrid() {
  _nodeGrid.reset();
  sidewalk::letGoAside(this, _gridTarget);
  sidewalk::releaseInTurn(_gridTarget.yield());
}

void NodeGrid::setGrid(GridBase* grid) {
  _nodeGrid = grid;
}

void NodeGrid::setTarget(Node* target) {
  if (target == _gridTarget) return;
  // Checked before anything changes, so a refused target leaves the present one in place. Null
  // skips the check and clears the target.
  if (target && sidewalk::holds(target, this)) {
    log("NodeGrid::setTarget: a node grid cannot target itself or a node that holds it");
    return;
  }
  Node* old = _gridTarget.yield();
  _gridTarget = target;
  sidewalk::letGoAside(this, old);
  sidewalk::holdAside(this, target);
  // The old target is released only after the new one is in place, so whatever its destruction
  // sets off finds this node grid already updated.
  sidewalk::releaseInTurn(old);
}

void NodeGrid::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
  // _visiting stops a walk that comes back to this node while it is still being drawn, which would
  // otherwise recurse and open the grid a second time.
  if (!isVisible() || _visiting) return;
  _visiting = true;
  // Held: a child's draw may drop the node grid's grid.
  GridBase* grid = _nodeGrid;
  // Decided once for the whole visit: if a child's draw switches the grid off or replaces it,
  // afterDraw and release still go to the grid that got beforeDraw and retain.
  const bool throughGrid = grid && grid->isActive();
  if (throughGrid) {
    grid->retain();
    grid->beforeDraw();
  }
  // Children and target are both visited between beforeDraw and afterDraw, so they land in the
  // same capture.
  Node::visit(renderer, parentTransform, parentFlags);
  // A target that is also a child was already drawn by Node::visit and would appear twice.
  if (_gridTarget && _gridTarget->getParent() != this) {
    // The count is shared by all node grids, so it bounds a chain in which one grid's target leads
    // to another grid with a target of its own.
    if (targetWalks < kMaxTargetNesting) {
      // Held: the target's draw may replace it.
      Node* target = _gridTarget;
      target->retain();
      {
        sidewalk::Nesting level(targetWalks);
        target->visit(renderer, parentTransform, parentFlags);
      }
      target->release();
    } else if (!_targetTooDeepLogged) {
      // Logged once for each node grid, not on every frame.
      _targetTooDeepLogged = true;
      log("NodeGrid: targets nest more than %d deep; the deeper target is left out", kMaxTargetNesting);
    }
  }
  if (throughGrid) {
    grid->afterDraw(this);
    grid->release();
  }
  _visiting = false;
}

NS_CC_END
