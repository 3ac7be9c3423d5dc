// Grid actions and the 3D grid effects (2d/CCActionGrid.h).
#include "2d/CCActionGrid.h"

#include <cmath>

#include "CCActionSupport.h"
#include "base/CCDirector.h"

NS_CC_BEGIN

namespace {
constexpr float kGridPi = 3.14159265358979f;
}

// --- GridAction -----------------------------------------------------------------

GridAction::~GridAction() = default;

// The size counts cells, so fractions are cut off: 10.7 x 5.2 becomes 10 x 5. A refused size is
// never stored, which is what startWithTarget checks for later.
bool GridAction::initWithDuration(float duration, const Size& gridSize) {
  if (!GridBase::isUsableGridSize(gridSize)) return false;
  if (!ActionInterval::initWithDuration(duration)) return false;
  _gridSize = Size(std::floor(gridSize.width), std::floor(gridSize.height));
  return true;
}

// An empty rectangle stands for a target that is not a NodeGrid.
Rect GridAction::targetGridRect() const {
  auto* nodeGrid = dynamic_cast<NodeGrid*>(_target);
  return nodeGrid ? nodeGrid->getGridRect() : Rect::ZERO;
}

// Takes over the node's running grid if it fits, otherwise makes and attaches a new one. The
// accessors and effects work on _grid, so an effect's update has something to change only after
// this has run.
void GridAction::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  // An action that was never initialised has no grid to work on.
  if (!GridBase::isUsableGridSize(_gridSize)) return;
  auto* nodeGrid = dynamic_cast<NodeGrid*>(target);
  GridBase* targetGrid = nodeGrid ? nodeGrid->getGrid() : nullptr;
  GridBase* grid = nullptr;
  // Four conditions must hold for reuse: a reuse is left, the grid is still active, it has the
  // same number of cells, and it is of the kind this action works on. The last matters because a
  // tiled grid and a vertex grid are reached through different accessors.
  if (targetGrid && targetGrid->getReuseGrid() > 0 && targetGrid->isActive() &&
      targetGrid->getLayoutSize().equals(_gridSize) && isOwnKind(targetGrid)) {
    targetGrid->reuse();
    grid = targetGrid;
  } else {
    // The subclass decides which kind of grid is made. If that fails, the node keeps the grid it
    // had.
    grid = newGrid(targetGridRect());
    if (!grid) return;
    if (nodeGrid) {
      // The old grid is switched off before setGrid, which may let go of it.
      if (targetGrid && targetGrid->isActive()) targetGrid->setActive(false);
      nodeGrid->setGrid(grid);
    }
    grid->setActive(true);
  }
  _grid = grid;
}

ActionInterval* GridAction::reverse() const {
  // Played backwards: the same effect under a reversed clock.
  ActionInterval* copy = clone();
  // Suits the effects that work out their shape from the time alone, since they can be run from 1
  // down to 0.
  return copy ? ReverseTime::create(copy) : nullptr;
}

// --- Grid3DAction / TiledGrid3DAction -------------------------------------------

GridBase* Grid3DAction::newGrid(const Rect& rect) const { return Grid3D::create(_gridSize, rect); }

// Before the action has started there is no grid, and reads give a zero vector instead of failing.
Vec3 Grid3DAction::getVertex(const Vec2& position) const { return _grid ? grid3D()->getVertex(position) : Vec3(); }

// The position before any effect moved it, which an update should start from so that changes don't
// pile up.
Vec3 Grid3DAction::getOriginalVertex(const Vec2& position) const {
  return _grid ? grid3D()->getOriginalVertex(position) : Vec3();
}

void Grid3DAction::setVertex(const Vec2& position, const Vec3& vertex) {
  // Without a grid the write is dropped.
  if (_grid) grid3D()->setVertex(position, vertex);
}

GridBase* TiledGrid3DAction::newGrid(const Rect& rect) const { return TiledGrid3D::create(_gridSize, rect); }

