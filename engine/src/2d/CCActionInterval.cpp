/*
 * Actions that run over time, and the composites that combine them. ActionInterval::step turns
 * elapsed seconds into a fraction from 0 to 1 and passes it to update; composites rescale that
 * fraction for the actions they hold. An action is initialised, started on a target, stepped or
 * updated, then stopped, and composites forward start and stop to their parts. Sequence and Spawn
 * hold exactly two parts, so longer lists become nested pairs. Since an update can run user code
 * that replaces parts, several updates hold what they use and compare the pointers again
 * afterwards.
 */
#include "2d/CCActionInterval.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <new>
#include <vector>

#include "2d/CCActionInstant.h"
#include "2d/CCNode.h"
#include "CCActionSupport.h"

NS_CC_BEGIN

namespace {


// The filler of a one-action sequence or spawn: no time, no effect.
class ExtraAction : public ActionInstant {
 public:
  static ExtraAction* create() {
    auto* action = new (std::nothrow) ExtraAction();
    if (action) action->autorelease();
    return action;
  }
  ExtraAction* clone() const override { return create(); }
  ExtraAction* reverse() const override { return create(); }
  void update(float) override {}
  // The base step would offer an update event to a script; the filler sends none.
  void step(float) override {}
};

template <class T>
T* fromList(const Vector<FiniteTimeAction*>& actions) {
  return makeAction<T>([&](T* a) { return a->init(actions); });
}

template <class T>
T* fromTwo(FiniteTimeAction* one, FiniteTimeAction* two) {
  return makeAction<T>([&](T* a) { return a->initWithTwoActions(one, two); });
}

// The actions a composite's init makes for itself (its inner pairs and
// padding), while one runs on this thread: each is made with the reference
// of `new`, which goes back (Ref::releaseCallHold) once the init is done
// and the composite holds it, or frees it when the init failed. Nothing was
// let go, so they make no suspects of loops of holds (autoreleased, the
// pool's drain made each one). Outside an init they are autoreleased.
class MadeParts {
 public:
  // Scopes form a stack per thread: a nested init collects its own parts, and the outer scope
  // resumes when it ends.
  MadeParts() : _outer(s_current) { s_current = this; }
  ~MadeParts() {
    // Restored before the loop, so nothing made during the releases can be added to the list being
    // walked.
    s_current = _outer;
    for (FiniteTimeAction* made : _made) made->releaseCallHold();
  }
  MadeParts(const MadeParts&) = delete;
  MadeParts& operator=(const MadeParts&) = delete;
  // Takes the reference of a new action (false: none is running, or no
  // memory to note it; the caller autoreleases it).
  static bool take(FiniteTimeAction* made) {
    if (!s_current) return false;
    try {
      s_current->_made.push_back(made);
    } catch (const std::bad_alloc&) {
      return false;
    }
    return true;
  }

