#pragma once
// The parallax node: each child added with a ratio and an offset is placed
// at offset + (ratio - 1) * the node's movement, so while the node moves by
// d on screen (its own position and its ancestors'), the child moves by
// ratio * d: ratio 1 moves with the node, 0 stays still, 0.5 at half speed.
#include <vector>

#include "2d/CCNode.h"

NS_CC_BEGIN

class ParallaxNode : public Node {
 public:
  struct Entry {
    Node* child;  // held by the node (takeHold), a child too
    Vec2 ratio;
    Vec2 offset;
  };

  ParallaxNode() = default;
  ~ParallaxNode() override;
  static ParallaxNode* create();

  void addChild(Node* child, int z, const Vec2& ratio, const Vec2& offset);
  // Children without a ratio and offset are refused (log line).
  void addChild(Node* child, int zOrder, int tag) override;
  void addChild(Node* child, int zOrder, const std::string& name) override;
  void removeChild(Node* child, bool cleanup = true) override;
  void removeAllChildrenWithCleanup(bool cleanup) override;

  const std::vector<Entry>& getParallaxArray() const { return _entries; }
  void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;

 private:
  Vec2 absolutePosition() const;
  void place(const Entry& entry, const Vec2& at);

  std::vector<Entry> _entries;
  Vec2 _lastPosition{-100000.0f, -100000.0f};
};

NS_CC_END