// A tile holds its own four corners, so it can move apart from its neighbours, while a vertex of
// the plain grid is shared by the cells around it.
Quad3 TiledGrid3DAction::getTile(const Vec2& position) const { return _grid ? tiledGrid()->getTile(position) : Quad3(); }

Quad3 TiledGrid3DAction::getOriginalTile(const Vec2& position) const {
  return _grid ? tiledGrid()->getOriginalTile(position) : Quad3();
}

void TiledGrid3DAction::setTile(const Vec2& position, const Quad3& coords) {
  if (_grid) tiledGrid()->setTile(position, coords);
}

// --- ReuseGrid / StopGrid ---------------------------------------------------------

ReuseGrid* ReuseGrid::create(int times) {
  return makeAction<ReuseGrid>([times](ReuseGrid* a) { return a->initWithTimes(times); });
}

bool ReuseGrid::initWithTimes(int times) {
  _times = times;
  return true;
}

// Adds to the count instead of replacing it, so two of these with 1 and 2 allow three reuses. It
// must run while the earlier effect's grid is still active, and before the effect that is to take
// it over.
void ReuseGrid::startWithTarget(Node* target) {
  ActionInstant::startWithTarget(target);
  auto* nodeGrid = dynamic_cast<NodeGrid*>(target);
  GridBase* grid = nodeGrid ? nodeGrid->getGrid() : nullptr;
  if (grid && grid->isActive()) grid->setReuseGrid(grid->getReuseGrid() + _times);
}

ReuseGrid* ReuseGrid::clone() const { return create(_times); }

StopGrid* StopGrid::create() {
  return makeAction<StopGrid>([](StopGrid*) { return true; });
}

// Switching the grid off also rules out reuse: the next grid action finds it inactive and makes a
// new one.
void StopGrid::startWithTarget(Node* target) {
  ActionInstant::startWithTarget(target);
  auto* nodeGrid = dynamic_cast<NodeGrid*>(target);
  GridBase* grid = nodeGrid ? nodeGrid->getGrid() : nullptr;
  if (grid && grid->isActive()) grid->setActive(false);
}

StopGrid* StopGrid::clone() const { return create(); }

// --- the 3D effects ---------------------------------------------------------------
//
// Each update recomputes every vertex from its original, so the effect at a
// time does not depend on the frames before it (Shaky3D excepted: random).

namespace {

// Runs `fn(vertexIndex, original, current)` over the vertices x in [x0, w - x0],
// y in [y0, h - y0] of a running grid.
template <class Fn>
void forVertices(Grid3D* grid, int inset, Fn fn) {
  // An effect updated before it was started has no grid, and then nothing happens.
  if (!grid) return;
  const int w = static_cast<int>(grid->getLayoutSize().width), h = static_cast<int>(grid->getLayoutSize().height);
  auto& vertices = grid->vertices();
  const auto& originals = grid->originalVertices();
  // A grid of w cells has w + 1 vertices in a row, hence the <=. A 10 x 5 grid gives 66 vertices
  // with inset 0 and 36 with inset 1; with a single cell and inset 1 the loop doesn't run at all.
  for (int x = inset; x <= w - inset; ++x)
    for (int y = inset; y <= h - inset; ++y) {
      const size_t i = grid->vertexIndex(x, y);
      // The current vertex is passed by reference, so the effect writes straight into the grid.
      // The index is checked against both arrays because they are separate vectors.
      if (i < vertices.size() && i < originals.size()) fn(x, y, originals[i], vertices[i]);
    }
}

}  // namespace

Waves3D* Waves3D::create(float duration, const Size& gridSize, unsigned int waves, float amplitude) {
  return makeAction<Waves3D>([&](Waves3D* a) { return a->initWithDuration(duration, gridSize, waves, amplitude); });
}

Waves3D* Waves3D::clone() const { return create(_duration, _gridSize, _waves, _amplitude); }

