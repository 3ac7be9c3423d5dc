// Cost of long lists.
//   BM_ListView1000Layout: laying out a vertical list view of 1,000 items
//     (the items margin changes each time, so every item moves and the inner
//     container is resized).
//   BM_ListView1000Fill: a script filling a list view with 1,000 clones of
//     its item model and laying it out.
//   BM_ListView1000InertiaFrame: one director frame of the running scene
//     while that list scrolls on by inertia after a flick through the
//     engine's input road (a new flick, untimed, whenever it comes to rest).
// items/s is list items per second.
#include <benchmark/benchmark.h>

#include "base/CCDirector.h"
#include "platform/CCInputDispatch.h"
#include "bench_support.h"
#include "test_host.h"

namespace {

constexpr int kItems = 1000;

const char* kSetup = R"(
  var benchScene = new cc.Scene();
  cc.Director.getInstance().runWithScene(benchScene);
  var benchModel = new ccui.Widget();
  benchModel.setContentSize(200, 30);
  var benchFill = function () {
    var list = ccui.ListView.create();
    list.setContentSize(200, 400);
    list.setItemModel(benchModel);
    for (var i = 0; i < 1000; i++) list.pushBackDefaultItem();
    list.doLayout();
    return list;
  };
  var benchList = benchFill();
  benchScene.addChild(benchList);
  var benchMargin = 0;
  var benchRelayout = function () {
    benchMargin = 1 - benchMargin;
    benchList.setItemsMargin(benchMargin);
    benchList.doLayout();
  };
  var benchScrolling = function () { return benchList.getInnerContainerPosition().y; };
)";

bool evaluate(JSContext* cx, const char* text, JS::MutableHandleValue rval) {
  return testhost::evaluate(cx, text, "bench_ui_lists", rval);
}

bool prepare() { return testhost::prepareScript(kSetup, "bench_ui_lists"); }

double containerY(JSContext* cx) {
  JS::RootedValue rval(cx);
  evaluate(cx, "benchScrolling()", &rval);
  return rval.isNumber() ? rval.toNumber() : 0;
}

// A quick upward drag over the list (view coordinates, origin top left):
// one move a frame, then the touch ends.
void flick() {
  float height = cocos2d::Director::getInstance()->getWinSize().height;
  intptr_t id = 1;
  float x = 100, y = height - 50;
  cocos2d::InputDispatch::handleTouchesBegin(1, &id, &x, &y);
  for (int i = 0; i < 3; ++i) {
    testhost::step(1);
    y -= 60;
    cocos2d::InputDispatch::handleTouchesMove(1, &id, &x, &y);
  }
  cocos2d::InputDispatch::handleTouchesEnd(1, &id, &x, &y);
}

}  // namespace

// Runs `text` once per iteration, a list of kItems items each time.
static void runEach(benchmark::State& state, const char* text) {
  benchsupport::evaluateEach(state, prepare(), text, "bench_ui_lists", kItems);
}

static void BM_ListView1000Layout(benchmark::State& state) { runEach(state, "benchRelayout()"); }

static void BM_ListView1000Fill(benchmark::State& state) { runEach(state, "benchFill(); undefined"); }

static void BM_ListView1000InertiaFrame(benchmark::State& state) {
  if (!prepare()) return state.SkipWithError("the host did not start");
  JSContext* cx = testhost::cx();
  JS::RootedObject global(cx, testhost::global());
  JSAutoRealm realm(cx, global);
  JS::RootedValue rval(cx);
  evaluate(cx, "benchList.jumpToTop()", &rval);
  double last = containerY(cx);
  int still = 0;
  int64_t moving = 0;
  for (auto _ : state) {
    testhost::step(1);
    state.PauseTiming();
    double now = containerY(cx);
    if (now != last) ++moving;
    still = now == last ? still + 1 : 0;
    last = now;
    if (still > 1) {
      // At rest (or at the end): back to the top and flick again.
      evaluate(cx, "benchList.jumpToTop()", &rval);
      flick();
      last = containerY(cx);
      still = 0;
    }
    state.ResumeTiming();
  }
  // The share of the timed frames in which the list moved.
  state.counters["moving"] = static_cast<double>(moving) / static_cast<double>(state.iterations());
  state.SetItemsProcessed(state.iterations() * kItems);
}

BENCHMARK(BM_ListView1000Layout);
BENCHMARK(BM_ListView1000Fill);
BENCHMARK(BM_ListView1000InertiaFrame);
