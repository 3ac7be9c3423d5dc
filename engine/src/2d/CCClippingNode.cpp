// ClippingNode (declared in 2d/CCClippingNode.h).
#include "2d/CCClippingNode.h"

#include "CCCreateSupport.h"
#include "ccSideWalks.h"
#include "base/CCRefHolder.h"
#include "platform/CCCommon.h"
#include "renderer/CCRenderer.h"
#include "renderer/CCStencilStack.h"

NS_CC_BEGIN

namespace {

// Stencil walks under way, one inside the other.
int stencilWalks = 0;

}  // namespace

ClippingNode* ClippingNode::create() { return create(nullptr); }

ClippingNode* ClippingNode::create(Node* stencil) {
  auto* node = new (std::nothrow) ClippingNode();
  if (!node) return nullptr;
  return finishCreate(node, node->init(stencil));
}

// A stencil is not among the children, so leaving the stage and letting go of it are done by hand.
// Its release comes last, after the onExit() call that still needs it.
ClippingNode::~ClippingNode() {
  if (_stencil && _running && stencilWithinNesting()) {
    sidewalk::Nesting level(stencilWalks);
    _stencil->onExit();
  }
  sidewalk::letGoAside(this, _stencil);
  sidewalk::releaseInTurn(_stencil.yield());
}

// Bounds recursion through stencils that are themselves clipping nodes. A stencil past the limit
// is skipped, and the message appears once per node, not once per frame.
bool ClippingNode::stencilWithinNesting() {
  if (stencilWalks < kMaxStencilNesting) return true;
  if (!_stencilTooDeepLogged) {
    _stencilTooDeepLogged = true;
    log("ClippingNode: stencils nest more than %d deep; the deeper stencil is left out", kMaxStencilNesting);
  }
  return false;
}

bool ClippingNode::init() { return init(nullptr); }

bool ClippingNode::init(Node* stencil) {
  if (!Node::init()) return false;
  setStencil(stencil);
  _alphaThreshold = 1.0f;
  _inverted = false;
  return true;
}

void ClippingNode::setStencil(Node* stencil) {
  if (stencil == _stencil) return;
  // A stencil that holds this node would make walks circular, so it is refused and the current
  // stencil stays.
  if (stencil && sidewalk::holds(stencil, this)) {
    log("ClippingNode::setStencil: a clipping node cannot be clipped by itself or by a node that holds it");
    return;
  }
  Node* old = _stencil.yield();
  _stencil = stencil;
  sidewalk::letGoAside(this, old);
  sidewalk::holdAside(this, stencil);
  if (old) {
    // The new stencil is already in place when the old one leaves, and the old one is released
    // only after its onExit().
    if (_running && stencilWithinNesting()) {
      sidewalk::Nesting level(stencilWalks);
      old->onExit();
    }
    sidewalk::releaseInTurn(old);
  }
  // A stencil set on a running node has missed this node's onEnter(), so it is entered now unless
  // it already runs.
  if (_stencil && _running && !_stencil->isRunning() && stencilWithinNesting()) {
    sidewalk::Nesting level(stencilWalks);
    _stencil->onEnter();
  }
}

void ClippingNode::onEnter() {
  Node::onEnter();
  if (_stencil && !_stencil->isRunning() && !_passingToStencil && stencilWithinNesting()) {
    sidewalk::Nesting level(stencilWalks);
    // The flag stops a second pass should the stencil's onEnter() lead back to this node.
    _passingToStencil = true;
    _stencil->onEnter();
    _passingToStencil = false;
  }
}

// Reverses onEnter(): the stencil leaves first, while this node is still running.
void ClippingNode::onExit() {
  if (_stencil && _stencil->isRunning() && !_passingToStencil && stencilWithinNesting()) {
    sidewalk::Nesting level(stencilWalks);
    _passingToStencil = true;
    _stencil->onExit();
    _passingToStencil = false;
  }
  Node::onExit();
}

int ClippingNode::getActiveLayers() { return stencil::activeLayers(); }

void ClippingNode::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
  // _visiting ends the walk if the stencil or a child leads back here during the visit.
  if (!_visible || _visiting) return;
  _visiting = true;
  visitClipped(renderer, parentTransform, parentFlags);
  _visiting = false;
}

void ClippingNode::visitClipped(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
  if (!renderer || !_stencil || !_stencil->isVisible() || !stencilWithinNesting()) {
    // Without a usable stencil the clip region is empty: an inverted node then shows all its
    // content, a normal one nothing.
    if (_inverted || !renderer) Node::visit(renderer, parentTransform, parentFlags);
    return;
  }
  uint32_t flags = parentFlags;
  // The stencil is drawn under this node's transform without being its child, so a change here
  // must be passed on for it to update.
  if (_transformUpdated || _transformDirty) flags |= FLAGS_TRANSFORM_DIRTY;
  const Mat4 transform = parentTransform * getNodeToParentTransform();

  // The children (and this node's own draw) in the region the stencil draws.
  stencil::queueClipped(
      renderer, this, _alphaThreshold, _inverted, [&]() {
        // The level covers the stencil's walk alone, so clipping nodes among the children do not
        // use up the nesting limit.
        sidewalk::Nesting level(stencilWalks);
        _stencil->visit(renderer, transform, flags);
      },
      [&]() { Node::visit(renderer, parentTransform, parentFlags); });
}

NS_CC_END