void Waves3D::update(float time) {
  // The phase makes _waves full turns over the action. As that is a whole number, the surface has
  // the same shape at time 1 as at time 0.
  const float phase = time * kGridPi * _waves * 2;
  // The rate scales the strength while the effect runs and leaves the set amplitude alone.
  const float amp = _amplitude * _amplitudeRate;
  forVertices(grid3D(), 0, [&](int, int, const Vec3& o, Vec3& v) {
    v = o;
    // Each unit of x + y adds 0.01 radians, so the crests run diagonally and repeat about every
    // 628 units of that sum.
    v.z += std::sin(phase + (o.y + o.x) * 0.01f) * amp;
  });
}

FlipX3D* FlipX3D::create(float duration) {
  return makeAction<FlipX3D>([&](FlipX3D* a) { return a->initWithDuration(duration); });
}

// A flip needs no cells inside the quad, so the grid is fixed at one.
bool FlipX3D::initWithDuration(float duration) { return GridAction::initWithDuration(duration, Size(1, 1)); }

bool FlipX3D::initWithSize(const Size& gridSize, float duration) {
  // A flip turns one quad: only a 1 x 1 grid is accepted.
  if (gridSize.width != 1 || gridSize.height != 1) return false;
  return GridAction::initWithDuration(duration, gridSize);
}

FlipX3D* FlipX3D::clone() const { return create(_duration); }

void FlipX3D::update(float time) {
  // The quad turns about its vertical centre line, half a turn over the action.
  const float angle = kGridPi * time;
  // At time 0.5 the cosine is about 0 and the quad is seen edge on; at time 1 it is -1 and the
  // picture is mirrored.
  const float c = std::cos(angle), s = std::sin(angle);
  Grid3D* grid = grid3D();
  if (!grid) return;
  // Measured on the original corners, since the current ones have already been turned by earlier
  // updates. With x from 0 to 480 the axis is at 240, and the right edge is at x = 240, z = 240
  // halfway through.
  const Vec3 lo = grid->getOriginalVertex(Vec2(0, 0)), hi = grid->getOriginalVertex(Vec2(1, 1));
  const float cx = (lo.x + hi.x) / 2;
  forVertices(grid, 0, [&](int, int, const Vec3& o, Vec3& v) {
    const float dx = o.x - cx;
    // Height stays as it was; the distance from the axis is shared out between x and depth, so the
    // quad keeps its width while turning.
    v = Vec3(cx + dx * c, o.y, o.z + dx * s);
  });
}

FlipY3D* FlipY3D::create(float duration) {
  return makeAction<FlipY3D>([&](FlipY3D* a) { return a->initWithDuration(duration); });
}

FlipY3D* FlipY3D::clone() const { return create(_duration); }

void FlipY3D::update(float time) {
  // About the horizontal centre line.
  const float angle = kGridPi * time;
  const float c = std::cos(angle), s = std::sin(angle);
  Grid3D* grid = grid3D();
  if (!grid) return;
  const Vec3 lo = grid->getOriginalVertex(Vec2(0, 0)), hi = grid->getOriginalVertex(Vec2(1, 1));
  const float cy = (lo.y + hi.y) / 2;
  forVertices(grid, 0, [&](int, int, const Vec3& o, Vec3& v) {
    const float dy = o.y - cy;
    // Here x stays and the distance from the axis is split between y and depth.
    v = Vec3(o.x, cy + dy * c, o.z + dy * s);
  });
}

Lens3D* Lens3D::create(float duration, const Size& gridSize, const Vec2& position, float radius) {
  return makeAction<Lens3D>([&](Lens3D* a) { return a->initWithDuration(duration, gridSize, position, radius); });
}

bool Lens3D::initWithDuration(float duration, const Size& gridSize, const Vec2& position, float radius) {
  if (!GridAction::initWithDuration(duration, gridSize)) return false;
  _position = position;
  _radius = radius;
  // Defaults are set on each initialisation, which is why clone() has to put the lens strength and
  // the concave flag back afterwards.
  _lensEffect = 0.7f;
  _concave = false;
  return true;
}

Lens3D* Lens3D::clone() const {
  Lens3D* copy = create(_duration, _gridSize, _position, _radius);
  if (copy) {
    copy->setLensEffect(_lensEffect);
    copy->setConcave(_concave);
  }
  return copy;
}

