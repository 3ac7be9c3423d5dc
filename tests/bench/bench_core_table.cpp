// The core module's hand-written half.
//   BM_CoreAutoRegistration: jsb_core_auto_module_init's 266 class
//     registrations on a fresh namespace object (the reference).
//   BM_CoreManualTable: the whole hand-written table (jsb_core_manual_rows:
//     the four class definitions and the 157 rows) on the classes the
//     generated registration just made there, measured in the same run.
//   BM_GeneratePolygon512: jsb.AutoPolygon.generatePolygon's engine work on
//     a 512 x 512 sprite (a disc of radius 200): decode, trace, simplify,
//     triangulate; BM_GeneratePolygon512Traced the same without the decode.
#include <benchmark/benchmark.h>

#include "2d/CCAutoPolygon.h"
#include "jsb_cocos2dx_auto.h"
#include "jsb_cocos2dx_manual_auto.h"
#include "test_host.h"

namespace {

const char* kDisc = LORVENHALL_SOURCE_DIR "/tests/fixtures/game/res/poly_disc_512.png";

// A fresh object standing in for the global, with a "cc" that has the boot
// script's cc.Class (the registrations' extend text needs it).
JSObject* freshScope(JSContext* cx, JS::HandleObject global) {
  JS::RootedObject scope(cx, JS_NewPlainObject(cx));
  JS::RootedValue cc(cx), classValue(cx);
  JS_GetProperty(cx, global, "cc", &cc);
  JS::RootedObject realCc(cx, &cc.toObject());
  JS::RootedObject ccCopy(cx, JS_NewPlainObject(cx));
  JS_GetProperty(cx, realCc, "Class", &classValue);
  JS_SetProperty(cx, ccCopy, "Class", classValue);
  JS::RootedValue ccCopyValue(cx, JS::ObjectValue(*ccCopy));
  JS_SetProperty(cx, scope, "cc", ccCopyValue);
  return scope;
}

}  // namespace

// The prototype slots end up pointing at the last copy: the host's own
// objects are not used afterwards.
static void BM_CoreAutoRegistration(benchmark::State& state) {
  if (!testhost::start()) {
    state.SkipWithError("the host did not start");
    return;
  }
  JSContext* cx = testhost::cx();
  JS::RootedObject global(cx, testhost::global());
  JSAutoRealm realm(cx, global);
  JS::RootedObject scope(cx);
  for (auto _ : state) {
    state.PauseTiming();
    scope = freshScope(cx, global);
    state.ResumeTiming();
    jsb_core_auto_module_init(cx, scope);
  }
}
BENCHMARK(BM_CoreAutoRegistration)->Unit(benchmark::kMillisecond);

static void BM_CoreManualTable(benchmark::State& state) {
  if (!testhost::start()) {
    state.SkipWithError("the host did not start");
    return;
  }
  JSContext* cx = testhost::cx();
  JS::RootedObject global(cx, testhost::global());
  JSAutoRealm realm(cx, global);
  JS::RootedObject scope(cx);
  for (auto _ : state) {
    state.PauseTiming();
    scope = freshScope(cx, global);
    jsb_core_auto_module_init(cx, scope);
    state.ResumeTiming();
    if (!jsb_core_manual_rows(cx, scope)) {
      state.SkipWithError("a row could not be defined");
      break;
    }
  }
}
BENCHMARK(BM_CoreManualTable)->Unit(benchmark::kMillisecond);

static void BM_GeneratePolygon512(benchmark::State& state) {
  unsigned vertices = 0;
  for (auto _ : state) {
    cocos2d::PolygonInfo info = cocos2d::AutoPolygon::generatePolygon(kDisc);
    vertices = info.getVertCount();
    benchmark::DoNotOptimize(info);
  }
  state.counters["vertices"] = vertices;
  if (vertices == 0) state.SkipWithError("the image gave no polygon");
}
BENCHMARK(BM_GeneratePolygon512)->Unit(benchmark::kMillisecond);

static void BM_GeneratePolygon512Traced(benchmark::State& state) {
  cocos2d::AutoPolygon maker(kDisc);
  for (auto _ : state) benchmark::DoNotOptimize(maker.generateTriangles());
}
BENCHMARK(BM_GeneratePolygon512Traced)->Unit(benchmark::kMillisecond);
