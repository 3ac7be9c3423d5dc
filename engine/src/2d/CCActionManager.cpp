#include "2d/CCActionManager.h"

#include <algorithm>

#include "2d/CCAction.h"
#include "2d/CCNode.h"
#include "base/CCVector.h"

NS_CC_BEGIN

struct ActionManager::Element {
  Node* target = nullptr;  // retained while the element exists
  bool paused = false;
  Vector<Action*> actions;
};

ActionManager::ActionManager() = default;
ActionManager::~ActionManager() { removeAllActions(); }

ActionManager::Element* ActionManager::find(const Node* target) const {
  if (!target) return nullptr;
  for (const auto& element : _targets)
    if (element->target == target) return element.get();
  return nullptr;
}

void ActionManager::removeElementIfEmpty(Element* element) {
  if (!element || !element->actions.empty() || _updating) return;
  auto it = std::find_if(_targets.begin(), _targets.end(), [element](const auto& e) { return e.get() == element; });
  if (it == _targets.end()) return;
  std::unique_ptr<Element> gone = std::move(*it);
  _targets.erase(it);
  gone->target->release();
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
  if (!action || !target) return;
  Element* element = find(target);
  if (!element) {
    _targets.push_back(std::make_unique<Element>());
    element = _targets.back().get();
    element->target = target;
    element->paused = paused;
    target->retain();
  }
  if (element->actions.contains(action)) return;
  element->actions.pushBack(action);
  action->startWithTarget(target);
}

void ActionManager::removeAllActions() {
  std::vector<Node*> targets;
  for (const auto& element : _targets) targets.push_back(element->target);
  for (Node* target : targets) removeAllActionsFromTarget(target);
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
  Element* element = find(target);
  if (!element) return;
  Vector<Action*> actions;
  actions.swap(element->actions);
  removeElementIfEmpty(element);
}

void ActionManager::removeAction(Action* action) {
  if (!action) return;
  for (const auto& element : _targets) {
    ssize_t index = element->actions.getIndex(action);
    if (index >= 0) {
      action->retain();
      element->actions.eraseObject(action);
      removeElementIfEmpty(element.get());
      action->release();
      return;
    }
  }
}

void ActionManager::removeActionByTag(int tag, Node* target) {
  Element* element = find(target);
  if (!element) return;
  for (Action* action : element->actions) {
    if (action->getTag() == tag && action->getOriginalTarget() == target) {
      removeAction(action);
      return;
    }
  }
}

void ActionManager::removeAllActionsByTag(int tag, Node* target) {
  Element* element = find(target);
  if (!element) return;
  Vector<Action*> actions = element->actions;
  for (Action* action : actions)
    if (action->getTag() == tag && action->getOriginalTarget() == target) removeAction(action);
}

void ActionManager::removeActionsByFlags(unsigned int flags, Node* target) {
  if (flags == 0) return;
  Element* element = find(target);
  if (!element) return;
  Vector<Action*> actions = element->actions;
  for (Action* action : actions)
    if ((action->getFlags() & flags) && action->getOriginalTarget() == target) removeAction(action);
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
  Element* element = find(target);
  if (!element) return nullptr;
  for (Action* action : element->actions)
    if (action->getTag() == tag) return action;
  return nullptr;
}

ssize_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
  Element* element = find(target);
  return element ? static_cast<ssize_t>(element->actions.size()) : 0;
}

ssize_t ActionManager::getNumberOfRunningActions() const {
  ssize_t count = 0;
  for (const auto& element : _targets) count += static_cast<ssize_t>(element->actions.size());
  return count;
}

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

void ActionManager::update(float dt) {
  if (_updating) return;
  _updating = true;
  // Elements added while stepping wait for the next update.
  std::vector<Node*> targets;
  for (const auto& element : _targets) {
    element->target->retain();
    targets.push_back(element->target);
  }
  for (Node* target : targets) {
    Element* element = find(target);
    if (!element || element->paused) continue;
    Vector<Action*> actions = element->actions;
    for (Action* action : actions) {
      element = find(target);
      if (!element || element->paused || !element->actions.contains(action)) continue;
      action->step(dt);
      if (action->isDone()) {
        action->stop();
        removeAction(action);
      }
    }
  }
  _updating = false;
  for (size_t i = _targets.size(); i-- > 0;) removeElementIfEmpty(_targets[i].get());
  for (Node* target : targets) target->release();
}

NS_CC_END
