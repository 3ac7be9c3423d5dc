// Cost of a screen of widgets.
//   BM_TouchOn200Buttons: one tap (began, ended) through the engine's input
//     road on a running scene holding 200 touchable ccui.Button widgets in a
//     20 x 10 grid; the dispatcher hit-tests them in scene-graph order and the
//     one under the touch relays began, ended and a click to script (and
//     switches its renderers to pressed and back).
//   BM_TouchOn1600Buttons: the same on a scene of its own holding 1,600 of
//     them (a 40 x 40 grid of smaller buttons): it should cost at most 9
//     times the 200. Run last: it replaces the shared scene.
//   BM_Create200Buttons: a script making 200 buttons (normal and pressed
//     images, scale-9), sizing them and laying them out in percent positions
//     inside a layout, then resizing the layout (every child follows).
//   BM_Create200TitledButtons: the same with a title on each button (a label
//     whose text is measured with its font).
// items/s is buttons per second.
#include <benchmark/benchmark.h>

#include "base/CCDirector.h"
#include "platform/CCInputDispatch.h"
#include "bench_support.h"
#include "test_host.h"

namespace {

constexpr int kButtons = 200;

const char* kSetup = R"(
  var benchClicks = 0;
  var benchScene = new cc.Scene();
  cc.Director.getInstance().runWithScene(benchScene);
  var benchMake = function (parent, titled, columns = 20, rows = 10) {
    var layout = ccui.Layout.create();
    layout.setContentSize(800, 400);
    parent.addChild(layout);
    for (var i = 0; i < columns * rows; i++) {
      var b = ccui.Button.create("res/crate.png", "res/ship.png");
      b.setScale9Enabled(true);
      if (titled) b.setTitleText("B" + i);
      b.setContentSize(36 * 20 / columns, 36 * 10 / rows);
      b.setPositionType(1);
      b.setPositionPercent({ x: ((i % columns) + 0.5) / columns, y: (Math.floor(i / columns) + 0.5) / rows });
      b.addTouchEventListener(function (sender, type) {});
      b.addClickEventListener(function (sender) { benchClicks++; });
      layout.addChild(b);
    }
    layout.setContentSize(1000, 500);
    return layout;
  };
  benchMake(benchScene, true);
  var benchMakeAndDrop = function (titled) { var node = new cc.Node(); benchMake(node, titled); };
)";

bool evaluate(JSContext* cx, const char* text, JS::MutableHandleValue rval) {
  return testhost::evaluate(cx, text, "bench_ui", rval);
}

bool prepare() { return testhost::prepareScript(kSetup, "bench_ui"); }

double clicks(JSContext* cx) {
  JS::RootedValue rval(cx);
  evaluate(cx, "benchClicks", &rval);
  return rval.isNumber() ? rval.toNumber() : -1;
}

}  // namespace

// Taps at (x, y) (GL points of the running scene), each of which should click
// one of `buttons` buttons.
static void tapButtons(benchmark::State& state, float x, float y, int buttons) {
  JSContext* cx = testhost::cx();
  JS::RootedObject global(cx, testhost::global());
  JSAutoRealm realm(cx, global);
  double before = clicks(cx);
  // View coordinates, origin top left.
  float height = cocos2d::Director::getInstance()->getWinSize().height;
  for (auto _ : state) {
    intptr_t id = 1;
    float viewX = x, viewY = height - y;
    cocos2d::InputDispatch::handleTouchesBegin(1, &id, &viewX, &viewY);
    cocos2d::InputDispatch::handleTouchesEnd(1, &id, &viewX, &viewY);
  }
  if (clicks(cx) - before != static_cast<double>(state.iterations())) state.SkipWithError("clicks were missed");
  state.SetItemsProcessed(state.iterations() * buttons);
}

static void BM_TouchOn200Buttons(benchmark::State& state) {
  if (!prepare()) return state.SkipWithError("the host did not start");
  // The middle of the button in column 10, row 5.
  tapButtons(state, 525, 275, kButtons);
}

// A running scene of its own with 1,600 titled buttons, once.
static bool prepareMany() {
  static bool made = false;
  if (made) return true;
  if (!prepare()) return false;
  JSContext* cx = testhost::cx();
  JS::RootedObject global(cx, testhost::global());
  JSAutoRealm realm(cx, global);
  JS::RootedValue rval(cx);
  made = evaluate(cx, R"(
    benchScene = new cc.Scene();
    cc.Director.getInstance().replaceScene(benchScene);
    benchMake(benchScene, true, 40, 40);
    null;
  )", &rval);
  testhost::step(2);  // the new scene enters, the old one goes
  return made;
}

static void BM_TouchOn1600Buttons(benchmark::State& state) {
  if (!prepareMany()) return state.SkipWithError("the buttons were not made");
  // The middle of the button in column 20, row 20 (cells of 25 x 12.5).
  tapButtons(state, 512.5f, 256.25f, 8 * kButtons);
}

static void createButtons(benchmark::State& state, const char* text) {
  benchsupport::evaluateEach(state, prepare(), text, "bench_ui", kButtons);
}

static void BM_Create200Buttons(benchmark::State& state) { createButtons(state, "benchMakeAndDrop(false)"); }
static void BM_Create200TitledButtons(benchmark::State& state) { createButtons(state, "benchMakeAndDrop(true)"); }

BENCHMARK(BM_TouchOn200Buttons);
BENCHMARK(BM_Create200Buttons);
BENCHMARK(BM_Create200TitledButtons);
BENCHMARK(BM_TouchOn1600Buttons);
