#pragma once
// Grid actions and the grid effects (CCActionGrid.cpp, CCActionTiledGrid.cpp).
//
// A grid action works on a grid of its grid size. When it starts it makes a
// grid of its kind (a Grid3D or a TiledGrid3D) and, when its target is a
// NodeGrid, gives it to the target and makes it active, so the target is
// drawn through it; a target grid that is active, of the same size and asked
// to be reused (ReuseGrid) is reused instead. Each update moves the grid's
// vertices (3D effects) or tiles (tiled effects) from their originals. The
// grid stays on the target when the action ends; StopGrid deactivates it.
#include <random>
#include <vector>

#include "2d/CCActionInstant.h"
#include "2d/CCActionInterval.h"
#include "2d/CCGrid.h"

NS_CC_BEGIN

class GridAction : public ActionInterval {
 public:
  GridAction() = default;
  // Refuses an unusable grid size (see GridBase::isUsableGridSize).
  bool initWithDuration(float duration, const Size& gridSize);
  using ActionInterval::initWithDuration;

  // The grid the action works on: null until it starts.
  virtual GridBase* getGrid() { return _grid; }
  const Size& getGridSize() const { return _gridSize; }

  void startWithTarget(Node* target) override;
  ActionInterval* reverse() const override;

 protected:
  ~GridAction() override;
  // A new grid of the action's kind for the target's rectangle (autoreleased).
  virtual GridBase* newGrid(const Rect& rect) const = 0;
  // Whether a grid is of the action's kind (a grid to reuse must be).
  virtual bool isOwnKind(GridBase* grid) const = 0;
  Rect targetGridRect() const;

  Size _gridSize;
  Held<GridBase> _grid{this};
};

class Grid3DAction : public GridAction {
 public:
  Grid3DAction() = default;
  // Vertices of the running grid; without one they read as zero and writes are dropped.
  Vec3 getVertex(const Vec2& position) const;
  Vec3 getOriginalVertex(const Vec2& position) const;
  void setVertex(const Vec2& position, const Vec3& vertex);
  Rect getGridRect() const { return targetGridRect(); }

 protected:
  GridBase* newGrid(const Rect& rect) const override;
  bool isOwnKind(GridBase* grid) const override { return dynamic_cast<Grid3D*>(grid) != nullptr; }
  Grid3D* grid3D() const { return static_cast<Grid3D*>(_grid.get()); }
};

class TiledGrid3DAction : public GridAction {
 public:
  TiledGrid3DAction() = default;
  // Tiles of the running grid; without one they read as empty and writes are dropped.
  Quad3 getTile(const Vec2& position) const;
  Quad3 getOriginalTile(const Vec2& position) const;
  void setTile(const Vec2& position, const Quad3& coords);

 protected:
  GridBase* newGrid(const Rect& rect) const override;
  bool isOwnKind(GridBase* grid) const override { return dynamic_cast<TiledGrid3D*>(grid) != nullptr; }
  TiledGrid3D* tiledGrid() const { return static_cast<TiledGrid3D*>(_grid.get()); }
};

// Asks the target's active grid to be reused by that many following grid actions.
class ReuseGrid : public ActionInstant {
 public:
  static ReuseGrid* create(int times);
  ReuseGrid() = default;
  bool initWithTimes(int times);
  void startWithTarget(Node* target) override;
  ReuseGrid* clone() const override;
  ReuseGrid* reverse() const override { return clone(); }

 private:
  int _times = 0;
};

// Deactivates the target's grid.
class StopGrid : public ActionInstant {
 public:
  static StopGrid* create();
  StopGrid() = default;
  void startWithTarget(Node* target) override;
  StopGrid* clone() const override;
  StopGrid* reverse() const override { return clone(); }
};

// The wave-like effects: a number of waves (twirls, jumps) over the action
// and an amplitude, scaled by the amplitude rate.
template <class Base>
class WaveEffect : public Base {
 public:
  bool initWithDuration(float duration, const Size& gridSize, unsigned int waves, float amplitude) {
    if (!GridAction::initWithDuration(duration, gridSize)) return false;
    _waves = waves;
    _amplitude = amplitude;
    this->_amplitudeRate = 1.0f;
    return true;
  }
  float getAmplitude() const { return _amplitude; }
  void setAmplitude(float amplitude) { _amplitude = amplitude; }

 protected:
  unsigned int _waves = 0;
  float _amplitude = 0;
};

// --- 3D effects ----------------------------------------------------------------

class Waves3D : public WaveEffect<Grid3DAction> {
 public:
  static Waves3D* create(float duration, const Size& gridSize, unsigned int waves, float amplitude);
  Waves3D() = default;
  Waves3D* clone() const override;
  void update(float time) override;
};

class FlipX3D : public Grid3DAction {
 public:
  static FlipX3D* create(float duration);
  FlipX3D() = default;
  bool initWithDuration(float duration);
  virtual bool initWithSize(const Size& gridSize, float duration);
  FlipX3D* clone() const override;
  void update(float time) override;
};

