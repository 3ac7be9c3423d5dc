#pragma once
// Sprites and sprite batch nodes. Stand-ins: each class grows the methods its bindings call.
#include "2d/CCNode.h"

NS_CC_BEGIN

class Sprite : public Node {
 public:
  Sprite() = default;

  void setFlippedX(bool flippedX) { _flippedX = flippedX; }
  bool isFlippedX() const { return _flippedX; }
  void setFlippedY(bool flippedY) { _flippedY = flippedY; }
  bool isFlippedY() const { return _flippedY; }

 private:
  bool _flippedX = false;
  bool _flippedY = false;
};

class SpriteBatchNode : public Node {
 public:
  SpriteBatchNode() = default;
};

NS_CC_END
