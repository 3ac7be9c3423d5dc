#pragma once
// A draw node that draws a Chipmunk space: each frame it records the space's
// shapes and joints afresh and draws them.
#include <chipmunk/chipmunk.h>

#include "2d/CCDrawNode.h"

NS_CC_BEGIN
namespace extension {

class PhysicsDebugNode : public DrawNode {
 public:
  PhysicsDebugNode() = default;
  ~PhysicsDebugNode() override;

  static PhysicsDebugNode* create(cpSpace* space);

  cpSpace* getSpace() const { return _space; }
  void setSpace(cpSpace* space);

  void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

 private:
  cpSpace* _space = nullptr;
};

}  // namespace extension
NS_CC_END