class FlipY3D : public FlipX3D {
 public:
  static FlipY3D* create(float duration);
  FlipY3D() = default;
  FlipY3D* clone() const override;
  void update(float time) override;
};

class Lens3D : public Grid3DAction {
 public:
  static Lens3D* create(float duration, const Size& gridSize, const Vec2& position, float radius);
  Lens3D() = default;
  bool initWithDuration(float duration, const Size& gridSize, const Vec2& position, float radius);
  float getLensEffect() const { return _lensEffect; }
  void setLensEffect(float lensEffect) { _lensEffect = lensEffect; }
  void setConcave(bool concave) { _concave = concave; }
  bool isConcave() const { return _concave; }
  const Vec2& getPosition() const { return _position; }
  void setPosition(const Vec2& position) { _position = position; }
  Lens3D* clone() const override;
  void update(float time) override;

 private:
  Vec2 _position;
  float _radius = 0;
  float _lensEffect = 0.7f;
  bool _concave = false;
};

class Ripple3D : public WaveEffect<Grid3DAction> {
 public:
  static Ripple3D* create(float duration, const Size& gridSize, const Vec2& position, float radius,
                          unsigned int waves, float amplitude);
  Ripple3D() = default;
  bool initWithDuration(float duration, const Size& gridSize, const Vec2& position, float radius,
                        unsigned int waves, float amplitude);
  const Vec2& getPosition() const { return _position; }
  void setPosition(const Vec2& position) { _position = position; }
  Ripple3D* clone() const override;
  void update(float time) override;

 private:
  Vec2 _position;
  float _radius = 0;
};

class Shaky3D : public Grid3DAction {
 public:
  static Shaky3D* create(float duration, const Size& gridSize, int range, bool shakeZ);
  Shaky3D() = default;
  bool initWithDuration(float duration, const Size& gridSize, int range, bool shakeZ);
  Shaky3D* clone() const override;
  void update(float time) override;

 private:
  int _randrange = 0;
  bool _shakeZ = false;
  std::minstd_rand _random;
};

class Liquid : public WaveEffect<Grid3DAction> {
 public:
  static Liquid* create(float duration, const Size& gridSize, unsigned int waves, float amplitude);
  Liquid() = default;
  Liquid* clone() const override;
  void update(float time) override;
};

class Waves : public WaveEffect<Grid3DAction> {
 public:
  static Waves* create(float duration, const Size& gridSize, unsigned int waves, float amplitude, bool horizontal,
                       bool vertical);
  Waves() = default;
  bool initWithDuration(float duration, const Size& gridSize, unsigned int waves, float amplitude, bool horizontal,
                        bool vertical);
  Waves* clone() const override;
  void update(float time) override;

 private:
  bool _vertical = false;
  bool _horizontal = false;
};

class Twirl : public WaveEffect<Grid3DAction> {
 public:
  static Twirl* create(float duration, const Size& gridSize, const Vec2& position, unsigned int twirls, float amplitude);
  Twirl() = default;
  bool initWithDuration(float duration, const Size& gridSize, const Vec2& position, unsigned int twirls,
                        float amplitude);
  const Vec2& getPosition() const { return _position; }
  void setPosition(const Vec2& position) { _position = position; }
  Twirl* clone() const override;
  void update(float time) override;

 private:
  Vec2 _position;
};

// Turns the grid like a page from its bottom-right corner.
class PageTurn3D : public Grid3DAction {
 public:
  static PageTurn3D* create(float duration, const Size& gridSize);
  PageTurn3D() = default;
  PageTurn3D* clone() const override;
  void update(float time) override;

 protected:
  // The turned page overlaps itself: its grid is blitted with a depth test.
  GridBase* newGrid(const Rect& rect) const override;
};

// --- tiled effects -------------------------------------------------------------

class ShakyTiles3D : public TiledGrid3DAction {
 public:
  static ShakyTiles3D* create(float duration, const Size& gridSize, int range, bool shakeZ);
  ShakyTiles3D() = default;
  bool initWithDuration(float duration, const Size& gridSize, int range, bool shakeZ);
  ShakyTiles3D* clone() const override;
  void update(float time) override;

 private:
  int _randrange = 0;
  bool _shakeZ = false;
  std::minstd_rand _random;
};

// Moves every tile corner by a random offset once, at the first update.
class ShatteredTiles3D : public TiledGrid3DAction {
 public:
  static ShatteredTiles3D* create(float duration, const Size& gridSize, int range, bool shatterZ);
  ShatteredTiles3D() = default;
  bool initWithDuration(float duration, const Size& gridSize, int range, bool shatterZ);
  ShatteredTiles3D* clone() const override;
  void startWithTarget(Node* target) override;
  void update(float time) override;

 private:
  int _randrange = 0;
  bool _once = false;
  bool _shatterZ = false;
  std::minstd_rand _random;
};

