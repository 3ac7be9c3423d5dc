#include "2d/CCAction.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "2d/CCActionInterval.h"
#include "2d/CCNode.h"
#include "CCActionSupport.h"
#include "base/CCDirector.h"
#include "base/CCRefHolder.h"

NS_CC_BEGIN

namespace {

// Which actions point at which node (once per pointer: an action whose
// target and original target are the same node is listed twice). Never
// destroyed, so actions that outlive static destruction stay safe.
std::unordered_map<const Node*, std::vector<Action*>>& pointers() {
  static auto* map = new std::unordered_map<const Node*, std::vector<Action*>>();
  return *map;
}

// `visit(composite)` for each composite that holds `action` (its declared
// holders that are actions).
template <class F>
void forEachHoldingComposite(const Action* action, F&& visit) {
  action->forEachDeclaredHolder([&](const Ref::HolderEntry& e) {
    if (auto* composite = dynamic_cast<Action*>(e.holder)) visit(composite);
  });
}

}  // namespace

// ---------------------------------------------------------------------------
// Action

Action::~Action() {
  point(_target, nullptr);
  point(_originalTarget, nullptr);
}

// Every composite that takes a part declares itself as one of its holders;
// the first is the part's structural holder, whose script object keeps the
// part's (with the callbacks kept with it) up the chain of holders, while
// the others' script objects keep it besides.
void Action::takePart(Action* part) {
  if (part->_holdingAction) {
    takeHold(this, part);
    return;
  }
  part->retain();
  part->declareHolder(this);
  part->_holdingAction = this;
  if (!part->_scriptRecord) return;
  if (ScriptEngineProtocol* engine = ScriptEngineManager::getInstance()->getScriptEngine())
    engine->linkToScriptHolders(part);
}

void Action::dropPart(Action* part) {
  const bool wasHolder = part->_holdingAction == this;
  withdrawHold(this, part);
  if (wasHolder && part->referencesFrom(this) == 0) {
    // Another composite that still keeps the part becomes its holder: the
    // one that took it first of those (its holders are kept in order, and
    // the first few are as a rule composites).
    part->_holdingAction = nullptr;
    part->findDeclaredHolder([&](Ref* holder) {
      if (holder->isDestroying()) return false;
      part->_holdingAction = dynamic_cast<Action*>(holder);
      return part->_holdingAction != nullptr;
    });
    if (part->_holdingAction && part->_scriptRecord) {
      if (ScriptEngineProtocol* engine = ScriptEngineManager::getInstance()->getScriptEngine())
        engine->linkToScriptHolders(part);
    }
  }
  part->release();
}

Ref* Action::structuralHolder() const { return _holdingAction; }

void Action::forEachStructuralPart(void (*visit)(void* context, Ref* part), void* context) const {
  for (unsigned int i = 0;; ++i) {
    Action* inner = part(i);
    if (!inner) break;
    if (inner->_holdingAction == this) visit(context, inner);
  }
}

unsigned int Action::nestingAbove() const {
  if (!hasDeclaredHolders()) return 0;
  // Up the holders a level at a time: the last level reached ends the
  // longest chain. The limit keeps it at most kMaxNesting levels high.
  std::vector<const Action*> level{this}, next;
  unsigned int height = 0;
  for (;;) {
    next.clear();
    for (const Action* action : level) forEachHoldingComposite(action, [&](Action* c) { next.push_back(c); });
    if (next.empty() || height > kMaxNesting) return height;
    std::sort(next.begin(), next.end());
    next.erase(std::unique(next.begin(), next.end()), next.end());
    ++height;
    level.swap(next);
  }
}

bool Action::isHeldBy(const Action* action) const {
  if (!hasDeclaredHolders()) return false;
  std::vector<const Action*> pending{this};
  std::unordered_set<const Action*> seen{this};
  while (!pending.empty()) {
    const Action* at = pending.back();
    pending.pop_back();
    bool found = false;
    forEachHoldingComposite(at, [&](Action* c) {
      if (c == action) found = true;
      if (!found && seen.insert(c).second) pending.push_back(c);
    });
    if (found) return true;
  }
  return false;
}

// The composites holding this one nest around their parts again, up as far
// as a depth changes.
void Action::renestHolders() {
  std::vector<Action*> pending;
  auto push = [&](Action* c) { pending.push_back(c); };
  forEachHoldingComposite(this, push);
  while (!pending.empty()) {
    Action* composite = pending.back();
    pending.pop_back();
    if (composite->isDestroying()) continue;
    unsigned int deepest = 0;
    for (unsigned int i = 0; const Action* inner = composite->part(i); ++i) deepest = std::max(deepest, inner->_nesting);
    if (composite->_nesting == deepest + 1) continue;
    composite->_nesting = deepest + 1;
    forEachHoldingComposite(composite, push);
  }
}

void Action::point(Node*& slot, Node* node) {
  if (slot == node) return;
  if (slot) {
    auto it = pointers().find(slot);
    if (it != pointers().end()) {
      auto& list = it->second;
      auto pos = std::find(list.begin(), list.end(), this);
      if (pos != list.end()) {
        *pos = list.back();
        list.pop_back();
      }
      if (list.empty()) pointers().erase(it);
    }
  }
  slot = node;
  if (node) pointers()[node].push_back(this);
}

