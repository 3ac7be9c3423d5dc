// Cost of the node bindings.
//   BM_EmptyCalls: a native that does nothing, called kNodes times per
//     iteration with two numbers (the cost of a call from script).
//   BM_Frame*: one script frame over kNodes nodes of a tree: each node's
//     position updated through the hand-written setPosition (two numbers or a
//     point record) or the generated setPositionX/setPositionY; items/s is
//     calls/s, to compare with BM_EmptyCalls. BM_FrameGetPosition reads
//     each node's position (a point record made per call).
//   BM_TreeCreateRelease: kNodes nodes made by the script constructor and
//     added to a root, then removed, dropped and collected; items/s is nodes/s.
//   BM_NativeRefsOfOneOwner: 100,000 native references of one owner
//     registered and withdrawn through jsb; items/s is operations/s.
//   BM_WrapperMemory: the memory kNodes node wrappers take, per node: the
//     collector's heap (the script objects with their finalize hooks) and
//     the native heap (engine node, proxy record and registry entries).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstring>

#include "js/GCAPI.h"
#include "test_host.h"

namespace {

constexpr int kNodes = 10000;

bool bench_empty(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgsFromVp(argc, vp).rval().setUndefined();
  return true;
}

const char* kSetup = R"(
  var nodeBench = (function () {
    var root = new cc.Node();
    var nodes = [];
    for (var i = 0; i < 10000; i++) {
      var n = new cc.Node();
      root.addChild(n);
      nodes.push(n);
    }
    root.onEnter();
    var t = 0;
    var kept = null;
    var refTargets = null;
    return {
      empty: function () { for (var i = 0; i < nodes.length; i++) __nodeBench.empty(i, t); },
      setPosition: function () {
        t += 1;
        for (var i = 0; i < nodes.length; i++) nodes[i].setPosition(i, t);
      },
      setPositionPoint: function () {
        t += 1;
        for (var i = 0; i < nodes.length; i++) nodes[i].setPosition({ x: i, y: t });
      },
      getPosition: function () {
        var sum = 0;
        for (var i = 0; i < nodes.length; i++) sum += nodes[i].getPosition().x;
        return sum;
      },
      setPositionXY: function () {
        t += 1;
        for (var i = 0; i < nodes.length; i++) { nodes[i].setPositionX(i); nodes[i].setPositionY(t); }
      },
      build: function () {
        var tree = new cc.Node();
        for (var i = 0; i < 10000; i++) tree.addChild(new cc.Node());
        tree.removeAllChildren();
      },
      keep: function () {
        kept = [];
        for (var i = 0; i < 10000; i++) kept.push(new cc.Node());
      },
      drop: function () { kept = null; },
      // Native references of one owner: 100,000 registered, then withdrawn
      // in the same order (the boot scripts' bookkeeping alone).
      refs: function () {
        var owner = {};
        var targets = refTargets || (refTargets = Array.from({ length: 100000 }, function () { return {}; }));
        for (var i = 0; i < targets.length; i++) jsb.registerNativeRef(owner, targets[i]);
        for (var j = 0; j < targets.length; j++) jsb.unregisterNativeRef(owner, targets[j]);
      },
    };
  })();
)";

bool defineNatives(JSContext* cx, JS::HandleObject global) {
  JS::RootedObject holder(cx, JS_NewPlainObject(cx));
  return holder && JS_DefineFunction(cx, holder, "empty", bench_empty, 2, 0) &&
         JS_DefineProperty(cx, global, "__nodeBench", holder, 0);
}

bool prepare() { return testhost::prepareScript(kSetup, "bench_node", defineNatives); }

bool call(JSContext* cx, const char* name) {
  JS::RootedObject global(cx, testhost::global());
  JS::RootedValue benchValue(cx);
  if (!JS_GetProperty(cx, global, "nodeBench", &benchValue) || !benchValue.isObject()) return false;
  JS::RootedObject bench(cx, &benchValue.toObject());
  JS::RootedValue rval(cx);
  if (JS_CallFunctionName(cx, bench, name, JS::HandleValueArray::empty(), &rval)) return true;
  JS_ClearPendingException(cx);
  return false;
}

