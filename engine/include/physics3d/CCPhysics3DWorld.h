#pragma once
// A scene's 3D physics world. Stand-in: it only counts the time it has been
// stepped through.
#include "base/CCRef.h"

NS_CC_BEGIN

class Physics3DWorld : public Ref {
 public:
  Physics3DWorld() = default;
  void stepSimulate(float dt) { _elapsed += dt; }
  float getElapsedTime() const { return _elapsed; }

 private:
  float _elapsed = 0.0f;
};

NS_CC_END
