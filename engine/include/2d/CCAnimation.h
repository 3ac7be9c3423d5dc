#pragma once
// Frame animations, their frames and the animation cache. Stand-ins: each class grows the methods its bindings call.
#include "base/CCRef.h"

NS_CC_BEGIN

class AnimationFrame : public Ref {
 public:
  AnimationFrame() = default;
};

class Animation : public Ref {
 public:
  Animation() = default;
};

class AnimationCache : public Ref {
 public:
  AnimationCache() = default;
};

NS_CC_END
