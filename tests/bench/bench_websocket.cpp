// Cost of a WebSocket echo round trip over loopback, against the `ws` peer
// of the tests (tests/net/ws_server.js on 127.0.0.1):
//   BM_EchoScript  1,000 round trips of a 100-byte text from script: each
//                  onmessage sends the next; frames are stepped until done
//   BM_EchoNative  the same loop on cocos2d::network::WebSocket from C++
// Each iteration is 1,000 round trips on an open socket; items/s is round
// trips/s.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <thread>

#include "bench_support.h"
#include "net_peer.h"
#include "network/WebSocket.h"
#include "test_host.h"

using benchsupport::scriptInt;
using benchsupport::stepUntil;
using cocos2d::network::WebSocket;

namespace {

constexpr int kTrips = 1000;
bool g_ready = false;

testnet::Peer& peer() {
  static testnet::Peer p;  // ended when the program ends
  return p;
}

const char* kSetup = R"(
  var benchTrips = 0, benchGoal = 0, benchOpen = false;
  var benchText = new Array(101).join("x");
  var benchSocket = null;
  function benchConnect(port) {
    benchSocket = new WebSocket("ws://127.0.0.1:" + port + "/echo/bench");
    benchSocket.onopen = function () { benchOpen = true; };
    benchSocket.onmessage = function () {
      if (++benchTrips < benchGoal) this.send(benchText);
    };
  }
  function benchStart(n) { benchTrips = 0; benchGoal = n; benchSocket.send(benchText); }
)";

bool prepare() {
  if (g_ready) return true;
  if (!testhost::start()) return false;
  int port = peer().start("ws_server.js");
  if (!port || !testhost::prepareScript(kSetup, "bench_websocket")) return false;
  std::string connect = "benchConnect(" + std::to_string(port) + ")";
  scriptInt(connect.c_str());
  g_ready = stepUntil([] { return scriptInt("benchOpen") == 1; });
  return g_ready;
}

void BM_EchoScript(benchmark::State& state) {
  benchsupport::scriptRoundTrips(state, prepare(), "benchStart(1000)", "benchTrips", kTrips);
}

class EchoLoop : public WebSocket::Delegate {
 public:
  std::string text = std::string(100, 'x');
  int trips = 0, goal = 0;
  bool open = false;
  void onOpen(WebSocket*) override { open = true; }
  void onMessage(WebSocket* ws, const WebSocket::Data&) override {
    if (++trips < goal) ws->send(text);
  }
  void onClose(WebSocket*) override {}
  void onError(WebSocket*, const WebSocket::ErrorCode&) override {}
};

void BM_EchoNative(benchmark::State& state) {
  if (!prepare()) return state.SkipWithError("the peer or the host did not start");
  EchoLoop loop;
  WebSocket ws;
  ws.init(loop, "ws://127.0.0.1:" + std::to_string(peer().port()) + "/echo/native");
  if (!stepUntil([&] { return loop.open; })) return state.SkipWithError("no connection");
  for (auto _ : state) {
    loop.trips = 0;
    loop.goal = kTrips;
    ws.send(loop.text);
    if (!stepUntil([&] { return loop.trips >= kTrips; })) return state.SkipWithError("no echo");
  }
  state.SetItemsProcessed(state.iterations() * kTrips);
  ws.close();
}

BENCHMARK(BM_EchoScript)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EchoNative)->Unit(benchmark::kMillisecond);

}  // namespace
