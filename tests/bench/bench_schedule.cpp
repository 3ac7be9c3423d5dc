// Script schedules.
//   BM_ScheduledNodesFrame: 10,000 nodes, each with a script function
//     scheduled every frame; one iteration steps 100 frames. Items are
//     scheduled calls, so items/s compares with BM_PlainScriptCall.
//   BM_PlainScriptCall: the same script function called 10,000 times from
//     native code with JS_CallFunctionValue, 100 times per iteration.
//   BM_RestartWithAllModules: one restart through the director (teardown of
//     the runtime, its schedules included, and a launch with every module).
#include <benchmark/benchmark.h>
#include <js/CallAndConstruct.h>
#include <js/CompilationAndEvaluation.h>
#include <js/SourceText.h>

#include <string>

#include "ScriptingCore.h"
#include "base/CCDirector.h"
#include "jsb_schedule_wrapper.h"
#include "test_host.h"

namespace {

// Both script-call cases multiply these two: 10,000 * 100 = 1,000,000 calls per iteration, so
// their items/s stand for the same amount of work.
constexpr int kNodes = 10000;
constexpr int kFrames = 100;

// `result` must be rooted by the caller. When the script throws, the exception is cleared here, so
// the next call into the engine does not start with it pending; the caller sees only false.
bool evaluate(const std::string& text, JS::MutableHandleValue result) {
  JSContext* cx = testhost::cx();
  JS::RootedObject global(cx, testhost::global());
  JSAutoRealm realm(cx, global);
  bool ok = testhost::evaluate(cx, text, "(bench)", result);
  if (!ok) JS_ClearPendingException(cx);
  return ok;
}

// Google Benchmark may run a case more than once, and this script with it: `var benchTicks = 0`
// restarts the count, and a scene that is already running is replaced, since runWithScene is for
// the first one.
const std::string kSetUp = std::string(R"(
  var benchTicks = 0;
  function benchTick(dt) { benchTicks++; }
  var benchScene = new cc.Scene();
  var director = cc.Director.getInstance();
  if (director.getRunningScene()) director.replaceScene(benchScene); else director.runWithScene(benchScene);
  var benchNodes = [];
  for (var i = 0; i < )") + std::to_string(kNodes) + R"(; i++) {
    var node = new cc.Node();
    node.schedule(benchTick);
    node.resume();  // ticking without being on the stage
    benchNodes.push(node);
  }
  benchTick;
)";

void BM_ScheduledNodesFrame(benchmark::State& state) {
  if (!testhost::start()) {
    state.SkipWithError("the host did not start");
    return;
  }
  JS::RootedValue ignored(testhost::cx());
  if (!evaluate(kSetUp, &ignored)) {
    state.SkipWithError("set-up script failed");
    return;
  }
  testhost::step(2);  // the scene enters; every timer's clock starts
  for (auto _ : state) testhost::step(kFrames);
  JS::RootedValue ticks(testhost::cx());
  evaluate("benchTicks", &ticks);
  // The bound is one iteration's worth, 1,000,000 ticks, so the extra ticks of the two frames
  // before the loop do not matter. isNumber also turns away a read that gave no number.
  if (!ticks.isNumber() || ticks.toNumber() < double(kNodes) * kFrames) state.SkipWithError("the nodes did not tick");
  state.SetItemsProcessed(state.iterations() * int64_t(kNodes) * kFrames);
  // The rate is frames per second and kInvert turns it over: 1,000 frames in 2 s are 500 per
  // second, shown as 0.002.
  state.counters["s_per_frame"] =
      benchmark::Counter(double(state.iterations()) * kFrames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  // Without this the nodes would go on ticking in the frames of whatever case runs next.
  evaluate("benchNodes.forEach(function (n) { n.unscheduleAllCallbacks(); }); benchNodes = []; null", &ignored);
  testhost::step(1);
}
BENCHMARK(BM_ScheduledNodesFrame)->Unit(benchmark::kMillisecond);

void BM_PlainScriptCall(benchmark::State& state) {
  if (!testhost::start()) {
    state.SkipWithError("the host did not start");
    return;
  }
  JSContext* cx = testhost::cx();
  JS::RootedValue fn(cx);
  // The parentheses make this a function expression, so the script's value is the function itself,
  // ready to be called through `fn`.
  if (!evaluate("var benchTicks = 0; (function benchTick(dt) { benchTicks++; })", &fn)) {
    state.SkipWithError("set-up script failed");
    return;
  }
  JS::RootedObject global(cx, testhost::global());
  // The realm has to be entered before JS_NewPlainObject, which allocates in the context's current
  // realm.
  JSAutoRealm realm(cx, global);
  JS::RootedObject thisObj(cx, JS_NewPlainObject(cx));
  JS::RootedValue arg(cx, JS::DoubleValue(1.0 / 60));
  JS::RootedValue rval(cx);
  for (auto _ : state) {
    for (int i = 0; i < kNodes * kFrames; ++i) {
      if (!JS_CallFunctionValue(cx, thisObj, fn, JS::HandleValueArray(arg), &rval)) {
        state.SkipWithError("the call failed");
        break;
      }
    }
  }
  state.SetItemsProcessed(state.iterations() * int64_t(kNodes) * kFrames);
}
BENCHMARK(BM_PlainScriptCall)->Unit(benchmark::kMillisecond);

void BM_RestartWithAllModules(benchmark::State& state) {
  if (!testhost::start()) {
    state.SkipWithError("the host did not start");
    return;
  }
  auto* director = cocos2d::Director::getInstance();
  for (auto _ : state) {
    // The work itself falls in the mainLoop call that follows, so the two are timed together.
    director->restart();
    director->mainLoop(1.0f / 60);  // reset, script event 11, teardown, launch
  }
  if (!ScriptingCore::shared()->isRunning()) state.SkipWithError("no runtime after the restart");
}
BENCHMARK(BM_RestartWithAllModules)->Unit(benchmark::kMillisecond);

}  // namespace
