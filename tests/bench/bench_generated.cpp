// Cost of the generated native shape.
//   BM_Empty: a native that does nothing (the cost of a call from script).
//   BM_Generated* / BM_HandWritten*: a generated native and a hand-written one
//     doing the same conversions (receiver lookup, count, arguments, engine
//     call), so the difference is the generated shape's own cost (its class
//     check of receivers and object arguments included).
//   BM_SetSameOwnerOfManyComponents/<n>: component.setOwner(owner) with the
//     owner it already has, on each of n components that share one owner
//     (1,000 and 8,000: the owner has n holders; the cost per call stays
//     flat, so 8,000 should cost at most 9 times the 1,000) (items: calls).
//   BM_CoreModuleRegistration: jsb_core_auto_module_init's 266 registrations
//     on a fresh namespace object.
// Each iteration is one script loop of kCalls calls; items/s is calls/s.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "2d/CCComponent.h"
#include "2d/CCNode.h"
#include "base/CCDirector.h"
#include "jsb_cocos2dx_auto.h"
#include "jsb_proxy.h"
#include "bench_support.h"
#include "test_host.h"

namespace {

// The loop length runLoop asks for. BM_SetSameOwnerOfManyComponents passes its own count instead.
constexpr int kCalls = 1000;

// The script loop passes two arguments that are never read, so what is timed is the call itself
// and setting the result.
bool bench_empty(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgsFromVp(argc, vp).rval().setUndefined();
  return true;
}

// Numbers take the short way; other values go through JS::ToNumber, which can run script and can
// fail. NaN is refused as well: null reads as 0 and "0.5" as 0.5, but undefined becomes NaN and
// gives false.
bool read_number(JSContext* cx, JS::HandleValue v, double* out) {
  if (v.isNumber()) {
    *out = v.toNumber();
  } else if (!JS::ToNumber(cx, v, out)) {
    return false;
  }
  return !std::isnan(*out);
}

// Finds the engine object behind `this` through its proxy record, or nullptr when `this` is no
// object or has no record. The cast is unchecked, so T must fit the prototype on which
// defineNatives puts the calling native.
template <class T>
T* receiver(const JS::CallArgs& args) {
  if (!args.thisv().isObject()) return nullptr;
  ProxyRecord* record = jsb_find_proxy_by_jsobject(&args.thisv().toObject());
  return record ? static_cast<T*>(record->ref()) : nullptr;
}

// Hand-written twins of the generated natives (no class check, plain
// messages).
bool hand_setAnimationInterval(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  auto* director = receiver<cocos2d::Director>(args);
  if (!director) return false;
  if (argc != 1) return false;
  double interval;
  if (!read_number(cx, args[0], &interval)) return false;
  director->setAnimationInterval(static_cast<float>(interval));
  args.rval().setUndefined();
  return true;
}

bool hand_popSceneWithTransition(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  auto* director = receiver<cocos2d::Director>(args);
  if (!director) return false;
  if (argc != 2) return false;
  double duration, type;
  // Both conversions run before the result is tested: `&=` does not short-circuit, so the second
  // argument is converted even when the first was refused.
  bool ok = read_number(cx, args[0], &duration);
  ok &= read_number(cx, args[1], &type);
  if (!ok) return false;
  // The second number is cut to an int, so 1.9 would be passed as 1.
  director->popSceneWithTransition(static_cast<float>(duration), static_cast<int>(type));
  args.rval().setUndefined();
  return true;
}

// Takes an object with a proxy record, or null, which reaches the component as a null owner. Other
// values, undefined included, make the call fail. The owner's cast is unchecked too: the argument
// has to be a node, as in the handObject loop.
bool hand_setOwner(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  auto* component = receiver<cocos2d::Component>(args);
  if (!component) return false;
  if (argc != 1) return false;
  cocos2d::Node* owner = nullptr;
  if (args[0].isObject()) {
    ProxyRecord* record = jsb_find_proxy_by_jsobject(&args[0].toObject());
    if (!record) return false;
    owner = static_cast<cocos2d::Node*>(record->ref());
  } else if (!args[0].isNull()) {
    return false;
  }
  component->setOwner(owner);
  args.rval().setUndefined();
  return true;
}

// Needs no receiver because it is defined on the constructor. The director's wrapper is looked up
// or made through its type record, and if no object comes back the script gets null instead of an
// error.
bool hand_getInstance(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  if (argc != 0) return false;
  cocos2d::Director* director = cocos2d::Director::getInstance();
  JSObject* obj = jsb_find_or_new_retaining_wrapper(cx, director, jsb_find_type_record(director), "cocos2d::Director");
  if (obj) {
    args.rval().setObject(*obj);
  } else {
    args.rval().setNull();
  }
  return true;
}

// The script side: one loop function per variant.
const char* kSetup = R"(
  var director = cc.Director.getInstance();
  var component = new cc.Component();
  var owner = new cc.Node();
  var bench = {
    empty: function (n) { for (var i = 0; i < n; i++) __bench.empty(0.016, 1); },
    generatedInterval: function (n) { for (var i = 0; i < n; i++) director.setAnimationInterval(0.016); },
    handInterval: function (n) { for (var i = 0; i < n; i++) director.__handSetAnimationInterval(0.016); },
    generatedTwoNumbers: function (n) { for (var i = 0; i < n; i++) director.popSceneWithTransition(0.5, 1); },
    handTwoNumbers: function (n) { for (var i = 0; i < n; i++) director.__handPopSceneWithTransition(0.5, 1); },
    generatedObject: function (n) { for (var i = 0; i < n; i++) component.setOwner(owner); },
    handObject: function (n) { for (var i = 0; i < n; i++) component.__handSetOwner(owner); },
    generatedSingleton: function (n) { for (var i = 0; i < n; i++) cc.Director.getInstance(); },
    handSingleton: function (n) { for (var i = 0; i < n; i++) cc.Director.__handGetInstance(); },
    sameOwner: function (n) { var list = benchShared[n]; for (var i = 0; i < n; i++) list[i].setOwner(benchSharedOwner); },
  };
  // Lists of components sharing one owner, by size, made when first asked for.
  var benchShared = {};
  var benchSharedOwner = null;
  var benchShare = function (n) {
    if (!benchSharedOwner) benchSharedOwner = new cc.Node();
    var list = [];
    for (var i = 0; i < n; i++) {
      var c = new cc.Component();
      c.setOwner(benchSharedOwner);
      list.push(c);
    }
    benchShared[n] = list;
  };
  director.setAnimationInterval(1 / 60);
)";