// The time is not used: the lens keeps its shape and place for the whole action unless its
// settings are changed.
void Lens3D::update(float) {
  // Vertices inside the lens are lifted (or sunk when concave) the more the
  // nearer they are to its centre.
  const float sign = _concave ? -1.0f : 1.0f;
  forVertices(grid3D(), 0, [&](int, int, const Vec3& o, Vec3& v) {
    v = o;
    const Vec2 d(_position.x - o.x, _position.y - o.y);
    const float r = d.length();
    // Vertices outside the lens keep their original place. Written with a negation, the test also
    // catches a NaN distance, and it comes before the division by the radius.
    if (!(r < _radius) || _radius <= 0) return;
    float preLog = (_radius - r) / _radius;
    // Keeps the logarithm away from zero, where it would be minus infinity.
    if (preLog <= 0) preLog = 0.001f;
    // The exponential of the scaled logarithm is preLog to the power of the lens strength. With
    // radius 100, strength 0.7 and a vertex 50 from the centre, 0.5 to the power 0.7 is about
    // 0.616, so the vertex is lifted by 61.6 * 0.7, or about 43; the centre itself rises by 70.
    const float newR = std::exp(std::log(preLog) * _lensEffect) * _radius;
    v.z += sign * newR * _lensEffect;
  });
}

Ripple3D* Ripple3D::create(float duration, const Size& gridSize, const Vec2& position, float radius,
                           unsigned int waves, float amplitude) {
  return makeAction<Ripple3D>(
      [&](Ripple3D* a) { return a->initWithDuration(duration, gridSize, position, radius, waves, amplitude); });
}

bool Ripple3D::initWithDuration(float duration, const Size& gridSize, const Vec2& position, float radius,
                                unsigned int waves, float amplitude) {
  if (!WaveEffect::initWithDuration(duration, gridSize, waves, amplitude)) return false;
  _position = position;
  _radius = radius;
  return true;
}

Ripple3D* Ripple3D::clone() const { return create(_duration, _gridSize, _position, _radius, _waves, _amplitude); }

void Ripple3D::update(float time) {
  const float phase = time * kGridPi * _waves * 2;
  const float amp = _amplitude * _amplitudeRate;
  forVertices(grid3D(), 0, [&](int, int, const Vec3& o, Vec3& v) {
    v = o;
    const float r = Vec2(_position.x - o.x, _position.y - o.y).length();
    // A radius of zero also ends here, before it is used as a divisor.
    if (!(r < _radius)) return;
    const float inner = _radius - r;
    // The square fades the ripple out towards the rim: full height at the centre, a quarter
    // halfway, nothing at the edge, so there is no step to the flat part.
    const float rate = (inner / _radius) * (inner / _radius);
    // inner grows towards the centre, so as the phase rises the crests travel outwards. They are
    // about 63 units apart.
    v.z += std::sin(phase + inner * 0.1f) * amp * rate;
  });
}

Shaky3D* Shaky3D::create(float duration, const Size& gridSize, int range, bool shakeZ) {
  return makeAction<Shaky3D>([&](Shaky3D* a) { return a->initWithDuration(duration, gridSize, range, shakeZ); });
}

bool Shaky3D::initWithDuration(float duration, const Size& gridSize, int range, bool shakeZ) {
  if (!GridAction::initWithDuration(duration, gridSize)) return false;
  _randrange = range;
  _shakeZ = shakeZ;
  return true;
}

Shaky3D* Shaky3D::clone() const { return create(_duration, _gridSize, _randrange, _shakeZ); }

void Shaky3D::update(float) {
  // Every vertex moves by a random whole offset in [-range, range].
  const long long range = std::llabs(static_cast<long long>(_randrange));
  std::uniform_int_distribution<long long> offset(-range, range);
  forVertices(grid3D(), 0, [&](int, int, const Vec3& o, Vec3& v) {
    v = o;
    // Each vertex and axis draws its own number. The offset is added to the original, so the grid
    // trembles in place and doesn't drift away, but the last update leaves it shaken.
    v.x += static_cast<float>(offset(_random));
    v.y += static_cast<float>(offset(_random));
    if (_shakeZ) v.z += static_cast<float>(offset(_random));
  });
}

