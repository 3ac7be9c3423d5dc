#pragma once
// The nodes of an editor skeleton. A bone node's skins are nodes among its
// children that it shows one at a time (or several); its child bones are
// the bone nodes among its children. Debug drawing (off by default) draws a
// filled diamond from the bone's origin along its x axis, the debug length
// long and the debug width wide, in the debug colour and the bone's blend
// function, over the skins.
#include <functional>
#include <map>
#include <string>

#include "2d/CCNode.h"
#include "base/CCHeld.h"
#include "base/CCProtocols.h"
#include "base/CCVector.h"

NS_CC_BEGIN
class DrawNode;
NS_CC_END

namespace cocostudio {
namespace timeline {

class SkeletonNode;

class BoneNode : public cocos2d::Node, public cocos2d::BlendProtocol {
 public:
  static constexpr float kDefaultDebugLength = 50;
  static constexpr float kDefaultDebugWidth = 20;

  static BoneNode* create();
  // A bone whose debug length is `length`.
  static BoneNode* create(int length);
  BoneNode();
  ~BoneNode() override;

  // Makes the skin a child (when it is not one) and one of the bone's
  // skins; displayed, it is shown (the others hidden when asked), else it is
  // hidden. A node that belongs to another parent is refused (logged).
  virtual void addSkin(cocos2d::Node* skin, bool display, bool hideOthers);
  virtual void addSkin(cocos2d::Node* skin, bool display);
  // Shows the skin (the bone's others hidden when asked); a node that is
  // not one of the skins is ignored.
  virtual void displaySkin(cocos2d::Node* skin, bool hideOthers);
  // Shows the skins of that name (the others hidden when asked).
  virtual void displaySkin(const std::string& skinName, bool hideOthers);

  // The skins, in the order they were added (those still children).
  cocos2d::Vector<cocos2d::Node*> getSkins() const;
  cocos2d::Vector<cocos2d::Node*> getVisibleSkins() const;
  // The union of the visible skins' bounding boxes in the bone's space.
  cocos2d::Rect getVisibleSkinsRect() const;
  // The bone nodes among the children, in child order.
  cocos2d::Vector<BoneNode*> getChildBones() const;
  // Every bone below, depth first.
  cocos2d::Vector<BoneNode*> getAllSubBones() const;
  // The skins of every bone below.
  cocos2d::Vector<cocos2d::Node*> getAllSubSkins() const;
  // The nearest skeleton node above, or null.
  SkeletonNode* getRootSkeletonNode() const;

  void setBlendFunc(const cocos2d::BlendFunc& blendFunc) override;
  const cocos2d::BlendFunc& getBlendFunc() const override { return _blendFunc; }

  void setDebugDrawEnabled(bool isDebugDraw) { _debugDrawEnabled = isDebugDraw; }
  bool isDebugDrawEnabled() const { return _debugDrawEnabled; }
  void setDebugDrawLength(float length) { _debugDrawLength = length; }
  float getDebugDrawLength() const { return _debugDrawLength; }
  void setDebugDrawWidth(float width) { _debugDrawWidth = width; }
  float getDebugDrawWidth() const { return _debugDrawWidth; }
  void setDebugDrawColor(const cocos2d::Color4F& color) { _debugDrawColor = color; }
  const cocos2d::Color4F& getDebugDrawColor() const { return _debugDrawColor; }

  void visit(cocos2d::Renderer* renderer, const cocos2d::Mat4& parentTransform, uint32_t parentFlags) override;
  using cocos2d::Node::visit;

 protected:
  // Drops the skins that are no longer children.
  void syncSkins() const;
  void showSkins(const std::function<bool(cocos2d::Node*)>& shown, bool hideOthers);

  mutable cocos2d::HeldVector<cocos2d::Node> _skins{this, "skins"};
  mutable cocos2d::HeldVector<BoneNode> _childBones{this, "childBones"};
  cocos2d::BlendFunc _blendFunc = cocos2d::BlendFunc::ALPHA_NON_PREMULTIPLIED;
  bool _debugDrawEnabled = false;
  float _debugDrawLength = kDefaultDebugLength;
  float _debugDrawWidth = kDefaultDebugWidth;
  cocos2d::Color4F _debugDrawColor = cocos2d::Color4F(0.52f, 0.65f, 0.88f, 0.8f);
  cocos2d::Held<cocos2d::DrawNode> _debugDraw{this, "debugDraw"};
};

// The bone at the root of a skeleton: finds every bone below it by name (as
// the tree is now) and keeps named skin groups (bone name -> skin name).
class SkeletonNode : public BoneNode {
 public:
  static SkeletonNode* create();
  SkeletonNode() = default;

  // The first bone below of that name (depth first), or null.
  BoneNode* getBoneNode(const std::string& boneName) const;
  // Every bone below by name (the first of each name, depth first).
  const std::map<std::string, BoneNode*>& getAllSubBonesMap() const;
  // Each named bone shows only the named skin.
  void changeSkins(const std::map<std::string, std::string>& boneSkinNameMap);
  // The same with a skin group (an unknown group is logged).
  void changeSkins(const std::string& skinGroupName);
  void addSkinGroup(std::string groupName, std::map<std::string, std::string> boneSkinNameMap);

 private:
  mutable std::map<std::string, BoneNode*> _subBonesMap;
  std::map<std::string, std::map<std::string, std::string>> _skinGroupMap;
};

}  // namespace timeline
}  // namespace cocostudio
