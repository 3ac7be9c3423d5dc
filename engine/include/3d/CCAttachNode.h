#pragma once
// A node that follows a bone of a 3D sprite: its transform to its parent
// (the sprite) is the bone's current pose. Bound to no bone it behaves as a
// plain node.
#include "2d/CCNode.h"

NS_CC_BEGIN

class Bone3D;

class AttachNode : public Node {
 public:
  static AttachNode* create(Bone3D* attachBone);
  AttachNode() = default;
  ~AttachNode() override;
  Bone3D* getBone() const { return _bone; }
  const Mat4& getNodeToParentTransform() const override;
  using Node::getNodeToParentTransform;
  void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;

 private:
  Bone3D* _bone = nullptr;  // retained
  mutable Mat4 _boneTransform;
};

NS_CC_END
