#pragma once
// Scale9Sprite: a sprite cut into nine slices so that its corners keep their
// size when it is stretched.
#include "2d/CCNode.h"
#include "base/ccAutoreleaseIf.h"

NS_CC_BEGIN
namespace ui {

class Scale9Sprite : public Node {
 public:
  static Scale9Sprite* create() {
    auto* sprite = new (std::nothrow) Scale9Sprite();
    return autoreleaseIf(sprite, sprite && sprite->init());
  }
};

}  // namespace ui
NS_CC_END
