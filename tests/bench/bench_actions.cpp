// Actions.
//   BM_FrameWithSequences: 10,000 nodes on the stage, each running a
//     Sequence of two moves; one iteration is one director frame.
//   BM_ManagerUpdateWithSequences: the same, timing only the director's
//     action manager update of the frame.
//   BM_ManagerUpdateWithNativeSequences: the same with sequences made by the
//     engine (no script objects: no script-event check per action).
//   BM_FrameWithoutActions: the same 10,000 nodes with no actions (the
//     baseline of the frame).
//   BM_CreateAndReleaseActions: 10,000 actions made from script
//     (cc.DelayTime.create), dropped, collected and given back to the engine.
//   BM_ManagerUpdateWithMoveAndRotate: 10,000 nodes each running one
//     cc.MoveBy and one cc.RotateBy made from script; the action manager
//     update of one frame (items: action updates).
//   BM_ManagerUpdateWithNativeMoveAndRotate: the same with the two actions
//     made by the engine (no script objects).
//   BM_ManagerUpdateWithoutActions: the action manager update of a frame of
//     the same nodes with no actions (its baseline).
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "2d/CCActionInterval.h"
#include "2d/CCActionManager.h"
#include "2d/CCScene.h"
#include "base/CCDirector.h"
#include "base/CCRef.h"
#include "test_host.h"

