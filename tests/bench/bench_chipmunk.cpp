// Cost of the cp bindings.
//   BM_Empty: a native that does nothing (the cost of a call from script).
//   BM_CpVneg, BM_CpVadd: generated free functions reading and making vector
//     records; BM_HandVadd: a hand-written native doing the same conversions.
//   BM_BodyGetPosition: a generated method (receiver lookup, class check,
//     record made); BM_HandGetPosition: its hand-written twin.
//   BM_Step1000FromScript / BM_Step1000InCpp: one step of a space of 1,000
//     falling circles on a ground, from script (with the step's guard) and
//     with the library called directly.
//   BM_RestingStepPreSolveScript / BM_RestingStepNoHandler: one step of 1,000
//     circles resting on a ground, with a pre-solve handler in script (called
//     for every contact) and with no handler.
//   BM_MakeDropCollect/N: N bodies, each with a circle shape, made from
//     script and dropped, then a full collection (which frees them): the cost
//     per structure stays flat as N grows (items: bodies; instructions:
//     --count-in BM_MakeDropCollect/N=makeDropCollectOnce).
//   BM_FreeSpaces/N: N spaces made from script (not timed), dropped and
//     collected: freeing one visits only its own members, so the time grows
//     with N alone. BM_FreeSpacesAfterBodies/N: the same after 500,000
//     bodies and shapes were made and collected (once per process): the
//     slots of gone structures are used again and never walked.
// The call benchmarks run script loops of kCalls calls; items/s is calls/s.
#include <benchmark/benchmark.h>
#include <chipmunk/chipmunk.h>

#include "jsb_chipmunk_auto.h"
#include "jsb_cp_records.h"
#include "jsb_cstruct_class.h"
#include "bench_support.h"
#include "test_host.h"

namespace {

constexpr int kCalls = 1000;
constexpr int kBodies = 1000;

bool bench_empty(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgsFromVp(argc, vp).rval().setUndefined();
  return true;
}

bool hand_vadd(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  if (argc != 2) return false;
  cpVect a, b;
  bool ok = jsval_to_cpVect(cx, args[0], &a);
  ok = jsval_to_cpVect(cx, args[1], &b) && ok;
  if (!ok) return false;
  args.rval().set(jsb_make_cpVect(cx, cpvadd(a, b)));
  return true;
}

bool hand_getPosition(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  if (argc != 0 || !args.thisv().isObject()) return false;
  CStructProxy* proxy = jsb_cstruct_proxy_of(&args.thisv().toObject());
  if (!proxy || !proxy->handle) return false;
  args.rval().set(jsb_make_cpVect(cx, cpBodyGetPosition(static_cast<cpBody*>(proxy->handle))));
  return true;
}

const char* kSetup = R"(
  var a = { x: 1, y: 2 }, b = { x: 3, y: 4 };
  var body = new cp.Body(1, 1);
  var world = new cp.Space();
  world.setGravity({ x: 0, y: -100 });
  world.addShape(new cp.SegmentShape(world.getStaticBody(), { x: -10000, y: 0 }, { x: 10000, y: 0 }, 0));
  for (var i = 0; i < 1000; i++) {
    var ball = world.addBody(new cp.Body(1, cp.momentForCircle(1, 0, 5, { x: 0, y: 0 })));
    ball.setPosition({ x: (i % 100) * 12, y: 10 + Math.floor(i / 100) * 12 });
    world.addShape(new cp.CircleShape(ball, 5, { x: 0, y: 0 }));
  }
  function restingWorld(withHandler) {
    var space = new cp.Space();
    space.setGravity({ x: 0, y: -100 });
    var ground = new cp.SegmentShape(space.getStaticBody(), { x: -100000, y: 0 }, { x: 100000, y: 0 }, 0);
    ground.setCollisionType(2);
    space.addShape(ground);
    for (var i = 0; i < 1000; i++) {
      var ball = space.addBody(new cp.Body(1, cp.momentForCircle(1, 0, 5, { x: 0, y: 0 })));
      ball.setPosition({ x: i * 12, y: 5 });
      space.addShape(new cp.CircleShape(ball, 5, { x: 0, y: 0 })).setCollisionType(1);
    }
    if (withHandler) space.addCollisionHandler(1, 2, null, function (arb, sp) { return true; }, null, null);
    for (var k = 0; k < 60; k++) space.step(1 / 60);
    return space;
  }
  var restingPre = restingWorld(true), restingPlain = restingWorld(false);
  var bench = {
    restingPre: function () { restingPre.step(1 / 60); },
    restingPlain: function () { restingPlain.step(1 / 60); },
    empty: function (n) { for (var i = 0; i < n; i++) __bench.empty(a, b); },
    vneg: function (n) { for (var i = 0; i < n; i++) cp.vneg(a); },
    vadd: function (n) { for (var i = 0; i < n; i++) cp.vadd(a, b); },
    handVadd: function (n) { for (var i = 0; i < n; i++) __bench.vadd(a, b); },
    getPosition: function (n) { for (var i = 0; i < n; i++) body.getPosition(); },
    handGetPosition: function (n) { for (var i = 0; i < n; i++) body.__handGetPosition(); },
    step: function () { world.step(1 / 60); },
    spaces: null,
    makeSpaces: function (n) {
      this.spaces = [];
      for (var i = 0; i < n; i++) this.spaces.push(new cp.Space());
    },
    dropSpaces: function () {
      this.spaces = null;
      __bench.gc();
    },
    churnBodies: function (n) {
      for (var i = 0; i < n; i += 50000) {
        for (var k = 0; k < 50000; k++) new cp.CircleShape(new cp.Body(1, 1), 1, { x: 0, y: 0 });
        __bench.gc();
      }
    },
    makeDropCollect: function (n) {
      for (var i = 0; i < n; i++) new cp.CircleShape(new cp.Body(1, 1), 1, { x: 0, y: 0 });
      __bench.gc();
    },
  };
)";

