// XMLHttpRequest where the native side is the point: the trace line on
// standard output, and requests under way across a restart of the script
// runtime (driven from here; named to run last).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "host_fixture.h"
#include "http_peer.h"
#include "js_manual_conversions.h"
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
  // A URL past 200 bytes is cut there in the line, with its length.
  testing::internal::CaptureStdout();
  eval("new XMLHttpRequest().open('GET', 'http://127.0.0.1:9/' + 'u'.repeat(1 << 20))");
  fflush(stdout);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "[XMLHttpRequest] GET http://127.0.0.1:9/" + std::string(200 - 19, 'u') + "... (1048595 bytes)\n");
}

// The client fills a large body into the storage of a body that is gone.
TEST_F(XhrTest, LargeBodiesReuseTheStorageOfBodiesThatAreGone) {
  using cocos2d::network::HttpClient;
  testhost::HttpPeer peer;
  ASSERT_TRUE(testhost::startHttpPeer(&peer));
  auto get = [&](size_t bytes, size_t* capacity, size_t* recycledMeanwhile) {
    auto* request = new cocos2d::network::HttpRequest();
    request->setUrl("http://127.0.0.1:" + std::to_string(peer.port) + "/size/" + std::to_string(bytes));
    size_t size = 0;
    bool done = false;
    request->setResponseCallback([&](HttpClient*, cocos2d::network::HttpResponse* response) {
      const std::vector<char>& body = *response->getResponseData();
      size = std::count(body.begin(), body.end(), 'x') == static_cast<long>(body.size()) ? body.size() : 0;
      *capacity = body.capacity();
      *recycledMeanwhile = HttpClient::recycledBodyBytes();
      done = true;
    });
    HttpClient::getInstance()->sendImmediate(request);
    request->release();
    EXPECT_TRUE(until([&] { return done; }));
    return size;
  };
  const size_t large = size_t(3) << 20, smaller = (size_t(2) << 20) + 5;
  size_t capacity = 0, recycled = 0;
  EXPECT_EQ(get(large, &capacity, &recycled), large);
  EXPECT_GE(HttpClient::recycledBodyBytes(), large) << "the response gave its storage back";
  EXPECT_EQ(get(smaller, &capacity, &recycled), smaller);
  EXPECT_EQ(capacity, large + 1) << "filled into the storage of the first body";
  EXPECT_EQ(recycled, 0u);
  EXPECT_EQ(HttpClient::recycledBodyBytes(), large + 1);
}

TEST_F(XhrTest, ZzARestartWithARequestUnderWayRunsOnAndRunsNothingOfTheOldRuntime) {
  testhost::HttpPeer peer;
  ASSERT_TRUE(testhost::startHttpPeer(&peer));
  const std::string base = "http://127.0.0.1:" + std::to_string(peer.port);
  eval("var ran = []; var xhr = new XMLHttpRequest();"
       "xhr.onload = xhr.onerror = xhr.onloadend = function () { ran.push(1); };"
       "xhr.open('GET', '" + base + "/late/300'); xhr.send();");
  EXPECT_EQ(pending(), 1u);
  // A large buffer still alive when the runtime ends: its memory is freed
  // with it, not kept for the next runtime.
  {
    std::vector<char> bytes(size_t(3) << 20, 'x');
    JS::RootedObject big(cx(), jsb_new_array_buffer_copy(cx(), bytes.data(), bytes.size()));
    ASSERT_TRUE(big && JS_DefineProperty(cx(), global(), "big", big, 0));
  }  // no root of the old runtime outlives it
  eval("__restartVM()");
  TearDown();
  testhost::step();  // the director restarts at this frame, outside any script
  SetUp();
  EXPECT_EQ(jsb_array_buffer_pool_idle_bytes(), 0u);
  EXPECT_EQ(jsb_array_buffer_pool_counted_bytes(), 0u);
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
