#pragma once
// A node with a second list of children, its protected children, which the
// ordinary child methods do not see. They enter, exit, clean up, draw and
// take the cascaded colour and opacity like ordinary children.
#include "2d/CCNode.h"

NS_CC_BEGIN

class ProtectedNode : public Node {
 public:
  static ProtectedNode* create();

  // Refused (logged) like Node::addChild: null, a node with a parent, the
  // node itself or an ancestor.
  virtual void addProtectedChild(Node* child);
  virtual void addProtectedChild(Node* child, int localZOrder);
  virtual void addProtectedChild(Node* child, int localZOrder, int tag);
  virtual Node* getProtectedChildByTag(int tag);
  virtual void removeProtectedChild(Node* child, bool cleanup = true);
  virtual void removeProtectedChildByTag(int tag, bool cleanup = true);
  virtual void removeAllProtectedChildren() { removeAllProtectedChildrenWithCleanup(true); }
  virtual void removeAllProtectedChildrenWithCleanup(bool cleanup);
  virtual void reorderProtectedChild(Node* child, int localZOrder);
  virtual void sortAllProtectedChildren();
  const Vector<Node*>& getProtectedChildren() const { return _protectedChildren; }

  // A protected child's setLocalZOrder lands here: it reorders the list
  // that holds the child.
  void reorderChild(Node* child, int localZOrder) override;
  void onEnter() override;
  void onEnterTransitionDidFinish() override;
  void onExitTransitionDidStart() override;
  void onExit() override;
  void cleanup() override;
  void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
  using Node::visit;
  void updateDisplayedOpacity(GLubyte parentOpacity) override;
  void updateDisplayedColor(const Color3B& parentColor) override;
  void disableCascadeColor() override;
  void disableCascadeOpacity() override;
  void setCameraMask(unsigned short mask, bool applyChildren = true) override;
  void setGlobalZOrder(float globalZOrder) override;

  // Public for the script constructors, which make nodes with `new`.
  ProtectedNode() = default;

 protected:
  ~ProtectedNode() override;
  void insertProtectedChild(Node* child, int z);
  const Vector<Node*>* secondChildList() const override { return &_protectedChildren; }
  // The transform the protected children are drawn with, when it differs
  // from the node's own (true, and `mirrored` set): a widget's flips.
  virtual bool mirrorProtectedTransform(const Mat4& transform, Mat4* mirrored) const { return false; }

  Vector<Node*> _protectedChildren;
  bool _reorderProtectedChildDirty = false;
};

NS_CC_END
