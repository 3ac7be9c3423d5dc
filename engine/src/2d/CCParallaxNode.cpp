// ParallaxNode (declared in 2d/CCParallaxNode.h).
#include "2d/CCParallaxNode.h"

#include <algorithm>

#include "CCCreateSupport.h"
#include "platform/CCCommon.h"

// Moves each child by its own share of the node's movement, so that layers seem to scroll at
// different speeds. addChild records the child's ratio and offset in _entries and takes a hold on
// it; visit places the recorded children again, before drawing, when the summed position of the
// node and its ancestors differs from _lastPosition. Every entry stands for one hold, so each path
// that drops an entry also calls letGoHold.
NS_CC_BEGIN

ParallaxNode* ParallaxNode::create() {
  auto* node = new (std::nothrow) ParallaxNode();
  if (!node) return nullptr;
  return finishCreate(node, node->init());
}

ParallaxNode::~ParallaxNode() {
  for (const Entry& e : _entries) letGoHold(this, e.child);
}

void ParallaxNode::addChild(Node* child, int z, const Vec2& ratio, const Vec2& offset) {
  if (!child || child->getParent() || !canAdopt(child, "ParallaxNode::addChild")) return;
  takeHold(this, child);
  _entries.push_back(Entry{child, ratio, offset});
  place(_entries.back(), absolutePosition());
  Node::addChild(child, z, child->getTag());
  if (child->getParent() != this) {
    // Refused by the node (a cycle): forget it again.
    _entries.pop_back();
    letGoHold(this, child);
  }
}

void ParallaxNode::addChild(Node*, int, int) {
  log("ParallaxNode::addChild: use addChild(child, z, ratio, offset)");
}

void ParallaxNode::addChild(Node*, int, const std::string&) {
  log("ParallaxNode::addChild: use addChild(child, z, ratio, offset)");
}

void ParallaxNode::removeChild(Node* child, bool cleanup) {
  auto it = std::find_if(_entries.begin(), _entries.end(), [child](const Entry& e) { return e.child == child; });
  // A null child matches no entry, since addChild refuses null, so the test after the removal
  // never calls getParent() on null.
  Node::removeChild(child, cleanup);
  if (it != _entries.end() && child->getParent() != this) {
    // Handlers run by the removal may have changed the list: find it again.
    it = std::find_if(_entries.begin(), _entries.end(), [child](const Entry& e) { return e.child == child; });
    if (it != _entries.end()) {
      _entries.erase(it);
      letGoHold(this, child);
    }
  }
}

void ParallaxNode::removeAllChildrenWithCleanup(bool cleanup) {
  std::vector<Entry> entries;
  // Emptying the list first means that code run by the removal finds no entries, while the holds
  // last until the removal is over.
  entries.swap(_entries);
  Node::removeAllChildrenWithCleanup(cleanup);
  for (const Entry& e : entries) letGoHold(this, e.child);
}

Vec2 ParallaxNode::absolutePosition() const {
  Vec2 at = getPosition();
  for (const Node* n = getParent(); n; n = n->getParent()) at = at + n->getPosition();
  return at;
}

void ParallaxNode::place(const Entry& entry, const Vec2& at) {
  // The child also moves with this node, hence the minus one. With ratio 0.5, offset 0 and at.x
  // 100 it is put at -50, which shows as 50: half the movement.
  entry.child->setPosition(Vec2(entry.offset.x + (entry.ratio.x - 1.0f) * at.x,
                                entry.offset.y + (entry.ratio.y - 1.0f) * at.y));
}

void ParallaxNode::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
  const Vec2 at = absolutePosition();
  if (!at.equals(_lastPosition)) {
    // Entries whose child left by another road are dropped on the way.
    std::vector<Entry> entries;
    entries.swap(_entries);
    for (const Entry& e : entries) {
      if (e.child->getParent() == this) {
        place(e, at);
        _entries.push_back(e);
      } else {
        letGoHold(this, e.child);
      }
    }
    _lastPosition = at;
  }
  Node::visit(renderer, parentTransform, parentFlags);
}

NS_CC_END
