// Socket.IO clients from C++ against the peer tests/net/sio_server.js: the
// deadline of a handshake nobody answers, a detached client, and script
// clients open across a restart of the script runtime (closed by the
// teardown, the server seeing them go, none of their events reaching the
// new runtime).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "host_fixture.h"
#include "jsb_socketio.h"
#include "net_peer.h"
#include "network/SocketIO.h"

namespace {

using cocos2d::network::SIOClient;
using cocos2d::network::SocketIO;

// Flattens each callback into one string in arrival order, so a test can compare a whole run with
// one vector. The payload follows the name after a space: an event "welcome" with data "hello
// /chat" is kept as "welcome hello /chat".
struct SocketRecorder : SocketIO::SIODelegate {
  std::vector<std::string> events;
  void handleConnect(SIOClient*) override { events.push_back("connect"); }
  void handleMessage(SIOClient*, const std::string& data) override { events.push_back("message " + data); }
  void handleClose(SIOClient*) override { events.push_back("disconnect"); }
  void handleError(SIOClient*, const std::string& data) override { events.push_back("error " + data); }
  void dispatchEvent(SIOClient*, const std::string& name, const std::string& data) override {
    events.push_back(name + " " + data);
  }
};

class SocketIOTest : public HostTest {
 protected:
  // The condition is tried before the first step, so one that already holds costs no frame. False
  // means that the time ran out. The millisecond of sleep lets the network and the peer process
  // get on between frames.
  template <class Done>
  bool stepUntil(Done done, int ms = 5000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      testhost::step();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  // Only a real boolean true passes: a condition that yields 1 or a non-empty string counts as
  // false.
  bool scriptTrue(const std::string& condition) {
    JS::RootedValue v(cx(), eval(condition));
    return v.isBoolean() && v.toBoolean();
  }
  // The ports of the peer: the server's and the imitation's.
  void startPeer() {
    // ASSERT_GT returns from the function it stands in, so this helper has to return void.
    port = peer.start("sio_server.js");
    ASSERT_GT(port, 0) << "the Socket.IO peer (tests/node_modules) did not start";
    const std::string& first = peer.lines().at(0);
    // 10 is the length of "rawPort": with its quotes and colon. In {"rawPort":4321} the key is
    // found at 1, so atoi starts at 11 and stops at the brace, giving 4321.
    rawPort = std::atoi(first.c_str() + first.find("\"rawPort\":") + 10);
  }
  std::string url(const std::string& path) { return "http://127.0.0.1:" + std::to_string(port) + path; }

  testnet::Peer peer;
  int port = 0, rawPort = 0;
};

TEST_F(SocketIOTest, HandshakeThatNobodyAnswersTimesOut) {
  startPeer();
  // The timeout is static, shared by all clients, and is set before connecting. 300 ms lies well
  // inside the 5000 ms that stepUntil waits.
  SocketIO::setConnectTimeout(std::chrono::milliseconds(300));
  SocketRecorder recorder;
  SIOClient* client =
      SocketIO::connect("http://127.0.0.1:" + std::to_string(rawPort) + "/?mode=quiet", recorder);
  ASSERT_NE(client, nullptr);
  // The connection is up (the server saw it) and then nothing more comes.
  EXPECT_TRUE(peer.waitForLine("\"quiet\""));
  // The result is kept and asserted only after the long timeout is back: an ASSERT here could
  // leave the test with 300 ms still set for those that follow.
  bool ended = stepUntil([&] { return !recorder.events.empty(); });
  SocketIO::setConnectTimeout(std::chrono::milliseconds(20000));
  ASSERT_TRUE(ended);
  ASSERT_EQ(recorder.events.size(), 1u);
  // rfind with position 0 can match only at the very start, so this is a prefix test.
  EXPECT_EQ(recorder.events[0].rfind("error ", 0), 0u) << recorder.events[0];
  EXPECT_NE(recorder.events[0].find("timed out"), std::string::npos) << recorder.events[0];
  EXPECT_TRUE(peer.waitForLine("\"raw-close\"")) << "the transport was closed";
  EXPECT_TRUE(stepUntil([] { return SocketIO::liveClientCount() == 0; }));
}

TEST_F(SocketIOTest, DetachedClientCallsNothingMoreAndGoes) {
  startPeer();
  SocketRecorder recorder;
  SIOClient* client = SocketIO::connect(url("/chat"), recorder);
  ASSERT_NE(client, nullptr);
  ASSERT_TRUE(stepUntil([&] { return recorder.events.size() == 2; }));
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"connect", "welcome hello /chat"}));
  // No frame is stepped between emit and detach, so the message has to leave although its client
  // is let go of at once.
  client->emit("echo", "before");
  client->detach();
  EXPECT_EQ(SocketIO::liveClientCount(), 0) << "freed at once";
  EXPECT_TRUE(peer.waitForLine("client namespace disconnect")) << "the server saw it leave";
  EXPECT_TRUE(peer.waitForLine("\"before\"")) << "what was emitted before went out first";
  // Ten frames give an event still queued the chance to reach the recorder, which must stay at its
  // two entries.
  for (int i = 0; i < 10; ++i) testhost::step();
  EXPECT_EQ(recorder.events.size(), 2u) << "no event after detach";
}

TEST_F(SocketIOTest, ZzClientsOpenAcrossRestartCloseWithoutReachingScripts) {
  startPeer();
  eval("var sioEvents = []; var sioOpen = SocketIO.connect('" + url("/") + "');"
       "sioOpen.on('connect', function () { sioEvents.push('connect'); this.emit('echo', 'before the restart'); });"
       "sioOpen.on('disconnect', function () { sioEvents.push('disconnect'); });");
  // The handler pushes its entry before it emits, so one entry means connected, and the peer's
  // line is then waited for separately.
  ASSERT_TRUE(stepUntil([&] { return scriptTrue("sioEvents.length === 1"); }));
  ASSERT_TRUE(peer.waitForLine("before the restart"));
  EXPECT_EQ(jsb_socketio_live_count(), 1u);

  eval("__restartVM()");
  // The fixture lets go of the old runtime before the frame that replaces it, and SetUp then
  // attaches it to the new one. The TearDown that gtest runs at the end pairs with that second
  // SetUp.
  TearDown();
  testhost::step();  // the director restarts at this frame
  SetUp();
  EXPECT_EQ(jsb_socketio_live_count(), 0u) << "the teardown freed the pair";
  EXPECT_TRUE(peer.waitForLine("\"disconnect\"")) << "the server saw the client go";
  for (int i = 0; i < 20; ++i) testhost::step();
  // typeof gives "undefined" for an undeclared name instead of throwing, so this shows that the
  // old global is gone and that nothing made it again.
  JS::RootedValue seen(cx(), eval("typeof sioEvents"));
  EXPECT_EQ(str(seen), "undefined");
  EXPECT_TRUE(stepUntil([] { return SocketIO::liveClientCount() == 0; }));

  // The new runtime's clients work.
  eval("var again = []; var sioAgain = SocketIO.connect('" + url("/") + "');"
       "sioAgain.on('connect', function () { this.emit('echo', 'after'); });"
       "sioAgain.on('echo', function (d) { again.push(d); this.disconnect(); });"
       "sioAgain.on('disconnect', function () { again.push('closed'); });");
  // The echo handler pushes its data and then disconnects, so the two entries can only come as the
  // echo first and the close second.
  ASSERT_TRUE(stepUntil([&] { return scriptTrue("again.length === 2"); }));
  JS::RootedValue got(cx(), eval("again.join()"));
  EXPECT_EQ(str(got), "after,closed");
}

}  // namespace
