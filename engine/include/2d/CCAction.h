#pragma once
// Actions: the base action, finite-time actions, speed and follow. Stand-ins: each class grows the methods its bindings call.
#include "base/CCRef.h"
#include "base/CCScriptSupport.h"

NS_CC_BEGIN

class Node;

// The base action: a target, a tag and flags. It is done at once; the
// action manager steps it every frame while it runs on a target.
class Action : public Ref {
 public:
  static const int INVALID_TAG = -1;

  Action() = default;

  virtual bool isDone() const { return true; }
  virtual void startWithTarget(Node* target) { _originalTarget = _target = target; }
  virtual void stop() { _target = nullptr; }
  virtual void step(float dt) {
    if (!sendUpdateEventToScript(dt)) update(dt);
  }
  virtual void update(float time) {}
  // Hands a step's update to the action's script object when its script
  // overrides "update": true when the script ran it, and the engine's own
  // update is skipped. The step of every action kind asks this first.
  bool sendUpdateEventToScript(float dt) {
    return ScriptEngineManager::sendActionEventToJS(this, kActionUpdate, &dt);
  }

  Node* getTarget() const { return _target; }
  void setTarget(Node* target) { _target = target; }
  Node* getOriginalTarget() const { return _originalTarget; }
  void setOriginalTarget(Node* originalTarget) { _originalTarget = originalTarget; }
  int getTag() const { return _tag; }
  void setTag(int tag) { _tag = tag; }
  unsigned int getFlags() const { return _flags; }
  void setFlags(unsigned int flags) { _flags = flags; }

 protected:
  Node* _originalTarget = nullptr;
  Node* _target = nullptr;
  int _tag = INVALID_TAG;
  unsigned int _flags = 0;
};

class FiniteTimeAction : public Action {
 public:
  FiniteTimeAction() = default;
};

class Speed : public Action {
 public:
  Speed() = default;
};

class Follow : public Action {
 public:
  Follow() = default;
};

NS_CC_END