bool bench_gc(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS_GC(cx);
  JS::CallArgsFromVp(argc, vp).rval().setUndefined();
  return true;
}

bool defineNatives(JSContext* cx, JS::HandleObject global) {
  JS::RootedObject natives(cx, JS_NewPlainObject(cx));
  JS::RootedObject bodyProto(cx, jsb_cstruct_proto_cp_Body);
  return natives && JS_DefineFunction(cx, natives, "empty", bench_empty, 2, 0) &&
         JS_DefineFunction(cx, natives, "vadd", hand_vadd, 2, 0) && JS_DefineFunction(cx, natives, "gc", bench_gc, 0, 0) &&
         JS_DefineProperty(cx, global, "__bench", natives, 0) &&
         JS_DefineFunction(cx, bodyProto, "__handGetPosition", hand_getPosition, 0, 0);
}

bool prepare() { return testhost::prepareScript(kSetup, "bench_chipmunk", defineNatives); }

void runLoop(benchmark::State& state, const char* name, int calls) {
  benchsupport::callEach(state, prepare(), name, calls);
}

// The same world as the script's, made and stepped in C++.
struct NativeWorld {
  cpSpace* space = cpSpaceNew();
  NativeWorld() {
    cpSpaceSetGravity(space, cpv(0, -100));
    cpSpaceAddShape(space, cpSegmentShapeNew(cpSpaceGetStaticBody(space), cpv(-10000, 0), cpv(10000, 0), 0));
    for (int i = 0; i < kBodies; ++i) {
      cpBody* body = cpSpaceAddBody(space, cpBodyNew(1, cpMomentForCircle(1, 0, 5, cpvzero)));
      cpBodySetPosition(body, cpv((i % 100) * 12, 10 + (i / 100) * 12));
      cpSpaceAddShape(space, cpCircleShapeNew(body, 5, cpvzero));
    }
  }
  ~NativeWorld() {
    cpSpaceEachShape(space, [](cpShape* shape, void* s) {
      cpSpaceAddPostStepCallback(static_cast<cpSpace*>(s), [](cpSpace* sp, void* key, void*) {
        cpSpaceRemoveShape(sp, static_cast<cpShape*>(key));
        cpShapeFree(static_cast<cpShape*>(key));
      }, shape, nullptr);
    }, space);
    cpSpaceEachBody(space, [](cpBody* body, void* s) {
      cpSpaceAddPostStepCallback(static_cast<cpSpace*>(s), [](cpSpace* sp, void* key, void*) {
        cpSpaceRemoveBody(sp, static_cast<cpBody*>(key));
        cpBodyFree(static_cast<cpBody*>(key));
      }, body, nullptr);
    }, space);
    cpSpaceFree(space);
  }
};

}  // namespace

