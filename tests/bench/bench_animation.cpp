// Eased moves and frame animations on 10,000 sprites, each action made from
// script; one iteration is the director's action manager update of one frame
// (items: action updates, so the per-action cost can be compared).
//   BM_UpdateMove: one cc.MoveBy per sprite (the unwrapped move, the baseline).
//   BM_UpdateEasedMove: one cc.EaseSineInOut around a cc.MoveBy per sprite.
//   BM_UpdateNativeEasedMove: the same eases made by the engine (no script
//     objects: no script-event check per action).
//   BM_UpdateAnimate: one cc.Animate per sprite (four frames of 0.05 s: a
//     new frame shown every third update; /iterations:36 runs three whole
//     rounds of the frames, the same work whatever the machine).
//   BM_UpdateAnimateSprites/<n>: the same on n sprites (10,000 and 80,000):
//     every frame of the one animation is shown by many sprites at once,
//     and taken and let go by a sprite each time it changes, so 80,000
//     should cost at most 9 times what 10,000 cost (/iterations:12: one
//     whole round of the frames).
//   BM_UpdateEasedMoveAndAnimate: both per sprite.
//   BM_FrameEasedMoveAndAnimate: the same, a whole director frame (scene
//     walk and quads included).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "2d/CCActionEase.h"
#include "2d/CCActionManager.h"
#include "2d/CCAnimation.h"
#include "2d/CCScene.h"
#include "2d/CCSprite.h"
#include "2d/CCSpriteFrame.h"
#include "base/CCDirector.h"
#include "renderer/CCTexture2D.h"
#include "test_host.h"

