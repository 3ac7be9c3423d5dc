// The object model's costs against the bare engine doing the same work:
//  * a native method call that finds its `this` (an object of a bound class,
//    and a cc.Class.extend subclass object) against an empty native;
//  * the lookup itself, from C++;
//  * creating and collecting 1,000,000 wrappers against creating and
//    collecting 1,000,000 bare objects of a class with a finalizer.
// Runs in the real host (test classes included); run from tests/fixtures/game.
#include <benchmark/benchmark.h>
#include <js/CallAndConstruct.h>
#include <js/CompilationAndEvaluation.h>
#include <js/GCAPI.h>
#include <js/SourceText.h>

#include <vector>

#include "ScriptingCore.h"
#include "base/CCAutoreleasePool.h"
#include "jsb_class.h"
#include "jsb_proxy.h"
#include "jsb_type_registry.h"
#include "test_host.h"

namespace {

struct BenchRef : cocos2d::Ref {};
JsbPrototypeGlobal bench_proto;

size_t g_bareFinalized = 0;
void bareFinalize(JS::GCContext*, JSObject*) { ++g_bareFinalized; }
const JSClassOps kBareOps = {nullptr, nullptr, nullptr, nullptr, nullptr,
                             nullptr, bareFinalize, nullptr, nullptr, nullptr};
const JSClass kBareClass = {"Bare", JSCLASS_HAS_RESERVED_SLOTS(2) | JSCLASS_FOREGROUND_FINALIZE, &kBareOps};

JSContext* cx() { return testhost::cx(); }

bool evaluate(const char* text, JS::MutableHandleValue result) {
  return testhost::evaluate(cx(), text, "(bench)", result);
}

void fullGC() {
  JS::PrepareForFullGC(cx());
  JS::NonIncrementalGC(cx(), JS::GCOptions::Normal, JS::GCReason::API);
}

// --- calls -----------------------------------------------------------------------------

constexpr int kCallsPerRun = 10000;

const char* kOneReceiverLoop = "(function (o, m) { const f = o[m]; for (let i = 0; i < 10000; i++) f.call(o); })";
// Two receivers (an array of two) in turn.
const char* kTwoReceiversLoop =
    "(function (o, m) { const a = o[0], b = o[1], f = a[m];"
    " for (let i = 0; i < 5000; i++) { f.call(a); f.call(b); } })";

// loop(receiver, method) calls receiver[method]() kCallsPerRun times.
void runCalls(benchmark::State& state, const char* receiverExpr, const char* method,
              const char* loopText = kOneReceiverLoop) {
  JS::RootedObject global(cx(), testhost::global());
  JSAutoRealm realm(cx(), global);
  JS::RootedValue loop(cx()), receiver(cx());
  if (!evaluate(loopText, &loop) || !evaluate(receiverExpr, &receiver)) {
    state.SkipWithError("setup failed");
    return;
  }
  JS::RootedValueArray<2> args(cx());
  args[0].set(receiver);
  args[1].setString(JS_NewStringCopyZ(cx(), method));
  JS::RootedValue rval(cx());
  // Warm the JIT.
  for (int i = 0; i < 50; ++i) JS_CallFunctionValue(cx(), nullptr, loop, args, &rval);
  for (auto _ : state) {
    if (!JS_CallFunctionValue(cx(), nullptr, loop, args, &rval)) {
      state.SkipWithError("call failed");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * kCallsPerRun);
  // Seconds per call (shown as e.g. "3.1n").
  state.counters["per_call"] = benchmark::Counter(double(state.iterations()) * kCallsPerRun,
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

const char* kBound = "(globalThis.__benchBound = globalThis.__benchBound || new omtest.Ref())";
const char* kSubclass =
    "(globalThis.__benchSub = globalThis.__benchSub || new (omtest.Ref.extend({ tag: 1 }))())";

void BM_Call_EmptyNative_BoundObject(benchmark::State& s) { runCalls(s, kBound, "empty"); }
void BM_Call_ThisLookup_BoundObject(benchmark::State& s) { runCalls(s, kBound, "lookup"); }
void BM_Call_EmptyNative_SubclassObject(benchmark::State& s) { runCalls(s, kSubclass, "empty"); }
void BM_Call_ThisLookup_SubclassObject(benchmark::State& s) { runCalls(s, kSubclass, "lookup"); }
const char* kTwoSubclass =
    "(globalThis.__benchTwo = globalThis.__benchTwo || (function () { const S = omtest.Ref.extend({});"
    " return [new S(), new S()]; })())";
void BM_Call_EmptyNative_SubclassObjectsInTurn(benchmark::State& s) {
  runCalls(s, kTwoSubclass, "empty", kTwoReceiversLoop);
}
void BM_Call_ThisLookup_SubclassObjectsInTurn(benchmark::State& s) {
  runCalls(s, kTwoSubclass, "lookup", kTwoReceiversLoop);
}

// The lookup alone, from C++ (many objects, so the index is realistic).
void lookupOnly(benchmark::State& state, const char* receiverExpr) {
  JS::RootedObject global(cx(), testhost::global());
  JSAutoRealm realm(cx(), global);
  JS::RootedValue receiver(cx());
  evaluate("globalThis.__benchMany = []; for (let i = 0; i < 10000; i++) "
           "__benchMany.push(new (omtest.Ref.extend({}))(), new omtest.Ref());",
           &receiver);
  if (!evaluate(receiverExpr, &receiver)) {
    state.SkipWithError("setup failed");
    return;
  }
  JS::RootedObject obj(cx(), &receiver.toObject());
  for (auto _ : state) {
    benchmark::DoNotOptimize(jsb_find_proxy_by_jsobject(obj));
  }
}
void BM_LookupOnly_BoundObject(benchmark::State& s) { lookupOnly(s, kBound); }
void BM_LookupOnly_SubclassObject(benchmark::State& s) { lookupOnly(s, kSubclass); }

// Two subclass objects in turn: every lookup goes to the index.
void BM_LookupOnly_SubclassObjectsInTurn(benchmark::State& state) {
  JS::RootedObject global(cx(), testhost::global());
  JSAutoRealm realm(cx(), global);
  JS::RootedValue a(cx()), b(cx());
  if (!evaluate("(globalThis.__benchTurnA = new (omtest.Ref.extend({}))())", &a) ||
      !evaluate("(globalThis.__benchTurnB = new (omtest.Ref.extend({}))())", &b)) {
    state.SkipWithError("setup failed");
    return;
  }
  JS::RootedObject objA(cx(), &a.toObject()), objB(cx(), &b.toObject());
  for (auto _ : state) {
    benchmark::DoNotOptimize(jsb_find_proxy_by_jsobject(objA));
    benchmark::DoNotOptimize(jsb_find_proxy_by_jsobject(objB));
  }
  state.SetItemsProcessed(state.iterations() * 2);
}

// --- wrapper life ---------------------------------------------------------------------------

constexpr int kObjects = 1000000;

// Runs `make(i)` for kObjects objects per iteration, with a full collection
// after every `batch` objects (range(0); 0: one collection at the end, so
// all 1,000,000 are alive together). One untimed round first, so the heap
// has its size before the timing starts.
template <class Make>
void lifeLoop(benchmark::State& state, Make make, void (*afterCollection)() = nullptr) {
  const int batch = static_cast<int>(state.range(0));
  auto round = [&] {
    for (int i = 0; i < kObjects; ++i) {
      benchmark::DoNotOptimize(make(i));
      if (batch && i % batch == batch - 1) {
        fullGC();
        if (afterCollection) afterCollection();
      }
    }
    fullGC();
    if (afterCollection) afterCollection();
  };
  round();
  for (auto _ : state) round();
  state.SetItemsProcessed(state.iterations() * kObjects);
}

void drainPool() { cocos2d::PoolManager::getInstance()->getCurrentPool()->clear(); }

NativeTypeRecord* benchType() {
  if (!bench_proto.initialized()) {
    JS::RootedObject ns(cx(), JS_NewPlainObject(cx()));
    JsbClassDef def;
    def.name = "BenchRef";
    def.namespacePath = "";
    jsb_register_class<BenchRef>(cx(), ns, def, nullptr, &bench_proto);
  }
  return jsb_find_type_record_by_name(jsb_native_type_name<BenchRef>());
}

void BM_Life_BareObjectWithFinalizer(benchmark::State& state) {
  JS::RootedObject global(cx(), testhost::global());
  JSAutoRealm realm(cx(), global);
  JS::RootedObject proto(cx(), JS_NewPlainObject(cx()));
  lifeLoop(state, [&](int) { return JS_NewObjectWithGivenProto(cx(), &kBareClass, proto); });
}

// Retaining wrappers of natives the engine keeps (the wrapper's reference
// goes back by release, the native stays): object, record, retain and
// hook, then collection, finalizer, unlink and release.
void BM_Life_RetainingWrapper(benchmark::State& state) {
  JS::RootedObject global(cx(), testhost::global());
  JSAutoRealm realm(cx(), global);
  NativeTypeRecord* type = benchType();
  std::vector<BenchRef*> natives(kObjects);
  for (auto& n : natives) n = new BenchRef();
  lifeLoop(state, [&](int i) { return jsb_new_retaining_wrapper(cx(), natives[i], type); });
  size_t wrong = 0;
  for (auto* n : natives) {
    if (n->getReferenceCount() != 1) ++wrong;
    n->release();
  }
  if (wrong) state.SkipWithError("a native was not released exactly once");
}

// Owning wrappers of new natives, as script constructors make them: the
// natives themselves are made and die (through the autorelease pool) too.
void BM_Life_OwningWrapperWithNewNative(benchmark::State& state) {
  JS::RootedObject global(cx(), testhost::global());
  JSAutoRealm realm(cx(), global);
  NativeTypeRecord* type = benchType();
  lifeLoop(state, [&](int) { return jsb_new_owning_wrapper(cx(), new BenchRef(), type); }, drainPool);
}

}  // namespace

BENCHMARK(BM_Call_EmptyNative_BoundObject);
BENCHMARK(BM_Call_ThisLookup_BoundObject);
BENCHMARK(BM_Call_EmptyNative_SubclassObject);
BENCHMARK(BM_Call_ThisLookup_SubclassObject);
BENCHMARK(BM_Call_EmptyNative_SubclassObjectsInTurn);
BENCHMARK(BM_Call_ThisLookup_SubclassObjectsInTurn);
BENCHMARK(BM_LookupOnly_BoundObject);
BENCHMARK(BM_LookupOnly_SubclassObject);
BENCHMARK(BM_LookupOnly_SubclassObjectsInTurn);
// range(0): objects per collection (0: all 1,000,000 alive at once).
BENCHMARK(BM_Life_BareObjectWithFinalizer)->Arg(0)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Life_RetainingWrapper)->Arg(0)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Life_OwningWrapperWithNewNative)->Arg(0)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (!testhost::start()) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  testhost::stop();
  return 0;
}