namespace {

constexpr int kNodes = 10000;

bool evaluate(const std::string& text) {
  JSContext* cx = testhost::cx();
  JS::RootedObject global(cx, testhost::global());
  JSAutoRealm realm(cx, global);
  JS::RootedValue result(cx);
  bool ok = testhost::evaluate(cx, text, "(bench)", &result);
  if (!ok) JS_ClearPendingException(cx);
  return ok;
}

// The script that starts each node's actions.
const char* const kSequence =
    "node.runAction(cc.Sequence.create(testActions.moveBy(1000, 100, 0), testActions.moveBy(1000, 0, 100)));";
const char* const kMoveAndRotate =
    "node.runAction(cc.MoveBy.create(1000, {x: 100, y: 0})); node.runAction(cc.RotateBy.create(1000, 360));";

// A fresh scene with kNodes children, each running what `perNode` starts.
bool setUpNodes(const char* perNode) {
  return evaluate(std::string(R"(
    var benchScene = new cc.Scene();
    var director = cc.Director.getInstance();
    if (director.getRunningScene()) director.replaceScene(benchScene); else director.runWithScene(benchScene);
    for (var i = 0; i < )") + std::to_string(kNodes) + R"(; i++) {
      var node = new cc.Node();
      benchScene.addChild(node);
      )" + perNode + R"(
    }
    null;
  )");
}

void tearDownNodes() {
  evaluate("benchScene.removeAllChildren(); benchScene = null;");
  testhost::step(2);
}

bool start(benchmark::State& state, const char* perNode, int actionsPerNode) {
  if (!testhost::start()) {
    state.SkipWithError("the host did not start");
    return false;
  }
  // Actions the host runs by itself (a fresh host has a few) are not the
  // benchmark's: only the ones its nodes add count.
  auto* manager = cocos2d::Director::getInstance()->getActionManager();
  const ssize_t before = manager->getNumberOfRunningActions();
  if (!setUpNodes(perNode)) {
    state.SkipWithError("set-up script failed");
    return false;
  }
  testhost::step(2);  // the scene enters; every action's clock starts
  if (manager->getNumberOfRunningActions() - before != static_cast<ssize_t>(actionsPerNode) * kNodes) {
    state.SkipWithError("the actions are not running");
    return false;
  }
  return true;
}

void BM_FrameWithSequences(benchmark::State& state) {
  if (!start(state, kSequence, 1)) return;
  for (auto _ : state) testhost::step(1);
  tearDownNodes();
}
BENCHMARK(BM_FrameWithSequences)->Unit(benchmark::kMillisecond);

void BM_ManagerUpdateWithSequences(benchmark::State& state) {
  if (!start(state, kSequence, 1)) return;
  auto* manager = cocos2d::Director::getInstance()->getActionManager();
  for (auto _ : state) manager->update(1.0f / 60);
  tearDownNodes();
}
BENCHMARK(BM_ManagerUpdateWithSequences)->Unit(benchmark::kMillisecond);

void BM_ManagerUpdateWithNativeSequences(benchmark::State& state) {
  if (!start(state, "", 0)) return;
  auto* director = cocos2d::Director::getInstance();
  for (cocos2d::Node* node : director->getRunningScene()->getChildren()) {
    node->runAction(cocos2d::Sequence::createWithTwoActions(cocos2d::MoveBy::create(1000, cocos2d::Vec2(100, 0)),
                                                            cocos2d::MoveBy::create(1000, cocos2d::Vec2(0, 100))));
  }
  testhost::step(1);
  auto* manager = director->getActionManager();
  if (manager->getNumberOfRunningActions() < kNodes) state.SkipWithError("the actions are not running");
  for (auto _ : state) manager->update(1.0f / 60);
  tearDownNodes();
}
BENCHMARK(BM_ManagerUpdateWithNativeSequences)->Unit(benchmark::kMillisecond);

void BM_FrameWithoutActions(benchmark::State& state) {
  if (!start(state, "", 0)) return;
  for (auto _ : state) testhost::step(1);
  tearDownNodes();
}
BENCHMARK(BM_FrameWithoutActions)->Unit(benchmark::kMillisecond);

void BM_CreateAndReleaseActions(benchmark::State& state) {
  if (!testhost::start()) {
    state.SkipWithError("the host did not start");
    return;
  }
  const std::string make = "(function () { for (var i = 0; i < " + std::to_string(kNodes) +
                           "; i++) cc.DelayTime.create(1); })(); null;";
  int64_t live = cocos2d::Ref::liveObjectCount();
  for (auto _ : state) {
    if (!evaluate(make)) {
      state.SkipWithError("the script failed");
      break;
    }
    JS_GC(testhost::cx());
    testhost::step(1);  // the pool gives the last references back
  }
  if (cocos2d::Ref::liveObjectCount() > live + 100) state.SkipWithError("actions were not released");
  state.SetItemsProcessed(state.iterations() * int64_t(kNodes));
}
BENCHMARK(BM_CreateAndReleaseActions)->Unit(benchmark::kMillisecond);

void BM_ManagerUpdateWithMoveAndRotate(benchmark::State& state) {
  if (!start(state, kMoveAndRotate, 2)) return;
  auto* manager = cocos2d::Director::getInstance()->getActionManager();
  for (auto _ : state) manager->update(1.0f / 60);
  state.SetItemsProcessed(state.iterations() * int64_t(2 * kNodes));
  tearDownNodes();
}
BENCHMARK(BM_ManagerUpdateWithMoveAndRotate)->Unit(benchmark::kMillisecond);

void BM_ManagerUpdateWithNativeMoveAndRotate(benchmark::State& state) {
  if (!start(state, "", 0)) return;
  auto* director = cocos2d::Director::getInstance();
  for (cocos2d::Node* node : director->getRunningScene()->getChildren()) {
    node->runAction(cocos2d::MoveBy::create(1000, cocos2d::Vec2(100, 0)));
    node->runAction(cocos2d::RotateBy::create(1000, 360));
  }
  testhost::step(1);
  auto* manager = director->getActionManager();
  if (manager->getNumberOfRunningActions() < 2 * kNodes) state.SkipWithError("the actions are not running");
  for (auto _ : state) manager->update(1.0f / 60);
  state.SetItemsProcessed(state.iterations() * int64_t(2 * kNodes));
  tearDownNodes();
}
BENCHMARK(BM_ManagerUpdateWithNativeMoveAndRotate)->Unit(benchmark::kMillisecond);

void BM_ManagerUpdateWithoutActions(benchmark::State& state) {
  if (!start(state, "", 0)) return;
  auto* manager = cocos2d::Director::getInstance()->getActionManager();
  for (auto _ : state) manager->update(1.0f / 60);
  tearDownNodes();
}
BENCHMARK(BM_ManagerUpdateWithoutActions)->Unit(benchmark::kMicrosecond);

}  // namespace
