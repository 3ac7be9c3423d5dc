// The tiled grid effects (2d/CCActionGrid.h).
#include <algorithm>
#include <cmath>
#include <numeric>

#include "2d/CCActionGrid.h"
#include "CCActionSupport.h"
#include "base/CCDirector.h"

NS_CC_BEGIN

namespace {

constexpr float kTiledGridPi = 3.14159265358979f;

// Runs `fn(x, y, original, current)` over every tile of a running grid.
template <class Fn>
void forTiles(TiledGrid3D* grid, Fn fn) {
  // A null grid turns the whole pass into a no-op, so the update methods below can pass
  // tiledGrid() on unchecked.
  if (!grid) return;
  const int w = static_cast<int>(grid->getLayoutSize().width), h = static_cast<int>(grid->getLayoutSize().height);
  auto& tiles = grid->tiles();
  const auto& originals = grid->originalTiles();
  for (int x = 0; x < w; ++x)
    for (int y = 0; y < h; ++y) {
      const size_t i = grid->tileIndex(x, y);
      // The index is checked against both arrays, so a tile missing from either one is skipped
      // instead of being read out of bounds.
      if (i < tiles.size() && i < originals.size()) fn(x, y, originals[i], tiles[i]);
    }
}

// Shifts all four corners by the same amount, so the tile keeps its shape and size.
void moveQuad(Quad3& q, float dx, float dy, float dz) {
  for (Vec3* v : {&q.bl, &q.br, &q.tl, &q.tr}) {
    v->x += dx;
    v->y += dy;
    v->z += dz;
  }
}

// A random order of 0..count-1 drawn from `random`.
CountedVector<unsigned int> shuffledOrder(size_t count, std::minstd_rand& random) {
  CountedVector<unsigned int> order(count);
  std::iota(order.begin(), order.end(), 0u);
  // Walks down from the end and swaps each place with a random one at or before it, itself
  // included. Swapping keeps every index in the list exactly once, which the users of the order
  // rely on. With a count of 0 or 1 the loop does not run and nothing is drawn.
  for (size_t i = count; i > 1; --i) {
    std::uniform_int_distribution<size_t> pick(0, i - 1);
    std::swap(order[i - 1], order[pick(random)]);
  }
  return order;
}

// Does the same walk in place on a caller's array. The array must hold at least len entries, as
// the length cannot be checked here.
void shuffleArray(unsigned int* array, unsigned int len, std::minstd_rand& random) {
  if (!array) return;
  for (unsigned int i = len; i > 1; --i) {
    std::uniform_int_distribution<unsigned int> pick(0, i - 1);
    std::swap(array[i - 1], array[pick(random)]);
  }
}

// Zero and multiples of the modulus become 1 and other seeds pass through, so seeds 0 and 1 lead
// to the same tile order.
std::minstd_rand::result_type seedOf(unsigned int seed) {
  // minstd refuses a zero state.
  return seed % std::minstd_rand::modulus == 0 ? 1u : seed;
}

}  // namespace

// --- ShakyTiles3D / ShatteredTiles3D ------------------------------------------------

ShakyTiles3D* ShakyTiles3D::create(float duration, const Size& gridSize, int range, bool shakeZ) {
  return makeAction<ShakyTiles3D>(
      [&](ShakyTiles3D* a) { return a->initWithDuration(duration, gridSize, range, shakeZ); });
}

bool ShakyTiles3D::initWithDuration(float duration, const Size& gridSize, int range, bool shakeZ) {
  if (!GridAction::initWithDuration(duration, gridSize)) return false;
  _randrange = range;
  _shakeZ = shakeZ;
  return true;
}

ShakyTiles3D* ShakyTiles3D::clone() const { return create(_duration, _gridSize, _randrange, _shakeZ); }

