/*
 * Shared loops and probes for benchmarks that drive the script engine through the test host. The
 * loop helpers take the caller's set-up result as a bool, so that set-up is over before timing
 * starts, and turn a failed script into a skipped benchmark. Round trips are started by a script
 * and then awaited by stepping frames while a script counter is polled. CollectorSlices measures
 * garbage collection by putting its own slice callback in front of the host's, with file-level
 * state shared between install, the callback and uninstall.
 */
#include "bench_support.h"

#include <js/GCAPI.h>
#include <jsapi.h>

#include <time.h>

#include <algorithm>

#include "test_host.h"

namespace benchsupport {

// Calls `bench[name](calls)` once per iteration; the script function does the repeating, so items
// are iterations times `calls`.
void callEach(benchmark::State& state, bool prepared, const char* name, int calls) {
  if (!prepared) return state.SkipWithError("the host did not start");
  JSContext* cx = testhost::cx();
  JS::RootedObject global(cx, testhost::global());
  JSAutoRealm realm(cx, global);
  JS::RootedValue benchValue(cx);
  if (!JS_GetProperty(cx, global, "bench", &benchValue) || !benchValue.isObject()) {
    JS_ClearPendingException(cx);
    return state.SkipWithError("the script has no bench object");
  }
  JS::RootedObject bench(cx, &benchValue.toObject());
  JS::RootedValueArray<1> argv(cx);
  argv[0].setInt32(calls);
  JS::RootedValue rval(cx);
  for (auto _ : state) {
    if (!JS_CallFunctionName(cx, bench, name, argv, &rval)) {
      JS_ClearPendingException(cx);
      state.SkipWithError("the loop failed");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * calls);
}

void evaluateEach(benchmark::State& state, bool prepared, const char* text, const char* fileName, int64_t items) {
  if (!prepared) return state.SkipWithError("the host did not start");
  JSContext* cx = testhost::cx();
  JS::RootedObject global(cx, testhost::global());
  JSAutoRealm realm(cx, global);
  JS::RootedValue rval(cx);
  for (auto _ : state) {
    if (!testhost::evaluate(cx, text, fileName, &rval)) return state.SkipWithError("the script failed");
  }
  state.SetItemsProcessed(state.iterations() * items);
}

// True gives 1 and false 0, which lets callers test conditions with `== 1`. A failed script, a
// fraction or any other type gives -1.
int32_t scriptInt(const char* expression) {
  JSContext* cx = testhost::cx();
  JS::RootedObject global(cx, testhost::global());
  JSAutoRealm realm(cx, global);
  JS::RootedValue v(cx);
  if (!testhost::evaluate(cx, expression, "bench", &v)) {
    JS_ClearPendingException(cx);
    return -1;
  }
  return v.isInt32() ? v.toInt32() : (v.isBoolean() ? v.toBoolean() : -1);
}

// Reads a property of the global object, so the counter has to be declared with `var`; a top-level
// `let` would read as undefined and give -1.
int32_t scriptGlobal(const char* name) {
  JSContext* cx = testhost::cx();
  JS::RootedObject global(cx, testhost::global());
  JSAutoRealm realm(cx, global);
  JS::RootedValue v(cx);
  if (!JS_GetProperty(cx, global, name, &v)) JS_ClearPendingException(cx);
  return v.isInt32() ? v.toInt32() : -1;
}

// The condition is tested before the clock, so one that already holds steps no frame, and one met
// during a frame that overruns the limit still succeeds.
bool stepUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  auto until = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    testhost::step();
  }
  return true;
}

// `start` must reset the counter: left at `trips` by the previous iteration, it would end the next
// wait at once.
void scriptRoundTrips(benchmark::State& state, bool prepared, const char* start, const char* counter, int trips) {
  if (!prepared) return state.SkipWithError("the peer or the host did not start");
  for (auto _ : state) {
    scriptInt(start);
    if (!stepUntil([&] { return scriptGlobal(counter) >= trips; })) return state.SkipWithError("no round trip");
  }
  state.SetItemsProcessed(state.iterations() * trips);
}

// The result is not rooted, so the caller roots it before anything that may collect. The caller
// also has to be in the global's realm already.
JSObject* globalObject(JSContext* cx, const char* name) {
  JS::RootedObject global(cx, testhost::global());
  JS::RootedValue v(cx);
  if (!JS_GetProperty(cx, global, name, &v) || !v.isObject()) return nullptr;
  return &v.toObject();
}

double globalNumber(JSContext* cx, const char* name) {
  JS::RootedObject global(cx, testhost::global());
  JS::RootedValue v(cx);
  return JS_GetProperty(cx, global, name, &v) && v.isNumber() ? v.toNumber() : -1;
}

namespace {

CollectorSlices* g_slices = nullptr;
JS::GCSliceCallback g_hostSliceCallback = nullptr;
std::chrono::steady_clock::time_point g_sliceStart;
double g_sliceCpuStart = 0;

// CPU time of the calling thread only: 2 s and 500,000,000 ns give 2500 ms.
double mainThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// A slice of 5 ms on the clock but 3 ms of CPU time counts as over 4 ms in the first tally only.
void timeSlice(JSContext* cx, JS::GCProgress progress, const JS::GCDescription& desc) {
  if (g_slices) {
    if (progress == JS::GC_CYCLE_END) ++g_slices->collections;
    if (progress == JS::GC_SLICE_BEGIN) {
      g_sliceStart = std::chrono::steady_clock::now();
      g_sliceCpuStart = mainThreadCpuMs();
    }
    if (progress == JS::GC_SLICE_END) {
      double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - g_sliceStart).count();
      g_slices->longestSliceMs = std::max(g_slices->longestSliceMs, ms);
      g_slices->totalSliceMs += ms;
      double cpu = mainThreadCpuMs() - g_sliceCpuStart;
      g_slices->longestSliceCpuMs = std::max(g_slices->longestSliceCpuMs, cpu);
      ++g_slices->slices;
      if (ms > 4) ++g_slices->slicesOver4Ms;
      if (cpu > 4) ++g_slices->slicesOver4MsCpu;
    }
  }
  if (g_hostSliceCallback) g_hostSliceCallback(cx, progress, desc);
}

}  // namespace

// The object must stay alive until uninstall, as the callback writes through a raw pointer to it.
// Installing twice in a row would save timeSlice as its own successor and recurse.
void CollectorSlices::install(JSContext* cx) {
  collections = 0;
  longestSliceMs = 0;
  totalSliceMs = 0;
  longestSliceCpuMs = 0;
  slices = 0;
  slicesOver4Ms = 0;
  slicesOver4MsCpu = 0;
  g_slices = this;
  g_hostSliceCallback = JS::SetGCSliceCallback(cx, timeSlice);
}

void CollectorSlices::uninstall(JSContext* cx) {
  JS::SetGCSliceCallback(cx, g_hostSliceCallback);
  g_hostSliceCallback = nullptr;
  g_slices = nullptr;
}

}  // namespace benchsupport