 private:
  MadeParts* _outer;
  std::vector<FiniteTimeAction*> _made;
  static thread_local MadeParts* s_current;
};
thread_local MadeParts* MadeParts::s_current = nullptr;

template <class T, class Init>
T* makePart(Init init) {
  T* action = new (std::nothrow) T();
  if (!action || !init(action)) {
    // The action has no other owner yet, so it is deleted directly; deleting null after a failed
    // allocation is harmless.
    delete action;
    return nullptr;
  }
  if (!MadeParts::take(action)) action->autorelease();
  return action;
}

// A pair made here: nothing holds the new action yet, so no cycle check.
template <class T>
T* freshPair(FiniteTimeAction* one, FiniteTimeAction* two) {
  return makePart<T>([&](T* a) { return a->initPair(one, two); });
}

DelayTime* freshDelay(float d) {
  return makePart<DelayTime>([&](DelayTime* a) { return a->initWithDuration(d); });
}

// The actions [begin, end) as one action: balanced nested pairs, so a long
// list nests only as deep as its length's logarithm.
template <class T>
FiniteTimeAction* foldRange(const Vector<FiniteTimeAction*>& actions, size_t begin, size_t end) {
  // The range must hold at least one action, since an empty one would recurse without end. A
  // single action is returned as it is: [0, 3) splits at 1 into action 0 and a pair of actions 1
  // and 2.
  if (end - begin == 1) return actions.at(begin);
  size_t middle = begin + (end - begin) / 2;
  FiniteTimeAction* left = foldRange<T>(actions, begin, middle);
  FiniteTimeAction* right = left ? foldRange<T>(actions, middle, end) : nullptr;
  // A null from either side travels up, so one failed allocation fails the whole list.
  return right ? freshPair<T>(left, right) : nullptr;
}

template <class T>
bool initFromList(T* self, const Vector<FiniteTimeAction*>& actions) {
  if (actions.empty()) return false;
  // Has to outlive the initPair call below: the parts may lose their first reference only once
  // self holds them.
  MadeParts made;
  for (size_t i = 0; i < actions.size(); ++i)
    if (!Action::canHold(self, actions.at(i), Action::listLevel(actions.size(), i))) return false;
  // initPair needs two actions, so a lone one is paired with the filler. If the filler can't be
  // allocated, initPair gets null and returns false.
  if (actions.size() == 1) return self->initPair(actions.at(0), makePart<ExtraAction>([](ExtraAction*) { return true; }));
  // The top split is done here because self is the outermost pair. Four actions give self two
  // inner pairs, (0, 1) and (2, 3). The inner pairs skip the cycle check, which is why the loop
  // above tests every action against self first.
  size_t middle = actions.size() / 2;
  FiniteTimeAction* left = foldRange<T>(actions, 0, middle);
  FiniteTimeAction* right = left ? foldRange<T>(actions, middle, actions.size()) : nullptr;
  return right && self->initPair(left, right);
}

}  // namespace

// ---------------------------------------------------------------------------
// ActionInterval

bool ActionInterval::initWithDuration(float d) {
  // A length of 0 or NaN becomes a tiny positive one, so that dividing by _duration stays defined.
  _duration = (d == 0 || std::isnan(d)) ? FLT_EPSILON : d;
  _elapsed = 0;
  _firstTick = true;
  return true;
}

void ActionInterval::startWithTarget(Node* target) {
  FiniteTimeAction::startWithTarget(target);
  _elapsed = 0.0f;
  _firstTick = true;
}

void ActionInterval::step(float dt) {
  // The first step after a start counts as time 0 whatever dt is, so a long frame can't swallow
  // the beginning. With a length of 1 and steps of 0.5, the fractions are 0, 0.5 and 1.
  if (_firstTick) {
    _firstTick = false;
    _elapsed = 0;
  } else {
    _elapsed += dt;
  }
  float t = _elapsed / std::max(_duration, FLT_EPSILON);
  // Running past the end is cut to 1: 2.5 seconds of a 2 second action give 1.25, then 1. NaN is
  // taken as the end, because min and max would not filter it reliably.
  t = std::max(0.0f, std::min(1.0f, std::isnan(t) ? 1.0f : t));
  if (!sendUpdateEventToScript(t)) update(t);
}

ActionInterval* ActionInterval::clone() const {
  auto* action = new (std::nothrow) ActionInterval();
  if (!action) return nullptr;
  action->initWithDuration(_duration);
  action->autorelease();
  return action;
}

// A plain interval has no opposite. Composites treat this null as a failure and return null from
// their own reverse.
ActionInterval* ActionInterval::reverse() const { return nullptr; }

// ---------------------------------------------------------------------------
// Sequence

Sequence::~Sequence() {
  releasePart(_actions[0]);
  releasePart(_actions[1]);
}

Sequence* Sequence::create(const Vector<FiniteTimeAction*>& actions) { return fromList<Sequence>(actions); }
Sequence* Sequence::createWithTwoActions(FiniteTimeAction* one, FiniteTimeAction* two) {
  return fromTwo<Sequence>(one, two);
}

bool Sequence::init(const Vector<FiniteTimeAction*>& actions) { return initFromList(this, actions); }

bool Sequence::initWithTwoActions(FiniteTimeAction* one, FiniteTimeAction* two) {
  // Actions from outside may already contain this sequence, so both are checked before initPair,
  // which does no such check itself.
  return canHold(this, one) && canHold(this, two) && initPair(one, two);
}