void Action::nodeDestroyed(Node* node) {
  auto it = pointers().find(node);
  if (it == pointers().end()) return;
  std::vector<Action*> actions = std::move(it->second);
  pointers().erase(it);
  for (Action* action : actions) {
    if (action->_target == node) action->_target = nullptr;
    if (action->_originalTarget == node) action->_originalTarget = nullptr;
  }
}

void Action::setTarget(Node* target) { point(_target, target); }
void Action::setOriginalTarget(Node* originalTarget) { point(_originalTarget, originalTarget); }

Action* Action::clone() const {
  auto* action = new (std::nothrow) Action();
  if (action) action->autorelease();
  return action;
}

Action* Action::reverse() const { return nullptr; }

void Action::startWithTarget(Node* target) {
  setOriginalTarget(target);
  setTarget(target);
}

void Action::stop() { setTarget(nullptr); }

void Action::step(float dt) {
  if (!sendUpdateEventToScript(dt)) update(dt);
}

// ---------------------------------------------------------------------------
// Speed

Speed::~Speed() { releasePart(_innerAction); }

Action* Speed::part(unsigned int index) const { return index == 0 ? _innerAction : nullptr; }

Speed* Speed::create(ActionInterval* action, float speed) {
  return makeAction<Speed>([&](Speed* a) { return a->initWithAction(action, speed); });
}

bool Speed::initWithAction(ActionInterval* action, float speed) {
  if (!canHold(this, action)) return false;
  setInnerAction(action);
  _speed = speed;
  return true;
}

void Speed::setInnerAction(ActionInterval* action) {
  if (_innerAction == action || (action && !canHold(this, action))) return;
  holdPart(_innerAction, action);
  nestAround(action);
}

Speed* Speed::clone() const {
  ActionInterval* inner = _innerAction ? _innerAction->clone() : nullptr;
  return inner ? Speed::create(inner, _speed) : nullptr;
}

Speed* Speed::reverse() const {
  ActionInterval* inner = _innerAction ? _innerAction->reverse() : nullptr;
  return inner ? Speed::create(inner, _speed) : nullptr;
}

void Speed::startWithTarget(Node* target) {
  Action::startWithTarget(target);
  if (_innerAction) _innerAction->startWithTarget(target);
}

void Speed::stop() {
  if (_innerAction) _innerAction->stop();
  Action::stop();
}

void Speed::step(float dt) {
  if (!_innerAction) return;
  ActionInterval* inner = _innerAction;
  inner->retain();  // a script update may replace it
  inner->step(dt * _speed);
  inner->releaseCallHold();
}

bool Speed::isDone() const { return !_innerAction || _innerAction->isDone(); }

// ---------------------------------------------------------------------------
// Follow

Follow::~Follow() = default;

Follow* Follow::create(Node* followedNode, const Rect& rect) {
  return makeAction<Follow>([&](Follow* a) { return a->initWithTarget(followedNode, rect); });
}

bool Follow::initWithTarget(Node* followedNode, const Rect& rect) {
  if (!followedNode) return false;
  _followedNode = followedNode;
  _worldRect = rect;
  _boundarySet = !rect.equals(Rect::ZERO);
  _boundaryFullyCovered = false;

  Size winSize = Director::getInstance()->getWinSize();
  _fullScreenSize.set(winSize.width, winSize.height);
  _halfScreenSize = _fullScreenSize * 0.5f;
  if (_boundarySet) {
    _leftBoundary = -((rect.origin.x + rect.size.width) - _fullScreenSize.x);
    _rightBoundary = -rect.origin.x;
    _topBoundary = -rect.origin.y;
    _bottomBoundary = -((rect.origin.y + rect.size.height) - _fullScreenSize.y);
    // A world smaller than the screen: stay at the middle of it.
    if (_rightBoundary < _leftBoundary) _rightBoundary = _leftBoundary = (_leftBoundary + _rightBoundary) / 2;
    if (_topBoundary < _bottomBoundary) _topBoundary = _bottomBoundary = (_topBoundary + _bottomBoundary) / 2;
    if (_topBoundary == _bottomBoundary && _leftBoundary == _rightBoundary) _boundaryFullyCovered = true;
  }
  return true;
}

Follow* Follow::clone() const { return _followedNode ? Follow::create(_followedNode, _worldRect) : nullptr; }

void Follow::step(float) {
  if (!_target || !_followedNode) return;
  Vec2 wanted = _halfScreenSize - _followedNode->getPosition();
  if (_boundarySet) {
    if (_boundaryFullyCovered) return;
    _target->setPosition(std::clamp(wanted.x, _leftBoundary, _rightBoundary),
                         std::clamp(wanted.y, _bottomBoundary, _topBoundary));
  } else {
    _target->setPosition(wanted);
  }
}

bool Follow::isDone() const { return !_followedNode || !_followedNode->isRunning(); }

void Follow::stop() { Action::stop(); }

NS_CC_END
