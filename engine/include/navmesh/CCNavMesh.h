#pragma once
// A scene's navigation mesh. Stand-in: it only counts the time it has been
// stepped through.
#include "base/CCRef.h"

NS_CC_BEGIN

class NavMesh : public Ref {
 public:
  NavMesh() = default;
  void update(float dt) { _elapsed += dt; }
  float getElapsedTime() const { return _elapsed; }

 private:
  float _elapsed = 0.0f;
};

NS_CC_END