bool Sequence::initPair(FiniteTimeAction* one, FiniteTimeAction* two) {
  // Tested before anything is changed, so a refused pair leaves the fields as they were.
  if (!one || !two) return false;
  float d1 = one->getDuration(), d2 = two->getDuration();
  initWithDuration(d1 + d2);
  holdPart(_actions[0], one);
  holdPart(_actions[1], two);
  nestAround(one, two);
  // The fraction at which the second action takes over: lengths 1 and 3 give 1 / 4 = 0.25. With
  // two lengths of 0 the total is FLT_EPSILON and the split is 0, so the first update already
  // belongs to the second action. A _last of -1 means that neither has been started.
  _split = d1 / _duration;
  _last = -1;
  return true;
}

Sequence* Sequence::clone() const {
  if (!_actions[0] || !_actions[1]) return nullptr;
  FiniteTimeAction* a = _actions[0]->clone();
  FiniteTimeAction* b = _actions[1]->clone();
  return a && b ? createWithTwoActions(a, b) : nullptr;
}

Sequence* Sequence::reverse() const {
  if (!_actions[0] || !_actions[1]) return nullptr;
  FiniteTimeAction* b = _actions[1]->reverse();
  FiniteTimeAction* a = _actions[0]->reverse();
  // The order is swapped as well as each part: A then B becomes reversed B, then reversed A.
  return a && b ? createWithTwoActions(b, a) : nullptr;
}


void Sequence::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  // Worked out again because the first action's length may have changed since init.
  if (_actions[0] && _duration > 0) _split = _actions[0]->getDuration() / _duration;
  _last = -1;
}

void Sequence::stop() {
  // Only the part in progress needs stopping; update stops the other one when it crosses the
  // split.
  if (_last != -1 && _actions[_last]) _actions[_last]->stop();
  ActionInterval::stop();
}

void Sequence::update(float t) {
  if (!_actions[0] || !_actions[1]) return;
  ActionHold self(this);
  ActionHold halves(_actions[0], _actions[1]);
  // Copies of the pointers, so that a replacement made by a callback can be noticed below.
  FiniteTimeAction* actions[2] = {_actions[0], _actions[1]};
  int found;
  float newT;
  // Rescales t to the part it falls in. With a split of 0.25, t = 0.1 gives the first action 0.4
  // and t = 0.5 gives the second 0.25 / 0.75, about 0.33. A t equal to the split belongs to the
  // second. The tests for 0 and 1 avoid dividing by zero when one part takes up none of the time.
  if (t < _split) {
    found = 0;
    newT = _split != 0 ? t / _split : 1;
  } else {
    found = 1;
    newT = _split == 1 ? 1 : (t - _split) / (1 - _split);
  }

  if (found == 1) {
    if (_last == -1) {
      // The first action was skipped over (a large step): run it whole.
      actions[0]->startWithTarget(_target);
      actions[0]->update(1.0f);
      actions[0]->stop();
    } else if (_last == 0) {
      // The last frame before the split may have left the first action at, say, 0.9, so it is
      // brought to its end before the second one starts.
      actions[0]->update(1.0f);
      actions[0]->stop();
    }
  } else if (_last == 1) {
    // Going backwards (a reversed time): undo the second action.
    actions[1]->update(0);
    actions[1]->stop();
  }
  // The halves may have been replaced by a callback meanwhile.
  if (_actions[0] != actions[0] || _actions[1] != actions[1]) return;
  // A part that reports itself done isn't updated again, which keeps a finished instant from
  // acting on every frame. The index test ensures it has had its update first.
  if (found == _last && actions[found]->isDone()) return;
  if (found != _last) actions[found]->startWithTarget(_target);
  actions[found]->update(newT);
  _last = found;
}

// ---------------------------------------------------------------------------
// Spawn

Spawn::~Spawn() {
  releasePart(_one);
  releasePart(_two);
}

Spawn* Spawn::create(const Vector<FiniteTimeAction*>& actions) { return fromList<Spawn>(actions); }
Spawn* Spawn::createWithTwoActions(FiniteTimeAction* one, FiniteTimeAction* two) { return fromTwo<Spawn>(one, two); }

bool Spawn::init(const Vector<FiniteTimeAction*>& actions) { return initFromList(this, actions); }

bool Spawn::initWithTwoActions(FiniteTimeAction* one, FiniteTimeAction* two) {
  // initPair may make a delay and a pair as padding; this scope takes their first references.
  // Sequence needs none, as its initPair makes no parts.
  MadeParts made;
  return canHold(this, one) && canHold(this, two) && initPair(one, two);
}