// Adds the hand-written natives under the names the loops in kSetup use. Those names are resolved
// when a loop runs, so they must be defined before the first loop call, not before the loops
// themselves are created.
bool defineNatives(JSContext* cx, JS::HandleObject global) {
  JS::RootedObject empty(cx, JS_NewPlainObject(cx));
  JS::RootedObject directorProto(cx, jsb_proto_cc_Director);
  JS::RootedObject componentProto(cx, jsb_proto_cc_Component);
  JS::RootedValue directorCtor(cx);
  JS::RootedObject cc(cx);
  JS::RootedValue ccValue(cx);
  // The order in the chain matters: `empty` is tested before a function is defined on it, and
  // ccValue is known to be an object before toObject is used on it below. The first failure stops
  // the rest.
  bool ok = empty && JS_DefineFunction(cx, empty, "empty", bench_empty, 2, 0) &&
            JS_DefineProperty(cx, global, "__bench", empty, 0) &&
            JS_DefineFunction(cx, directorProto, "__handSetAnimationInterval", hand_setAnimationInterval, 1, 0) &&
            JS_DefineFunction(cx, directorProto, "__handPopSceneWithTransition", hand_popSceneWithTransition, 2, 0) &&
            JS_DefineFunction(cx, componentProto, "__handSetOwner", hand_setOwner, 1, 0) &&
            JS_GetProperty(cx, global, "cc", &ccValue) && ccValue.isObject();
  if (!ok) return false;
  cc = &ccValue.toObject();
  ok = JS_GetProperty(cx, cc, "Director", &directorCtor) && directorCtor.isObject();
  if (!ok) return false;
  // getInstance is called on the class and not on an instance, so its twin goes on the
  // constructor, while the other twins go on the prototypes.
  JS::RootedObject ctor(cx, &directorCtor.toObject());
  return JS_DefineFunction(cx, ctor, "__handGetInstance", hand_getInstance, 0, 0);
}

bool prepare() { return testhost::prepareScript(kSetup, "bench_generated", defineNatives); }

// prepare() is evaluated as an argument, so the setup is over before callEach starts, and its
// outcome arrives there as a flag. `name` must be a key of the `bench` object in kSetup.
void runLoop(benchmark::State& state, const char* name) { benchsupport::callEach(state, prepare(), name, kCalls); }

}  // namespace

