#pragma once
// Runs the actions of their targets. Stand-ins: each class grows the methods its bindings call.
#include <sys/types.h>

#include <memory>
#include <vector>

#include "base/CCRef.h"

NS_CC_BEGIN

class Action;
class Node;

// Keeps the running actions of each target (the target is retained while it
// has actions) and steps them in update(). Null targets and actions are
// ignored.
class ActionManager : public Ref {
 public:
  ActionManager();
  ~ActionManager() override;

  void addAction(Action* action, Node* target, bool paused);
  void removeAllActions();
  void removeAllActionsFromTarget(Node* target);
  void removeAction(Action* action);
  void removeActionByTag(int tag, Node* target);
  void removeAllActionsByTag(int tag, Node* target);
  void removeActionsByFlags(unsigned int flags, Node* target);
  Action* getActionByTag(int tag, const Node* target) const;
  ssize_t getNumberOfRunningActionsInTarget(const Node* target) const;
  ssize_t getNumberOfRunningActions() const;
  void pauseTarget(Node* target);
  void resumeTarget(Node* target);
  bool isTargetPaused(const Node* target) const;
  // Steps every action of every target that is not paused; finished actions
  // are stopped and removed.
  void update(float dt);

 private:
  struct Element;
  Element* find(const Node* target) const;
  void removeElementIfEmpty(Element* element);

  std::vector<std::unique_ptr<Element>> _targets;
  bool _updating = false;
};

NS_CC_END