Liquid* Liquid::create(float duration, const Size& gridSize, unsigned int waves, float amplitude) {
  return makeAction<Liquid>([&](Liquid* a) { return a->initWithDuration(duration, gridSize, waves, amplitude); });
}

Liquid* Liquid::clone() const { return create(_duration, _gridSize, _waves, _amplitude); }

void Liquid::update(float time) {
  // The border stays; inner vertices sway in x and y.
  const float phase = time * kGridPi * _waves * 2;
  const float amp = _amplitude * _amplitudeRate;
  // Inset 1 leaves the outermost vertices alone, so the edge of the picture stays straight. A grid
  // less than two cells wide or high has no inner vertices and doesn't move.
  forVertices(grid3D(), 1, [&](int, int, const Vec3& o, Vec3& v) {
    v = o;
    // The x shift depends on x and the y shift on y, so columns and rows bunch up and spread out
    // instead of bending.
    v.x += std::sin(phase + o.x * 0.01f) * amp;
    v.y += std::sin(phase + o.y * 0.01f) * amp;
  });
}

Waves* Waves::create(float duration, const Size& gridSize, unsigned int waves, float amplitude, bool horizontal,
                     bool vertical) {
  return makeAction<Waves>(
      [&](Waves* a) { return a->initWithDuration(duration, gridSize, waves, amplitude, horizontal, vertical); });
}

bool Waves::initWithDuration(float duration, const Size& gridSize, unsigned int waves, float amplitude,
                             bool horizontal, bool vertical) {
  if (!WaveEffect::initWithDuration(duration, gridSize, waves, amplitude)) return false;
  _horizontal = horizontal;
  _vertical = vertical;
  return true;
}

Waves* Waves::clone() const { return create(_duration, _gridSize, _waves, _amplitude, _horizontal, _vertical); }

void Waves::update(float time) {
  // Horizontal waves move vertices up and down along x; vertical ones sideways along y.
  const float phase = time * kGridPi * _waves * 2;
  const float amp = _amplitude * _amplitudeRate;
  forVertices(grid3D(), 1, [&](int, int, const Vec3& o, Vec3& v) {
    v = o;
    // The two directions are independent: both may be on, and with both off the inner vertices
    // just return to their originals.
    if (_vertical) v.x += std::sin(phase + o.y * 0.01f) * amp;
    if (_horizontal) v.y += std::sin(phase + o.x * 0.01f) * amp;
  });
}

Twirl* Twirl::create(float duration, const Size& gridSize, const Vec2& position, unsigned int twirls,
                     float amplitude) {
  return makeAction<Twirl>(
      [&](Twirl* a) { return a->initWithDuration(duration, gridSize, position, twirls, amplitude); });
}

bool Twirl::initWithDuration(float duration, const Size& gridSize, const Vec2& position, unsigned int twirls,
                             float amplitude) {
  // The number of twirls is kept in the wave count of the base class, which is why clone() passes
  // _waves.
  if (!WaveEffect::initWithDuration(duration, gridSize, twirls, amplitude)) return false;
  _position = position;
  return true;
}

Twirl* Twirl::clone() const { return create(_duration, _gridSize, _position, _waves, _amplitude); }

void Twirl::update(float time) {
  // Each vertex turns about the centre by an angle that grows with its
  // distance (in cells) from the middle of the grid.
  const float amp = 0.1f * _amplitude * _amplitudeRate;
  const float w = _gridSize.width, h = _gridSize.height;
  forVertices(grid3D(), 0, [&](int x, int y, const Vec3& o, Vec3& v) {
    // Two centres are in play: this distance, which sets the angle, counts cells from the middle
    // of the grid, while the turn itself is about _position. The corner of a 10 x 10 grid is about
    // 7.07 cells out.
    const float r = Vec2(x - w / 2.0f, y - h / 2.0f).length();
    // The quarter turn added to the phase makes the angle 0 at the start and at the end, so the
    // picture begins and finishes untwisted. In between it swings both ways; 5 cells out with
    // amplitude and rate 1 it reaches 0.5 radians.
    const float a = r * std::cos(kGridPi / 2.0f + time * kGridPi * _waves * 2) * amp;
    const float dx = o.x - _position.x, dy = o.y - _position.y;
    // Copies the depth as well; the next two lines replace only x and y.
    v = o;
    // A plain rotation by the angle, clockwise when it is positive and y points up, so each vertex
    // keeps its distance from the centre.
    v.x = _position.x + std::cos(a) * dx + std::sin(a) * dy;
    v.y = _position.y + std::cos(a) * dy - std::sin(a) * dx;
  });
}

