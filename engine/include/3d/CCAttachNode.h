#pragma once
// A node that follows a bone of a 3D sprite: its transform to its parent
// (the sprite) is the bone's current pose. Bound to no bone it behaves as a
// plain node.
#include "2d/CCNode.h"
#include "base/CCHeld.h"

NS_CC_BEGIN

class Bone3D;

class AttachNode : public Node {
 public:
  static AttachNode* create(Bone3D* attachBone);
  AttachNode();
  ~AttachNode() override;
  Bone3D* getBone() const { return _bone; }
  const Mat4& getNodeToParentTransform() const override;
  using Node::getNodeToParentTransform;
  void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;

 private:
  Held<Bone3D> _bone{this};
  mutable Mat4 _boneTransform;
};

NS_CC_END
