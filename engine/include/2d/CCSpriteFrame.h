#pragma once
// Sprite frames and their cache. Stand-ins: each class grows the methods its bindings call.
#include "base/CCRef.h"

NS_CC_BEGIN

class SpriteFrame : public Ref {
 public:
  SpriteFrame() = default;
};

class SpriteFrameCache : public Ref {
 public:
  SpriteFrameCache() = default;
};

NS_CC_END
