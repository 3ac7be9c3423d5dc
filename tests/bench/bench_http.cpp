// XMLHttpRequest on loopback, from send to onload, against the HTTP client
// used from C++ with a main-thread callback (both wait in director frames):
//   a 1 KiB GET (goal: script at most 1.3 times C++)
//   a 16 MiB body read as an ArrayBuffer in onload, against the C++ callback
//   touching the same bytes (goal: at most 1.2 times)
// and, on its own, what one more read of a 16 MiB response as an ArrayBuffer
// costs (a whole copy each time).
// The peer is tests/peers/http_peer.js, started for the run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "base/CCDirector.h"
#include "http_peer.h"
#include "network/HttpClient.h"
#include "test_host.h"

using cocos2d::network::HttpClient;
using cocos2d::network::HttpRequest;
using cocos2d::network::HttpResponse;

namespace {

const char* kSetup = R"(
var bench = {
  xhr: new XMLHttpRequest(),
  done: false,
  bytes: 0,
  start: function (url, buffer) {
    var xhr = bench.xhr;
    bench.done = false;
    xhr.responseType = buffer ? "arraybuffer" : "text";
    xhr.onload = function () {
      bench.bytes = buffer ? xhr.response.byteLength : xhr.responseText.length;
      bench.done = true;
    };
    xhr.open("GET", url);
    xhr.send();
  },
  read: function () { return bench.xhr.response.byteLength; },
};
)";

testhost::HttpPeer g_peer;

bool prepare() {
  return testhost::startHttpPeer(&g_peer) && testhost::prepareScript(kSetup, "bench_http", nullptr);
}

std::string url(size_t bytes) {
  return "http://127.0.0.1:" + std::to_string(g_peer.port) + "/size/" + std::to_string(bytes);
}

// Frames run by the cases (reported per iteration: both sides wait the same way).
int64_t g_frames = 0;

// Frames until `done` (bounded by 60 s of wall time: a lost response ends the run).
template <class F>
bool frames(F done) {
  auto* director = cocos2d::Director::getInstance();
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!done() && std::chrono::steady_clock::now() < deadline) {
    director->mainLoop(1.0f / 60.0f);
    ++g_frames;
  }
  return done();
}

void countFrames(benchmark::State& state, int64_t before) {
  state.counters["frames"] = benchmark::Counter(static_cast<double>(g_frames - before), benchmark::Counter::kAvgIterations);
}

bool scriptDone(JSContext* cx, JS::HandleObject bench) {
  JS::RootedValue v(cx);
  return JS_GetProperty(cx, bench, "done", &v) && v.isTrue();
}

// Requests from script, one per iteration; with `readAgain`, one request
// before the loop and then, per iteration, one more read of its response as a
// new ArrayBuffer (a whole copy of the body each time).
void fromScript(benchmark::State& state, size_t bytes, bool buffer, bool readAgain = false) {
  if (!prepare()) return state.SkipWithError("the host or the peer did not start");
  JSContext* cx = testhost::cx();
  JS::RootedObject global(cx, testhost::global());
  JSAutoRealm realm(cx, global);
  JS::RootedValue benchValue(cx);
  JS_GetProperty(cx, global, "bench", &benchValue);
  JS::RootedObject bench(cx, &benchValue.toObject());
  JS::RootedValueArray<2> argv(cx);
  JS::RootedString target(cx, JS_NewStringCopyZ(cx, url(bytes).c_str()));
  argv[0].setString(target);
  argv[1].setBoolean(buffer);
  JS::RootedValue rval(cx);
  auto request = [&] {
    return JS_CallFunctionName(cx, bench, "start", argv, &rval) && frames([&] { return scriptDone(cx, bench); });
  };
  if (readAgain && !request()) return state.SkipWithError("the request did not complete");
  int64_t framesBefore = g_frames;
  for (auto _ : state) {
    if (!readAgain && !request()) return state.SkipWithError("the request did not complete");
    if (readAgain && (!JS_CallFunctionName(cx, bench, "read", JS::HandleValueArray::empty(), &rval) ||
                      rval != JS::NumberValue(static_cast<double>(bytes))))
      return state.SkipWithError("the response was not read whole");
  }
  countFrames(state, framesBefore);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
}

void inCpp(benchmark::State& state, size_t bytes) {
  if (!prepare()) return state.SkipWithError("the host or the peer did not start");
  auto* request = new HttpRequest();
  request->setUrl(url(bytes));
  bool done = false;
  size_t seen = 0;
  request->setResponseCallback([&](HttpClient*, HttpResponse* response) {
    seen = response->getResponseData()->size();
    done = true;
  });
  int64_t framesBefore = g_frames;
  for (auto _ : state) {
    done = false;
    HttpClient::getInstance()->sendImmediate(request);
    if (!frames([&] { return done; })) return state.SkipWithError("the request did not complete");
  }
  benchmark::DoNotOptimize(seen);
  request->release();
  countFrames(state, framesBefore);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
}

void BM_Get1KiBFromScript(benchmark::State& state) { fromScript(state, 1024, false); }
void BM_Get1KiBInCpp(benchmark::State& state) { inCpp(state, 1024); }
void BM_Get16MiBArrayBufferFromScript(benchmark::State& state) { fromScript(state, 16u << 20, true); }
void BM_Get16MiBInCpp(benchmark::State& state) { inCpp(state, 16u << 20); }
void BM_Read16MiBResponse(benchmark::State& state) { fromScript(state, 16u << 20, true, true); }

}  // namespace

BENCHMARK(BM_Get1KiBFromScript)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Get1KiBInCpp)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Get16MiBArrayBufferFromScript)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Get16MiBInCpp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Read16MiBResponse)->Unit(benchmark::kMillisecond);
