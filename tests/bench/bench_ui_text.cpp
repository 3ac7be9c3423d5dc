// Cost of text widgets.
//   BM_Type10000Characters: 10,000 characters typed one by one into an
//     attached ccui.TextField through the engine's input road (the attached
//     input-method delegate, the inner field's delegate steps, the widget's
//     insert event relayed to a script listener), from an empty field.
// items/s is characters per second.
#include <benchmark/benchmark.h>

#include "platform/CCInputDispatch.h"
#include "test_host.h"

namespace {

constexpr int kCharacters = 10000;

const char* kSetup = R"(
  var benchInserts = 0;
  var benchTextScene = new cc.Scene();
  cc.Director.getInstance().runWithScene(benchTextScene);
  var benchField = ccui.TextField.create("Name", "Arial", 20);
  benchField.addEventListener(function (sender, type) { if (type === 2) benchInserts++; });
  benchTextScene.addChild(benchField);
)";

double evaluateNumber(JSContext* cx, const char* text) {
  JS::RootedValue rval(cx);
  if (!testhost::evaluate(cx, text, "bench_ui_text", &rval) || !rval.isNumber()) return -1;
  return rval.toNumber();
}

}  // namespace

static void BM_Type10000Characters(benchmark::State& state) {
  if (!testhost::prepareScript(kSetup, "bench_ui_text")) return state.SkipWithError("the host did not start");
  JSContext* cx = testhost::cx();
  JS::RootedObject global(cx, testhost::global());
  JSAutoRealm realm(cx, global);
  double inserts = 0;
  for (auto _ : state) {
    state.PauseTiming();
    evaluateNumber(cx, "benchField.setString(''); benchField.attachWithIME(); benchInserts = 0");
    state.ResumeTiming();
    for (int i = 0; i < kCharacters; ++i) cocos2d::InputDispatch::handleCharacter('a' + i % 26);
    state.PauseTiming();
    inserts = evaluateNumber(cx, "benchInserts === benchField.getStringLength() ? benchInserts : -1");
    state.ResumeTiming();
  }
  if (inserts != kCharacters) state.SkipWithError("characters were lost");
  state.SetItemsProcessed(state.iterations() * kCharacters);
}
BENCHMARK(BM_Type10000Characters)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  testhost::stop();
  return 0;
}
