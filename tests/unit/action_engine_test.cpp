// The stand-in engine's actions: curves of the eases, composites stepped by
// hand, weak targets, the manager's safety during a step, the tween
// delegate; and actions with script callbacks across a restart of the
// script runtime.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "2d/CCActionEase.h"
#include "2d/CCActionInstant.h"
#include "2d/CCActionInterval.h"
#include "2d/CCActionManager.h"
#include "2d/CCActionTween.h"
#include "2d/CCNode.h"
#include "ScriptingCore.h"
#include "base/CCDirector.h"
#include "host_fixture.h"

using namespace cocos2d;

namespace {

// A node that takes tweens and records them.
class TweenNode : public Node, public ActionTweenDelegate {
 public:
  // Values are kept in call order and repeated keys are not merged, so a test can check the
  // sequence of updates as well as the last value.
  void updateTweenAction(float value, const std::string& key) override { seen.emplace_back(key, value); }
  std::vector<std::pair<std::string, float>> seen;
};

// Owns one reference to each object it makes (actions are autoreleased by
// their factories; the test drains nothing, so it retains them).
class Keep {
 public:
  // Gives back the one reference held per entry, in the order the objects were added. An object
  // passed in twice was retained twice and is released twice.
  ~Keep() {
    for (Ref* r : _kept) r->release();
  }
  template <class T>
  T* operator()(T* object) {
    // Factories return autoreleased objects, so this reference is the one that belongs to the
    // test. The object must not be null, since it is retained without a check.
    object->retain();
    _kept.push_back(object);
    return object;
  }
  Node* node() {
    // No retain here: `new` already gives the node a count of 1, and the destructor releases
    // exactly that reference.
    Node* n = new Node();
    _kept.push_back(n);
    return n;
  }