void ShakyTiles3D::update(float) {
  // Every tile moves whole by a random offset in [-range, range].
  const long long range = std::llabs(static_cast<long long>(_randrange));
  // Both bounds are included and must be in ascending order. Taking the magnitude first ensures
  // that: a range of -5 draws from [-5, 5] just as 5 does.
  std::uniform_int_distribution<long long> offset(-range, range);
  forTiles(tiledGrid(), [&](int, int, const Quad3& o, Quad3& q) {
    // Each update starts again from the original corners. Without this the offsets would add up
    // and the tiles would drift away instead of shaking around their places.
    q = o;
    // Drawing into variables fixes the order as x, then y. C++ leaves the evaluation order of call
    // arguments open, so draws placed directly in the call could come in either order.
    const float dx = static_cast<float>(offset(_random)), dy = static_cast<float>(offset(_random));
    moveQuad(q, dx, dy, _shakeZ ? static_cast<float>(offset(_random)) : 0.0f);
  });
}

ShatteredTiles3D* ShatteredTiles3D::create(float duration, const Size& gridSize, int range, bool shatterZ) {
  return makeAction<ShatteredTiles3D>(
      [&](ShatteredTiles3D* a) { return a->initWithDuration(duration, gridSize, range, shatterZ); });
}

bool ShatteredTiles3D::initWithDuration(float duration, const Size& gridSize, int range, bool shatterZ) {
  if (!GridAction::initWithDuration(duration, gridSize)) return false;
  _randrange = range;
  _shatterZ = shatterZ;
  return true;
}

ShatteredTiles3D* ShatteredTiles3D::clone() const { return create(_duration, _gridSize, _randrange, _shatterZ); }

void ShatteredTiles3D::startWithTarget(Node* target) {
  TiledGrid3DAction::startWithTarget(target);
  // Allows one new shatter for each start. If the flag stayed set, a second run of the same action
  // would leave its tiles untouched.
  _once = false;
}

void ShatteredTiles3D::update(float) {
  // The tiles are displaced once, on the first update that finds a grid, and then keep that state
  // for the rest of the run. The time is not used, so the shards do not move gradually.
  if (_once || !_grid) return;
  // The value is widened before its magnitude is taken, because the most negative int has no
  // positive counterpart in int.
  const long long range = std::llabs(static_cast<long long>(_randrange));
  std::uniform_int_distribution<long long> offset(-range, range);
  forTiles(tiledGrid(), [&](int, int, const Quad3& o, Quad3& q) {
    q = o;
    // Each corner gets offsets of its own, so a tile is pulled out of shape, whereas ShakyTiles3D
    // moves it whole.
    for (Vec3* v : {&q.bl, &q.br, &q.tl, &q.tr}) {
      v->x += static_cast<float>(offset(_random));
      v->y += static_cast<float>(offset(_random));
      if (_shatterZ) v->z += static_cast<float>(offset(_random));
    }
  });
  _once = true;
}

// --- ShuffleTiles ---------------------------------------------------------------------

ShuffleTiles* ShuffleTiles::create(float duration, const Size& gridSize, unsigned int seed) {
  return makeAction<ShuffleTiles>([&](ShuffleTiles* a) { return a->initWithDuration(duration, gridSize, seed); });
}

bool ShuffleTiles::initWithDuration(float duration, const Size& gridSize, unsigned int seed) {
  if (!GridAction::initWithDuration(duration, gridSize)) return false;
  _seed = seed;
  // With the order empty, getDelta answers zero until startWithTarget draws a new one.
  _tilesOrder.clear();
  return true;
}

ShuffleTiles* ShuffleTiles::clone() const { return create(_duration, _gridSize, _seed); }

// Uses the action's own generator, so a call changes what later draws give until startWithTarget
// seeds it again.
void ShuffleTiles::shuffle(unsigned int* array, unsigned int len) { shuffleArray(array, len, _random); }

void ShuffleTiles::startWithTarget(Node* target) {
  TiledGrid3DAction::startWithTarget(target);
  // Seeding at every start makes a run repeatable: the same seed and tile count give the same
  // order, also for a clone, which carries the seed over.
  _random.seed(seedOf(_seed));
  if (!_grid) return;
  _tilesOrder = shuffledOrder(tiledGrid()->tiles().size(), _random);
}

