// Cost of a screen of widgets.
//   BM_TouchOn200Buttons: one tap (began, ended) through the engine's input
//     road on a running scene holding 200 touchable ccui.Button widgets in a
//     20 x 10 grid; the dispatcher hit-tests them in scene-graph order and the
//     one under the touch relays began, ended and a click to script (and
//     switches its renderers to pressed and back).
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
  var benchMake = function (parent, titled) {
    var layout = ccui.Layout.create();
    layout.setContentSize(800, 400);
    parent.addChild(layout);
    for (var i = 0; i < 200; i++) {
      var b = ccui.Button.create("res/crate.png", "res/ship.png");
      b.setScale9Enabled(true);
      if (titled) b.setTitleText("B" + i);
      b.setContentSize(36, 36);
      b.setPositionType(1);
      b.setPositionPercent({ x: ((i % 20) + 0.5) / 20, y: (Math.floor(i / 20) + 0.5) / 10 });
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

static void BM_TouchOn200Buttons(benchmark::State& state) {
  if (!prepare()) return state.SkipWithError("the host did not start");
  JSContext* cx = testhost::cx();
  JS::RootedObject global(cx, testhost::global());
  JSAutoRealm realm(cx, global);
  double before = clicks(cx);
  // The middle of the button in column 10, row 5 (view coordinates, origin top left).
  float height = cocos2d::Director::getInstance()->getWinSize().height;
  for (auto _ : state) {
    intptr_t id = 1;
    float x = 525, y = height - 275;
    cocos2d::InputDispatch::handleTouchesBegin(1, &id, &x, &y);
    cocos2d::InputDispatch::handleTouchesEnd(1, &id, &x, &y);
  }
  if (clicks(cx) - before != static_cast<double>(state.iterations())) state.SkipWithError("clicks were missed");
  state.SetItemsProcessed(state.iterations() * kButtons);
}

static void createButtons(benchmark::State& state, const char* text) {
  benchsupport::evaluateEach(state, prepare(), text, "bench_ui", kButtons);
}

static void BM_Create200Buttons(benchmark::State& state) { createButtons(state, "benchMakeAndDrop(false)"); }
static void BM_Create200TitledButtons(benchmark::State& state) { createButtons(state, "benchMakeAndDrop(true)"); }

BENCHMARK(BM_TouchOn200Buttons);
BENCHMARK(BM_Create200Buttons);
BENCHMARK(BM_Create200TitledButtons);