bool Spawn::initPair(FiniteTimeAction* one, FiniteTimeAction* two) {
  if (!one || !two) return false;
  float d1 = one->getDuration(), d2 = two->getDuration();
  FiniteTimeAction* a = one;
  FiniteTimeAction* b = two;
  // The shorter action is followed by a delay so that both parts last equally long and can share
  // one t. Lengths 1 and 3 turn the first into a sequence of itself and a delay of 2; unpadded, it
  // would be stretched over 3 seconds. A failed delay is null, which makes freshPair return null
  // too.
  if (d1 > d2) b = freshPair<Sequence>(two, freshDelay(d1 - d2));
  else if (d1 < d2) a = freshPair<Sequence>(one, freshDelay(d2 - d1));
  if (!a || !b) return false;
  initWithDuration(std::max(d1, d2));
  holdPart(_one, a);
  holdPart(_two, b);
  nestAround(a, b);
  return true;
}

Spawn* Spawn::clone() const {
  if (!_one || !_two) return nullptr;
  FiniteTimeAction* a = _one->clone();
  FiniteTimeAction* b = _two->clone();
  return a && b ? createWithTwoActions(a, b) : nullptr;
}

Spawn* Spawn::reverse() const {
  if (!_one || !_two) return nullptr;
  // Padding reverses along with its action: 1 second of movement and a delay of 2 become the delay
  // first, so the movement fills the last second.
  FiniteTimeAction* a = _one->reverse();
  FiniteTimeAction* b = _two->reverse();
  return a && b ? createWithTwoActions(a, b) : nullptr;
}


void Spawn::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  if (_one) _one->startWithTarget(target);
  if (_two) _two->startWithTarget(target);
}

void Spawn::stop() {
  if (_one) _one->stop();
  if (_two) _two->stop();
  ActionInterval::stop();
}

void Spawn::update(float t) {
  ActionHold self(this);
  ActionHold both(_one, _two);
  FiniteTimeAction* two = _two;
  // updateAsPart instead of update, so that an instant held directly acts once per start and not
  // on every frame.
  if (_one) _one->updateAsPart(t);
  // The first part's update may have replaced the second, and a replacement is not updated in this
  // pass.
  if (_two && _two == two) _two->updateAsPart(t);
}

// ---------------------------------------------------------------------------
// Repeat

Repeat::~Repeat() { releasePart(_innerAction); }

Repeat* Repeat::create(FiniteTimeAction* action, unsigned int times) {
  return makeAction<Repeat>([&](Repeat* a) { return a->initWithAction(action, times); });
}

bool Repeat::initWithAction(FiniteTimeAction* action, unsigned int times) {
  // Zero rounds are refused, so create returns null for them.
  if (!canHold(this, action) || times == 0) return false;
  // Multiplied in double, because a large count would lose digits as a float. Four rounds of 0.5
  // seconds give 2.
  initWithDuration(static_cast<float>(static_cast<double>(action->getDuration()) * times));
  _times = times;
  _total = 0;
  holdPart(_innerAction, action);
  nestAround(action);
  return true;
}

void Repeat::setInnerAction(FiniteTimeAction* action) {
  // A refused action leaves the present one in place. Null is accepted and clears it.
  if (action && !canHold(this, action)) return;
  holdPart(_innerAction, action);
  nestAround(action);
}

Repeat* Repeat::clone() const {
  FiniteTimeAction* inner = _innerAction ? _innerAction->clone() : nullptr;
  return inner ? create(inner, _times) : nullptr;
}

Repeat* Repeat::reverse() const {
  FiniteTimeAction* inner = _innerAction ? _innerAction->reverse() : nullptr;
  return inner ? create(inner, _times) : nullptr;
}


void Repeat::startWithTarget(Node* target) {
  _total = 0;
  // The fraction of the total at which the current round ends: 0.25 for four equal rounds.
  _nextDt = _innerAction && _duration > 0 ? _innerAction->getDuration() / _duration : 1;
  ActionInterval::startWithTarget(target);
  if (_innerAction) _innerAction->startWithTarget(target);
}

void Repeat::stop() {
  if (_innerAction) _innerAction->stop();
  ActionInterval::stop();
}

