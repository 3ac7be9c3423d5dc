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
  JS::CompileOptions options(cx());
  options.setFileAndLine("(bench)", 1);
  JS::SourceText<mozilla::Utf8Unit> source;
  if (!source.init(cx(), text, strlen(text), JS::SourceOwnership::Borrowed)) return false;
  return JS::Evaluate(cx(), options, source, result);
}

void fullGC() {
  JS::PrepareForFullGC(cx());
  JS::NonIncrementalGC(cx(), JS::GCOptions::Normal, JS::GCReason::API);
}

// --- calls -----------------------------------------------------------------------------

constexpr int kCallsPerRun = 10000;

// loop(receiver, method) calls receiver[method]() kCallsPerRun times.
void runCalls(benchmark::State& state, const char* receiverExpr, const char* method) {
  JS::RootedObject global(cx(), testhost::global());
  JSAutoRealm realm(cx(), global);
  JS::RootedValue loop(cx()), receiver(cx());
  if (!evaluate("(function (o, m) { const f = o[m]; for (let i = 0; i < 10000; i++) f.call(o); })", &loop) ||
      !evaluate(receiverExpr, &receiver)) {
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

// --- wrapper life ---------------------------------------------------------------------------

constexpr int kObjects = 1000000;

void BM_Life_BareObjectWithFinalizer(benchmark::State& state) {
  JS::RootedObject global(cx(), testhost::global());
  JSAutoRealm realm(cx(), global);
  JS::RootedObject proto(cx(), JS_NewPlainObject(cx()));
  fullGC();
  for (auto _ : state) {
    for (int i = 0; i < kObjects; ++i) benchmark::DoNotOptimize(JS_NewObjectWithGivenProto(cx(), &kBareClass, proto));
    fullGC();
  }
  state.SetItemsProcessed(state.iterations() * kObjects);
}

// Retaining wrappers of natives the engine keeps (the hook releases, the
// native stays): object, record, retain, hook and "__hook", then collection,
// finalizers, unlink and release.
void BM_Life_RetainingWrapper(benchmark::State& state) {
  JS::RootedObject global(cx(), testhost::global());
  JSAutoRealm realm(cx(), global);
  JS::RootedObject ns(cx(), JS_NewPlainObject(cx()));
  JsbClassDef def;
  def.name = "BenchRef";
  def.namespacePath = "";
  jsb_register_class<BenchRef>(cx(), ns, def, nullptr, &bench_proto);
  NativeTypeRecord* type = jsb_find_type_record_by_name(jsb_native_type_name<BenchRef>());
  std::vector<BenchRef*> natives(kObjects);
  for (auto& n : natives) n = new BenchRef();
  fullGC();
  for (auto _ : state) {
    for (int i = 0; i < kObjects; ++i)
      benchmark::DoNotOptimize(jsb_new_retaining_wrapper(cx(), natives[i], type));
    fullGC();
  }
  state.SetItemsProcessed(state.iterations() * kObjects);
  size_t wrong = 0;
  for (auto* n : natives) {
    if (n->getReferenceCount() != 1) ++wrong;
    n->release();
  }
  if (wrong) state.SkipWithError("a native was not released exactly once");
}

// Owning wrappers of new natives, as script constructors make them: the
// natives die through the autorelease pool.
void BM_Life_OwningWrapperWithNative(benchmark::State& state) {
  JS::RootedObject global(cx(), testhost::global());
  JSAutoRealm realm(cx(), global);
  NativeTypeRecord* type = jsb_find_type_record_by_name(jsb_native_type_name<BenchRef>());
  if (!type) {
    state.SkipWithError("BenchRef is not registered");
    return;
  }
  fullGC();
  for (auto _ : state) {
    for (int i = 0; i < kObjects; ++i) benchmark::DoNotOptimize(jsb_new_owning_wrapper(cx(), new BenchRef(), type));
    fullGC();
    cocos2d::PoolManager::getInstance()->getCurrentPool()->clear();
  }
  state.SetItemsProcessed(state.iterations() * kObjects);
}

size_t movedOp(JSObject*, JSObject*) { return 0; }
const js::ClassExtension kExt = {movedOp};
const JSClass kBare3 = {"Bare3", JSCLASS_HAS_RESERVED_SLOTS(3) | JSCLASS_FOREGROUND_FINALIZE, &kBareOps};
const JSClass kBareExt = {"BareExt", JSCLASS_HAS_RESERVED_SLOTS(2) | JSCLASS_FOREGROUND_FINALIZE, &kBareOps, nullptr, &kExt};
void BM_Part(benchmark::State& state) {
  JS::RootedObject global(cx(), testhost::global());
  JSAutoRealm realm(cx(), global);
  JS::RootedObject ns(cx(), JS_NewPlainObject(cx()));
  JsbClassDef def;
  def.name = "BenchRef";
  def.namespacePath = "";
  if (!bench_proto.initialized()) jsb_register_class<BenchRef>(cx(), ns, def, nullptr, &bench_proto);
  NativeTypeRecord* type = jsb_find_type_record_by_name(jsb_native_type_name<BenchRef>());
  std::vector<BenchRef*> natives(kObjects);
  for (auto& n : natives) n = new BenchRef();
  JS::RootedObject proto(cx(), type->prototype);
  JS::RootedValue v(cx(), JS::Int32Value(1));
  fullGC();
  int mode = state.range(0);
  JS::RootedObject plainProto(cx(), JS_NewPlainObject(cx()));
  const int batch = state.range(1);
  for (auto _ : state) {
    for (int i = 0; i < kObjects; ++i) {
      if (batch && i % batch == batch - 1) fullGC();
      if (mode >= 10) {
        const JSClass* c = mode == 10 ? &kBare3 : mode == 11 ? &kBareExt : mode == 12 ? type->script_class : &kBareClass;
        benchmark::DoNotOptimize(JS_NewObjectWithGivenProto(cx(), c, mode == 13 ? proto : plainProto));
        continue;
      }
      JS::RootedObject o(cx(), JS_NewObjectWithGivenProto(cx(), type->script_class, proto));
      if (mode >= 1) jsb_link_proxy(natives[i], o);
      if (mode == 2) JS_DefineProperty(cx(), o, "__hook", v, JSPROP_ENUMERATE);
      if (mode == 3) jsb_attach_finalize_hook(cx(), o);
    }
    fullGC();
  }
  state.SetItemsProcessed(state.iterations() * kObjects);
  for (auto* n : natives) n->release();
}

}  // namespace
BENCHMARK(BM_Part)->Args({14, 0})->Args({14, 10000})->Args({0, 10000})->Args({1, 10000})->Args({3, 10000})->Args({14, 10000})->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK(BM_Call_EmptyNative_BoundObject);
BENCHMARK(BM_Call_ThisLookup_BoundObject);
BENCHMARK(BM_Call_EmptyNative_SubclassObject);
BENCHMARK(BM_Call_ThisLookup_SubclassObject);
BENCHMARK(BM_LookupOnly_BoundObject);
BENCHMARK(BM_LookupOnly_SubclassObject);
BENCHMARK(BM_Life_BareObjectWithFinalizer)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Life_RetainingWrapper)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Life_OwningWrapperWithNative)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (!testhost::start()) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  testhost::stop();
  return 0;
}