// Moves every tile to the place of another (a shuffle seeded by `seed`).
class ShuffleTiles : public TiledGrid3DAction {
 public:
  static ShuffleTiles* create(float duration, const Size& gridSize, unsigned int seed);
  ShuffleTiles() = default;
  bool initWithDuration(float duration, const Size& gridSize, unsigned int seed);
  // Shuffles the first `len` entries of `array` (the action's generator).
  void shuffle(unsigned int* array, unsigned int len);
  // How far the tile at `pos` moves (in tiles); zero before the action started.
  Size getDelta(const Size& pos) const;
  // Places the tile at `pos` moved by its delta scaled to `fraction`.
  void placeTile(const Vec2& pos, float fraction);
  ShuffleTiles* clone() const override;
  void startWithTarget(Node* target) override;
  void update(float time) override;

 private:
  unsigned int _seed = 0;
  CountedVector<unsigned int> _tilesOrder;
  std::minstd_rand _random;
};

// Shrinks the tiles away from the bottom-left towards the top-right corner.
class FadeOutTRTiles : public TiledGrid3DAction {
 public:
  static FadeOutTRTiles* create(float duration, const Size& gridSize);
  FadeOutTRTiles() = default;
  // How far the tile at `pos` is gone at `time`: 0 off, 1 whole, between shrunk.
  virtual float testFunc(const Size& pos, float time);
  void turnOnTile(const Vec2& pos);
  void turnOffTile(const Vec2& pos);
  virtual void transformTile(const Vec2& pos, float distance);
  FadeOutTRTiles* clone() const override;
  void update(float time) override;
};

class FadeOutBLTiles : public FadeOutTRTiles {
 public:
  static FadeOutBLTiles* create(float duration, const Size& gridSize);
  FadeOutBLTiles() = default;
  float testFunc(const Size& pos, float time) override;
  FadeOutBLTiles* clone() const override;
};

class FadeOutUpTiles : public FadeOutTRTiles {
 public:
  static FadeOutUpTiles* create(float duration, const Size& gridSize);
  FadeOutUpTiles() = default;
  float testFunc(const Size& pos, float time) override;
  void transformTile(const Vec2& pos, float distance) override;
  FadeOutUpTiles* clone() const override;
};

class FadeOutDownTiles : public FadeOutUpTiles {
 public:
  static FadeOutDownTiles* create(float duration, const Size& gridSize);
  FadeOutDownTiles() = default;
  float testFunc(const Size& pos, float time) override;
  FadeOutDownTiles* clone() const override;
};

// Turns the tiles off one by one in a random order (seeded by `seed`).
class TurnOffTiles : public TiledGrid3DAction {
 public:
  static TurnOffTiles* create(float duration, const Size& gridSize);
  static TurnOffTiles* create(float duration, const Size& gridSize, unsigned int seed);
  TurnOffTiles() = default;
  bool initWithDuration(float duration, const Size& gridSize, unsigned int seed);
  void shuffle(unsigned int* array, unsigned int len);
  void turnOnTile(const Vec2& pos);
  void turnOffTile(const Vec2& pos);
  TurnOffTiles* clone() const override;
  void startWithTarget(Node* target) override;
  void update(float time) override;

 private:
  unsigned int _seed = 0;
  CountedVector<unsigned int> _tilesOrder;
  std::minstd_rand _random;
};

class WavesTiles3D : public WaveEffect<TiledGrid3DAction> {
 public:
  static WavesTiles3D* create(float duration, const Size& gridSize, unsigned int waves, float amplitude);
  WavesTiles3D() = default;
  WavesTiles3D* clone() const override;
  void update(float time) override;
};

// Even tiles (x + y even) jump up while the others go down, and back.
class JumpTiles3D : public WaveEffect<TiledGrid3DAction> {
 public:
  static JumpTiles3D* create(float duration, const Size& gridSize, unsigned int numberOfJumps, float amplitude);
  JumpTiles3D() = default;
  JumpTiles3D* clone() const override;
  void update(float time) override;
};

// Slides alternate rows out to the right and left over the window's width.
class SplitRows : public TiledGrid3DAction {
 public:
  static SplitRows* create(float duration, unsigned int rows);
  SplitRows() = default;
  bool initWithDuration(float duration, unsigned int rows);
  SplitRows* clone() const override;
  void startWithTarget(Node* target) override;
  void update(float time) override;

 private:
  unsigned int _rows = 0;
  Size _winSize;
};

// Slides alternate columns out up and down over the window's height.
class SplitCols : public TiledGrid3DAction {
 public:
  static SplitCols* create(float duration, unsigned int cols);
  SplitCols() = default;
  bool initWithDuration(float duration, unsigned int cols);
  SplitCols* clone() const override;
  void startWithTarget(Node* target) override;
  void update(float time) override;

 private:
  unsigned int _cols = 0;
  Size _winSize;
};

NS_CC_END
