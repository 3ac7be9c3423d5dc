/*
 * Gives a node a second list of children, kept apart from the ordinary ones but sharing in its
 * events, drawing, colour and opacity cascades, camera mask and global z order. While a child is
 * in the list, its _heldBy points back to this node. Adding and reordering only mark the list
 * dirty, and visit sorts it before drawing. Event handlers and visits may change the list, so
 * those walks run over a copy or a held snapshot. Changes to the list or its order are reported
 * through sceneGraphChanged.
 */
#include "2d/CCProtectedNode.h"

#include <algorithm>
#include <memory>
#include <new>

#include "platform/CCCommon.h"

NS_CC_BEGIN

ProtectedNode* ProtectedNode::create() {
  auto* node = new (std::nothrow) ProtectedNode();
  if (node && node->init()) {
    node->autorelease();
    return node;
  }
  delete node;
  return nullptr;
}

ProtectedNode::~ProtectedNode() {
  // Children retained elsewhere outlive this node, so their pointers back to it are cleared. The
  // parent is reset only if it is still this node. No exit or cleanup events are sent from here.
  for (Node* child : _protectedChildren) {
    if (child->_parent == this) {
      child->_parent = nullptr;
      child->touchTransform();
    }
    child->_heldBy = nullptr;
  }
  _protectedChildren.clear();
}

void ProtectedNode::addProtectedChild(Node* child) {
  if (child) addProtectedChild(child, child->getLocalZOrder(), child->getTag());
}

void ProtectedNode::addProtectedChild(Node* child, int localZOrder) {
  if (child) addProtectedChild(child, localZOrder, child->getTag());
}

void ProtectedNode::addProtectedChild(Node* child, int localZOrder, int tag) {
  if (!canAdopt(child, "ProtectedNode::addProtectedChild")) return;
  linkScriptRef(this, child);
  insertProtectedChild(child, localZOrder);
  child->setTag(tag);
  // The child's own global z order is replaced by this node's, as setGlobalZOrder does for the
  // whole list later.
  child->setGlobalZOrder(_globalZOrder);
  finishAdopting(child);
}

void ProtectedNode::insertProtectedChild(Node* child, int z) {
  _reorderProtectedChildDirty = true;
  _protectedChildren.pushBack(child);
  child->_heldBy = this;
  // Written directly, as the dirty flag set above already asks for the sort.
  child->_localZOrder = z;
  childLinked(child);
  sceneGraphChanged();  // the event dispatcher orders protected children too
}

Node* ProtectedNode::getProtectedChildByTag(int tag) {
  // With equal tags the first in list order wins, and that order can change when the list is
  // sorted.
  for (Node* child : _protectedChildren)
    if (child->getTag() == tag) return child;
  return nullptr;
}

void ProtectedNode::removeProtectedChild(Node* child, bool cleanup) {
  // A node that is not in this list is left alone without a message.
  if (!child || _protectedChildren.getIndex(child) < 0) return;
  // The exit events and cleanup run while the child is still linked, so its handlers can still
  // reach this node as its parent.
  if (_running) {
    child->onExitTransitionDidStart();
    child->onExit();
  }
  if (cleanup) child->cleanup();
  unlinkScriptRef(this, child);
  if (_protectedChildren.getIndex(child) < 0) return;  // a handler removed it
  child->setParent(nullptr);
  child->_heldBy = nullptr;
  if (child->hasDeclaredHolders()) childLeft(child);  // (while the list still keeps it)
  // Comes after the last use of the child, because dropping the list's reference may destroy it.
  _protectedChildren.eraseObject(child);
  sceneGraphChanged();
}

void ProtectedNode::removeProtectedChildByTag(int tag, bool cleanup) {
  if (Node* child = getProtectedChildByTag(tag)) {
    removeProtectedChild(child, cleanup);
  } else {
    log("ProtectedNode::removeProtectedChildByTag: child not found");
  }
}

void ProtectedNode::removeAllProtectedChildrenWithCleanup(bool cleanup) {
  Vector<Node*> children;
  // The member list is emptied before any handler runs, so a child added by a handler lands in the
  // fresh list and survives. The local list keeps the old children alive until the end.
  children.swap(_protectedChildren);
  sceneGraphChanged();
  for (Node* child : children) {
    child->_heldBy = nullptr;
    if (_running) {
      child->onExitTransitionDidStart();
      child->onExit();
    }
    if (cleanup) child->cleanup();
    unlinkScriptRef(this, child);
    // A handler may have given the child another parent by now; that link must stay.
    if (child->getParent() == this) child->setParent(nullptr);
    if (child->hasDeclaredHolders()) childLeft(child);
  }
}

void ProtectedNode::reorderProtectedChild(Node* child, int localZOrder) {
  if (!child) return;
  _reorderProtectedChildDirty = true;
  // A fresh arrival number puts the child behind siblings of equal z in the list, so it is drawn
  // after them.
  child->updateOrderOfArrival();
  child->_localZOrder = localZOrder;
  sceneGraphChanged();
}

void ProtectedNode::reorderChild(Node* child, int localZOrder) {
  // Children outside the protected list go to the ordinary reordering.
  if (child && child->_heldBy == this && _protectedChildren.contains(child)) {
    reorderProtectedChild(child, localZOrder);
  } else {
    Node::reorderChild(child, localZOrder);
  }
}