// Gives the columns and rows a tile has to travel from pos to its destination. The range test is
// written as a negated >=, so that a NaN coordinate also ends in the zero result and never reaches
// the casts below.
Size ShuffleTiles::getDelta(const Size& pos) const {
  // Before the action started there is no order: nothing moves.
  if (_tilesOrder.empty() || !(pos.width >= 0 && pos.height >= 0) || pos.width >= _gridSize.width ||
      pos.height >= _gridSize.height)
    return Size::ZERO;
  const auto h = static_cast<unsigned int>(_gridSize.height);
  // Tiles are numbered column by column. In a grid 4 wide and 3 high, the tile (2, 1) has index 2
  // * 3 + 1 = 7.
  const size_t index = static_cast<size_t>(pos.width) * h + static_cast<size_t>(pos.height);
  if (index >= _tilesOrder.size()) return Size::ZERO;
  const unsigned int to = _tilesOrder[index];
  // Turns the destination index back into column and row. If the entry for tile (2, 1) is 5 and h
  // is 3, the destination is (1, 2) and the delta is (-1, 1).
  return Size(static_cast<float>(to / h) - std::floor(pos.width), static_cast<float>(to % h) - std::floor(pos.height));
}

// Places the tile relative to its original position, so fraction is absolute progress: 0 is the
// resting place and 1 the destination. Repeated calls do not accumulate. The grid step converts
// the delta from tiles to grid coordinates.
void ShuffleTiles::placeTile(const Vec2& pos, float fraction) {
  if (!_grid) return;
  const Size delta = getDelta(Size(pos.x, pos.y));
  Quad3 q = tiledGrid()->getOriginalTile(pos);
  const Vec2& step = _grid->getStep();
  moveQuad(q, delta.width * step.x * fraction, delta.height * step.y * fraction, 0);
  tiledGrid()->setTile(pos, q);
}

void ShuffleTiles::update(float time) {
  if (!_grid) return;
  const int w = static_cast<int>(_gridSize.width), h = static_cast<int>(_gridSize.height);
  // The order holds no index twice, so no two tiles head for the same destination, though they may
  // cross on the way.
  for (int x = 0; x < w; ++x)
    for (int y = 0; y < h; ++y) placeTile(Vec2(static_cast<float>(x), static_cast<float>(y)), time);
}

// --- the fade-out family ----------------------------------------------------------------

FadeOutTRTiles* FadeOutTRTiles::create(float duration, const Size& gridSize) {
  return makeAction<FadeOutTRTiles>([&](FadeOutTRTiles* a) { return a->GridAction::initWithDuration(duration, gridSize); });
}

FadeOutTRTiles* FadeOutTRTiles::clone() const { return create(_duration, _gridSize); }

// The result tells update how much of a tile is left: 0 for none, 1 or more for a whole tile. The
// fade spreads from tile (0, 0) along the diagonal. On an 8 by 8 grid at time 0.5, n is 8, so tile
// (2, 2) gets (4 / 8)^6, about 0.016, while tile (4, 4) gets 1 and is still whole.
float FadeOutTRTiles::testFunc(const Size& pos, float time) {
  const float n = (_gridSize.width + _gridSize.height) * time;
  // At time 0 the division below would be by zero, and for tile (0, 0) even 0 / 0. Returning 1
  // keeps every tile whole at the start.
  if (n == 0.0f) return 1.0f;
  return std::pow((pos.width + pos.height) / n, 6.0f);
}

void FadeOutTRTiles::turnOnTile(const Vec2& pos) {
  if (_grid) setTile(pos, getOriginalTile(pos));
}

void FadeOutTRTiles::turnOffTile(const Vec2& pos) {
  if (_grid) setTile(pos, Quad3());
}

