/*
 * Actions that do their whole work in one update: showing, hiding or flipping a node, placing it,
 * removing it from its parent, or calling a function. When run alone, an action goes through step,
 * which hands update the time 1; when a composite calls updateAsPart instead, a flag lets through
 * one update per start. Each subclass stores its setting in an init method, and clone builds a
 * fresh action from that setting. Effects that can run other code or drop references take an
 * ActionHold before they begin.
 */
#include "2d/CCActionInstant.h"

#include "CCActionSupport.h"
#include "2d/CCNode.h"
#include "2d/CCSprite.h"

NS_CC_BEGIN

namespace {

// A failed allocation passes through as null, so create returns null to its caller.
template <class T>
T* made(T* action) {
  if (action) action->autorelease();
  return action;
}

}  // namespace

void ActionInstant::step(float) {
  // The frame time is ignored: an instant is at its end from the first step. When the script
  // handler returns true, the native update is skipped.
  float t = 1;
  if (!sendUpdateEventToScript(t)) update(t);
}

void ActionInstant::startWithTarget(Node* target) {
  FiniteTimeAction::startWithTarget(target);
  // Rearms updateAsPart, so an instant in a Spawn acts again each time a Repeat restarts that
  // Spawn.
  _acted = false;
}

void ActionInstant::updateAsPart(float time) {
  if (_acted) return;
  // Set before update, so a nested call returns at once. A TargetedAction around an instant passes
  // on time 0 and later time 1; only the first gets through.
  _acted = true;
  update(time);
}

// --- visibility -------------------------------------------------------------

Show* Show::create() { return made(new (std::nothrow) Show()); }
Show* Show::clone() const { return create(); }
ActionInstant* Show::reverse() const { return Hide::create(); }
void Show::update(float) {
  if (_target) _target->setVisible(true);
}

Hide* Hide::create() { return made(new (std::nothrow) Hide()); }
Hide* Hide::clone() const { return create(); }
ActionInstant* Hide::reverse() const { return Show::create(); }
void Hide::update(float) {
  if (_target) _target->setVisible(false);
}

ToggleVisibility* ToggleVisibility::create() { return made(new (std::nothrow) ToggleVisibility()); }
ToggleVisibility* ToggleVisibility::clone() const { return create(); }
void ToggleVisibility::update(float) {
  if (_target) _target->setVisible(!_target->isVisible());
}

// --- RemoveSelf -------------------------------------------------------------

RemoveSelf* RemoveSelf::create(bool isNeedCleanUp) {
  return makeAction<RemoveSelf>([&](RemoveSelf* a) { return a->init(isNeedCleanUp); });
}

bool RemoveSelf::init(bool isNeedCleanUp) {
  _isNeedCleanUp = isNeedCleanUp;
  return true;
}

RemoveSelf* RemoveSelf::clone() const { return create(_isNeedCleanUp); }

void RemoveSelf::update(float) {
  if (!_target) return;
  // The removal can drop references to the node and to this action while both are still in use
  // here.
  ActionHold hold(this, _target);
  _target->removeFromParentAndCleanup(_isNeedCleanUp);
}

// --- flips ------------------------------------------------------------------

FlipX* FlipX::create(bool x) {
  return makeAction<FlipX>([&](FlipX* a) { return a->initWithFlipX(x); });
}
bool FlipX::initWithFlipX(bool x) {
  _flipX = x;
  return true;
}
FlipX* FlipX::clone() const { return create(_flipX); }
// The opposite flag is set, not the sprite's earlier state: the reverse of a flip to true sets
// false even on a sprite that was flipped beforehand.
FlipX* FlipX::reverse() const { return create(!_flipX); }
void FlipX::update(float) {
  // A target that is null or no Sprite makes the cast give null, and nothing happens.
  if (auto* sprite = dynamic_cast<Sprite*>(_target)) sprite->setFlippedX(_flipX);
}

FlipY* FlipY::create(bool y) {
  return makeAction<FlipY>([&](FlipY* a) { return a->initWithFlipY(y); });
}
bool FlipY::initWithFlipY(bool y) {
  _flipY = y;
  return true;
}
FlipY* FlipY::clone() const { return create(_flipY); }
FlipY* FlipY::reverse() const { return create(!_flipY); }
void FlipY::update(float) {
  if (auto* sprite = dynamic_cast<Sprite*>(_target)) sprite->setFlippedY(_flipY);
}

// --- Place ------------------------------------------------------------------

Place* Place::create(const Vec2& pos) {
  return makeAction<Place>([&](Place* a) { return a->initWithPosition(pos); });
}
bool Place::initWithPosition(const Vec2& pos) {
  _position = pos;
  return true;
}
Place* Place::clone() const { return create(_position); }
void Place::update(float) {
  if (_target) _target->setPosition(_position);
}

// --- call-function actions --------------------------------------------------

namespace {
// Shared by every CallFunc. While it is null, the holder comes from Action and the reference count
// is 0.
CallFunc::KeeperLookup g_callFuncKeeperLookup = nullptr;
}

void CallFunc::setKeeperLookup(KeeperLookup lookup) { g_callFuncKeeperLookup = lookup; }

// What keeps it for a selector, else its composite.
Ref* CallFunc::structuralHolder() const {
  if (g_callFuncKeeperLookup)
    if (Ref* keeper = g_callFuncKeeperLookup(this)) return keeper;
  return Action::structuralHolder();
}

// Must agree with structuralHolder: 1 exactly when the lookup names a keeper for this action.
unsigned CallFunc::structuralReferences() const {
  return g_callFuncKeeperLookup && g_callFuncKeeperLookup(this) ? 1 : 0;
}

CallFunc* CallFunc::create(const std::function<void()>& func) {
  return makeAction<CallFunc>([&](CallFunc* a) { return a->initWithFunction(func); });
}

bool CallFunc::initWithFunction(const std::function<void()>& func) {
  // An empty function is accepted; execute then returns without doing anything.
  _function = func;
  return true;
}

void CallFunc::execute() {
  if (!_function) return;
  ActionHold hold(this, _target);
  std::function<void()> function = _function;  // the call may replace it
  function();
}

CallFunc* CallFunc::clone() const { return create(_function); }

CallFuncN* CallFuncN::create(const std::function<void(Node*)>& func) {
  return makeAction<CallFuncN>([&](CallFuncN* a) { return a->initWithFunction(func); });
}

bool CallFuncN::initWithFunction(const std::function<void(Node*)>& func) {
  _functionN = func;
  return true;
}

void CallFuncN::execute() {
  if (!_functionN) {
    CallFunc::execute();
    return;
  }
  ActionHold hold(this, _target);
  std::function<void(Node*)> function = _functionN;
  function(_target);
}

CallFuncN* CallFuncN::clone() const {
  auto* ret = create(_functionN);
  // The copy needs the plain function too, because execute falls back to it when _functionN is
  // empty.
  if (ret && !_functionN) ret->CallFunc::initWithFunction(_function);
  return ret;
}

NS_CC_END
