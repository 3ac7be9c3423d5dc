/*
 * Keeps the running actions of each node and steps them once per update. Every target with actions
 * has one element in _elements, and _index leads from the node to that element; the two are
 * changed together, and the target is held for as long as its element exists. Actions may add,
 * remove or pause others while being stepped, so removal during an update takes out the action at
 * once but leaves the empty element in place. A sweep at the end of update then drops such
 * elements.
 */
#include "2d/CCActionManager.h"

#include <vector>

#include "base/CCEngineRoots.h"
#include "2d/CCAction.h"
#include "2d/CCNode.h"

NS_CC_BEGIN

ActionManager::ActionManager() = default;
ActionManager::~ActionManager() { removeAllActions(); }

ActionManager::Element* ActionManager::find(const Node* target) const {
  if (!target) return nullptr;
  auto it = _index.find(target);
  return it == _index.end() ? nullptr : &*it->second;
}

void ActionManager::removeElementIfEmpty(Element* element) {
  // While updating, an empty element stays, because update is still walking the list and may be
  // inside this very element.
  if (!element || !element->actions.empty() || _updating) return;
  auto it = _index.find(element->target);
  if (it == _index.end()) return;
  // The target is copied first, since erasing destroys the element. Its release comes last, as it
  // may delete the node, which by then neither container names.
  Node* target = element->target;
  _elements.erase(it->second);
  _index.erase(it);
  rootRelease(EngineRoot::kActionManager, target);
}

void ActionManager::removeActionAt(Element* element, ssize_t index) {
  Action* action = element->actions.at(index);
  // Holds the action past the erase, so that its destructor cannot run before the list and index
  // are in order. Removal does not call stop; update does that itself for finished actions.
  action->retain();
  element->actions.erase(index);
  // Keep the update's place in the list.
  if (index <= element->actionIndex) --element->actionIndex;
  removeElementIfEmpty(element);
  action->release();
}

// The paused flag counts only when the target gets a new element; an existing one keeps its state.
// An action already in the list is not started again.
void ActionManager::addAction(Action* action, Node* target, bool paused) {
  if (!action || !target) return;
  Element* element = find(target);
  if (!element) {
    _elements.emplace_back();
    auto it = std::prev(_elements.end());
    it->target = target;
    it->paused = paused;
    rootRetain(EngineRoot::kActionManager, target);
    _index.emplace(target, it);
    element = &*it;
  }
  if (element->actions.contains(action)) return;
  element->actions.pushBack(action);
  action->startWithTarget(target);
}

void ActionManager::removeAllActions() {
  // The targets are copied because each removal may erase an element from the list being walked.
  std::vector<Node*> targets;
  for (const Element& element : _elements) targets.push_back(element.target);
  for (Node* target : targets) removeAllActionsFromTarget(target);
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
  Element* element = find(target);
  if (!element) return;
  Actions actions;
  actions.swap(element->actions);  // released after the element is gone
  // If an update is walking this element, its next increment gives 0, so it ends there or takes up
  // actions added since.
  element->actionIndex = -1;
  removeElementIfEmpty(element);
}

void ActionManager::removeAction(Action* action) {
  if (!action) return;
  // Its own target first, else wherever it runs.
  if (Element* element = find(action->getOriginalTarget())) {
    ssize_t index = element->actions.getIndex(action);
    if (index >= 0) {
      removeActionAt(element, index);
      return;
    }
  }
  for (Element& element : _elements) {
    ssize_t index = element.actions.getIndex(action);
    if (index >= 0) {
      removeActionAt(&element, index);
      // Returning at once matters: the element, and with it the loop's place in the list, may be
      // gone.
      return;
    }
  }
}

// Removes the first match only, in the order the actions were added.
void ActionManager::removeActionByTag(int tag, Node* target) {
  Element* element = find(target);
  if (!element) return;
  for (size_t i = 0; i < element->actions.size(); ++i) {
    Action* action = element->actions.at(i);
    if (action->getTag() == tag && action->getOriginalTarget() == target) {
      removeActionAt(element, i);
      return;
    }
  }
}

void ActionManager::removeAllActionsByTag(int tag, Node* target) {
  Element* element = find(target);
  if (!element) return;
  target->retain();  // the element may go with its last action
  for (ssize_t i = static_cast<ssize_t>(element->actions.size()); i-- > 0;) {
    // Looked up again each time, since the removal before may have erased the element or taken
    // several actions with it. Going backwards keeps the lower indexes valid after a removal.
    element = find(target);
    if (!element || i >= static_cast<ssize_t>(element->actions.size())) continue;
    Action* action = element->actions.at(i);
    if (action->getTag() == tag && action->getOriginalTarget() == target) removeActionAt(element, i);
  }
  target->release();
}