void ProtectedNode::sortAllProtectedChildren() {
  if (!_reorderProtectedChildDirty) return;
  // Sorting in place only moves pointers, so no reference counts change. Children with (z,
  // arrival) of (1, 7), (0, 9), (1, 3) end up as (0, 9), (1, 3), (1, 7).
  auto& data = const_cast<std::vector<Node*>&>(_protectedChildren.asStdVector());
  std::stable_sort(data.begin(), data.end(), [](const Node* a, const Node* b) {
    return a->getLocalZOrder() < b->getLocalZOrder() ||
           (a->getLocalZOrder() == b->getLocalZOrder() && a->getOrderOfArrival() < b->getOrderOfArrival());
  });
  _reorderProtectedChildDirty = false;
}

// The node events: the script's turn first (as for every node), then the
// node's own work, then the protected children.
void ProtectedNode::onEnter() {
  // When the script call returns true, both the node's own work and the walk over the protected
  // children are skipped; the other four events follow the same rule.
  if (sendNodeEventToScript(kNodeOnEnter)) return;
  enterNode();
  // The copy retains each child, so a handler may change the list during the walk. A child removed
  // meanwhile still gets the call, and one added is not reached by this walk.
  Vector<Node*> children = _protectedChildren;
  for (Node* child : children) child->onEnter();
}

void ProtectedNode::onEnterTransitionDidFinish() {
  if (sendNodeEventToScript(kNodeOnEnterTransitionDidFinish)) return;
  enterTransitionDidFinishNode();
  Vector<Node*> children = _protectedChildren;
  for (Node* child : children) child->onEnterTransitionDidFinish();
}

void ProtectedNode::onExitTransitionDidStart() {
  if (sendNodeEventToScript(kNodeOnExitTransitionDidStart)) return;
  exitTransitionDidStartNode();
  Vector<Node*> children = _protectedChildren;
  for (Node* child : children) child->onExitTransitionDidStart();
}

void ProtectedNode::onExit() {
  if (sendNodeEventToScript(kNodeOnExit)) return;
  // The node itself exits before its protected children do.
  exitNode();
  Vector<Node*> children = _protectedChildren;
  for (Node* child : children) child->onExit();
}

void ProtectedNode::cleanup() {
  if (sendNodeEventToScript(kNodeOnCleanup)) return;
  cleanupNode();
  Vector<Node*> children = _protectedChildren;
  for (Node* child : children) child->cleanup();
}

void ProtectedNode::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
  if (!_visible) return;
  const uint32_t flags = processParentFlags(parentTransform, parentFlags);
  const Mat4 transform = _modelViewTransform;
  Mat4 mirrored;
  // Only protected children use the mirrored transform; the ordinary ones below get the plain one.
  const Mat4& protectedTransform = mirrorProtectedTransform(transform, &mirrored) ? mirrored : transform;
  sortAllProtectedChildren();
  // The list as it was when the walk began, each child held for the walk
  // (a visit may remove or add protected children). Holds for the length
  // of the walk: their end lets nothing go that was not let go meanwhile.
  const std::vector<Node*>& list = _protectedChildren.asStdVector();
  // Up to 16 children need no allocation; from 17 on the snapshot goes to the heap.
  Node* inPlace[16];
  std::unique_ptr<Node*[]> onHeap;
  const size_t count = list.size();
  Node** children = inPlace;
  if (count > 16) {
    onHeap.reset(new Node*[count]);
    children = onHeap.get();
  }
  for (size_t k = 0; k < count; ++k) {
    children[k] = list[k];
    children[k]->retain();
  }
  struct EndHolds {
    Node** children;
    size_t count;
    // Being a destructor, this gives the holds back however the walk is left.
    ~EndHolds() {
      for (size_t k = 0; k < count; ++k) children[k]->releaseCallHold();
    }
  } endHolds{children, count};
  // The index is shared by both loops, so each child is visited once. With z orders -1, 0 and 2,
  // the first is drawn before visitChildren and the other two after it.
  size_t i = 0;
  for (; i < count && children[i]->getLocalZOrder() < 0; ++i) children[i]->visit(renderer, protectedTransform, flags);
  visitChildren(renderer, transform, flags);
  for (; i < count; ++i) children[i]->visit(renderer, protectedTransform, flags);
}

void ProtectedNode::updateDisplayedOpacity(GLubyte parentOpacity) {
  // The base call comes first because it works out the displayed opacity passed on below.
  Node::updateDisplayedOpacity(parentOpacity);
  if (_cascadeOpacityEnabled) {
    for (Node* child : _protectedChildren) child->updateDisplayedOpacity(_displayedOpacity);
  }
}

void ProtectedNode::updateDisplayedColor(const Color3B& parentColor) {
  Node::updateDisplayedColor(parentColor);
  if (_cascadeColorEnabled) {
    for (Node* child : _protectedChildren) child->updateDisplayedColor(_displayedColor);
  }
}

void ProtectedNode::disableCascadeColor() {
  Node::disableCascadeColor();
  // White is the neutral parent colour, so the children return to their own colours; 255 does the
  // same for opacity below.
  for (Node* child : _protectedChildren) child->updateDisplayedColor(Color3B::WHITE);
}

void ProtectedNode::disableCascadeOpacity() {
  Node::disableCascadeOpacity();
  for (Node* child : _protectedChildren) child->updateDisplayedOpacity(255);
}

void ProtectedNode::setCameraMask(unsigned short mask, bool applyChildren) {
  Node::setCameraMask(mask, applyChildren);
  if (applyChildren) {
    for (Node* child : _protectedChildren) child->setCameraMask(mask, applyChildren);
  }
}

void ProtectedNode::setGlobalZOrder(float globalZOrder) {
  Node::setGlobalZOrder(globalZOrder);
  // Unlike the camera mask, this reaches the protected children without a condition.
  for (Node* child : _protectedChildren) child->setGlobalZOrder(globalZOrder);
}

NS_CC_END