PageTurn3D* PageTurn3D::create(float duration, const Size& gridSize) {
  return makeAction<PageTurn3D>([&](PageTurn3D* a) { return a->GridAction::initWithDuration(duration, gridSize); });
}

PageTurn3D* PageTurn3D::clone() const { return create(_duration, _gridSize); }

// The turned part of the page lies over the rest of it, so drawing needs the depth test to decide
// which part is in front.
GridBase* PageTurn3D::newGrid(const Rect& rect) const {
  Grid3D* grid = Grid3D::create(_gridSize, rect);
  if (grid) grid->setNeedDepthTestForBlit(true);
  return grid;
}

void PageTurn3D::update(float time) {
  // The page bends round a cone whose apex drops below the page as time
  // goes on, and the bent page turns over about the y axis.
  const float tt = std::max(0.0f, time - 0.25f);
  // The apex stays at -100 for the first quarter of the time and then falls ever faster, to -100 -
  // 0.75 * 0.75 * 500 = -381.25 at the end.
  const float ay = -100.0f - tt * tt * 500.0f;
  const float deltaTheta = std::sqrt(time);
  // The cone angle goes from 90 degrees at time 0 down to 45 at time 0.25 and back to 90 at time
  // 1. Both branches give 45 at the change, so there is no jump, and the sine stays above 0.7,
  // which makes the division by it below possible.
  const float theta = deltaTheta > 0.5f ? kGridPi / 2 * deltaTheta : kGridPi / 2 * (1 - deltaTheta);
  // Goes from a full turn to half a turn, so the page starts in place and ends on the other side
  // of the y axis.
  const float rotate = (2 - time) * kGridPi;
  const float sinTheta = std::sin(theta), cosTheta = std::cos(theta);
  forVertices(grid3D(), 0, [&](int, int, const Vec3& o, Vec3& v) {
    // The vertex's distance from the apex, which bending a sheet round the cone doesn't change.
    const float R = std::sqrt(o.x * o.x + (o.y - ay) * (o.y - ay));
    const float r = R * sinTheta;
    // Rounding could push the quotient just past 1, where asin gives NaN, so it is clamped. A
    // vertex right at the apex has no direction and gets 0.
    const float ratio = R > 0 ? std::max(-1.0f, std::min(1.0f, o.x / R)) : 0.0f;
    const float beta = std::asin(ratio) / sinTheta;
    const float cosBeta = std::cos(beta);
    Vec3 p;
    p.x = beta <= kGridPi ? r * std::sin(beta) : 0.0f;
    // At time 0 the cone is flat: sinTheta is 1 and r equals R, so this comes to ay + R * cosBeta,
    // the original y, and x is unchanged too. The bend thus grows out of the flat page.
    p.y = R + ay - r * (1 - cosBeta) * sinTheta;
    p.z = r * (1 - cosBeta) * cosTheta;
    // Held in a local because the next line still needs the x from before the turn.
    const float x = p.x * std::cos(rotate) - p.z * std::sin(rotate);
    // Depth is pressed to a seventh so that the raised page stretches less far towards the viewer.
    p.z = (p.x * std::sin(rotate) + p.z * std::cos(rotate)) / 7.0f;
    p.x = x;
    // No vertex may lie lower than 0.5, so parts turned below the page plane are raised to that
    // depth.
    if (p.z < 0.5f) p.z = 0.5f;
    v = p;
  });
}

NS_CC_END