void ActionManager::removeActionsByFlags(unsigned int flags, Node* target) {
  if (flags == 0) return;
  Element* element = find(target);
  if (!element) return;
  target->retain();
  for (ssize_t i = static_cast<ssize_t>(element->actions.size()); i-- > 0;) {
    element = find(target);
    if (!element || i >= static_cast<ssize_t>(element->actions.size())) continue;
    Action* action = element->actions.at(i);
    // One shared bit is enough: flags 6 match an action with flags 4.
    if ((action->getFlags() & flags) && action->getOriginalTarget() == target) removeActionAt(element, i);
  }
  target->release();
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
  Element* element = find(target);
  if (!element) return nullptr;
  for (Action* action : element->actions)
    if (action->getTag() == tag) return action;
  return nullptr;
}

Action* ActionManager::findActionInTarget(const Node* target, const std::function<bool(Action*)>& match) const {
  Element* element = find(target);
  if (!element) return nullptr;
  for (Action* action : element->actions)
    if (match(action)) return action;
  return nullptr;
}

ssize_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
  Element* element = find(target);
  return element ? static_cast<ssize_t>(element->actions.size()) : 0;
}

// Finds the outermost action: for one nested inside another, the result is the running action that
// contains it.
Action* ActionManager::getRunningActionHolding(const Action* action, const Node* target) const {
  Element* element = action ? find(target) : nullptr;
  if (!element) return nullptr;
  for (Action* running : element->actions)
    if (running == action || running->holds(action)) return running;
  return nullptr;
}

ssize_t ActionManager::getNumberOfRunningActions() const {
  ssize_t count = 0;
  for (const Element& element : _elements) count += static_cast<ssize_t>(element.actions.size());
  return count;
}

// A target without actions has no element, so pausing it has no effect and is not remembered.
void ActionManager::pauseTarget(Node* target) {
  if (Element* element = find(target)) element->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
  if (Element* element = find(target)) element->paused = false;
}

bool ActionManager::isTargetPaused(const Node* target) const {
  Element* element = find(target);
  return element && element->paused;
}

// Returns only the targets it paused itself. Passing the result to resumeTargets thus leaves those
// paused that were so before.
Vector<Node*> ActionManager::pauseAllRunningActions() {
  Vector<Node*> paused;
  for (Element& element : _elements) {
    if (!element.paused) {
      element.paused = true;
      paused.pushBack(element.target);
    }
  }
  return paused;
}

void ActionManager::resumeTargets(const Vector<Node*>& targetsToResume) {
  for (Node* target : targetsToResume) resumeTarget(target);
}

void ActionManager::update(float dt) {
  if (_updating) return;
  _updating = true;
  retain();  // an action may drop the director's reference to this manager
  // No element is erased while updating (their targets stay held), so the
  // list can be walked as it is; elements added meanwhile lie past `count`.
  auto it = _elements.begin();
  for (size_t i = 0, count = _elements.size(); i < count; ++i, ++it) {
    Element& element = *it;
    if (element.paused) continue;
    for (element.actionIndex = 0; element.actionIndex < static_cast<ssize_t>(element.actions.size());
         ++element.actionIndex) {
      Action* action = element.actions.at(element.actionIndex);
      // The step may remove the action from the list, so it is held until the last use below.
      action->retain();
      action->step(dt);
      // An action that was removed during its own step is no longer in the list and is not stopped
      // here.
      if (action->isDone() && element.actions.contains(action)) {
        action->stop();
        removeAction(action);
      }
      action->releaseCallHold();
      // A step may have paused its own target; the remaining actions then wait for a later update.
      if (element.paused) break;
    }
    element.actionIndex = -1;
  }
  // Must be cleared before the sweep, or removeElementIfEmpty would return without doing anything.
  // The iterator moves on first, because the element it pointed to may be erased.
  _updating = false;
  for (auto e = _elements.begin(); e != _elements.end();) {
    Element& element = *e++;
    removeElementIfEmpty(&element);
  }
  // Comes last because it may give up the final reference; no member is touched afterwards.
  releaseCallHold();
}

NS_CC_END
