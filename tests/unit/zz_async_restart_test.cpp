// Loads in flight when the script runtime restarts: remote images (one found
// in the texture cache, its delivery queued for the next frame; one on the
// wire) and a 3D sprite whose completion is queued for the main thread are
// all let go by the restart, none calling back. A restart cannot be stepped
// from inside a script, so this test drives it from here (named to run after
// the other tests of the binary).
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "3d/CCSprite3D.h"
#include "base/CCAsyncTaskPool.h"
#include "host_fixture.h"
#include "http_peer.h"
#include "jsb_extension_manual.h"

namespace {

using AsyncRestartTest = HostTest;

TEST_F(AsyncRestartTest, ZzLoadsInFlightAcrossRestartAreLetGo) {
  testhost::HttpPeer peer;
  ASSERT_TRUE(testhost::startHttpPeer(&peer));
  const std::string base = "http://127.0.0.1:" + std::to_string(peer.port);
  eval("var restartCalls = []; var cachedOk = false; jsb.loadRemoteImg('" + base +
       "/png/2/2/00ff00', function (ok) { cachedOk = ok; });");
  ASSERT_TRUE(stepUntil("cachedOk"));
  const size_t imagesBefore = jsb_remote_image_pending_count();
  const size_t spritesBefore = cocos2d::Sprite3D::asyncLoadsInFlight();

  eval("jsb.loadRemoteImg('" + base + "/png/2/2/00ff00', function () { restartCalls.push('cached'); });"
       "jsb.loadRemoteImg('" + base + "/slowfiles/60000/none.png', function () { restartCalls.push('wire'); });"
       "jsb.Sprite3D.createAsync('async_restart_none.obj', function () { restartCalls.push('sprite'); }, {}, {p: 1});");
  EXPECT_EQ(jsb_remote_image_pending_count(), imagesBefore + 2);
  EXPECT_EQ(cocos2d::Sprite3D::asyncLoadsInFlight(), spritesBefore + 1);
  // The sprite's file read ends on the worker; its completion waits in the
  // director's queue for a frame that the restart replaces.
  auto* pool = cocos2d::AsyncTaskPool::getInstance();
  for (int i = 0; i < 500 && pool->pendingTasks(cocos2d::AsyncTaskPool::TaskType::TASK_IO) > 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));

  eval("__restartVM()");
  TearDown();
  testhost::step();  // the director restarts at this frame
  SetUp();
  EXPECT_EQ(jsb_remote_image_pending_count(), 0u);
  EXPECT_EQ(cocos2d::Sprite3D::asyncLoadsInFlight(), 0u);
  for (int i = 0; i < 10; ++i) testhost::step();
  JS::RootedValue seen(cx(), eval("typeof restartCalls"));
  EXPECT_EQ(str(seen), "undefined");
  testhost::stopHttpPeer();
}

}  // namespace