void Repeat::update(float t) {
  if (!_innerAction || _times == 0) return;
  ActionHold hold(this, _innerAction);
  FiniteTimeAction* inner = _innerAction;
  const double unit = _duration > 0 ? static_cast<double>(inner->getDuration()) / _duration : 1.0;
  if (t >= _nextDt) {
    // Finish every repetition whose end this update passed.
    while (t >= _nextDt && _total < _times && _innerAction == inner) {
      // With four rounds and t jumping from 0 to 0.6, the ends at 0.25 and 0.5 are both passed:
      // the inner action is finished twice and restarted twice. The remainder of 0.6 / 0.25 = 2.4
      // then puts the third round at 0.4.
      inner->update(1.0f);
      ++_total;
      inner->stop();
      // Each round needs its own start, which resets the inner action's state. This also happens
      // after the last round, and the stop below ends that extra start.
      inner->startWithTarget(_target);
      // Multiplied afresh from the count and not added up, so rounding errors don't build up over
      // many rounds.
      _nextDt = static_cast<float>(unit * (static_cast<double>(_total) + 1));
    }
    if (_innerAction != inner) return;
    // Rounding may leave the last repetition unfinished at t = 1.
    if (t >= 1.0f && _total < _times) {
      inner->update(1.0f);
      ++_total;
    }
    if (_total >= _times) {
      inner->stop();
    } else if (unit > 0) {
      inner->update(static_cast<float>(std::fmod(t / unit, 1.0)));
    }
  } else if (unit > 0) {
    inner->update(static_cast<float>(std::fmod(t / unit, 1.0)));
  }
}

// ---------------------------------------------------------------------------
// RepeatForever

RepeatForever::~RepeatForever() { releasePart(_innerAction); }

RepeatForever* RepeatForever::create(ActionInterval* action) {
  return makeAction<RepeatForever>([&](RepeatForever* a) { return a->initWithAction(action); });
}

bool RepeatForever::initWithAction(ActionInterval* action) {
  // No length is set here, since step runs on the inner action's clock and not on this one's.
  if (!canHold(this, action)) return false;
  holdPart(_innerAction, action);
  nestAround(action);
  return true;
}

void RepeatForever::setInnerAction(ActionInterval* action) {
  if (action && !canHold(this, action)) return;
  holdPart(_innerAction, action);
  nestAround(action);
}

RepeatForever* RepeatForever::clone() const {
  ActionInterval* inner = _innerAction ? _innerAction->clone() : nullptr;
  return inner ? create(inner) : nullptr;
}

RepeatForever* RepeatForever::reverse() const {
  ActionInterval* inner = _innerAction ? _innerAction->reverse() : nullptr;
  return inner ? create(inner) : nullptr;
}


void RepeatForever::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  if (_innerAction) _innerAction->startWithTarget(target);
}

void RepeatForever::stop() {
  if (_innerAction) _innerAction->stop();
  ActionInterval::stop();
}

void RepeatForever::step(float dt) {
  if (!_innerAction) return;
  ActionInterval* inner = _innerAction;
  ActionHold hold(this, inner);
  // The inner action is stepped, not updated, so it counts its own elapsed time; the carry-over
  // below reads it.
  inner->step(dt);
  // If a callback put in another inner action, that one is left alone in this step.
  if (_innerAction != inner || !inner->isDone()) return;
  // Start again, carrying over the time that ran past the end.
  float duration = inner->getDuration();
  float diff = inner->getElapsed() - duration;
  // Written as negated comparisons so that NaN also ends up as 0.
  if (!(duration > 0) || !(diff >= 0)) diff = 0;
  // Whole rounds that fit in the overrun are skipped, not played: with a length of 1 and 3.25
  // seconds elapsed, 2.25 is left over and the new round begins at 0.25.
  if (diff > duration) diff = std::fmod(diff, duration);
  inner->startWithTarget(_target);
  // Uses up the first tick, which counts as time 0 whatever it is given. Without it the next step
  // would be that tick and the carried time would be lost.
  inner->step(0.0f);
  inner->step(diff);
}

// ---------------------------------------------------------------------------
// ReverseTime

ReverseTime::~ReverseTime() { releasePart(_other); }

ReverseTime* ReverseTime::create(FiniteTimeAction* action) {
  return makeAction<ReverseTime>([&](ReverseTime* a) { return a->initWithAction(action); });
}

