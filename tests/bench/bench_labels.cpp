// Labels and menus through the bindings, in the real host.
//   BM_TtfLabelCreate: cc.Label.createWithTTF of a short text (DejaVu Sans,
//     24 px) called from script; the fonts are cached after the first call.
//   BM_TtfLabelSetString/<n>: setString of an n-character text on a TTF
//     label, alternating two texts so that every call lays the text out
//     (n = 12 and 1,000; the long text wraps at 400 px).
//   BM_ShrinkLabelSetString/<n>: setString on a TTF label of overflow SHRINK
//     in a 200 x 40 box, alternating two texts of n characters that do not
//     fit at the label's size (24 px) so that every call searches for the
//     size that fits (n = 40 and 400, wrapping at the box's width);
//     "letter_h" the height of the first letter of the first text as laid
//     out, "lines" its lines.
//   BM_MenuFrame100Items: one frame (director step) of a running scene with
//     a menu of 100 sprite items in a 10 x 10 grid while a touch that went
//     down on an item moves across the grid (one move per frame, the item
//     under the touch changing every move).
//   BM_SystemFontOutlineToggle: 600 frames of the running scene with a
//     system-font label ("Arial", 40 px, two lines) whose outline is turned
//     on (enableOutline, 4 px) and off (disableEffect) in turns, one change
//     a frame, each frame drawn into a window and finished with glFinish
//     (skipped without a display: run under xvfb-run); counters
//     p50_frame_ms and frames_over_33ms (wall-clock). Its frame is
//     toggleFrame, so that its instructions can be counted alone:
//       tools/bench_rounds.py bin/bench_labels BM_SystemFontOutlineToggle BM_SystemFontOutlineToggle --instructions
//         --count-in BM_SystemFontOutlineToggle=toggleFrame --env LP_NUM_THREADS=0
// Each script-side iteration also drains the autorelease pool every 256
// iterations (a frame step) so that created labels do not pile up.
#include <benchmark/benchmark.h>

#include <GL/glew.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "platform/CCInputDispatch.h"
#include "test_host.h"

namespace {

const char* kSetup = R"(
  var benchConfig = { fontFilePath: "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", fontSize: 24, outlineSize: 0,
                      glyphs: 0, customGlyphs: "", distanceFieldEnable: false };
  function benchCreate() { return cc.Label.createWithTTF(benchConfig, "Score: 12345"); }
  var benchLabel = cc.Label.createWithTTF(benchConfig, "");
  benchLabel.setMaxLineWidth(400);
  var benchShort = ["Score: 12345", "Score: 12346"];
  var benchLong = ["", ""];
  for (var i = 0; i < 1000; i++) {
    benchLong[0] += "abcdefghij klmnopq"[i % 18];
    benchLong[1] += "ABCDEFGHIJ KLMNOPQ"[i % 18];
  }
  var benchFlip = 0;
  function benchSetShort() { benchLabel.setString(benchShort[benchFlip ^= 1]); }
  function benchSetLong() { benchLabel.setString(benchLong[benchFlip ^= 1]); }
  var benchShrinkLabel = cc.Label.createWithTTF(benchConfig, "");
  benchShrinkLabel.setOverflow(2);  // SHRINK
  benchShrinkLabel.setDimensions(200, 40);
  var benchShrinkTexts = [];
  function benchShrinkSetup(n) {
    benchShrinkTexts = ["", ""];
    for (var i = 0; i < n; i++) {
      benchShrinkTexts[0] += "Shrink the words to fit "[i % 24];
      benchShrinkTexts[1] += "SHRINK THE WORDS TO FIT "[i % 24];
    }
  }
  function benchSetShrink() { benchShrinkLabel.setString(benchShrinkTexts[benchFlip ^= 1]); }
  var benchScene = new cc.Scene();
  cc.Director.getInstance().runWithScene(benchScene);
  var benchActivations = 0;
  var benchItems = [];
  for (var i = 0; i < 100; i++) {
    var normal = new cc.Node(), selected = new cc.Node();
    normal.setContentSize(40, 30);
    selected.setContentSize(40, 30);
    var item = new cc.MenuItemSprite();
    item.initWithNormalSprite(normal, selected, null, function () { benchActivations++; });
    benchItems.push(item);
  }
  var benchMenu = new cc.Menu();
  benchMenu.initWithArray(benchItems);
  benchMenu.alignItemsInColumns(10, 10, 10, 10, 10, 10, 10, 10, 10, 10);
  benchScene.addChild(benchMenu);
  var benchToggled = null, benchOutlined = false;
  function benchToggleStart() {
    benchToggled = cc.Label.createWithSystemFont("Hello\nWorld", "Arial", 40);
    benchToggled.setPosition(300, 300);
    benchScene.addChild(benchToggled);
  }
  function benchToggle() {
    if ((benchOutlined = !benchOutlined)) benchToggled.enableOutline({ r: 0, g: 0, b: 255, a: 255 }, 4);
    else benchToggled.disableEffect();
  }
  function benchToggleEnd() { benchToggled.removeFromParent(); benchToggled = null; }
  function benchItemView(i) {
    var p = benchItems[i].getPosition(), size = cc.Director.getInstance().getWinSize();
    return [size.width / 2 + p.x, size.height / 2 - p.y];
  }
)";

bool prepare() { return testhost::prepareScript(kSetup, "bench_labels"); }