namespace {

using namespace cocos2d;

// Sprites of the scene being measured.
int g_sprites = 10000;

bool evaluate(const std::string& text) {
  JSContext* cx = testhost::cx();
  JS::RootedObject global(cx, testhost::global());
  JSAutoRealm realm(cx, global);
  JS::RootedValue result(cx);
  bool ok = testhost::evaluate(cx, text, "(bench)", &result);
  if (!ok) JS_ClearPendingException(cx);
  return ok;
}

// The shared cache's "bench" animation: four 16 x 16 frames of one 64 x 16
// texture, 0.05 s each, looped long enough for any run.
void cacheAnimation() {
  std::vector<unsigned char> pixels(64 * 16 * 4, 200);
  auto* texture = new Texture2D();
  texture->initWithData(pixels.data(), static_cast<ssize_t>(pixels.size()), Texture2D::PixelFormat::RGBA8888, 64, 16,
                        Size(64, 16));
  Vector<SpriteFrame*> frames;
  for (int i = 0; i < 4; ++i) frames.pushBack(SpriteFrame::createWithTexture(texture, Rect(i * 16.0f, 0, 16, 16)));
  texture->release();
  AnimationCache::getInstance()->addAnimation(Animation::createWithSpriteFrames(frames, 0.05f, 100000), "bench");
}

const char* const kMove = "s.runAction(cc.MoveBy.create(1000, {x: 100, y: 0}));";
const char* const kEasedMove = "s.runAction(cc.EaseSineInOut.create(cc.MoveBy.create(1000, {x: 100, y: 0})));";
const char* const kAnimate = "s.runAction(cc.Animate.create(anim));";

// The actions running on the children of the running scene (the game's
// own scene may keep actions of its own running elsewhere).
ssize_t runningOnScene() {
  auto* director = Director::getInstance();
  ssize_t count = 0;
  for (Node* child : director->getRunningScene()->getChildren())
    count += director->getActionManager()->getNumberOfRunningActionsInTarget(child);
  return count;
}

// A fresh scene of kSprites sprites showing the animation's first frame,
// each running what `perSprite` starts; false (skipped) unless
// `actionsPerSprite` actions per sprite run.
bool start(benchmark::State& state, const std::string& perSprite, int actionsPerSprite) {
  if (!testhost::start()) {
    state.SkipWithError("the host did not start");
    return false;
  }
  cacheAnimation();
  bool made = evaluate(std::string(R"(
    var benchScene = new cc.Scene();
    var director = cc.Director.getInstance();
    if (director.getRunningScene()) director.replaceScene(benchScene); else director.runWithScene(benchScene);
    var anim = cc.AnimationCache.getInstance().getAnimation("bench");
    var first = anim.getFrames()[0].getSpriteFrame();
    for (var i = 0; i < )") + std::to_string(g_sprites) + R"(; i++) {
      var s = new cc.Sprite();
      s.initWithSpriteFrame(first);
      s.setPosition(i % 100 * 10, (i / 100 | 0) * 7);
      benchScene.addChild(s);
      )" + perSprite + R"(
    }
    null;
  )");
  if (!made) {
    state.SkipWithError("set-up script failed");
    return false;
  }
  testhost::step(2);  // the scene enters; every action's clock starts
  if (runningOnScene() != static_cast<ssize_t>(actionsPerSprite) * g_sprites) {
    state.SkipWithError("the actions are not running");
    return false;
  }
  return true;
}

void finish(benchmark::State& state, int actionsPerSprite) {
  state.SetItemsProcessed(state.iterations() * int64_t(g_sprites) * actionsPerSprite);
  evaluate("benchScene.removeAllChildren(); benchScene = null; anim = first = s = null;");
  AnimationCache::getInstance()->removeAnimation("bench");
  testhost::step(2);
}

// One update of every running action (out of line: instruction counts
// take it alone, --count-in BM_UpdateAnimate=updateOnce).
__attribute__((noinline)) void updateOnce(ActionManager* manager) { manager->update(1.0f / 60); }

void runUpdates(benchmark::State& state, const std::string& perSprite, int actionsPerSprite) {
  if (!start(state, perSprite, actionsPerSprite)) return;
  auto* manager = Director::getInstance()->getActionManager();
  for (auto _ : state) updateOnce(manager);
  finish(state, actionsPerSprite);
}

void BM_UpdateMove(benchmark::State& state) { runUpdates(state, kMove, 1); }
BENCHMARK(BM_UpdateMove)->Unit(benchmark::kMillisecond);

void BM_UpdateEasedMove(benchmark::State& state) { runUpdates(state, kEasedMove, 1); }
BENCHMARK(BM_UpdateEasedMove)->Unit(benchmark::kMillisecond);

void BM_UpdateNativeEasedMove(benchmark::State& state) {
  if (!start(state, "", 0)) return;
  auto* director = Director::getInstance();
  for (Node* child : director->getRunningScene()->getChildren()) {
    if (dynamic_cast<Sprite*>(child)) child->runAction(EaseSineInOut::create(MoveBy::create(1000, Vec2(100, 0))));
  }
  testhost::step(1);
  auto* manager = director->getActionManager();
  if (runningOnScene() != g_sprites) state.SkipWithError("the actions are not running");
  for (auto _ : state) manager->update(1.0f / 60);
  finish(state, 1);
}
BENCHMARK(BM_UpdateNativeEasedMove)->Unit(benchmark::kMillisecond);

void BM_UpdateAnimate(benchmark::State& state) { runUpdates(state, kAnimate, 1); }
BENCHMARK(BM_UpdateAnimate)->Unit(benchmark::kMillisecond);
// Three whole rounds of the four frames (twelve updates each): every run
// starts a fresh scene, so its cost depends on where it stops; this one's
// does not (for instruction counts).
BENCHMARK(BM_UpdateAnimate)->Iterations(36)->Unit(benchmark::kMillisecond);

void BM_UpdateAnimateSprites(benchmark::State& state) {
  g_sprites = static_cast<int>(state.range(0));
  runUpdates(state, kAnimate, 1);
  g_sprites = 10000;
}
BENCHMARK(BM_UpdateAnimateSprites)->Arg(10000)->Arg(80000)->Unit(benchmark::kMillisecond);
// One whole round of the four frames each (for instruction counts).
BENCHMARK(BM_UpdateAnimateSprites)->Arg(10000)->Arg(80000)->Iterations(12)->Unit(benchmark::kMillisecond);

void BM_UpdateEasedMoveAndAnimate(benchmark::State& state) {
  runUpdates(state, std::string(kEasedMove) + kAnimate, 2);
}
BENCHMARK(BM_UpdateEasedMoveAndAnimate)->Unit(benchmark::kMillisecond);

// One director frame (out of line: --count-in BM_FrameEasedMoveAndAnimate=frameOnce
// counts the timed frames alone, not the set-up's).
__attribute__((noinline)) void frameOnce() { testhost::step(1); }

void BM_FrameEasedMoveAndAnimate(benchmark::State& state) {
  if (!start(state, std::string(kEasedMove) + kAnimate, 2)) return;
  for (auto _ : state) frameOnce();
  finish(state, 2);
}
BENCHMARK(BM_FrameEasedMoveAndAnimate)->Unit(benchmark::kMillisecond);
// Three whole rounds of the animation's frames (for instruction counts).
BENCHMARK(BM_FrameEasedMoveAndAnimate)->Iterations(36)->Unit(benchmark::kMillisecond);

}  // namespace
