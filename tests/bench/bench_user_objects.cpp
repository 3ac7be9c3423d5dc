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
//   BM_SceneFrame/<scene>/<kind>: one steady frame of a scene that draws
//     batches, widgets or labels, nothing on it moving or changing. scene 0:
//     2,000 sprites in a cc.SpriteBatchNode; 1: 1,000 ccui.Text; 2: 300
//     scale-9 ccui.Button with titles; 3: 2,000 ccui.Button; 4: 500 TTF
//     cc.Labels of one font; 5: 2,000 ccui.ImageView; 6: a ccui.ListView of
//     2,000 image items; 7: the same list with its inner container moving
//     up and down (an action). kind 0: no user object anywhere; 1: one user
//     object on a node that is not on the stage; 2: an edit box off the stage
//     with a script delegate. Drawing lets nothing go: kinds 1 and 2 should
//     cost what kind 0 costs.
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

// A scene of section `scene` (see above) on a new running scene, with the
// user objects of `kind` kept by script off the stage.
std::string makeScene(int64_t scene, int64_t kind) {
  return R"(
    (function () {
      var director = cc.Director.getInstance();
      var stage = new cc.Scene();
      if (director.getRunningScene()) director.replaceScene(stage); else director.runWithScene(stage);
      var kind = )" +
         std::to_string(kind) + R"(, which = )" + std::to_string(scene) + R"(;
      benchKept = null;
      if (kind === 1) {
        benchKept = new cc.Node();
        benchKept.setUserObject(new cc.Node());
      } else if (kind === 2) {
        benchKept = ccui.EditBox.create({ width: 120, height: 30 }, "res/button.png");
        benchKept.setDelegate({ editBoxReturn: function (box) {} });
      }
      var font = { fontFilePath: "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", fontSize: 18, outlineSize: 0,
                   glyphs: 0, customGlyphs: "", distanceFieldEnable: false };
      var place = function (node, i, columns) {
        node.setPosition(10 + (i % columns) * (940 / columns), 10 + ((i / columns) | 0) * 12 % 620);
        return node;
      };
      var i;
      if (which === 0) {
        var batch = new cc.SpriteBatchNode("res/crate.png", 2000);
        for (i = 0; i < 2000; i++) batch.addChild(place(new cc.Sprite(batch.getTexture()), i, 50));
        stage.addChild(batch);
      } else if (which === 1) {
        for (i = 0; i < 1000; i++) stage.addChild(place(new ccui.Text("T" + i, "Arial", 14), i, 25));
      } else if (which === 2) {
        for (i = 0; i < 300; i++) {
          var titled = ccui.Button.create("res/crate.png", "res/ship.png");
          titled.setScale9Enabled(true);
          titled.setTitleText("B" + i);
          titled.setContentSize(40, 20);
          stage.addChild(place(titled, i, 20));
        }
      } else if (which === 3) {
        for (i = 0; i < 2000; i++) stage.addChild(place(ccui.Button.create("res/crate.png"), i, 50));
      } else if (which === 4) {
        for (i = 0; i < 500; i++) stage.addChild(place(cc.Label.createWithTTF(font, "L" + i), i, 20));
      } else if (which === 5) {
        for (i = 0; i < 2000; i++) stage.addChild(place(new ccui.ImageView("res/crate.png"), i, 50));
      } else {
        var list = ccui.ListView.create();
        list.setContentSize(200, 600);
        list.setItemModel(new ccui.ImageView("res/crate.png"));
        for (i = 0; i < 2000; i++) list.pushBackDefaultItem();
        list.doLayout();
        stage.addChild(list);
        if (which === 7) {
          var up = cc.MoveBy.create(1, { x: 0, y: 300 });
          list.getInnerContainer().runAction(cc.RepeatForever.create(cc.Sequence.create(up, up.reverse())));
        }
      }
    })();
    true;
  )";
}

void BM_SceneFrame(benchmark::State& state) {
  if (!testhost::start()) return state.SkipWithError("the host did not start");
  if (!evaluateScript(makeScene(state.range(0), state.range(1))))
    return state.SkipWithError("the set-up script failed");
  settleFrames();
  settleFrames();
  for (auto _ : state) frameOnce();
  evaluateScript("benchKept = null; cc.Director.getInstance().replaceScene(new cc.Scene()); true;");
  settleFrames();
}
BENCHMARK(BM_SceneFrame)
    ->ArgsProduct({{0, 1, 2, 3, 4, 5, 6, 7}, {0, 1, 2}})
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
