#pragma once
// The clipping node: its children are drawn only where its stencil node
// draws (or, inverted, only where it does not), with the stencil buffer.
// Stencil pixels whose alpha is not above the alpha threshold do not count
// (a threshold of 1 or more counts every drawn pixel). Clipping nodes nest:
// each level uses a stencil bit of its own within its parent's region.
#include "2d/CCNode.h"

NS_CC_BEGIN

class ClippingNode : public Node {
 public:
  ClippingNode() = default;
  static ClippingNode* create();
  static ClippingNode* create(Node* stencil);
  bool init() override;
  // Null is a clipping node without a stencil.
  virtual bool init(Node* stencil);
  Node* getStencil() const { return _stencil; }
  // The node itself, or a node that holds it (an ancestor, or through
  // stencils and grid targets), is refused (log line), as the engine refuses
  // whatever would then make the stencil hold this node (Node::addChild into
  // the stencil): the holds never close a loop, so a dropped clipping node
  // and its stencil are freed. A stencil is
  // entered, exited and drawn within this node's own walks; stencils nest
  // (a stencil that is or holds a clipping node with a stencil) at most
  // kMaxStencilNesting deep in one walk: a deeper one is left out, as if
  // its clipping node had none (one log line per clipping node).
  virtual void setStencil(Node* stencil);
  static constexpr int kMaxStencilNesting = 2;
  // True when there are children to clip.
  virtual bool hasContent() const { return getChildrenCount() > 0; }
  float getAlphaThreshold() const { return _alphaThreshold; }
  void setAlphaThreshold(float alphaThreshold) { _alphaThreshold = alphaThreshold; }
  bool isInverted() const { return _inverted; }
  void setInverted(bool inverted) { _inverted = inverted; }

  void onEnter() override;
  void onExit() override;
  // Without a (visible) stencil nothing lies inside: the children are drawn
  // only when inverted.
  void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;

  // Nesting levels (stencil bits) in use while a frame is drawn.
  static int getActiveLayers();

 protected:
  ~ClippingNode() override;
  void visitClipped(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags);
  // Whether a walk may go into the stencil (logs the first refusal).
  bool stencilWithinNesting();

  Held<Node> _stencil{this, "stencil"};
  float _alphaThreshold = 1.0f;
  bool _inverted = false;
  // Guards against a walk that comes back to this node.
  bool _visiting = false;
  bool _passingToStencil = false;
  bool _stencilTooDeepLogged = false;
};

NS_CC_END
