#pragma once
// What the benchmark programs share: their main (in bench_main.cpp: runs the
// benchmarks, then stops the test host) and the two loops most of them time.
#include <benchmark/benchmark.h>

#include <jsapi.h>

#include <chrono>
#include <cstdint>
#include <functional>

namespace benchsupport {

// Times `bench.<name>(calls)` of the script global `bench` once per
// iteration; `prepared` says whether the host and the script are ready.
void callEach(benchmark::State& state, bool prepared, const char* name, int calls);

// Times evaluating `text` once per iteration (each handles `items` items).
void evaluateEach(benchmark::State& state, bool prepared, const char* text, const char* fileName, int64_t items);

// The value of a script expression as an int32 (booleans as 0 or 1), -1
// when it is neither or the evaluation failed.
int32_t scriptInt(const char* expression);
// An int32 global of the script, -1 when it is not one (cheap enough to read
// every frame).
int32_t scriptGlobal(const char* name);
// Steps frames until `done`; false after `limit` of real time.
bool stepUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(10));

// Times evaluating `start` once per iteration and then stepping frames until
// the script global `counter` reaches `trips` (network round trips, each
// handled by a script callback that starts the next).
void scriptRoundTrips(benchmark::State& state, bool prepared, const char* start, const char* counter, int trips);
// Major collections and their slices while installed: each slice is timed
// and handed on to the host's own slice callback.
struct CollectorSlices {
  int collections = 0;           // major collections that ended
  double longestSliceMs = 0;     // the longest slice
  double totalSliceMs = 0;       // all slices together
  double longestSliceCpuMs = 0;  // the most CPU time the main thread spent in one slice
  int slices = 0;                // slices that ended
  int slicesOver4Ms = 0;         // of them, those that took more than 4 ms (the host's budget)
  int slicesOver4MsCpu = 0;      // those in which the main thread spent more than 4 ms of CPU time
  void install(JSContext* cx);   // starts counting from zero
  void uninstall(JSContext* cx);
};

// The object under `name` on the test host's global, or null.
JSObject* globalObject(JSContext* cx, const char* name);
// The number under `name` on the test host's global, or -1.
double globalNumber(JSContext* cx, const char* name);

}  // namespace benchsupport
