#include "2d/CCNode.h"

#include <algorithm>

#include "base/CCDirector.h"
#include "base/CCEventDispatcher.h"
#include "base/CCScheduler.h"
#include "platform/CCCommon.h"

NS_CC_BEGIN

unsigned int Node::s_globalOrderOfArrival = 1;

Node::Node() {
  Director* director = Director::getInstance();
  _scheduler = director->getScheduler();
  _scheduler->retain();
  _eventDispatcher = director->getEventDispatcher();
  _eventDispatcher->retain();
  ScriptEngineProtocol* engine = ScriptEngineManager::getInstance()->getScriptEngine();
  _scriptType = engine ? engine->scriptKind() : kScriptTypeNone;
}

Node::~Node() {
  for (Node* child : _children) child->_parent = nullptr;
  _children.clear();
  _scheduler->unscheduleAllForTarget(this);
  _scheduler->release();
  _eventDispatcher->release();
}

Node* Node::create() {
  auto* node = new Node();
  if (node->init()) {
    node->autorelease();
    return node;
  }
  delete node;
  return nullptr;
}

void Node::addChild(Node* child) { addChild(child, child ? child->_localZOrder : 0, child ? child->_name : ""); }

void Node::addChild(Node* child, int localZOrder) {
  addChild(child, localZOrder, child ? child->_name : "");
}

void Node::addChild(Node* child, int localZOrder, int tag) {
  if (!child) return;
  addChild(child, localZOrder, child->_name);
  if (child->_parent == this) child->_tag = tag;
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
  if (!child) return;
  if (child->_parent) {
    log("Node::addChild: child already has a parent");
    return;
  }
  for (Node* ancestor = this; ancestor; ancestor = ancestor->_parent) {
    if (ancestor == child) {
      log("Node::addChild: a node cannot be added to itself or to one of its descendants");
      return;
    }
  }
  insertChild(child, localZOrder);
  child->_name = name;
  child->setParent(this);
  child->_orderOfArrival = s_globalOrderOfArrival++;
  if (_running) {
    child->onEnter();
    child->onEnterTransitionDidFinish();
  }
}

void Node::insertChild(Node* child, int z) {
  _reorderChildDirty = true;
  _children.pushBack(child);
  child->_localZOrder = z;
}

void Node::setLocalZOrder(int z) {
  if (_localZOrder == z) return;
  _localZOrder = z;
  if (_parent) {
    _parent->_reorderChildDirty = true;
    _orderOfArrival = s_globalOrderOfArrival++;
  }
}

void Node::sortChildren() {
  if (!_reorderChildDirty) return;
  auto& data = const_cast<std::vector<Node*>&>(_children.asStdVector());
  std::stable_sort(data.begin(), data.end(), [](Node* a, Node* b) {
    return a->_localZOrder < b->_localZOrder ||
           (a->_localZOrder == b->_localZOrder && a->_orderOfArrival < b->_orderOfArrival);
  });
  _reorderChildDirty = false;
}

void Node::removeChild(Node* child, bool cleanup) {
  if (!child || _children.getIndex(child) < 0) return;
  if (_running) {
    child->onExitTransitionDidStart();
    child->onExit();
  }
  if (cleanup) child->cleanup();
  child->setParent(nullptr);
  _children.eraseObject(child);
}

void Node::removeFromParentAndCleanup(bool cleanup) {
  if (_parent) _parent->removeChild(this, cleanup);
}

void Node::removeAllChildrenWithCleanup(bool cleanup) {
  Vector<Node*> children;
  children.swap(_children);
  for (Node* child : children) {
    if (_running) {
      child->onExitTransitionDidStart();
      child->onExit();
    }
    if (cleanup) child->cleanup();
    child->setParent(nullptr);
  }
}

Node* Node::getChildByTag(int tag) const {
  for (Node* child : _children)
    if (child->_tag == tag) return child;
  return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
  for (Node* child : _children)
    if (child->_name == name) return child;
  return nullptr;
}

void Node::onEnter() {
  if (_scriptType == kScriptTypeJavascript && ScriptEngineManager::sendNodeEventToJSExtended(this, kNodeOnEnter))
    return;
  sortChildren();
  Vector<Node*> children = _children;
  for (Node* child : children) child->onEnter();
  resume();
  _running = true;
}

void Node::onEnterTransitionDidFinish() {
  if (_scriptType == kScriptTypeJavascript &&
      ScriptEngineManager::sendNodeEventToJSExtended(this, kNodeOnEnterTransitionDidFinish))
    return;
  Vector<Node*> children = _children;
  for (Node* child : children) child->onEnterTransitionDidFinish();
}

void Node::onExitTransitionDidStart() {
  if (_scriptType == kScriptTypeJavascript &&
      ScriptEngineManager::sendNodeEventToJSExtended(this, kNodeOnExitTransitionDidStart))
    return;
  Vector<Node*> children = _children;
  for (Node* child : children) child->onExitTransitionDidStart();
}

void Node::onExit() {
  if (_scriptType == kScriptTypeJavascript && ScriptEngineManager::sendNodeEventToJSExtended(this, kNodeOnExit))
    return;
  pause();
  _running = false;
  Vector<Node*> children = _children;
  for (Node* child : children) child->onExit();
}

void Node::cleanup() {
  if (_scriptType == kScriptTypeJavascript && ScriptEngineManager::sendNodeEventToJSExtended(this, kNodeOnCleanup))
    return;
  _scheduler->unscheduleAllForTarget(this);
  Vector<Node*> children = _children;
  for (Node* child : children) child->cleanup();
}

void Node::pause() { _scheduler->pauseTarget(this); }
void Node::resume() { _scheduler->resumeTarget(this); }

void Node::visit() {
  sortChildren();
  for (Node* child : _children) child->visit();
}

NS_CC_END
