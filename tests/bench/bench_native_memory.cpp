// What a game keeps when it drops, every frame, objects whose native memory
// is made after their wrapper (text textures, render targets made by the
// constructor form, recorded vertices), without ever asking for a
// collection; and how long the frames around the host's collections take.
// Needs a display (Xvfb's software GL under xvfb-run, whose textures live in
// the process) and is skipped without one. Each loop runs 1,800 frames of
// 1/60 s, each finished with glFinish (see bench_scene_memory.cpp).
//   BM_FloatingLabels: five cc.LabelTTF.create(text, "Arial", 64) a frame,
//     each removed by its own MoveBy + RemoveSelf after 0.2 s.
//   BM_ConstructedRenderTextures: new cc.RenderTexture(1024, 768) dropped
//     each frame.
//   BM_DrawNodeDots: a new cc.DrawNode() of 2,000 dots dropped each frame.
//   BM_DroppedNodes: a scene of 100 sprites; 2,000 new cc.Node() dropped
//     each frame.
// Counters: rss_600_MB and rss_1800_MB, the resident size at frames 600 and
// 1,800 (as /proc/self/statm gives it: free pages malloc keeps count);
// rss_range_MB, its highest less its lowest between them (sampled
// every 30 frames); longest_frame_ms and frames_over_33ms from frame 60 on,
// and the same of the frames in which the collector ran a slice
// (longest_slice_frame_ms, slice_frames_over_33ms); longest_frame_cpu_ms and
// longest_slice_frame_cpu_ms, the same in the main thread's CPU time (which
// leaves out what other processes took on a loaded machine);
// collections, the major collections that ran; longest_slice_ms, the
// longest slice of them, and longest_slice_cpu_ms, the most CPU time the
// main thread spent in one (the rest of a slice it waits for the
// collector's helper threads or for a core); slices, the slices that ran,
// slices_over_4ms those longer than the host's 4 ms budget, and
// slices_over_4ms_cpu those in which the main thread spent more than 4 ms of
// CPU time.
#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <benchmark/benchmark.h>

#include <time.h>
#include <unistd.h>

#include <cstdio>

#include <algorithm>
#include <chrono>
#include <string>

#include "bench_support.h"
#include "test_host.h"

namespace {

constexpr int kFrames = 1800;
constexpr int kWindowStart = 600;

const char* const kSetup = R"JS(
var bench = {
  director: cc.Director.getInstance(),
  n: 0,
  fresh() {
    const scene = new cc.Scene();
    if (this.director.getRunningScene()) this.director.replaceScene(scene);
    else this.director.runWithScene(scene);
    this.scene = scene;
  },
  labels() {
    for (let i = 0; i < 5; i++) {
      const label = cc.LabelTTF.create("+" + (++this.n * 10), "Arial", 64);
      label.setPosition(100 + i * 150, 300);
      this.scene.addChild(label);
      label.runAction(cc.Sequence.create(cc.MoveBy.create(0.2, { x: 0, y: 80 }), cc.RemoveSelf.create()));
    }
  },
  renderTexture() {
    const canvas = new cc.RenderTexture(1024, 768);
    canvas.setPosition(512, 384);
  },
  dots() {
    const node = new cc.DrawNode();
    for (let i = 0; i < 2000; i++) node.drawDot({ x: i % 800, y: (i * 7) % 600 }, 3, { r: 255, g: 200, b: 0, a: 255 });
  },
  sprites() {
    for (let i = 0; i < 100; i++) {
      const sprite = new cc.Sprite("images/quad.png");
      sprite.setPosition((i % 10) * 80 + 40, Math.floor(i / 10) * 60 + 30);
      this.scene.addChild(sprite);
    }
  },
  nodes() {
    for (let i = 0; i < 2000; i++) {
      const node = new cc.Node();
      node.setPosition(i, i);
    }
  },
};
)JS";

// The main thread's CPU time in ms: frames timed by it leave out the time
// other processes of a loaded machine took the core.
double threadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// The resident size as the game sees it (/proc/self/statm, without the
// malloc_trim of testhost::residentBytes, which would give back free pages
// that the next frames fault in again), in MB.
double residentMB() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

bool call(JSContext* cx, const char* name) {
  JS::RootedObject bench(cx, benchsupport::globalObject(cx, "bench"));
  JS::RootedValue rval(cx);
  if (bench && JS_CallFunctionName(cx, bench, name, JS::HandleValueArray::empty(), &rval)) return true;
  JS_ClearPendingException(cx);
  return false;
}