// Shrinks a tile towards its centre by moving each side in by half a step times (1 - distance).
// With a step of 20 and a distance of 0.25, each side moves by 10 * 0.75 = 7.5, so a tile 20 wide
// is left 5 wide.
void FadeOutTRTiles::transformTile(const Vec2& pos, float distance) {
  if (!_grid) return;
  Quad3 q = getOriginalTile(pos);
  const Vec2& step = _grid->getStep();
  const float dx = step.x / 2.0f * (1.0f - distance), dy = step.y / 2.0f * (1.0f - distance);
  q.bl.x += dx;
  q.bl.y += dy;
  q.br.x -= dx;
  q.br.y += dy;
  q.tl.x += dx;
  q.tl.y -= dy;
  q.tr.x -= dx;
  q.tr.y -= dy;
  setTile(pos, q);
}

// This loop also serves the variants below, which define no update of their own and differ in
// testFunc and, for FadeOutUpTiles, in transformTile. Every tile is written again on each call, so
// the picture depends on the time alone and stays right if time runs backwards.
void FadeOutTRTiles::update(float time) {
  if (!_grid) return;
  const int w = static_cast<int>(_gridSize.width), h = static_cast<int>(_gridSize.height);
  for (int x = 0; x < w; ++x)
    for (int y = 0; y < h; ++y) {
      const Vec2 pos(static_cast<float>(x), static_cast<float>(y));
      const float distance = testFunc(Size(pos.x, pos.y), time);
      // An exact zero does occur, for example at tile (0, 0) as soon as the time is above 0.
      // Values above 1 are normal too and fall to the last branch, which restores the original
      // tile.
      if (distance == 0.0f)
        turnOffTile(pos);
      else if (distance < 1.0f)
        transformTile(pos, distance);
      else
        turnOnTile(pos);
    }
}

FadeOutBLTiles* FadeOutBLTiles::create(float duration, const Size& gridSize) {
  return makeAction<FadeOutBLTiles>([&](FadeOutBLTiles* a) { return a->GridAction::initWithDuration(duration, gridSize); });
}

FadeOutBLTiles* FadeOutBLTiles::clone() const { return create(_duration, _gridSize); }

// Inverts the ratio of FadeOutTRTiles, so the tiles farthest from (0, 0) go first as n falls from
// width plus height to 0. On an 8 by 8 grid at time 0.5, tile (6, 6) gets (8 / 12)^6, about 0.088,
// while tile (4, 4) is still whole.
float FadeOutBLTiles::testFunc(const Size& pos, float time) {
  const float n = (_gridSize.width + _gridSize.height) * (1.0f - time);
  // The origin tile would divide by zero, so its value is 1 at every time.
  if (pos.width + pos.height == 0.0f) return 1.0f;
  return std::pow(n / (pos.width + pos.height), 6.0f);
}

FadeOutUpTiles* FadeOutUpTiles::create(float duration, const Size& gridSize) {
  return makeAction<FadeOutUpTiles>([&](FadeOutUpTiles* a) { return a->GridAction::initWithDuration(duration, gridSize); });
}

FadeOutUpTiles* FadeOutUpTiles::clone() const { return create(_duration, _gridSize); }

// Ignores the column, so a row fades as a whole, starting with row 0. With a height of 10 at time
// 0.5, row 4 gets (4 / 5)^6, about 0.26, and row 5 is still whole.
float FadeOutUpTiles::testFunc(const Size& pos, float time) {
  const float n = _gridSize.height * time;
  if (n == 0.0f) return 1.0f;
  return std::pow(pos.height / n, 6.0f);
}

void FadeOutUpTiles::transformTile(const Vec2& pos, float distance) {
  // Rows shrink in height only.
  if (!_grid) return;
  Quad3 q = getOriginalTile(pos);
  const float dy = _grid->getStep().y / 2.0f * (1.0f - distance);
  q.bl.y += dy;
  q.br.y += dy;
  q.tl.y -= dy;
  q.tr.y -= dy;
  setTile(pos, q);
}

