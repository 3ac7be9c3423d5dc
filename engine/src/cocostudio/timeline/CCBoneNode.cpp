/*
 * Implements bones, which are nodes that show or hide some of their children as skins, and the
 * skeleton that finds bones by name. _skins is brought in line with the real children whenever it
 * is read through getSkins(), which the display, blend and bounds functions use. Searches walk the
 * tree afresh on each call, so renamed or moved bones are found without any registration. The
 * vectors handed out are separate from the members, so callers can change the tree while looping
 * over them.
 */
#include "cocostudio/timeline/CCBoneNode.h"

#include <functional>

#include "2d/CCDrawNode.h"
#include "2d/CCSprite.h"
#include "platform/CCCommon.h"

using namespace cocos2d;

namespace cocostudio {
namespace timeline {

BoneNode* BoneNode::create() {
  auto* bone = new BoneNode();
  bone->autorelease();
  return bone;
}

BoneNode* BoneNode::create(int length) {
  BoneNode* bone = create();
  bone->setDebugDrawLength(static_cast<float>(length));
  return bone;
}

// Lets the bone's opacity carry over to its skins, which are its children.
BoneNode::BoneNode() { setCascadeOpacityEnabled(true); }

BoneNode::~BoneNode() = default;

// A skin can leave the bone through ordinary node calls, so entries with another parent are
// dropped here. Going backwards by index means an erase does not shift entries still to be
// checked.
void BoneNode::syncSkins() const {
  for (size_t i = _skins.size(); i-- > 0;) {
    if (_skins.at(i)->getParent() != this) _skins.erase(i);
  }
}

Vector<Node*> BoneNode::getSkins() const {
  syncSkins();
  return _skins.snapshot();
}

// Accepts a node without a parent or one that is already a child of this bone. With display false
// the skin is hidden and hideOthers has no effect.
void BoneNode::addSkin(Node* skin, bool display, bool hideOthers) {
  if (!skin) return;
  if (skin->getParent() != this) {
    if (skin->getParent() || skin == this) {
      log("BoneNode: a skin must not belong to another parent");
      return;
    }
    addChild(skin);
    if (skin->getParent() != this) return;  // refused (an ancestor)
  }
  syncSkins();
  if (!_skins.contains(skin)) _skins.pushBack(skin);
  if (display) {
    displaySkin(skin, hideOthers);
  } else {
    skin->setVisible(false);
  }
}

void BoneNode::addSkin(Node* skin, bool display) { addSkin(skin, display, false); }

void BoneNode::showSkins(const std::function<bool(Node*)>& shown, bool hideOthers) {
  Vector<Node*> skins(getSkins());
  for (Node* skin : skins) {
    if (shown(skin)) {
      skin->setVisible(true);
    } else if (hideOthers) {
      skin->setVisible(false);
    }
  }
}

void BoneNode::displaySkin(Node* skin, bool hideOthers) {
  // Without this test, a node that is not a skin of this bone would match nothing, and hideOthers
  // would then hide every skin.
  if (!skin || !getSkins().contains(skin)) return;
  showSkins([skin](Node* n) { return n == skin; }, hideOthers);
}

// Shows every skin with this name. If none has it and hideOthers is set, all skins end up hidden.
void BoneNode::displaySkin(const std::string& skinName, bool hideOthers) {
  showSkins([&skinName](Node* n) { return n->getName() == skinName; }, hideOthers);
}

Vector<Node*> BoneNode::getVisibleSkins() const {
  Vector<Node*> visible;
  for (Node* skin : getSkins()) {
    if (skin->isVisible()) visible.pushBack(skin);
  }
  return visible;
}

Rect BoneNode::getVisibleSkinsRect() const {
  Rect rect;
  bool first = true;
  for (Node* skin : getVisibleSkins()) {
    Rect box = skin->getBoundingBox();
    // The first box is taken as it is, since a union with the empty rect would stretch the result
    // to the origin: a 5 by 5 box at (10, 10) would become 15 by 15 at (0, 0).
    rect = first ? box : rect.unionWithRect(box);
    first = false;
  }
  return rect;
}

// Looks at direct children only, so a bone below a plain node is not found here or by
// getAllSubBones().
Vector<BoneNode*> BoneNode::getChildBones() const {
  _childBones.clear();
  for (Node* child : _children) {
    if (auto* bone = dynamic_cast<BoneNode*>(child)) _childBones.pushBack(bone);
  }
  return _childBones.snapshot();
}

Vector<BoneNode*> BoneNode::getAllSubBones() const {
  Vector<BoneNode*> all;
  // Depth first, children in order; an explicit stack (trees can be deep).
  std::vector<const BoneNode*> pending{this};
  std::vector<BoneNode*> order;
  while (!pending.empty()) {
    const BoneNode* bone = pending.back();
    pending.pop_back();
    if (bone != this) all.pushBack(const_cast<BoneNode*>(bone));
    Vector<BoneNode*> children(bone->getChildBones());
    for (auto it = children.end(); it != children.begin();) pending.push_back(*--it);
  }
  return all;
}

Vector<Node*> BoneNode::getAllSubSkins() const {
  Vector<Node*> skins;
  // getAllSubBones() leaves out this bone, so its own skins are not in the result.
  for (BoneNode* bone : getAllSubBones()) {
    for (Node* skin : bone->getSkins()) skins.pushBack(skin);
  }
  return skins;
}

SkeletonNode* BoneNode::getRootSkeletonNode() const {
  for (Node* node = _parent; node; node = node->getParent()) {
    if (auto* skeleton = dynamic_cast<SkeletonNode*>(node)) return skeleton;
  }
  return nullptr;
}

// Reaches only the skins present now; one added later keeps its own blend function until the next
// call.
void BoneNode::setBlendFunc(const BlendFunc& blendFunc) {
  _blendFunc = blendFunc;
  for (Node* skin : getSkins()) {
    if (auto* blend = dynamic_cast<BlendProtocol*>(skin)) {
      blend->setBlendFunc(blendFunc);
    } else if (auto* sprite = dynamic_cast<Sprite*>(skin)) {
      sprite->setBlendFunc(blendFunc);
    }
  }
}

void BoneNode::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
  Node::visit(renderer, parentTransform, parentFlags);
  if (!_visible || !_debugDrawEnabled || !renderer) return;
  if (!_debugDraw) {
    auto* draw = new DrawNode();
    draw->init();
    _debugDraw = draw;
    // Gives up the reference from new; _debugDraw holds its own.
    draw->release();
  }
  _debugDraw->clear();
  float length = _debugDrawLength, half = _debugDrawWidth / 2;
  // Length 50 and width 20 give the corners (0, 0), (25, 10), (50, 0) and (25, -10), with the
  // bone's origin at one tip.
  Vec2 diamond[4] = {Vec2(0, 0), Vec2(length / 2, half), Vec2(length, 0), Vec2(length / 2, -half)};
  _debugDraw->drawSolidPoly(diamond, 4, _debugDrawColor);
  _debugDraw->setBlendFunc(_blendFunc);
  // The draw node is not a child, so the bone's own transform has to be passed in.
  _debugDraw->draw(renderer, parentTransform * getNodeToParentTransform(), parentFlags);
}

// --- skeleton -------------------------------------------------------------------------

SkeletonNode* SkeletonNode::create() {
  auto* skeleton = new SkeletonNode();
  skeleton->autorelease();
  return skeleton;
}

// The map is rebuilt on each call, so a reference from an earlier call changes with it. Its
// pointers hold no reference to the bones. For equal names emplace() keeps the first bone, the
// same one getBoneNode() returns.
const std::map<std::string, BoneNode*>& SkeletonNode::getAllSubBonesMap() const {
  _subBonesMap.clear();
  for (BoneNode* bone : getAllSubBones()) _subBonesMap.emplace(bone->getName(), bone);
  return _subBonesMap;
}

BoneNode* SkeletonNode::getBoneNode(const std::string& boneName) const {
  for (BoneNode* bone : getAllSubBones()) {
    if (bone->getName() == boneName) return bone;
  }
  return nullptr;
}

void SkeletonNode::changeSkins(const std::map<std::string, std::string>& boneSkinNameMap) {
  for (const auto& entry : boneSkinNameMap) {
    // Names without a bone are skipped silently.
    if (BoneNode* bone = getBoneNode(entry.first)) {
      bone->retain();
      bone->displaySkin(entry.second, true);
      bone->release();
    }
  }
}

void SkeletonNode::changeSkins(const std::string& skinGroupName) {
  auto it = _skinGroupMap.find(skinGroupName);
  if (it == _skinGroupMap.end()) {
    log("SkeletonNode: no skin group named \"%s\"", logName(skinGroupName).c_str());
    return;
  }
  // Works on a copy, so the walk does not depend on the stored group staying unchanged.
  std::map<std::string, std::string> group = it->second;
  changeSkins(group);
}

// Replaces a group that already has this name.
void SkeletonNode::addSkinGroup(std::string groupName, std::map<std::string, std::string> boneSkinNameMap) {
  _skinGroupMap[std::move(groupName)] = std::move(boneSkinNameMap);
}

}  // namespace timeline
}  // namespace cocostudio
