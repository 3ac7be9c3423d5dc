// The director's fixed frame time: frames of mainLoop() and drawScene() move
// the game's time on by it however long they took; a value that is not a
// positive finite number leaves the clock's time.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

#include "base/CCDirector.h"
#include "base/CCScheduler.h"
#include "host_fixture.h"

using cocos2d::Director;

namespace {

struct FrameTimeCase {
  const char* name;
  float set;
  float kept;  // what getFixedFrameTime gives after it; 0: the clock's time
};

void PrintTo(const FrameTimeCase& c, std::ostream* os) { *os << c.name; }

class DirectorFrameTime : public HostTest, public ::testing::WithParamInterface<FrameTimeCase> {
 protected:
  void TearDown() override {
    Director::getInstance()->setFixedFrameTime(0);
    HostTest::TearDown();
  }
};

// A frame after a pause of 30 ms: the fixed step, or at least the pause.
TEST_P(DirectorFrameTime, FramesMoveByTheFixedStepOrTheClock) {
  const FrameTimeCase& c = GetParam();
  Director* director = Director::getInstance();
  director->setFixedFrameTime(c.set);
  EXPECT_EQ(director->getFixedFrameTime(), c.kept);
  for (bool draw : {false, true}) {
    director->mainLoop();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    if (draw) director->drawScene();
    else director->mainLoop();
    if (c.kept > 0) EXPECT_EQ(director->getDeltaTime(), c.kept) << (draw ? "drawScene" : "mainLoop");
    else EXPECT_GE(director->getDeltaTime(), 0.029f) << (draw ? "drawScene" : "mainLoop");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DirectorFrameTime,
    ::testing::Values(FrameTimeCase{"Sixtieth", 1.0f / 60, 1.0f / 60}, FrameTimeCase{"Second", 1.0f, 1.0f},
                      FrameTimeCase{"Zero", 0.0f, 0.0f}, FrameTimeCase{"Negative", -0.5f, 0.0f},
                      FrameTimeCase{"NotANumber", std::numeric_limits<float>::quiet_NaN(), 0.0f},
                      FrameTimeCase{"Infinite", std::numeric_limits<float>::infinity(), 0.0f}),
    [](const ::testing::TestParamInfo<FrameTimeCase>& info) { return info.param.name; });

class DirectorFixedFrameTime : public HostTest {};

// The scheduler's time scale leaves the frame's time as it is; a paused
// director's resumed frame starts with no time, as ever.
TEST_F(DirectorFixedFrameTime, TimeScaleLeavesItAndResumingStartsAtZero) {
  Director* director = Director::getInstance();
  director->setFixedFrameTime(0.25f);
  director->getScheduler()->setTimeScale(0.5f);
  director->mainLoop();
  director->mainLoop();
  EXPECT_EQ(director->getDeltaTime(), 0.25f);
  director->getScheduler()->setTimeScale(1.0f);
  director->pause();
  director->resume();
  director->mainLoop();
  EXPECT_EQ(director->getDeltaTime(), 0.0f);
  director->mainLoop();
  EXPECT_EQ(director->getDeltaTime(), 0.25f);
  director->setFixedFrameTime(0);
}

}  // namespace
