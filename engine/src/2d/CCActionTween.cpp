/*
 * Feeds a value that moves in a straight line between two numbers, together with its key, to a
 * target that implements ActionTweenDelegate. Other targets are ignored. The span is stored in
 * startWithTarget, so that has to run before update.
 */
#include "2d/CCActionTween.h"

#include "2d/CCNode.h"
#include "CCActionSupport.h"

NS_CC_BEGIN

ActionTween* ActionTween::create(float duration, const std::string& key, float from, float to) {
  return makeAction<ActionTween>([&](ActionTween* a) { return a->initWithDuration(duration, key, from, to); });
}

bool ActionTween::initWithDuration(float duration, const std::string& key, float from, float to) {
  if (!ActionInterval::initWithDuration(duration)) return false;
  _key = key;
  _from = from;
  _to = to;
  return true;
}

ActionTween* ActionTween::clone() const { return create(_duration, _key, _from, _to); }
ActionTween* ActionTween::reverse() const { return create(_duration, _key, _to, _from); }

void ActionTween::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  _delta = _to - _from;
}

// Counts back from _to, so t = 1 gives exactly _to. From 10 to 30, t = 0.25 gives 30 - 20 * 0.75 =
// 15.
void ActionTween::update(float t) {
  if (auto* delegate = dynamic_cast<ActionTweenDelegate*>(_target))
    delegate->updateTweenAction(_to - _delta * (1 - t), _key);
}

NS_CC_END
