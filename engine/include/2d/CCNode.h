#pragma once
// The scene-graph node: ordered children, parent link, running state with
// enter and exit propagated to children, and its scheduler.
#include <string>

#include "base/CCRef.h"
#include "base/CCScriptSupport.h"
#include "base/CCVector.h"
#include "math/CCGeometry.h"

NS_CC_BEGIN

class Scheduler;
class EventDispatcher;

class Node : public Ref {
 public:
  static const int INVALID_TAG = -1;

  static Node* create();
  virtual bool init() { return true; }

  virtual void addChild(Node* child);
  virtual void addChild(Node* child, int localZOrder);
  virtual void addChild(Node* child, int localZOrder, int tag);
  virtual void addChild(Node* child, int localZOrder, const std::string& name);
  virtual void removeChild(Node* child, bool cleanup = true);
  virtual void removeFromParent() { removeFromParentAndCleanup(true); }
  virtual void removeFromParentAndCleanup(bool cleanup);
  virtual void removeAllChildren() { removeAllChildrenWithCleanup(true); }
  virtual void removeAllChildrenWithCleanup(bool cleanup);
  virtual Node* getChildByTag(int tag) const;
  virtual Node* getChildByName(const std::string& name) const;
  const Vector<Node*>& getChildren() const { return _children; }
  ssize_t getChildrenCount() const { return _children.size(); }
  Node* getParent() const { return _parent; }
  virtual void setParent(Node* parent) { _parent = parent; }

  int getTag() const { return _tag; }
  void setTag(int tag) { _tag = tag; }
  const std::string& getName() const { return _name; }
  void setName(const std::string& name) { _name = name; }
  int getLocalZOrder() const { return _localZOrder; }
  virtual void setLocalZOrder(int z);
  unsigned int getOrderOfArrival() const { return _orderOfArrival; }

  virtual void onEnter();
  virtual void onEnterTransitionDidFinish();
  virtual void onExitTransitionDidStart();
  virtual void onExit();
  virtual void cleanup();
  bool isRunning() const { return _running; }

  virtual void update(float delta) {}
  virtual void visit();

  Scheduler* getScheduler() const { return _scheduler; }
  EventDispatcher* getEventDispatcher() const { return _eventDispatcher; }
  virtual void pause();
  virtual void resume();

  ccScriptType getScriptType() const { return _scriptType; }
  void setScriptType(ccScriptType type) { _scriptType = type; }

  const Size& getContentSize() const { return _contentSize; }
  virtual void setContentSize(const Size& size) { _contentSize = size; }

 protected:
  Node();
  ~Node() override;
  void insertChild(Node* child, int z);
  void sortChildren();

  Vector<Node*> _children;
  Node* _parent = nullptr;
  int _tag = INVALID_TAG;
  std::string _name;
  int _localZOrder = 0;
  unsigned int _orderOfArrival = 0;
  bool _running = false;
  bool _reorderChildDirty = false;
  Size _contentSize;
  Scheduler* _scheduler = nullptr;
  EventDispatcher* _eventDispatcher = nullptr;
  ccScriptType _scriptType = kScriptTypeNone;

  static unsigned int s_globalOrderOfArrival;
};

NS_CC_END