FadeOutDownTiles* FadeOutDownTiles::create(float duration, const Size& gridSize) {
  return makeAction<FadeOutDownTiles>(
      [&](FadeOutDownTiles* a) { return a->GridAction::initWithDuration(duration, gridSize); });
}

FadeOutDownTiles* FadeOutDownTiles::clone() const { return create(_duration, _gridSize); }

// The limit n falls from the full height to 0, so the highest rows fade first.
float FadeOutDownTiles::testFunc(const Size& pos, float time) {
  const float n = _gridSize.height * (1.0f - time);
  // Row 0 would divide by zero and takes the value 1 instead.
  if (pos.height == 0.0f) return 1.0f;
  return std::pow(n / pos.height, 6.0f);
}

// --- TurnOffTiles -------------------------------------------------------------------------

TurnOffTiles* TurnOffTiles::create(float duration, const Size& gridSize) { return create(duration, gridSize, 0); }

TurnOffTiles* TurnOffTiles::create(float duration, const Size& gridSize, unsigned int seed) {
  return makeAction<TurnOffTiles>([&](TurnOffTiles* a) { return a->initWithDuration(duration, gridSize, seed); });
}

bool TurnOffTiles::initWithDuration(float duration, const Size& gridSize, unsigned int seed) {
  if (!GridAction::initWithDuration(duration, gridSize)) return false;
  _seed = seed;
  _tilesOrder.clear();
  return true;
}

TurnOffTiles* TurnOffTiles::clone() const { return create(_duration, _gridSize, _seed); }

void TurnOffTiles::shuffle(unsigned int* array, unsigned int len) { shuffleArray(array, len, _random); }

void TurnOffTiles::turnOnTile(const Vec2& pos) {
  if (_grid) setTile(pos, getOriginalTile(pos));
}

void TurnOffTiles::turnOffTile(const Vec2& pos) {
  if (_grid) setTile(pos, Quad3());
}

void TurnOffTiles::startWithTarget(Node* target) {
  TiledGrid3DAction::startWithTarget(target);
  _random.seed(seedOf(_seed));
  if (!_grid) return;
  // Here the order is the sequence in which tiles vanish, not a list of destinations as in
  // ShuffleTiles.
  _tilesOrder = shuffledOrder(tiledGrid()->tiles().size(), _random);
}

// Turns off the leading part of the order and restores the rest. Rewriting both parts on each call
// makes the result depend on the time alone, so tiles come back if time runs backwards.
void TurnOffTiles::update(float time) {
  if (!_grid || _tilesOrder.empty()) return;
  const auto h = static_cast<unsigned int>(_gridSize.height);
  const size_t count = _tilesOrder.size();
  // The cast cuts off the fraction: with 12 tiles, time 0.5 turns off 6 and time 0.99 only 11. The
  // last tile goes when the time reaches 1.
  const auto off = static_cast<size_t>(time * static_cast<float>(count));
  for (size_t i = 0; i < count; ++i) {
    const unsigned int t = _tilesOrder[i];
    // Splits the column by column index again: with h = 3, index 7 is column 2, row 1.
    const Vec2 pos(static_cast<float>(t / h), static_cast<float>(t % h));
    if (i < off)
      turnOffTile(pos);
    else
      turnOnTile(pos);
  }
}

// --- WavesTiles3D / JumpTiles3D ---------------------------------------------------------------

WavesTiles3D* WavesTiles3D::create(float duration, const Size& gridSize, unsigned int waves, float amplitude) {
  return makeAction<WavesTiles3D>(
      [&](WavesTiles3D* a) { return a->initWithDuration(duration, gridSize, waves, amplitude); });
}

WavesTiles3D* WavesTiles3D::clone() const { return create(_duration, _gridSize, _waves, _amplitude); }

