#pragma once
// Runs the actions of their targets.
#include <sys/types.h>

#include <functional>
#include <list>
#include <unordered_map>

#include "base/CCRef.h"
#include "base/CCVector.h"
#include "base/ccSmallBlockPool.h"

NS_CC_BEGIN

class Action;
class Node;

// Keeps the running actions of each target (the target is retained while it
// has actions) and steps them in update(), targets in the order they got
// their first action. Null targets and actions are ignored. Everything may
// be called from inside an action's step: removals take effect at once, an
// element emptied during the update goes at its end, targets added during
// the update are first stepped at the next one.
class ActionManager : public Ref {
 public:
  ActionManager();
  ~ActionManager() override;

  // Starts the action on the target. A target new to the manager starts
  // paused or not as `paused` says; an existing one keeps its state. An
  // action already running on the target is not added twice.
  void addAction(Action* action, Node* target, bool paused);
  void removeAllActions();
  void removeAllActionsFromTarget(Node* target);
  void removeAction(Action* action);
  void removeActionByTag(int tag, Node* target);
  void removeAllActionsByTag(int tag, Node* target);
  // Removes the actions of the target that have any of the flags.
  void removeActionsByFlags(unsigned int flags, Node* target);
  Action* getActionByTag(int tag, const Node* target) const;
  // The target's first running action (in the order they were added) that
  // `match` accepts, or null.
  Action* findActionInTarget(const Node* target, const std::function<bool(Action*)>& match) const;
  ssize_t getNumberOfRunningActionsInTarget(const Node* target) const;
  // The action of the target that is `action` or holds it (at any depth);
  // null when `action` does not run there.
  Action* getRunningActionHolding(const Action* action, const Node* target) const;
  ssize_t getNumberOfRunningActions() const;
  void pauseTarget(Node* target);
  void resumeTarget(Node* target);
  bool isTargetPaused(const Node* target) const;
  // Pauses every target that is running and returns them.
  Vector<Node*> pauseAllRunningActions();
  void resumeTargets(const Vector<Node*>& targetsToResume);
  // Steps every action of every target that is not paused; finished actions
  // are stopped and removed.
  void update(float dt);

 private:
  // The elements and their lists of actions come from the small-block pool,
  // like the actions: an update walks them in order.
  using Actions = Vector<Action*, SmallBlockAllocator<Action*>>;
  struct Element {
    Node* target = nullptr;  // retained while the element exists
    bool paused = false;
    Actions actions;
    ssize_t actionIndex = -1;  // the action being stepped, while updating
  };
  using Elements = std::list<Element, SmallBlockAllocator<Element>>;
  Element* find(const Node* target) const;
  void removeActionAt(Element* element, ssize_t index);
  void removeElementIfEmpty(Element* element);

  Elements _elements;
  std::unordered_map<const Node*, Elements::iterator> _index;
  bool _updating = false;
};

NS_CC_END
