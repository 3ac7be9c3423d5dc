#pragma once
// Grid actions and the grid effects. Stand-ins: each class grows the methods its bindings call.
#include "2d/CCActionInterval.h"
#include "2d/CCActionInstant.h"

NS_CC_BEGIN

class GridAction : public ActionInterval {
 public:
  GridAction() = default;
};

class Grid3DAction : public GridAction {
 public:
  Grid3DAction() = default;
};

class TiledGrid3DAction : public GridAction {
 public:
  TiledGrid3DAction() = default;
};

class ReuseGrid : public ActionInstant {
 public:
  ReuseGrid() = default;
};

class StopGrid : public ActionInstant {
 public:
  StopGrid() = default;
};

class Ripple3D : public Grid3DAction {
 public:
  Ripple3D() = default;
};

class FlipX3D : public Grid3DAction {
 public:
  FlipX3D() = default;
};

class FlipY3D : public FlipX3D {
 public:
  FlipY3D() = default;
};

class Lens3D : public Grid3DAction {
 public:
  Lens3D() = default;
};

class Liquid : public Grid3DAction {
 public:
  Liquid() = default;
};

class Shaky3D : public Grid3DAction {
 public:
  Shaky3D() = default;
};

class Twirl : public Grid3DAction {
 public:
  Twirl() = default;
};

class Waves3D : public Grid3DAction {
 public:
  Waves3D() = default;
};

class Waves : public Grid3DAction {
 public:
  Waves() = default;
};

class PageTurn3D : public Grid3DAction {
 public:
  PageTurn3D() = default;
};

class WavesTiles3D : public TiledGrid3DAction {
 public:
  WavesTiles3D() = default;
};

class ShakyTiles3D : public TiledGrid3DAction {
 public:
  ShakyTiles3D() = default;
};

class ShatteredTiles3D : public TiledGrid3DAction {
 public:
  ShatteredTiles3D() = default;
};

class ShuffleTiles : public TiledGrid3DAction {
 public:
  ShuffleTiles() = default;
};

class FadeOutTRTiles : public TiledGrid3DAction {
 public:
  FadeOutTRTiles() = default;
};

class FadeOutUpTiles : public FadeOutTRTiles {
 public:
  FadeOutUpTiles() = default;
};

class FadeOutDownTiles : public FadeOutUpTiles {
 public:
  FadeOutDownTiles() = default;
};

class FadeOutBLTiles : public FadeOutTRTiles {
 public:
  FadeOutBLTiles() = default;
};

class TurnOffTiles : public TiledGrid3DAction {
 public:
  TurnOffTiles() = default;
};

class JumpTiles3D : public TiledGrid3DAction {
 public:
  JumpTiles3D() = default;
};

class SplitCols : public TiledGrid3DAction {
 public:
  SplitCols() = default;
};

class SplitRows : public TiledGrid3DAction {
 public:
  SplitRows() = default;
};

NS_CC_END