bool ReverseTime::initWithAction(FiniteTimeAction* action) {
  if (!canHold(this, action)) return false;
  // The same length as the inner action, so the two fractions mirror each other.
  initWithDuration(action->getDuration());
  holdPart(_other, action);
  nestAround(action);
  return true;
}

ReverseTime* ReverseTime::clone() const {
  FiniteTimeAction* other = _other ? _other->clone() : nullptr;
  return other ? create(other) : nullptr;
}

ReverseTime* ReverseTime::reverse() const { return clone(); }


void ReverseTime::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  if (_other) _other->startWithTarget(target);
}

void ReverseTime::stop() {
  if (_other) _other->stop();
  ActionInterval::stop();
}

void ReverseTime::update(float t) {
  if (!_other) return;
  ActionHold hold(_other);
  // Runs the inner action from its end to its beginning: t = 0.25 shows it at 0.75.
  _other->updateAsPart(1 - t);
}

// ---------------------------------------------------------------------------
// DelayTime

DelayTime* DelayTime::create(float d) {
  return makeAction<DelayTime>([&](DelayTime* a) { return a->initWithDuration(d); });
}

DelayTime* DelayTime::clone() const { return create(_duration); }
// A wait is the same in both directions, so an equal copy serves as the reverse.
DelayTime* DelayTime::reverse() const { return create(_duration); }

// ---------------------------------------------------------------------------
// TargetedAction

TargetedAction::~TargetedAction() {
  releasePart(_action);
}

TargetedAction* TargetedAction::create(Node* target, FiniteTimeAction* action) {
  return makeAction<TargetedAction>([&](TargetedAction* a) { return a->initWithTarget(target, action); });
}

bool TargetedAction::initWithTarget(Node* target, FiniteTimeAction* action) {
  // A target is required here, and a missing one makes create return null.
  if (!target || !canHold(this, action)) return false;
  initWithDuration(action->getDuration());
  _forcedTarget = target;
  holdPart(_action, action);
  nestAround(action);
  return true;
}

// The inner action receives this node in startWithTarget, so a change during a run reaches it at
// the next start.
void TargetedAction::setForcedTarget(Node* forcedTarget) { _forcedTarget = forcedTarget; }

TargetedAction* TargetedAction::clone() const {
  FiniteTimeAction* action = _action ? _action->clone() : nullptr;
  return action ? create(_forcedTarget, action) : nullptr;
}

TargetedAction* TargetedAction::reverse() const {
  FiniteTimeAction* action = _action ? _action->reverse() : nullptr;
  return action ? create(_forcedTarget, action) : nullptr;
}


void TargetedAction::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  // This action keeps the node it was run on as its own target, while the inner one works on the
  // forced target.
  if (_action) _action->startWithTarget(_forcedTarget);
}

void TargetedAction::stop() {
  if (_action) _action->stop();
  ActionInterval::stop();
}

void TargetedAction::update(float t) {
  if (!_action || !_forcedTarget) return;
  // The inner action may remove the node it works on, so both are held for the duration of the
  // call.
  ActionHold hold(_action, _forcedTarget);
  _action->updateAsPart(t);
}

// ---------------------------------------------------------------------------
// ActionFloat

ActionFloat* ActionFloat::create(float duration, float from, float to, ActionFloatCallback callback) {
  return makeAction<ActionFloat>([&](ActionFloat* a) { return a->initWithDuration(duration, from, to, std::move(callback)); });
}

bool ActionFloat::initWithDuration(float duration, float from, float to, ActionFloatCallback callback) {
  ActionInterval::initWithDuration(duration);
  _from = from;
  _to = to;
  _callback = std::move(callback);
  return true;
}

ActionFloat* ActionFloat::clone() const { return create(_duration, _from, _to, _callback); }
ActionFloat* ActionFloat::reverse() const { return create(_duration, _to, _from, _callback); }

void ActionFloat::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  // Fixed at the start of each run; update only scales it.
  _delta = _to - _from;
}

void ActionFloat::update(float t) {
  if (!_callback) return;
  ActionHold self(this);
  ActionFloatCallback callback = _callback;  // the call may replace it
  // Counts back from the end value, so t = 1 gives exactly _to with no rounding. From 2 to 10, t =
  // 0.25 gives 10 - 8 * 0.75 = 4.
  callback(_to - _delta * (1 - t));
}

NS_CC_END
