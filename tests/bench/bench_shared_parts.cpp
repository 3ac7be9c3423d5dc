// What a part that many holders share costs the host's links between script
// objects.
//   BM_ReleaseSequencesSharingAnAction/N: N cc.Sequence made from script, each
//     holding one cc.DelayTime made from script besides one of its own; the
//     sequences are dropped and collected (not timed), and the timed frame
//     gives their natives back: each composite hands the shared action to
//     the next one that still holds it. Linking costs O(1) per pair, so 8x
//     the sequences should cost at most 9x.
//   BM_LinkFactoryParts/N: N rich text custom elements made by create around
//     a node made from script (the element's script object made after it
//     took the node) and dropped.
// The timed bodies are kept out of line for `tools/bench_rounds.py
// --count-in`, e.g. `--count-in 'BM_ReleaseSequencesSharingAnAction/10000=releaseFrame'`.
// Run from tests/fixtures/game.
#include <benchmark/benchmark.h>
#include <js/GCAPI.h>

#include <string>

#include "base/CCRef.h"
#include "bench_support.h"
#include "test_host.h"

namespace {

// Runs a script that ends in `true`.
bool run(const std::string& text) { return benchsupport::scriptInt(text.c_str()) == 1; }

[[gnu::noinline]] void releaseFrame() { testhost::step(1); }

[[gnu::noinline]] bool makeParts(const std::string& text) { return run(text); }

void BM_ReleaseSequencesSharingAnAction(benchmark::State& state) {
  if (!testhost::start()) return state.SkipWithError("the host did not start");
  const std::string count = std::to_string(state.range(0));
  const int64_t live = cocos2d::Ref::liveObjectCount();
  for (auto _ : state) {
    state.PauseTiming();
    const bool made = run(R"(
      var benchShared = cc.DelayTime.create(1);
      var benchSequences = [];
      for (var i = 0; i < )" + count + R"(; i++)
        benchSequences.push(cc.Sequence.create(benchShared, cc.DelayTime.create(1)));
      true;
    )");
    if (!made) {
      state.SkipWithError("the set-up script failed");
      break;
    }
    testhost::step(1);
    run("benchSequences = null; benchShared = null; true;");
    JS_GC(testhost::cx());
    state.ResumeTiming();
    releaseFrame();
  }
  JS_GC(testhost::cx());
  testhost::step(2);
  if (cocos2d::Ref::liveObjectCount() > live + 100) state.SkipWithError("the objects were not released");
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReleaseSequencesSharingAnAction)->Arg(1250)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_LinkFactoryParts(benchmark::State& state) {
  if (!testhost::start()) return state.SkipWithError("the host did not start");
  const std::string count = std::to_string(state.range(0));
  const int64_t live = cocos2d::Ref::liveObjectCount();
  for (auto _ : state) {
    const bool made = makeParts(R"(
      (function () {
        for (var i = 0; i < )" + count + R"(; i++)
          ccui.RichElementCustomNode.create(1, { r: 255, g: 255, b: 255 }, 255, new cc.Node());
      })();
      true;
    )");
    if (!made) {
      state.SkipWithError("the script failed");
      break;
    }
    state.PauseTiming();
    JS_GC(testhost::cx());
    testhost::step(1);
    state.ResumeTiming();
  }
  JS_GC(testhost::cx());
  testhost::step(2);
  if (cocos2d::Ref::liveObjectCount() > live + 100) state.SkipWithError("the objects were not released");
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LinkFactoryParts)->Arg(1250)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
