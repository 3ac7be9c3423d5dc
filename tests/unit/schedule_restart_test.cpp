// Schedules across a restart of the script runtime: nothing of the old
// runtime runs again, the tables start empty, the new runtime schedules.
// A restart cannot be stepped from inside a script, so these tests drive it
// from here (and are named to run last when the binary runs them all).
#include <gtest/gtest.h>

#include <string>

#include "ComponentJS.h"
#include "ScriptingCore.h"
#include "base/CCDirector.h"
#include "base/CCScheduler.h"
#include "host_fixture.h"
#include "jsb_proxy.h"
#include "jsb_schedule_wrapper.h"

namespace {

// Counts the launches of the script runtime across restarts and shows the
// count to scripts as __launches.
int g_launches = 0;
void countLaunch(JSContext* cx, JS::HandleObject global) {
  ++g_launches;
  JS::RootedValue count(cx, JS::Int32Value(g_launches));
  JS_SetProperty(cx, global, "__launches", count);
}
const testhost::RegistrarAdder kCountLaunches(countLaunch);

class ScheduleRestartTest : public HostTest {
 protected:
  std::string text(const std::string& expression) {
    JS::RootedValue v(cx(), eval(expression));
    return str(v);
  }
  cocos2d::Scheduler* scheduler() { return cocos2d::Director::getInstance()->getScheduler(); }

  // Schedules of every kind, all ticking, counted in `ticks` (on the main
  // global, so the old runtime's count is visible while it lives).
  void scheduleEverything() {
    eval(R"(
      var ticks = 0;
      var scene = new cc.Scene();
      cc.Director.getInstance().runWithScene(scene);
      scene.schedule(function () { ticks++; });
      scene.update = function () { ticks++; };
      scene.scheduleUpdate();
      var s = cc.Director.getInstance().getScheduler();
      var other = {};
      s.scheduleCallbackForTarget(other, function () { ticks++; });
      s.schedule(function () { ticks++; }, other, 0, 4294967294, 0, false, "key");
      s.scheduleUpdateForTarget({ update: function () { ticks++; } }, -1);
    )");
    testhost::step(3);
    EXPECT_EQ(text("ticks > 8"), "true");
    EXPECT_GE(JSScheduleWrapper::recordedCount(), 4u);
    EXPECT_GE(scheduler()->timerCount(), 3u);
  }
};

TEST_F(ScheduleRestartTest, ZzRestartLeavesNothingOfTheOldSchedulesAndCountsTheRun) {
  scheduleEverything();
  int launches = g_launches;
  EXPECT_EQ(text("[__mainRuns, __launches].join()"), "1," + std::to_string(launches));
  eval("__restartVM()");
  TearDown();
  testhost::step();  // the director restarts at this frame, outside any script
  SetUp();
  EXPECT_EQ(JSScheduleWrapper::recordedCount(), 0u);
  EXPECT_EQ(scheduler()->timerCount(), 0u);
  EXPECT_EQ(scheduler()->updateCount(), 1u) << "only the director's action manager ticks";
  // main.js ran once more, in a fresh global.
  EXPECT_EQ(g_launches, launches + 1);
  EXPECT_EQ(text("[__mainRuns, __launches, typeof ticks, typeof cc.Node.prototype.schedule].join()"),
            "1," + std::to_string(launches + 1) + ",undefined,function");

  testhost::step(3);
  eval(R"(
    var ticks = 0;
    var again = new cc.Scene();
    cc.Director.getInstance().runWithScene(again);
    again.schedule(function () { ticks++; });
  )");
  testhost::step(4);
  EXPECT_EQ(text("ticks"), "2");
}

TEST_F(ScheduleRestartTest, ZzTeardownUnschedulesTheRecordedWrappersEvenWithoutTheDirector) {
  scheduleEverything();
  int launches = g_launches;
  // The runtime is rebuilt without the director's reset: the engine's
  // scheduler still ran everything the old scripts scheduled.
  TearDown();
  ScriptingCore::shared()->rebootEngine();
  SetUp();
  EXPECT_EQ(JSScheduleWrapper::recordedCount(), 0u);
  EXPECT_EQ(scheduler()->timerCount(), 0u);
  EXPECT_EQ(scheduler()->updateCount(), 1u) << "only the director's action manager ticks";
  testhost::step(3);  // the old scene still runs in the engine, without script
  EXPECT_EQ(text("[__mainRuns, __launches, typeof ticks].join()"), "1," + std::to_string(launches + 1) + ",undefined");
}

TEST_F(ScheduleRestartTest, ZzAScriptComponentKeptByTheEngineLosesItsScriptObjectAtTeardown) {
  std::string path = testhost::scratchDir() + "data/kept.js";
  FILE* f = fopen(path.c_str(), "w");
  ASSERT_NE(f, nullptr);
  fputs("(function Kept() {})", f);
  fclose(f);
  auto* kept = cocos2d::ComponentJS::makeForScript("data/kept.js");
  ASSERT_TRUE(kept->isLoaded());
  kept->retain();
  TearDown();
  ScriptingCore::shared()->rebootEngine();
  SetUp();
  EXPECT_FALSE(kept->isLoaded());
  EXPECT_EQ(kept->scriptObject(), nullptr);
  kept->onEnter();  // nothing to call
  kept->update(0.1f);
  kept->release();
}

}  // namespace
