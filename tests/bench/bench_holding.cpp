// What holding costs the collector and the making of script objects.
//   BM_FullCollectionOfListItems/N: one full (non-incremental) collection
//     with a list view on the running scene holding N items, each a widget
//     with a click listener of its own. The walk that finds what the engine
//     holds looks at each object once: 16,000 items should cost at most five
//     times what 4,000 cost.
//   BM_MakeDelayTimes: 10,000 cc.DelayTime made from script and dropped
//     (the collection that frees them is not timed).
//   BM_MakeSequencesOnNodes: 10,000 nodes on the stage, each made from script
//     running a cc.Sequence of two cc.MoveBy (the set-up of a scene of moving
//     nodes; taking them down again is not timed).
//   BM_ReleaseSequencesSharingAnAction/<n>: n cc.Sequence made from script,
//     each of one script-made cc.DelayTime they all share and one of its
//     own, dropped: the collection that finds them and the frame that frees
//     them are timed (their making is not). Each sequence that goes hands
//     the shared action to the next, so 80,000 should cost at most 9 times
//     what 10,000 cost.
// The timed bodies are kept out of line for `tools/bench_rounds.py
// --count-in`, e.g. `--count-in 'BM_FullCollectionOfListItems/16000=collectOnce'`.
// Run from tests/fixtures/game.
#include <benchmark/benchmark.h>
#include <js/GCAPI.h>

#include <string>

#include "base/CCRef.h"
#include "bench_support.h"
#include "test_host.h"

namespace {

constexpr int kActions = 10000;

// Runs a script that ends in `true`.
bool evaluate(const std::string& text) { return benchsupport::scriptInt(text.c_str()) == 1; }

// Collects what was dropped and lets the autorelease pool give its last
// references back.
void settle() {
  JS_GC(testhost::cx());
  testhost::step(1);
}

[[gnu::noinline]] void collectOnce() {
  JSContext* cx = testhost::cx();
  JS::PrepareForFullGC(cx);
  JS::NonIncrementalGC(cx, JS::GCOptions::Normal, JS::GCReason::API);
}

[[gnu::noinline]] bool makeActions(const std::string& text) { return evaluate(text); }

void BM_FullCollectionOfListItems(benchmark::State& state) {
  if (!testhost::start()) return state.SkipWithError("the host did not start");
  const int64_t items = state.range(0);
  const bool made = evaluate(R"(
    var benchScene = new cc.Scene();
    var director = cc.Director.getInstance();
    if (director.getRunningScene()) director.replaceScene(benchScene); else director.runWithScene(benchScene);
    var benchClicks = 0;
    var benchList = ccui.ListView.create();
    benchList.setContentSize(200, 400);
    for (var i = 0; i < )" + std::to_string(items) + R"(; i++) {
      var item = new ccui.Widget();
      item.setContentSize(200, 20);
      item.addClickEventListener(function () { benchClicks++; });
      benchList.pushBackCustomItem(item);
    }
    benchScene.addChild(benchList);
    true;
  )");
  if (!made) return state.SkipWithError("the set-up script failed");
  testhost::step(2);
  settle();
  for (auto _ : state) collectOnce();
  state.SetItemsProcessed(state.iterations() * items);
  evaluate("benchScene.removeAllChildren(); benchScene = benchList = null;");
  testhost::step(2);
  settle();
}
BENCHMARK(BM_FullCollectionOfListItems)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);

// Times `perIteration`, then runs `after` (untimed) and collects.
void timedScript(benchmark::State& state, const std::string& perIteration, const char* after) {
  if (!testhost::start()) return state.SkipWithError("the host did not start");
  const int64_t live = cocos2d::Ref::liveObjectCount();
  for (auto _ : state) {
    if (!makeActions(perIteration)) {
      state.SkipWithError("the script failed");
      break;
    }
    state.PauseTiming();
    evaluate(after);
    settle();
    state.ResumeTiming();
  }
  settle();
  if (cocos2d::Ref::liveObjectCount() > live + 100) state.SkipWithError("the objects were not released");
  state.SetItemsProcessed(state.iterations() * int64_t(kActions));
}

void BM_MakeDelayTimes(benchmark::State& state) {
  timedScript(state,
              "(function () { for (var i = 0; i < " + std::to_string(kActions) +
                  "; i++) cc.DelayTime.create(1); })(); true;",
              "true;");
}
BENCHMARK(BM_MakeDelayTimes)->Unit(benchmark::kMillisecond);

[[gnu::noinline]] void releaseDropped(const char* drop) {
  evaluate(drop);
  settle();
}

void BM_ReleaseSequencesSharingAnAction(benchmark::State& state) {
  if (!testhost::start()) return state.SkipWithError("the host did not start");
  const int64_t n = state.range(0);
  const int64_t live = cocos2d::Ref::liveObjectCount();
  const std::string make = R"(
    var benchShared = cc.DelayTime.create(1);
    var benchSequences = [];
    for (var i = 0; i < )" + std::to_string(n) + R"(; i++)
      benchSequences.push(cc.Sequence.create(benchShared, cc.DelayTime.create(1)));
    true;
  )";
  for (auto _ : state) {
    state.PauseTiming();
    if (!evaluate(make)) {
      state.SkipWithError("the script failed");
      break;
    }
    settle();
    state.ResumeTiming();
    releaseDropped("benchSequences = benchShared = null; true;");
  }
  settle();
  if (cocos2d::Ref::liveObjectCount() > live + 100) state.SkipWithError("the objects were not released");
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ReleaseSequencesSharingAnAction)->Arg(10000)->Arg(80000)->Unit(benchmark::kMillisecond);

void BM_MakeSequencesOnNodes(benchmark::State& state) {
  timedScript(state, R"(
    var benchScene = new cc.Scene();
    var director = cc.Director.getInstance();
    if (director.getRunningScene()) director.replaceScene(benchScene); else director.runWithScene(benchScene);
    for (var i = 0; i < )" + std::to_string(kActions) + R"(; i++) {
      var node = new cc.Node();
      benchScene.addChild(node);
      node.runAction(cc.Sequence.create(cc.MoveBy.create(1000, {x: 100, y: 0}), cc.MoveBy.create(1000, {x: 0, y: 100})));
    }
    true;
  )",
              "benchScene.removeAllChildren(); benchScene = null; node = null; true;");
}
BENCHMARK(BM_MakeSequencesOnNodes)->Unit(benchmark::kMillisecond);

}  // namespace