static void BM_Empty(benchmark::State& s) { runLoop(s, "empty"); }
// From here the benchmarks come in pairs whose loops differ only in the method called. A change to
// the arguments of one loop in kSetup has to be made in its twin, or the difference no longer
// shows the cost of the generated shape.
static void BM_GeneratedOneNumber(benchmark::State& s) { runLoop(s, "generatedInterval"); }
static void BM_HandWrittenOneNumber(benchmark::State& s) { runLoop(s, "handInterval"); }
static void BM_GeneratedTwoNumbers(benchmark::State& s) { runLoop(s, "generatedTwoNumbers"); }
static void BM_HandWrittenTwoNumbers(benchmark::State& s) { runLoop(s, "handTwoNumbers"); }
static void BM_GeneratedObjectArgument(benchmark::State& s) { runLoop(s, "generatedObject"); }
static void BM_HandWrittenObjectArgument(benchmark::State& s) { runLoop(s, "handObject"); }
static void BM_GeneratedSingleton(benchmark::State& s) { runLoop(s, "generatedSingleton"); }
static void BM_HandWrittenSingleton(benchmark::State& s) { runLoop(s, "handSingleton"); }
BENCHMARK(BM_Empty);
BENCHMARK(BM_GeneratedOneNumber);
BENCHMARK(BM_HandWrittenOneNumber);
BENCHMARK(BM_GeneratedTwoNumbers);
BENCHMARK(BM_HandWrittenTwoNumbers);
BENCHMARK(BM_GeneratedObjectArgument);
BENCHMARK(BM_HandWrittenObjectArgument);
BENCHMARK(BM_GeneratedSingleton);
BENCHMARK(BM_HandWrittenSingleton);

static void BM_SetSameOwnerOfManyComponents(benchmark::State& state) {
  int n = static_cast<int>(state.range(0));
  std::string size = std::to_string(n);
  // For n = 1000 this becomes (benchShared[1000] || benchShare(1000), benchShared[1000].length).
  // The list is built only the first time, so entering the benchmark again reuses it. benchShare
  // returns nothing, so the comma makes the length the value of the whole expression.
  std::string share = "(benchShared[" + size + "] || benchShare(" + size + "), benchShared[" + size + "].length)";
  // The list is asked for only when the host is ready, and a length other than n counts as not
  // prepared.
  bool prepared = prepare() && benchsupport::scriptInt(share.c_str()) == n;
  // n is both the number of calls and the key of the list: sameOwner(n) takes benchShared[n] and
  // goes through it once, so a count without a list of that size would not work.
  benchsupport::callEach(state, prepared, "sameOwner", n);
}
BENCHMARK(BM_SetSameOwnerOfManyComponents)->Arg(1000)->Arg(8000);

static void BM_CoreModuleRegistration(benchmark::State& state) {
  // The real cc must exist before the loop, which reads its Class on each iteration.
  if (!prepare()) {
    state.SkipWithError("the host did not start");
    return;
  }
  JSContext* cx = testhost::cx();
  JS::RootedObject global(cx, testhost::global());
  JSAutoRealm realm(cx, global);
  JS::RootedObject scope(cx);
  JS::RootedValue cc(cx);
  for (auto _ : state) {
    // A fresh object stands in for the global; its "cc" gets 266 classes.
    // The prototype slots end up pointing at the last copy (this benchmark
    // runs last).
    scope = JS_NewPlainObject(cx);
    JS_GetProperty(cx, global, "cc", &cc);
    JS::RootedObject ccCopy(cx, JS_NewPlainObject(cx));
    JS::RootedValue classValue(cx);
    JS::RootedObject realCc(cx, &cc.toObject());
    // Class is the one member carried over from the real cc, so each registration starts from an
    // otherwise empty namespace. The real cc is only read here.
    JS_GetProperty(cx, realCc, "Class", &classValue);
    JS_SetProperty(cx, ccCopy, "Class", classValue);
    JS::RootedValue ccCopyValue(cx, JS::ObjectValue(*ccCopy));
    // The copy has to hang on scope before the next call, because the module init is given scope
    // and not the copy.
    JS_SetProperty(cx, scope, "cc", ccCopyValue);
    jsb_core_auto_module_init(cx, scope);
  }
}
// Google Benchmark runs in registration order by default, so this line has to stay below the
// others: the loops above should be done before the prototype slots are pointed at copies.
BENCHMARK(BM_CoreModuleRegistration)->Unit(benchmark::kMillisecond);
