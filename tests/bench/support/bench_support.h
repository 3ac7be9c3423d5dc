#pragma once
// What the benchmark programs share: their main (in bench_main.cpp: runs the
// benchmarks, then stops the test host) and the two loops most of them time.
#include <benchmark/benchmark.h>

#include <jsapi.h>

#include <cstdint>

namespace benchsupport {

// Times `bench.<name>(calls)` of the script global `bench` once per
// iteration; `prepared` says whether the host and the script are ready.
void callEach(benchmark::State& state, bool prepared, const char* name, int calls);

// Times evaluating `text` once per iteration (each handles `items` items).
void evaluateEach(benchmark::State& state, bool prepared, const char* text, const char* fileName, int64_t items);

// The object under `name` on the test host's global, or null.
JSObject* globalObject(JSContext* cx, const char* name);
// The number under `name` on the test host's global, or -1.
double globalNumber(JSContext* cx, const char* name);

}  // namespace benchsupport