static void BM_Empty(benchmark::State& s) { runLoop(s, "empty", kCalls); }
static void BM_CpVneg(benchmark::State& s) { runLoop(s, "vneg", kCalls); }
static void BM_CpVadd(benchmark::State& s) { runLoop(s, "vadd", kCalls); }
static void BM_HandVadd(benchmark::State& s) { runLoop(s, "handVadd", kCalls); }
static void BM_BodyGetPosition(benchmark::State& s) { runLoop(s, "getPosition", kCalls); }
static void BM_HandGetPosition(benchmark::State& s) { runLoop(s, "handGetPosition", kCalls); }
static void BM_Step1000FromScript(benchmark::State& s) { runLoop(s, "step", 1); }
static void BM_RestingStepPreSolveScript(benchmark::State& s) { runLoop(s, "restingPre", 1); }
static void BM_RestingStepNoHandler(benchmark::State& s) { runLoop(s, "restingPlain", 1); }
// One round of bench.makeDropCollect (out of line: instruction counts take
// it alone).
__attribute__((noinline)) static bool makeDropCollectOnce(JSContext* cx, JS::HandleObject bench,
                                                          JS::HandleValueArray argv) {
  JS::RootedValue rval(cx);
  return JS_CallFunctionName(cx, bench, "makeDropCollect", argv, &rval);
}
static void BM_MakeDropCollect(benchmark::State& state) {
  if (!prepare()) return state.SkipWithError("the host did not start");
  JSContext* cx = testhost::cx();
  JS::RootedObject global(cx, testhost::global());
  JSAutoRealm realm(cx, global);
  JS::RootedObject bench(cx, benchsupport::globalObject(cx, "bench"));
  JS::RootedValueArray<1> argv(cx);
  argv[0].setInt32(static_cast<int32_t>(state.range(0)));
  for (auto _ : state) {
    if (!bench || !makeDropCollectOnce(cx, bench, argv)) {
      JS_ClearPendingException(cx);
      state.SkipWithError("the round failed");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
// Calls bench[name](arg) (arg < 0: none); false when it failed.
static bool callBench(JSContext* cx, JS::HandleObject bench, const char* name, int arg) {
  JS::RootedValueArray<1> argv(cx);
  argv[0].setInt32(arg);
  JS::RootedValue rval(cx);
  bool ok = arg < 0 ? JS_CallFunctionName(cx, bench, name, JS::HandleValueArray::empty(), &rval)
                    : JS_CallFunctionName(cx, bench, name, argv, &rval);
  if (!ok) JS_ClearPendingException(cx);
  return ok;
}
static void freeSpaces(benchmark::State& state, int churn) {
  if (!prepare()) return state.SkipWithError("the host did not start");
  JSContext* cx = testhost::cx();
  JS::RootedObject global(cx, testhost::global());
  JSAutoRealm realm(cx, global);
  JS::RootedObject bench(cx, benchsupport::globalObject(cx, "bench"));
  static bool churned = false;
  if (churn && !churned) {
    churned = true;
    if (!bench || !callBench(cx, bench, "churnBodies", churn)) return state.SkipWithError("the churn failed");
  }
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    bool made = bench && callBench(cx, bench, "makeSpaces", n);
    state.ResumeTiming();
    if (!made || !callBench(cx, bench, "dropSpaces", -1)) {
      state.SkipWithError("the round failed");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * n);
}
static void BM_FreeSpaces(benchmark::State& state) { freeSpaces(state, 0); }
static void BM_FreeSpacesAfterBodies(benchmark::State& state) { freeSpaces(state, 500000); }
static void BM_Step1000InCpp(benchmark::State& state) {
  NativeWorld world;
  for (auto _ : state) cpSpaceStep(world.space, 1.0 / 60);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Empty);
BENCHMARK(BM_CpVneg);
BENCHMARK(BM_CpVadd);
BENCHMARK(BM_HandVadd);
BENCHMARK(BM_BodyGetPosition);
BENCHMARK(BM_HandGetPosition);
BENCHMARK(BM_Step1000FromScript);
BENCHMARK(BM_Step1000InCpp);
BENCHMARK(BM_RestingStepPreSolveScript);
BENCHMARK(BM_RestingStepNoHandler);
BENCHMARK(BM_FreeSpaces)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FreeSpacesAfterBodies)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MakeDropCollect)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
