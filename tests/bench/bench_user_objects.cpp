// What user objects cost a frame.
//   BM_SteadyFrame/<sprites>/<kind>: one frame of a scene of moving sprites
//     (each running a cc.RepeatForever of a cc.MoveBy), nothing else
//     happening. kind 0: no user objects; 1: one shared config node as every
//     sprite's user object; 2: eight shared ones, in turn; 3: one each. A
//     frame in which nothing was let go does no work for loops of user
//     objects: kinds 1 to 3 should cost what kind 0 costs.
//   BM_DropFrame/<sprites>/<kind>: a layer of that many such sprites with
//     user objects (kinds as above) is taken off the scene and dropped by
//     script: the collection that finds it, the frame that frees it and the
//     two frames after it are timed (its making is not). Linear in what was
//     dropped: 8,000 should cost at most 9 times what 1,000 cost.
// The timed bodies are kept out of line for `tools/bench_rounds.py
// --count-in` (`frameOnce`, `dropOnce`). Run from tests/fixtures/game.
#include <benchmark/benchmark.h>
#include <js/GCAPI.h>

#include <string>

#include "base/CCRef.h"
#include "bench_support.h"
#include "test_host.h"

namespace {

bool evaluateScript(const std::string& text) { return benchsupport::scriptInt(text.c_str()) == 1; }

void settleFrames() {
  JS_GC(testhost::cx());
  testhost::step(2);
}

// A layer of `sprites` moving sprites on a new running scene, with user
// objects of `kind`, kept in `benchLayer`.
std::string makeLayer(int64_t sprites, int64_t kind) {
  return R"(
    (function () {
      var director = cc.Director.getInstance();
      var scene = new cc.Scene();
      if (director.getRunningScene()) director.replaceScene(scene); else director.runWithScene(scene);
      var configs = [];
      for (var k = 0; k < 8; k++) {
        var config = new cc.Node();
        config.setTag(k);
        configs.push(config);
      }
      benchLayer = new cc.Layer();
      var kind = )" +
         std::to_string(kind) + R"(;
      for (var i = 0; i < )" +
         std::to_string(sprites) + R"(; i++) {
        var sprite = new cc.Sprite("res/crate.png");
        sprite.setPosition(i % 640, (i / 640) | 0);
        sprite.runAction(cc.RepeatForever.create(cc.MoveBy.create(1, {x: 1, y: 0})));
        if (kind === 1) sprite.setUserObject(configs[0]);
        else if (kind === 2) sprite.setUserObject(configs[i % 8]);
        else if (kind === 3) sprite.setUserObject(new cc.Node());
        benchLayer.addChild(sprite);
      }
      scene.addChild(benchLayer);
    })();
    true;
  )";
}

[[gnu::noinline]] void frameOnce() { testhost::step(1); }

void BM_SteadyFrame(benchmark::State& state) {
  if (!testhost::start()) return state.SkipWithError("the host did not start");
  if (!evaluateScript(makeLayer(state.range(0), state.range(1))))
    return state.SkipWithError("the set-up script failed");
  // What making left behind goes before the frames are timed.
  settleFrames();
  settleFrames();
  for (auto _ : state) frameOnce();
  state.SetItemsProcessed(state.iterations() * state.range(0));
  evaluateScript("benchLayer.removeFromParent(); benchLayer = null; true;");
  settleFrames();
}
BENCHMARK(BM_SteadyFrame)
    ->ArgsProduct({{2000, 16000}, {0, 1, 2, 3}})
    ->Unit(benchmark::kMillisecond);

[[gnu::noinline]] void dropOnce() {
  evaluateScript("benchLayer.removeFromParent(); benchLayer = null; true;");
  JS_GC(testhost::cx());
  testhost::step(3);
}

void BM_DropFrame(benchmark::State& state) {
  if (!testhost::start()) return state.SkipWithError("the host did not start");
  const int64_t live = cocos2d::Ref::liveObjectCount();
  for (auto _ : state) {
    state.PauseTiming();
    if (!evaluateScript(makeLayer(state.range(0), state.range(1)))) {
      state.SkipWithError("the set-up script failed");
      break;
    }
    settleFrames();
    state.ResumeTiming();
    dropOnce();
  }
  settleFrames();
  if (cocos2d::Ref::liveObjectCount() > live + 100) state.SkipWithError("the objects were not released");
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DropFrame)->ArgsProduct({{1000, 8000}, {1, 2, 3}})->Unit(benchmark::kMillisecond);

}  // namespace
