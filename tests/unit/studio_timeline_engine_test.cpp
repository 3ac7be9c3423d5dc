// The stand-in engine's editor timelines: the custom easing curve, whole
// frames over long runs, every frame entered at any speed (up to the step
// limit), the engine's own safety when callbacks change the action, and
// links that outlive their objects.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "2d/CCNode.h"
#include "2d/CCTweenFunction.h"
#include "cocostudio/timeline/CCActionTimeline.h"

using namespace cocos2d;
using namespace cocostudio::timeline;

namespace {

constexpr float kStep = 1.0f / 60;

// An action timeline (held) whose frame-end callbacks count entered frames.
struct Counted {
  ActionTimeline* action = new ActionTimeline();
  std::vector<int> entered;
  explicit Counted(int duration) {
    action->setDuration(duration);
    for (int i = 0; i <= duration; ++i) action->addFrameEndCallFunc(i, "n", [this, i] { entered.push_back(i); });
  }
  ~Counted() { action->release(); }
};

TEST(StudioTimelineEngine, CustomEasingIsABezierThroughTheParameters) {
  // Eight values: the four control points; four: the two inner ones.
  const float straight[8] = {0, 0, 0.25f, 0.25f, 0.75f, 0.75f, 1, 1};
  for (float t : {0.0f, 0.3f, 0.5f, 1.0f}) {
    EXPECT_NEAR(tweenfunc::tweenTo(t, tweenfunc::CUSTOM_EASING, straight, 8), t, 1e-4f);
  }
  const float slowStart[4] = {1, 0, 1, 0};  // x pulled right, y held low
  float mid = tweenfunc::tweenTo(0.5f, tweenfunc::CUSTOM_EASING, slowStart, 4);
  EXPECT_LT(mid, 0.2f);
  EXPECT_NEAR(tweenfunc::tweenTo(1.0f, tweenfunc::CUSTOM_EASING, slowStart, 4), 1.0f, 1e-4f);
  EXPECT_FLOAT_EQ(tweenfunc::tweenTo(0.4f, tweenfunc::CUSTOM_EASING, nullptr, 0), 0.4f);

  // Through a frame: the position at the middle follows the curve.
  Node* node = Node::create();
  Timeline* timeline = Timeline::create();
  PositionFrame* a = PositionFrame::create();
  PositionFrame* b = PositionFrame::create();
  b->setFrameIndex(10);
  b->setPosition(Vec2(100, 0));
  a->setTweenType(tweenfunc::CUSTOM_EASING);
  a->setEasingParams({1, 0, 1, 0});
  timeline->addFrame(a);
  timeline->addFrame(b);
  timeline->setNode(node);
  timeline->gotoFrame(5);
  EXPECT_NEAR(node->getPositionX(), 100 * mid, 1e-3f);
}

TEST(StudioTimelineEngine, LongRunsAtSpeedOneMoveWholeFrames) {
  Counted counted(100000);
  counted.action->gotoFrameAndPlay(0, false);
  for (int i = 0; i < 50000; ++i) counted.action->step(kStep);
  EXPECT_EQ(counted.action->getCurrentFrame(), 50000);
  ASSERT_EQ(counted.entered.size(), 50001u);
  for (int i = 0; i <= 50000; ++i) ASSERT_EQ(counted.entered[i], i);
}

TEST(StudioTimelineEngine, EveryFrameIsEnteredAtAnySpeedInLoops) {
  Counted counted(9);
  counted.action->setTimeSpeed(37);  // 37 frames a step: loops of 10 frames
  counted.action->gotoFrameAndPlay(0, 9, true);
  counted.action->step(kStep);
  counted.action->step(kStep);
  ASSERT_EQ(counted.entered.size(), 1u + 74u);
  for (size_t i = 0; i < counted.entered.size(); ++i) ASSERT_EQ(counted.entered[i], static_cast<int>(i % 10));
  EXPECT_EQ(counted.action->getCurrentFrame(), 4);
}

TEST(StudioTimelineEngine, HostileSpeedsAndStepsStayBounded) {
  Counted counted(3);
  counted.action->gotoFrameAndPlay(0, 3, true);
  counted.action->setTimeSpeed(1e30f);
  counted.action->step(kStep);
  EXPECT_EQ(counted.entered.size(), 1u + static_cast<size_t>(ActionTimeline::kMaxFramesPerStep));
  counted.entered.clear();
  counted.action->setTimeSpeed(-5);
  counted.action->step(kStep);
  counted.action->setTimeSpeed(1);
  counted.action->step(std::numeric_limits<float>::quiet_NaN());
  EXPECT_TRUE(counted.entered.empty());
  // Ranges given backwards or around the current frame are put in order.
  counted.action->gotoFrameAndPlay(5, 2, 9, false);
  EXPECT_EQ(counted.action->getStartFrame(), 5);
  EXPECT_EQ(counted.action->getEndFrame(), 5);
  EXPECT_EQ(counted.action->getCurrentFrame(), 5);
}

TEST(StudioTimelineEngine, ACallbackMayStopAndReleaseItsAction) {
  Node* node = Node::create();
  node->retain();
  auto* action = ActionTimeline::create();
  action->setDuration(5);
  int after = 0;
  action->addFrameEndCallFunc(2, "stop", [node] { node->stopAllActions(); });
  action->addFrameEndCallFunc(3, "later", [&after] { ++after; });
  node->runAction(action);  // the node's manager holds the only reference
  action->gotoFrameAndPlay(0, false);
  action->setTimeSpeed(10);
  action->retain();
  action->step(kStep);  // the manager lets go of the action during the step
  EXPECT_EQ(node->getNumberOfRunningActions(), 0);
  EXPECT_EQ(after, 1);  // the step went on to its end
  EXPECT_FALSE(action->isPlaying());
  action->release();
  node->release();
}

TEST(StudioTimelineEngine, LinksOutliveTheirObjects) {
  Frame* frame = RotationFrame::create();
  frame->retain();
  Timeline* timeline = new Timeline();
  timeline->addFrame(frame);
  auto* action = new ActionTimeline();
  action->addTimeline(timeline);
  EXPECT_EQ(timeline->getActionTimeline(), action);
  action->release();  // the timeline stays, its link is cleared
  EXPECT_EQ(timeline->getActionTimeline(), nullptr);
  Frame* loose = ScaleFrame::create();
  loose->retain();
  loose->setTimeline(timeline);  // linked without being added
  timeline->release();
  EXPECT_EQ(frame->getTimeline(), nullptr);
  EXPECT_EQ(loose->getTimeline(), nullptr);
  frame->release();
  loose->release();
}

}  // namespace
