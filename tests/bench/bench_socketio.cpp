// Costs of Socket.IO over loopback, against the `socket.io` peer of the
// tests (tests/net/sio_server.js on 127.0.0.1):
//   BM_EchoScript   1,000 emit-and-echo round trips of a 100-byte string from
//                   script: each "echo" callback emits the next
//   BM_EchoNative   the same loop on cocos2d::network::SIOClient from C++
//   BM_CycleScript  connect, "connect", disconnect, "disconnect" from script,
//                   one cycle after the other (100 per iteration)
//   BM_CycleNative  the same cycles from C++
// Frames are stepped until each loop is done. The cycle cases report the
// live counts after their last cycle (clients, script objects, proxies,
// kept script values), which must equal those before the first.
#include <benchmark/benchmark.h>

#include <string>

#include "bench_support.h"
#include "jsb_kept_values.h"
#include "jsb_proxy.h"
#include "jsb_socketio.h"
#include "net_peer.h"
#include "network/SocketIO.h"
#include "network/WebSocket.h"
#include "test_host.h"

using benchsupport::scriptGlobal;
using benchsupport::scriptInt;
using benchsupport::stepUntil;
using cocos2d::network::SIOClient;
using cocos2d::network::SocketIO;

namespace {

constexpr int kTrips = 1000;
constexpr int kCycles = 100;
bool g_ready = false;

testnet::Peer& peer() {
  static testnet::Peer p;  // ended when the program ends
  return p;
}

std::string url() { return "http://127.0.0.1:" + std::to_string(peer().port()) + "/"; }

const char* kSetup = R"(
  var benchTrips = 0, benchGoal = 0, benchOpen = false, benchCycles = 0;
  var benchText = new Array(101).join("x");
  var benchClient = null;
  function benchConnect(url) {
    benchClient = SocketIO.connect(url);
    benchClient.on("connect", function () { benchOpen = true; });
    benchClient.on("echo", function () {
      if (++benchTrips < benchGoal) this.emit("echo", benchText);
    });
  }
  function benchStart(n) { benchTrips = 0; benchGoal = n; benchClient.emit("echo", benchText); }
  function benchCycle(url) {
    SocketIO.connect(url).on("connect", function () { this.disconnect(); })
      .on("disconnect", function () { benchCycles++; });
  }
)";

bool prepare() {
  if (g_ready) return true;
  if (!testhost::start()) return false;
  if (!peer().start("sio_server.js") || !testhost::prepareScript(kSetup, "bench_socketio")) return false;
  std::string connect = "benchConnect('" + url() + "')";
  scriptInt(connect.c_str());
  g_ready = stepUntil([] { return scriptInt("benchOpen") == 1; });
  return g_ready;
}

// The counts that a finished cycle must leave as they were.
void liveCounts(benchmark::State& state) {
  stepUntil([] { return SocketIO::liveClientCount() == 1; });  // the echo client's alone
  testhost::step(2);
  state.counters["clients"] = SocketIO::liveClientCount();
  state.counters["scriptClients"] = static_cast<double>(jsb_socketio_live_count());
  state.counters["proxies"] = static_cast<double>(jsb_proxy_count());
  state.counters["keptValues"] = static_cast<double>(jsb_kept_values_count());
}

void BM_EchoScript(benchmark::State& state) {
  benchsupport::scriptRoundTrips(state, prepare(), "benchStart(1000)", "benchTrips", kTrips);
}

class EchoLoop : public SocketIO::SIODelegate {
 public:
  std::string text = std::string(100, 'x');
  int trips = 0, goal = 0, cycles = 0;
  bool open = false;
  void handleConnect(SIOClient*) override { open = true; }
  void handleMessage(SIOClient*, const std::string&) override {}
  void handleClose(SIOClient*) override {}
  void handleError(SIOClient*, const std::string&) override {}
  void dispatchEvent(SIOClient* client, const std::string& name, const std::string&) override {
    if (name == "echo" && ++trips < goal) client->emit("echo", text);
  }
};

// A client whose delegate lives on the stack: detached on every way out,
// or it would call the delegate after it has gone.
class Detached {
 public:
  explicit Detached(SIOClient* client) : _client(client) {}
  ~Detached() {
    if (_client) _client->detach();
  }
  Detached(const Detached&) = delete;
  Detached& operator=(const Detached&) = delete;
  SIOClient* operator->() const { return _client; }
  explicit operator bool() const { return _client != nullptr; }

 private:
  SIOClient* _client;
};

void BM_EchoNative(benchmark::State& state) {
  if (!prepare()) return state.SkipWithError("the peer or the host did not start");
  EchoLoop loop;
  Detached client(SocketIO::connect(url(), loop));
  if (!client || !stepUntil([&] { return loop.open; })) return state.SkipWithError("no connection");
  for (auto _ : state) {
    loop.trips = 0;
    loop.goal = kTrips;
    client->emit("echo", loop.text);
    if (!stepUntil([&] { return loop.trips >= kTrips; })) return state.SkipWithError("no echo");
  }
  state.SetItemsProcessed(state.iterations() * kTrips);
}

void BM_CycleScript(benchmark::State& state) {
  if (!prepare()) return state.SkipWithError("the peer or the host did not start");
  std::string cycle = "benchCycle('" + url() + "')";
  for (auto _ : state) {
    for (int i = 0; i < kCycles; ++i) {
      int before = scriptGlobal("benchCycles");
      scriptInt(cycle.c_str());
      if (!stepUntil([&] { return scriptGlobal("benchCycles") > before; })) return state.SkipWithError("no cycle");
    }
  }
  state.SetItemsProcessed(state.iterations() * kCycles);
  liveCounts(state);
}

class Cycle : public SocketIO::SIODelegate {
 public:
  int ended = 0;
  void handleConnect(SIOClient* client) override { client->disconnect(); }
  void handleMessage(SIOClient*, const std::string&) override {}
  void handleClose(SIOClient*) override { ++ended; }
  void handleError(SIOClient*, const std::string&) override { ++ended; }
};

void BM_CycleNative(benchmark::State& state) {
  if (!prepare()) return state.SkipWithError("the peer or the host did not start");
  Cycle cycle;
  for (auto _ : state) {
    for (int i = 0; i < kCycles; ++i) {
      int before = cycle.ended;
      SIOClient* client = SocketIO::connect(url(), cycle);
      if (!client || !stepUntil([&] { return cycle.ended > before; })) {
        Detached gone(client);
        return state.SkipWithError("no cycle");
      }
    }
  }
  state.SetItemsProcessed(state.iterations() * kCycles);
  liveCounts(state);
}

BENCHMARK(BM_EchoScript)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EchoNative)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CycleScript)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CycleNative)->Unit(benchmark::kMillisecond);

}  // namespace
