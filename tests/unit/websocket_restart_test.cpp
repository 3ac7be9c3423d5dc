// WebSocket connections across a restart of the script runtime: a socket
// still open is closed by the teardown (the server sees it go), its pair is
// freed, and none of its events reaches the new runtime. A restart cannot be
// stepped from inside a script, so this test drives it from here (named to
// run after the other tests of the binary).
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "host_fixture.h"
#include "jsb_websocket.h"
#include "net_peer.h"
#include "network/WebSocket.h"

namespace {

using WebSocketRestartTest = HostTest;

TEST_F(WebSocketRestartTest, ZzSocketOpenAcrossRestartClosesWithoutReachingScripts) {
  testnet::Peer peer;
  int port = peer.start("ws_server.js");
  ASSERT_GT(port, 0) << "the ws peer (tests/node_modules) did not start";
  eval("var wsEvents = []; var wsOpen = new WebSocket('ws://127.0.0.1:" + std::to_string(port) +
       "/echo/restart');"
       "wsOpen.onopen = wsOpen.onmessage = wsOpen.onclose = wsOpen.onerror = function (e) { wsEvents.push(e.type); };");
  ASSERT_TRUE(stepUntil("wsEvents.length === 1"));
  eval("wsOpen.send('before the restart')");
  ASSERT_TRUE(peer.waitForLine("before the restart"));
  EXPECT_EQ(jsb_websocket_live_count(), 1u);

  eval("__restartVM()");
  TearDown();
  testhost::step();  // the director restarts at this frame
  SetUp();
  EXPECT_EQ(jsb_websocket_live_count(), 0u) << "the teardown freed the pair";
  EXPECT_TRUE(peer.waitForLine("\"close\"")) << "the server saw the socket close";
  for (int i = 0; i < 20; ++i) testhost::step();
  JS::RootedValue seen(cx(), eval("typeof wsEvents"));
  EXPECT_EQ(str(seen), "undefined");
  for (int i = 0; i < 500 && cocos2d::network::WebSocket::liveConnectionCount() > 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(cocos2d::network::WebSocket::liveConnectionCount(), 0);

  // The new runtime's sockets work.
  eval("var again = []; var wsAgain = new WebSocket('ws://127.0.0.1:" + std::to_string(port) +
       "/echo/after'); wsAgain.onopen = function () { this.send('after'); };"
       "wsAgain.onmessage = function (e) { again.push(e.data); this.close(); };"
       "wsAgain.onclose = function () { again.push('closed'); };");
  ASSERT_TRUE(stepUntil("again.length === 2"));
  JS::RootedValue got(cx(), eval("again.join()"));
  EXPECT_EQ(str(got), "after,closed");
}

}  // namespace