 private:
  std::vector<Ref*> _kept;
};

// Steps an action to its end with a fixed frame time; returns the number of
// steps it took.
int runToEnd(Action* action, float dt, int limit = 1000) {
  // The limit keeps an action that never finishes from hanging the test. An action that is already
  // done takes 0 steps.
  int steps = 0;
  while (!action->isDone() && steps < limit) {
    action->step(dt);
    ++steps;
  }
  return steps;
}

TEST(ActionEngine, EveryEaseStartsAtZeroAndEndsAtOne) {
  Keep keep;
  // One inner action serves all the eases. Its duration of 1 is what each ease must report as its
  // own below.
  ActionInterval* inner = keep(DelayTime::create(1));
  std::vector<ActionEase*> eases = {
      EaseIn::create(inner, 2),          EaseOut::create(inner, 2),          EaseInOut::create(inner, 3),
      EaseElasticIn::create(inner),      EaseElasticOut::create(inner),      EaseElasticInOut::create(inner),
      EaseBounceIn::create(inner),       EaseBounceOut::create(inner),       EaseBounceInOut::create(inner),
      EaseBackIn::create(inner),         EaseBackOut::create(inner),         EaseBackInOut::create(inner),
      EaseCircleActionIn::create(inner), EaseCircleActionOut::create(inner), EaseCircleActionInOut::create(inner),
      EaseCubicActionIn::create(inner),  EaseCubicActionOut::create(inner),  EaseCubicActionInOut::create(inner),
      EaseExponentialIn::create(inner),  EaseExponentialOut::create(inner),  EaseExponentialInOut::create(inner),
      EaseQuadraticActionIn::create(inner), EaseQuadraticActionOut::create(inner),
      EaseQuadraticActionInOut::create(inner), EaseQuarticActionIn::create(inner),
      EaseQuarticActionOut::create(inner), EaseQuarticActionInOut::create(inner),
      EaseQuinticActionIn::create(inner), EaseQuinticActionOut::create(inner),
      EaseQuinticActionInOut::create(inner), EaseSineIn::create(inner), EaseSineOut::create(inner),
      EaseSineInOut::create(inner)};
  for (ActionEase* ease : eases) {
    ASSERT_NE(ease, nullptr);
    SCOPED_TRACE(typeid(*ease).name());
    // The curves are computed in floating point, so both ends are compared within 1e-5 instead of
    // exactly.
    EXPECT_NEAR(ease->easeTime(0), 0, 1e-5);
    EXPECT_NEAR(ease->easeTime(1), 1, 1e-5);
    EXPECT_EQ(ease->getInnerAction(), inner);
    EXPECT_EQ(ease->getDuration(), 1);
    // In-out curves are symmetric: half-way is half.
    std::string name = typeid(*ease).name();
    // The text of a type name is up to the implementation; the check relies on the class name
    // appearing in it and is skipped for a curve where "InOut" is not found.
    if (name.find("InOut") != std::string::npos) { EXPECT_NEAR(ease->easeTime(0.5f), 0.5f, 1e-5); }
  }
  EXPECT_EQ(EaseIn::create(nullptr, 2), nullptr);
}

TEST(ActionEngine, EasesReverseToTheirOpposites) {
  Keep keep;
  Node* n = keep.node();
  ActionEase* in = keep(EaseIn::create(MoveBy::create(1, Vec2(10, 0)), 2));
  ActionEase* back = in->reverse();
  ASSERT_NE(dynamic_cast<EaseOut*>(back), nullptr);
  back->startWithTarget(n);
  // The reversed ease also reverses the move inside it: MoveBy (10, 0) becomes (-10, 0), so a node
  // starting at x = 0 ends at -10. Reversing only the curve would end at +10.
  back->update(1);
  EXPECT_FLOAT_EQ(n->getPositionX(), -10);
  EaseBezierAction* bz = keep(EaseBezierAction::create(DelayTime::create(1)));
  bz->setBezierParamer(0, 0.25f, 0.5f, 1);
  EXPECT_FLOAT_EQ(bz->clone()->getParam(1), 0.25f);
  // Reversing turns the parameters round: 0, 0.25, 0.5, 1 is read from the other end, so index 1
  // holds 0.5. The clone above keeps the order and still has 0.25 there.
  EXPECT_FLOAT_EQ(static_cast<EaseBezierAction*>(bz->reverse())->getParam(1), 0.5f);
}

TEST(ActionEngine, SequenceRefusesEmptyListsNullsAndItself) {
  Keep keep;
  Sequence* seq = keep(new Sequence());
  seq->release();  // keep holds the only reference
  EXPECT_FALSE(seq->init({}));
  EXPECT_FALSE(seq->initWithTwoActions(nullptr, DelayTime::create(1)));
  // A sequence that held itself would be a reference cycle and would never be freed.
  EXPECT_FALSE(seq->initWithTwoActions(seq, DelayTime::create(1)));
  Vector<FiniteTimeAction*> three;
  three.pushBack(DelayTime::create(1));
  three.pushBack(DelayTime::create(2));
  three.pushBack(DelayTime::create(3));
  // The same object is used after three refused attempts, so a failed init must leave it fit for
  // another one. The durations add up to 1 + 2 + 3 = 6.
  EXPECT_TRUE(seq->init(three));
  EXPECT_FLOAT_EQ(seq->getDuration(), 6);
  Sequence* backwards = seq->reverse();
  ASSERT_NE(backwards, nullptr);
  EXPECT_FLOAT_EQ(backwards->getDuration(), 6);
  // A composite with a missing part, or a repeat of zero rounds, yields null from the factory
  // instead of an action that does nothing.
  EXPECT_EQ(Spawn::createWithTwoActions(DelayTime::create(1), nullptr), nullptr);
  EXPECT_EQ(Repeat::create(DelayTime::create(1), 0), nullptr);
}

TEST(ActionEngine, SequenceOfMovesSplitsItsTime) {
  Keep keep;
  Node* n = keep.node();
  Sequence* seq = keep(Sequence::createWithTwoActions(MoveBy::create(1, Vec2(10, 0)), MoveBy::create(3, Vec2(0, 30))));
  seq->startWithTarget(n);
  std::vector<std::pair<float, float>> positions;
  // The whole lasts 1 + 3 = 4 s, so the first move owns the times up to 0.25. At 0.5, 2 s have
  // passed: the first move is complete and the second is 1 s into its 3 s, which gives y = 30 / 3
  // = 10.
  for (float t : {0.0f, 0.25f, 0.5f, 1.0f}) {
    seq->update(t);
    positions.emplace_back(n->getPositionX(), n->getPositionY());
  }
  EXPECT_FLOAT_EQ(positions[1].first, 10);
  EXPECT_FLOAT_EQ(positions[1].second, 0);
  EXPECT_FLOAT_EQ(positions[2].second, 10);
  EXPECT_FLOAT_EQ(positions[3].second, 30);
}

TEST(ActionEngine, MovesOnOneNodeAddUp) {
  Keep keep;
  Node* n = keep.node();
  MoveBy* right = keep(MoveBy::create(1, Vec2(10, 0)));
  MoveBy* up = keep(MoveBy::create(1, Vec2(0, 10)));
  right->startWithTarget(n);
  up->startWithTarget(n);
  // The updates are interleaved on purpose. Each move has to build on where the node is now,
  // giving (5, 5) after the half steps and (10, 10) at the end; a move that wrote only its own
  // start plus its own offset would wipe out the other's progress.
  right->update(0.5f);
  up->update(0.5f);
  right->update(1);
  up->update(1);
  EXPECT_FLOAT_EQ(n->getPositionX(), 10);
  EXPECT_FLOAT_EQ(n->getPositionY(), 10);
}

TEST(ActionEngine, RepeatForeverCarriesTheTimePastTheEnd) {
  Keep keep;
  Node* n = keep.node();
  RepeatForever* f = keep(RepeatForever::create(MoveBy::create(1, Vec2(10, 0))));
  f->startWithTarget(n);
  // The first step only starts the clock, so its frame time does not count. The two steps after it
  // add up to 1.5 s: a full round gives 10, and the 0.5 s left over gives 5 more, hence 15.
  f->step(0);
  f->step(0.75f);
  f->step(0.75f);  // 0.5 s into the second round
  EXPECT_FLOAT_EQ(n->getPositionX(), 15);
  EXPECT_FALSE(f->isDone());
}

TEST(ActionEngine, RepeatOfAnInstantActionRunsItEachTime) {
  Keep keep;
  Node* n = keep.node();
  int calls = 0;
  Repeat* r = keep(Repeat::create(CallFunc::create([&calls] { ++calls; }), 4));
  r->startWithTarget(n);
  // An instant action has no duration, so four rounds of it have none either: a single step must
  // finish the repeat and still make all four calls.
  EXPECT_EQ(runToEnd(r, 0.1f), 1);
  EXPECT_EQ(calls, 4);
}

TEST(ActionEngine, TargetsAreWeak) {
  Keep keep;
  MoveBy* a = keep(MoveBy::create(1, Vec2(1, 1)));
  Sequence* s = keep(Sequence::createWithTwoActions(DelayTime::create(1), DelayTime::create(1)));
  // This node stays out of `keep`, so that the release below drops its last reference and destroys
  // it while both actions still name it.
  Node* n = new Node();
  a->startWithTarget(n);
  s->setTarget(n);
  // The sequence is given its targets through the setters and the move through startWithTarget, so
  // both ways of setting a target are checked for being cleared.
  s->setOriginalTarget(n);
  EXPECT_EQ(a->getTarget(), n);
  n->release();
  EXPECT_EQ(a->getTarget(), nullptr);
  EXPECT_EQ(a->getOriginalTarget(), nullptr);
  EXPECT_EQ(s->getTarget(), nullptr);
  a->update(0.5f);  // no target: nothing happens
}

TEST(ActionEngine, ManagerHoldsTargetsAndSurvivesRemovalsDuringItsUpdate) {
  Keep keep;
  ActionManager* m = keep(new ActionManager());
  // Drops the constructor's reference, which leaves the one `keep` holds.
  m->release();
  Node* a = keep.node();
  Node* b = keep.node();
  // Taken before any action is added, as the base for the two count checks below.
  unsigned before = a->getReferenceCount();
  // a's second action clears the whole manager while a is being stepped.
  m->addAction(MoveBy::create(1, Vec2(5, 0)), a, false);
  // The lambda captures the manager as a plain pointer; `keep` holds the manager until the test
  // ends, so the pointer is valid whenever the action runs.
  m->addAction(CallFunc::create([m] { m->removeAllActions(); }), a, false);
  m->addAction(MoveBy::create(1, Vec2(5, 0)), a, false);
  m->addAction(MoveBy::create(1, Vec2(5, 0)), b, false);
  // Three actions on one node raise its count by one, not by three: the hold is per target.
  EXPECT_EQ(a->getReferenceCount(), before + 1) << "a target is held while it has actions";
  // The first action on `a` is stepped, then the second empties the manager in the middle of this
  // loop. The third action and the one on `b` must not be touched afterwards.
  m->update(0);
  EXPECT_EQ(m->getNumberOfRunningActions(), 0);
  EXPECT_EQ(a->getReferenceCount(), before);
  EXPECT_EQ(b->getPositionX(), 0) << "b's action was removed before its turn";
  // An update of the emptied manager must do nothing.
  m->update(0.5f);
}

TEST(ActionEngine, ManagerStepsActionsAppendedToTheCurrentTargetInTheSameUpdate) {
  Keep keep;
  ActionManager* m = keep(new ActionManager());
  m->release();
  Node* n = keep.node();
  std::vector<int> order;
  // The outer callback adds to the list that is being walked. The walk has to reach the new entry
  // in the same update and must cope with the list growing under it, so one update records 1 and
  // then 2.
  m->addAction(CallFunc::create([&] {
                 order.push_back(1);
                 m->addAction(CallFunc::create([&] { order.push_back(2); }), n, false);
               }),
               n, false);
  m->update(0.1f);
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  // Both actions are instant, so they are finished and removed by the end of that update.
  EXPECT_EQ(m->getNumberOfRunningActionsInTarget(n), 0);
}

// Actions, the manager's elements and their lists come from the small-block
// pool: a freed block is the next of its size handed out, large blocks come
// from the heap, and (except under AddressSanitizer, which sees every block
// on the heap) actions lie in the pool.
TEST(ActionEngine, SmallBlockPoolReusesBlocksAndHoldsActions) {
#if defined(__SANITIZE_ADDRESS__)
  const bool pooled = false;
#else
  const bool pooled = true;
#endif
  // 16 and 17 lie on either side of the 16-byte alignment step that is checked below.
  for (size_t size : {1, 16, 17, 100, 512}) {
    void* first = SmallBlockPool::allocate(size);
    ASSERT_EQ(reinterpret_cast<uintptr_t>(first) % 16, 0u) << size;
    // Writes to every byte that was asked for, so the block must really be that large; under
    // AddressSanitizer a shorter one is reported here.
    std::memset(first, 0xab, size);
    EXPECT_EQ(SmallBlockPool::owns(first), pooled) << size;
    SmallBlockPool::deallocate(first);
    void* again = SmallBlockPool::allocate(size);
    // Only the pool promises to hand the last freed block out first; with blocks from the heap the
    // address may differ, so nothing is checked then.
    if (pooled) { EXPECT_EQ(again, first) << size; }
    SmallBlockPool::deallocate(again);
  }
  // One byte over the limit is the smallest request that must bypass the pool. Its block goes back
  // through the same deallocate, which therefore has to tell the two kinds apart.
  void* large = SmallBlockPool::allocate(SmallBlockPool::kMaxBlock + 1);
  EXPECT_FALSE(SmallBlockPool::owns(large));
  SmallBlockPool::deallocate(large);
  SmallBlockPool::deallocate(nullptr);

  // The nothrow form of `new` must reach the pool as well. The action is made without a factory,
  // so it is in no autorelease pool and the release below destroys it.
  auto* move = new (std::nothrow) MoveBy();
  EXPECT_EQ(SmallBlockPool::owns(move), pooled);
  move->release();
}

TEST(ActionEngine, TweenDrivesItsKeyOnADelegate) {
  Keep keep;
  TweenNode* n = keep(new TweenNode());
  n->release();
  ActionTween* t = keep(ActionTween::create(1, "width", 10, 20));
  t->startWithTarget(n);
  t->update(0);
  // The value runs linearly from 10 to 20: at 0.5 it is 10 + (20 - 10) * 0.5 = 15.
  t->update(0.5f);
  t->update(1);
  ASSERT_EQ(n->seen.size(), 3u);
  EXPECT_EQ(n->seen[1].first, "width");
  EXPECT_FLOAT_EQ(n->seen[0].second, 10);
  EXPECT_FLOAT_EQ(n->seen[1].second, 15);
  EXPECT_FLOAT_EQ(n->seen[2].second, 20);
  // Reversing swaps the two ends, so the way back starts at 20.
  EXPECT_EQ(t->reverse()->getFrom(), 20);
}

// --- across a restart of the script runtime ---------------------------------------

class ActionRestartTest : public HostTest {};

TEST_F(ActionRestartTest, ZzActionsWithScriptCallbacksOutliveTheirRuntimeSafely) {
  eval(R"(
    var calls = 0;
    var scene = new cc.Scene();
    cc.Director.getInstance().runWithScene(scene);
    var node = new cc.Node();
    scene.addChild(node);
    var mover = testActions.moveBy(100, 10, 0);
    mover.update = function () { calls++; };
    node.runAction(mover);
    node.runAction(cc.ActionFloat.create(100, 0, 1, function () { calls++; }));
    node.runAction(cc.RepeatForever.create(cc.Sequence.create(cc.DelayTime.create(0.01), cc.CallFunc.create(function () { calls++; }))));
    var offStage = new cc.Node();
    offStage.runAction(cc.CallFunc.create(function () { calls++; }));
  )");
  // Six frames of 1/60 s make 0.1 s. The two 100 s actions are nowhere near their end and call
  // back as they are stepped, and the 0.01 s delay is shorter than a frame, so the repeating
  // sequence adds calls of its own.
  testhost::step(6);
  {
    // The inner block ends this root before the restart: a rooted value must not outlive the
    // context it was made on.
    JS::RootedValue calls(cx(), eval("calls"));
    EXPECT_GE(calls.toNumber(), 10) << "every callback ran in the first runtime";
  }
  // Fetched once and read again after both restarts, so the test relies on the director keeping
  // this manager.
  ActionManager* manager = Director::getInstance()->getActionManager();
  // The four are the mover, the float action, the repeating sequence and the call on `offStage`.
  // That node never enters the running scene, so its action stays paused and is still waiting
  // here.
  EXPECT_GE(manager->getNumberOfRunningActions(), 4);

  // The runtime goes while the engine still runs the old scene's actions.
  TearDown();
  ScriptingCore::shared()->rebootEngine();
  SetUp();
  // These frames step actions whose script callbacks belonged to the runtime that is gone; they
  // must run without reaching into it.
  testhost::step(3);
  {
    // `typeof` gives "undefined" for a name that was never declared instead of throwing, so this
    // shows that the script runs in a new global.
    JS::RootedValue fresh(cx(), eval("typeof calls"));
    EXPECT_EQ(str(fresh), "undefined");
  }

  // A restart through the director ends every action of the old game.
  eval("__restartVM()");
  TearDown();
  // The fixture is down during this frame, because the restart that the script asked for has to be
  // complete before SetUp runs again.
  testhost::step();
  SetUp();
  EXPECT_EQ(manager->getNumberOfRunningActions(), 0);
  // Further frames must run normally with the old actions gone.
  testhost::step(2);
}

}  // namespace
