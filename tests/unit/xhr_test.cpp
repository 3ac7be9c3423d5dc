// XMLHttpRequest where the native side is the point: the trace line on
// standard output, and requests under way across a restart of the script
// runtime (driven from here; named to run last).
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "host_fixture.h"
#include "http_peer.h"
#include "network/HttpClient.h"

namespace {

class XhrTest : public HostTest {
 protected:
  std::string text(const std::string& expression) {
    JS::RootedValue v(cx(), eval(expression));
    return str(v);
  }
  // Frames (and wall time) until `done`, at most five seconds.
  template <class F>
  bool until(F done) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      testhost::step();
      usleep(1000);
    }
    return true;
  }
  static size_t pending() {
    auto* client = cocos2d::network::HttpClient::getInstanceIfAlive();
    return client ? client->pendingCount() : 0;
  }
};

TEST_F(XhrTest, OpenWritesItsTraceLineToStandardOutput) {
  testing::internal::CaptureStdout();
  eval("new XMLHttpRequest().open('Post', 'http://127.0.0.1:9/a b?c=%s')");
  fflush(stdout);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "[XMLHttpRequest] Post http://127.0.0.1:9/a b?c=%s\n");
}

TEST_F(XhrTest, ZzARestartWithARequestUnderWayRunsOnAndRunsNothingOfTheOldRuntime) {
  testhost::HttpPeer peer;
  ASSERT_TRUE(testhost::startHttpPeer(&peer));
  const std::string base = "http://127.0.0.1:" + std::to_string(peer.port);
  eval("var ran = []; var xhr = new XMLHttpRequest();"
       "xhr.onload = xhr.onerror = xhr.onloadend = function () { ran.push(1); };"
       "xhr.open('GET', '" + base + "/late/300'); xhr.send();");
  EXPECT_EQ(pending(), 1u);
  eval("__restartVM()");
  TearDown();
  testhost::step();  // the director restarts at this frame, outside any script
  SetUp();
  EXPECT_TRUE(until([] { return pending() == 0; }));
  testhost::step(2);
  EXPECT_EQ(text("typeof ran + typeof xhr"), "undefinedundefined");

  // The new runtime's requests work as before.
  eval("var done = ''; var again = new XMLHttpRequest();"
       "again.onload = function () { done = again.status + ' ' + again.responseText; };"
       "again.open('GET', '" + base + "/reason'); again.send();");
  EXPECT_TRUE(until([&] { return text("done") != ""; }));
  EXPECT_EQ(text("done"), "200 reason");
}

}  // namespace
