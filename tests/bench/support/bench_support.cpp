#include "bench_support.h"

#include <jsapi.h>

#include "test_host.h"

namespace benchsupport {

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

}  // namespace benchsupport