void callLoop(benchmark::State& state, const char* function) {
  if (!prepare()) {
    state.SkipWithError("the host did not start");
    return;
  }
  JSContext* cx = testhost::cx();
  JS::RootedObject global(cx, testhost::global());
  JSAutoRealm realm(cx, global);
  JS::RootedValue rval(cx);
  long n = 0;
  for (auto _ : state) {
    if (!JS_CallFunctionName(cx, global, function, JS::HandleValueArray::empty(), &rval)) {
      state.SkipWithError("the script call failed");
      break;
    }
    if ((++n & 255) == 0) testhost::step();
  }
}

// The view position of item `i` of the bench menu.
void itemView(JSContext* cx, JS::HandleObject global, int i, float* x, float* y) {
  JS::RootedValue rval(cx);
  testhost::evaluate(cx, "benchItemView(" + std::to_string(i) + ")", "bench_labels", &rval);
  JS::RootedObject pair(cx, &rval.toObject());
  JS::RootedValue v(cx);
  JS_GetElement(cx, pair, 0, &v);
  *x = static_cast<float>(v.toNumber());
  JS_GetElement(cx, pair, 1, &v);
  *y = static_cast<float>(v.toNumber());
}

// One frame of the toggle loop: the outline turned on or off, the frame drawn and finished.
__attribute__((noinline)) bool toggleFrame(JSContext* cx, JS::HandleObject global) {
  JS::RootedValue rval(cx);
  if (!JS_CallFunctionName(cx, global, "benchToggle", JS::HandleValueArray::empty(), &rval)) return false;
  testhost::step();
  glFinish();
  return true;
}

}  // namespace

static void BM_TtfLabelCreate(benchmark::State& state) { callLoop(state, "benchCreate"); }

static void BM_TtfLabelSetString(benchmark::State& state) {
  callLoop(state, state.range(0) == 12 ? "benchSetShort" : "benchSetLong");
}

static void BM_ShrinkLabelSetString(benchmark::State& state) {
  if (!prepare()) {
    state.SkipWithError("the host did not start");
    return;
  }
  JSContext* cx = testhost::cx();
  JS::RootedValue rval(cx);
  {
    JS::RootedObject global(cx, testhost::global());
    JSAutoRealm realm(cx, global);
    testhost::evaluate(cx, "benchShrinkSetup(" + std::to_string(state.range(0)) + ")", "bench_labels", &rval);
  }
  callLoop(state, "benchSetShrink");
  JS::RootedObject global(cx, testhost::global());
  JSAutoRealm realm(cx, global);
  testhost::evaluate(cx, "benchShrinkLabel.setString(benchShrinkTexts[0])", "bench_labels", &rval);
  if (testhost::evaluate(cx, "benchShrinkLabel.getLetter(0).getContentSize().height", "bench_labels", &rval) &&
      rval.isNumber())
    state.counters["letter_h"] = rval.toNumber();
  if (testhost::evaluate(cx, "benchShrinkLabel.getStringNumLines()", "bench_labels", &rval) && rval.isNumber())
    state.counters["lines"] = rval.toNumber();
}

static void BM_MenuFrame100Items(benchmark::State& state) {
  if (!prepare()) {
    state.SkipWithError("the host did not start");
    return;
  }
  JSContext* cx = testhost::cx();
  JS::RootedObject global(cx, testhost::global());
  JSAutoRealm realm(cx, global);
  float xs[100], ys[100];
  for (int i = 0; i < 100; ++i) itemView(cx, global, i, &xs[i], &ys[i]);
  intptr_t id = 1;
  cocos2d::InputDispatch::handleTouchesBegin(1, &id, &xs[0], &ys[0]);
  int at = 0;
  for (auto _ : state) {
    at = (at + 1) % 100;
    cocos2d::InputDispatch::handleTouchesMove(1, &id, &xs[at], &ys[at]);
    testhost::step();
  }
  cocos2d::InputDispatch::handleTouchesCancel(1, &id, &xs[at], &ys[at]);
}

static void BM_SystemFontOutlineToggle(benchmark::State& state) {
  if (!testhost::benchWindow("bench_labels")) {
    state.SkipWithError("no display: run under xvfb-run");
    return;
  }
  if (!prepare()) {
    state.SkipWithError("the host did not start");
    return;
  }
  JSContext* cx = testhost::cx();
  JS::RootedObject global(cx, testhost::global());
  JSAutoRealm realm(cx, global);
  JS::RootedValue rval(cx);
  testhost::evaluate(cx, "benchToggleStart()", "bench_labels", &rval);
  std::vector<double> frames;
  bool failed = false;
  for (auto _ : state) {
    for (int f = 0; f < 600 && !failed; ++f) {
      auto start = std::chrono::steady_clock::now();
      failed = !toggleFrame(cx, global);
      frames.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
  }
  testhost::evaluate(cx, "benchToggleEnd()", "bench_labels", &rval);
  if (failed || frames.empty()) {
    state.SkipWithError("the script call failed");
    return;
  }
  state.counters["frames_over_33ms"] =
      static_cast<double>(std::count_if(frames.begin(), frames.end(), [](double ms) { return ms > 1000.0 / 30; }));
  std::nth_element(frames.begin(), frames.begin() + frames.size() / 2, frames.end());
  state.counters["p50_frame_ms"] = frames[frames.size() / 2];
}

BENCHMARK(BM_TtfLabelCreate);
BENCHMARK(BM_TtfLabelSetString)->Arg(12)->Arg(1000);
BENCHMARK(BM_ShrinkLabelSetString)->Arg(40)->Arg(400);
BENCHMARK(BM_MenuFrame100Items);
// Last: its window's GL context stays current for whatever runs after it.
BENCHMARK(BM_SystemFontOutlineToggle)->Iterations(1)->Unit(benchmark::kMillisecond);