void WavesTiles3D::update(float time) {
  // The phase makes _waves full turns of 2 pi over the action. With 2 waves, time 0.25 gives a
  // phase of pi.
  const float phase = time * kTiledGridPi * _waves * 2;
  const float amp = _amplitude * _amplitudeRate;
  forTiles(tiledGrid(), [&](int, int, const Quad3& o, Quad3& q) {
    q = o;
    // The original corner position shifts the phase, so the wave runs across the grid and tiles
    // with the same x + y rise together. At 0.01 radians per unit, one wave spans about 628 units.
    moveQuad(q, 0, 0, std::sin(phase + (o.bl.y + o.bl.x) * 0.01f) * amp);
  });
}

JumpTiles3D* JumpTiles3D::create(float duration, const Size& gridSize, unsigned int numberOfJumps, float amplitude) {
  return makeAction<JumpTiles3D>(
      [&](JumpTiles3D* a) { return a->initWithDuration(duration, gridSize, numberOfJumps, amplitude); });
}

JumpTiles3D* JumpTiles3D::clone() const { return create(_duration, _gridSize, _waves, _amplitude); }

void JumpTiles3D::update(float time) {
  const float amp = _amplitude * _amplitudeRate;
  const float up = std::sin(kTiledGridPi * time * _waves * 2) * amp;
  // Adding 1 inside the bracket adds pi to the angle, which makes this the negative of up. With
  // one jump at time 0.25, up is the full amplitude and down is minus that.
  const float down = std::sin(kTiledGridPi * (time * _waves * 2 + 1)) * amp;
  forTiles(tiledGrid(), [&](int x, int y, const Quad3& o, Quad3& q) {
    q = o;
    // Even and odd sums form a checkerboard, so tiles that share an edge move in opposite
    // directions.
    moveQuad(q, 0, 0, (x + y) % 2 == 0 ? up : down);
  });
}

// --- SplitRows / SplitCols ----------------------------------------------------------------------

SplitRows* SplitRows::create(float duration, unsigned int rows) {
  return makeAction<SplitRows>([&](SplitRows* a) { return a->initWithDuration(duration, rows); });
}

bool SplitRows::initWithDuration(float duration, unsigned int rows) {
  // The grid is one column wide, so each tile is a strip across the full width and can slide as
  // one piece.
  if (!GridAction::initWithDuration(duration, Size(1, static_cast<float>(rows)))) return false;
  _rows = rows;
  return true;
}

SplitRows* SplitRows::clone() const { return create(_duration, _rows); }

void SplitRows::startWithTarget(Node* target) {
  TiledGrid3DAction::startWithTarget(target);
  // Read at every start, so a window size that changed between runs is picked up. The update needs
  // it to know how far to slide.
  _winSize = Director::getInstance()->getWinSizeInPixels();
}

void SplitRows::update(float time) {
  forTiles(tiledGrid(), [&](int, int y, const Quad3& o, Quad3& q) {
    q = o;
    // Even rows slide towards positive x and odd ones towards negative x, and at time 1 each has
    // moved by a full window width.
    const float direction = y % 2 == 0 ? 1.0f : -1.0f;
    moveQuad(q, direction * _winSize.width * time, 0, 0);
  });
}

SplitCols* SplitCols::create(float duration, unsigned int cols) {
  return makeAction<SplitCols>([&](SplitCols* a) { return a->initWithDuration(duration, cols); });
}

bool SplitCols::initWithDuration(float duration, unsigned int cols) {
  if (!GridAction::initWithDuration(duration, Size(static_cast<float>(cols), 1))) return false;
  _cols = cols;
  return true;
}

SplitCols* SplitCols::clone() const { return create(_duration, _cols); }

void SplitCols::startWithTarget(Node* target) {
  TiledGrid3DAction::startWithTarget(target);
  _winSize = Director::getInstance()->getWinSizeInPixels();
}

void SplitCols::update(float time) {
  forTiles(tiledGrid(), [&](int x, int, const Quad3& o, Quad3& q) {
    q = o;
    const float direction = x % 2 == 0 ? 1.0f : -1.0f;
    // Neighbouring columns part along y, each by a full window height at time 1.
    moveQuad(q, 0, direction * _winSize.height * time, 0);
  });
}

NS_CC_END