// Runs kFrames frames, calling `bench.<perFrame>()` before each, in a fresh
// scene prepared by `bench.<prepare>()` (if any) after a collection that
// clears what earlier loops left.
void frameLoop(benchmark::State& state, const char* perFrame, const char* prepare = nullptr) {
  if (!testhost::benchWindow("bench_native_memory")) {
    state.SkipWithError("no display: run under xvfb-run");
    return;
  }
  if (!testhost::prepareScript(kSetup, "bench_native_memory.js")) {
    state.SkipWithError("the host did not start");
    return;
  }
  JSContext* cx = testhost::cx();
  JS::RootedObject global(cx, testhost::global());
  JSAutoRealm realm(cx, global);
  JS::RootedValue rval(cx);
  if (!call(cx, "fresh") || (prepare && !call(cx, prepare))) {
    state.SkipWithError("the script failed");
    return;
  }
  testhost::step(2);
  testhost::evaluate(cx, "garbageCollect();", "bench_native_memory", &rval);
  benchsupport::CollectorSlices slices;
  slices.install(cx);
  double longest = 0, longestCollecting = 0, atStart = 0, atEnd = 0, lowest = 1e30, highest = 0;
  double longestCpu = 0, longestCollectingCpu = 0;
  int over = 0, overCollecting = 0;
  bool failed = false;
  for (auto _ : state) {
    for (int f = 1; f <= kFrames && !failed; ++f) {
      auto start = std::chrono::steady_clock::now();
      double slicedBefore = slices.totalSliceMs;
      double cpuStart = threadCpuMs();
      failed = !call(cx, perFrame);
      testhost::step(1);
      glFinish();
      double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      double cpu = threadCpuMs() - cpuStart;
      if (f >= 60) {
        longest = std::max(longest, ms);
        longestCpu = std::max(longestCpu, cpu);
        if (slices.totalSliceMs > slicedBefore) longestCollectingCpu = std::max(longestCollectingCpu, cpu);
        if (ms > 1000.0 / 30) ++over;
        if (slices.totalSliceMs > slicedBefore) {
          longestCollecting = std::max(longestCollecting, ms);
          if (ms > 1000.0 / 30) ++overCollecting;
        }
      }
      if (f >= kWindowStart && f % 30 == 0) {
        double mb = residentMB();
        if (f == kWindowStart) atStart = mb;
        if (f == kFrames) atEnd = mb;
        lowest = std::min(lowest, mb);
        highest = std::max(highest, mb);
      }
    }
  }
  slices.uninstall(cx);
  if (failed) {
    state.SkipWithError("the script failed");
    return;
  }
  call(cx, "fresh");
  testhost::step(2);
  testhost::evaluate(cx, "garbageCollect();", "bench_native_memory", &rval);
  state.counters["rss_600_MB"] = atStart;
  state.counters["rss_1800_MB"] = atEnd;
  state.counters["rss_range_MB"] = highest - lowest;
  state.counters["longest_frame_ms"] = longest;
  state.counters["frames_over_33ms"] = over;
  state.counters["longest_slice_frame_ms"] = longestCollecting;
  state.counters["slice_frames_over_33ms"] = overCollecting;
  state.counters["longest_frame_cpu_ms"] = longestCpu;
  state.counters["longest_slice_frame_cpu_ms"] = longestCollectingCpu;
  state.counters["collections"] = slices.collections;
  state.counters["longest_slice_ms"] = slices.longestSliceMs;
  state.counters["longest_slice_cpu_ms"] = slices.longestSliceCpuMs;
  state.counters["slices"] = slices.slices;
  state.counters["slices_over_4ms"] = slices.slicesOver4Ms;
  state.counters["slices_over_4ms_cpu"] = slices.slicesOver4MsCpu;
}

void BM_FloatingLabels(benchmark::State& state) { frameLoop(state, "labels"); }
BENCHMARK(BM_FloatingLabels)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ConstructedRenderTextures(benchmark::State& state) { frameLoop(state, "renderTexture"); }
BENCHMARK(BM_ConstructedRenderTextures)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_DrawNodeDots(benchmark::State& state) { frameLoop(state, "dots"); }
BENCHMARK(BM_DrawNodeDots)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_DroppedNodes(benchmark::State& state) { frameLoop(state, "nodes", "sprites"); }
BENCHMARK(BM_DroppedNodes)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
