// Cost of delivering input and events to script handlers.
//   BM_PlainCallFromNative: a native loop calling a plain script function
//     (two arguments) through JS::Call: the floor for any engine-to-script
//     call.
//   BM_PlainCallInScript: the same function called from a script loop.
//   BM_TouchTo1000SceneGraphListeners: one touch (began, then ended) through
//     the engine's input road to 1,000 one-by-one listeners made by
//     cc.EventListenerTouchOneByOne.create, each on its own node of the
//     running scene; every "onTouchBegan" runs (none claims).
//   BM_TouchTo8000SceneGraphListeners: the same with 7,000 more listeners
//     (on nodes of their own): it should cost at most 9 times the 1,000.
//     Run last: it adds them to the shared scene.
//   BM_CustomEventTo1000Listeners: one custom event to 1,000 listeners added
//     with addCustomListener (a relay each).
// items/s is handler calls per second; compare the time per item.
#include <benchmark/benchmark.h>

#include <js/CompilationAndEvaluation.h>
#include <js/SourceText.h>

#include <cstring>

#include "2d/CCScene.h"
#include "base/CCDirector.h"
#include "base/CCEventDispatcher.h"
#include "jsb_proxy.h"
#include "platform/CCInputDispatch.h"
#include "test_host.h"

namespace {

constexpr int kListeners = 1000;

const char* kSetup = R"(
  var benchCalls = 0;
  function benchHandler(a, b) { benchCalls++; return false; }
  var benchScene = new cc.Scene();
  cc.Director.getInstance().runWithScene(benchScene);
  var benchNodes = [];
  var benchDispatcher = cc.Director.getInstance().getEventDispatcher();
  for (var i = 0; i < 1000; i++) {
    var node = new cc.Node();
    benchScene.addChild(node, i % 7);
    benchNodes.push(node);
    var l = cc.EventListenerTouchOneByOne.create();
    l.onTouchBegan = benchHandler;
    benchDispatcher.addEventListenerWithSceneGraphPriority(l, node);
  }
  var benchCustom = new cc.EventDispatcher();
  for (var i = 0; i < 1000; i++) benchCustom.addCustomListener("bench", benchHandler);
  var benchLoop = function (n) { for (var i = 0; i < n; i++) benchHandler(i, null); };
)";

bool g_ready = false;
cocos2d::EventDispatcher* g_custom = nullptr;

bool evaluate(JSContext* cx, const char* text, JS::MutableHandleValue rval) {
  return testhost::evaluate(cx, text, "bench_events", rval);
}

bool prepare() {
  if (g_ready) return true;
  if (!testhost::start()) return false;
  JSContext* cx = testhost::cx();
  JS::RootedObject global(cx, testhost::global());
  JSAutoRealm realm(cx, global);
  JS::RootedValue rval(cx);
  if (!evaluate(cx, kSetup, &rval) || !evaluate(cx, "benchCustom", &rval) || !rval.isObject()) return false;
  g_custom = jsb_native_of<cocos2d::EventDispatcher>(&rval.toObject());
  testhost::step();
  g_ready = g_custom != nullptr;
  return g_ready;
}

double scriptCalls(JSContext* cx) {
  JS::RootedValue rval(cx);
  evaluate(cx, "benchCalls", &rval);
  return rval.isNumber() ? rval.toNumber() : -1;
}

// 7,000 more touch listeners on nodes of their own, once.
bool prepareMore() {
  static bool more = false;
  if (more) return true;
  if (!prepare()) return false;
  JSContext* cx = testhost::cx();
  JS::RootedObject global(cx, testhost::global());
  JSAutoRealm realm(cx, global);
  JS::RootedValue rval(cx);
  more = evaluate(cx, R"(
    for (var i = 0; i < 7000; i++) {
      var node = new cc.Node();
      benchScene.addChild(node, i % 7);
      benchNodes.push(node);
      var l = cc.EventListenerTouchOneByOne.create();
      l.onTouchBegan = benchHandler;
      benchDispatcher.addEventListenerWithSceneGraphPriority(l, node);
    }
  )", &rval);
  testhost::step();
  return more;
}

template <class Body>
void run(benchmark::State& state, Body body, int listeners = kListeners) {
  if (!prepare()) {
    state.SkipWithError("the host did not start");
    return;
  }
  JSContext* cx = testhost::cx();
  JS::RootedObject global(cx, testhost::global());
  JSAutoRealm realm(cx, global);
  double before = scriptCalls(cx);
  for (auto _ : state) body(cx, global);
  double calls = scriptCalls(cx) - before;
  if (calls != static_cast<double>(state.iterations()) * listeners) state.SkipWithError("handlers were missed");
  state.SetItemsProcessed(state.iterations() * listeners);
}

}  // namespace

static void BM_PlainCallFromNative(benchmark::State& state) {
  run(state, [](JSContext* cx, JS::HandleObject global) {
    JS::RootedValue fn(cx), rval(cx);
    JS_GetProperty(cx, global, "benchHandler", &fn);
    JS::RootedValueArray<2> argv(cx);
    for (int i = 0; i < kListeners; ++i) {
      argv[0].setInt32(i);
      JS::Call(cx, JS::UndefinedHandleValue, fn, argv, &rval);
    }
  });
}

static void BM_PlainCallInScript(benchmark::State& state) {
  run(state, [](JSContext* cx, JS::HandleObject global) {
    JS::RootedValueArray<1> argv(cx);
    argv[0].setInt32(kListeners);
    JS::RootedValue rval(cx);
    JS_CallFunctionName(cx, global, "benchLoop", argv, &rval);
  });
}

static void BM_TouchTo1000SceneGraphListeners(benchmark::State& state) {
  run(state, [](JSContext*, JS::HandleObject) {
    intptr_t id = 1;
    float x = 100, y = 100;
    cocos2d::InputDispatch::handleTouchesBegin(1, &id, &x, &y);
    cocos2d::InputDispatch::handleTouchesEnd(1, &id, &x, &y);
  });
}

static void BM_TouchTo8000SceneGraphListeners(benchmark::State& state) {
  if (!prepareMore()) return state.SkipWithError("the listeners were not added");
  run(
      state,
      [](JSContext*, JS::HandleObject) {
        intptr_t id = 1;
        float x = 100, y = 100;
        cocos2d::InputDispatch::handleTouchesBegin(1, &id, &x, &y);
        cocos2d::InputDispatch::handleTouchesEnd(1, &id, &x, &y);
      },
      8 * kListeners);
}

static void BM_CustomEventTo1000Listeners(benchmark::State& state) {
  run(state, [](JSContext*, JS::HandleObject) { g_custom->dispatchCustomEvent("bench"); });
}

BENCHMARK(BM_PlainCallFromNative);
BENCHMARK(BM_PlainCallInScript);
BENCHMARK(BM_TouchTo1000SceneGraphListeners);
BENCHMARK(BM_CustomEventTo1000Listeners);
BENCHMARK(BM_TouchTo8000SceneGraphListeners);