void runFrame(benchmark::State& state, const char* name, int callsPerNode) {
  if (!prepare()) {
    state.SkipWithError("the host did not start");
    return;
  }
  JSContext* cx = testhost::cx();
  JS::RootedObject global(cx, testhost::global());
  JSAutoRealm realm(cx, global);
  for (auto _ : state) {
    if (!call(cx, name)) {
      state.SkipWithError("the script failed");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * kNodes * callsPerNode);
}

}  // namespace

static void BM_EmptyCalls(benchmark::State& s) { runFrame(s, "empty", 1); }
static void BM_FrameSetPositionTwoNumbers(benchmark::State& s) { runFrame(s, "setPosition", 1); }
static void BM_FrameSetPositionPoint(benchmark::State& s) { runFrame(s, "setPositionPoint", 1); }
static void BM_FrameSetPositionXY(benchmark::State& s) { runFrame(s, "setPositionXY", 2); }
static void BM_FrameGetPosition(benchmark::State& s) { runFrame(s, "getPosition", 1); }
BENCHMARK(BM_EmptyCalls)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameSetPositionTwoNumbers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameSetPositionPoint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameSetPositionXY)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameGetPosition)->Unit(benchmark::kMillisecond);

static void BM_TreeCreateRelease(benchmark::State& state) {
  if (!prepare()) {
    state.SkipWithError("the host did not start");
    return;
  }
  JSContext* cx = testhost::cx();
  JS::RootedObject global(cx, testhost::global());
  JSAutoRealm realm(cx, global);
  for (auto _ : state) {
    if (!call(cx, "build")) {
      state.SkipWithError("the script failed");
      break;
    }
    // Release: the wrappers die in a full collection, their natives with
    // them once the frame's autorelease pool drains.
    JS_GC(cx, JS::GCReason::API);
    testhost::step(1);
  }
  state.SetItemsProcessed(state.iterations() * kNodes);
}
BENCHMARK(BM_TreeCreateRelease)->Unit(benchmark::kMillisecond);

// items/s is references registered and withdrawn per second.
static void BM_NativeRefsOfOneOwner(benchmark::State& state) {
  runFrame(state, "refs", 20);  // 100,000 = 10 * kNodes, each registered and withdrawn
}
BENCHMARK(BM_NativeRefsOfOneOwner)->Unit(benchmark::kMillisecond);

static void BM_WrapperMemory(benchmark::State& state) {
  if (!prepare()) {
    state.SkipWithError("the host did not start");
    return;
  }
  JSContext* cx = testhost::cx();
  JS::RootedObject global(cx, testhost::global());
  JSAutoRealm realm(cx, global);
  double gcPerNode = 0, mallocPerNode = 0;
  for (auto _ : state) {
    JS_GC(cx, JS::GCReason::API);
    testhost::step(1);
    uint32_t gcBefore = JS_GetGCParameter(cx, JSGC_BYTES);
    size_t mallocBefore = mallinfo2().uordblks;
    if (!call(cx, "keep")) {
      state.SkipWithError("the script failed");
      break;
    }
    JS_GC(cx, JS::GCReason::API);  // only what the kept nodes hold remains
    uint32_t gcAfter = JS_GetGCParameter(cx, JSGC_BYTES);
    size_t mallocAfter = mallinfo2().uordblks;
    gcPerNode = (static_cast<double>(gcAfter) - gcBefore) / kNodes;
    mallocPerNode = (static_cast<double>(mallocAfter) - static_cast<double>(mallocBefore)) / kNodes;
    call(cx, "drop");
  }
  state.counters["gc_bytes_per_node"] = gcPerNode;
  state.counters["native_bytes_per_node"] = mallocPerNode;
}
BENCHMARK(BM_WrapperMemory)->Iterations(3)->Unit(benchmark::kMillisecond);
