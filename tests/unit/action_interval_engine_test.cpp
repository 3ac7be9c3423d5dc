// The stand-in engine's interval actions where the native side is the point:
// the weak reverse link of fades, point lists, and actions stepped without a
// target or with degenerate inputs.
#include <gtest/gtest.h>

#include <cmath>

#include "2d/CCActionCamera.h"
#include "2d/CCActionCatmullRom.h"
#include "2d/CCActionInterval.h"
#include "2d/CCActionProgressTimer.h"
#include "2d/CCNode.h"

using namespace cocos2d;

namespace {

// A new action with one reference owned by the test.
template <class T>
T* owned(T* action) {
  if (action) action->retain();
  return action;
}

// A fade that only the test holds (not in the autorelease pool): it dies at
// its release.
template <class T>
T* fade(GLubyte opacity) {
  T* action = new T();
  action->initWithDuration(1, opacity);
  return action;
}

TEST(ActionIntervalEngine, FadeReverseLinkClearsWhenTheLinkedFadeDies) {
  FadeIn* in = fade<FadeIn>(255);
  FadeOut* out = fade<FadeOut>(0);
  FadeTo* other = fade<FadeTo>(9);
  in->setReverseAction(out);
  other->setReverseAction(out);
  out->setReverseAction(out);  // a fade may name itself
  out->release();
  EXPECT_EQ(in->getReverseAction(), nullptr);
  EXPECT_EQ(other->getReverseAction(), nullptr);

  // The other way round: a fade that dies leaves the list of the one it named.
  FadeTo* target = fade<FadeTo>(0);
  in->setReverseAction(target);
  in->release();
  other->setReverseAction(target);
  target->release();
  EXPECT_EQ(other->getReverseAction(), nullptr);
  other->release();
}

TEST(ActionIntervalEngine, PointArrayClampsIndicesAndCopies) {
  PointArray* points = owned(PointArray::create(2));
  EXPECT_EQ(points->getControlPointAtIndex(3), Vec2::ZERO);
  points->addControlPoint(Vec2(1, 2));
  points->addControlPoint(Vec2(3, 4));
  points->insertControlPoint(Vec2(0, 0), -5);
  EXPECT_EQ(points->getControlPointAtIndex(-1), Vec2(0, 0));
  EXPECT_EQ(points->getControlPointAtIndex(99), Vec2(3, 4));
  points->replaceControlPoint(Vec2(9, 9), 7);
  points->removeControlPointAtIndex(-1);
  EXPECT_EQ(points->count(), 3);
  PointArray* reversed = owned(points->reverse());
  EXPECT_EQ(reversed->getControlPointAtIndex(0), Vec2(3, 4));
  EXPECT_EQ(points->getControlPointAtIndex(0), Vec2(0, 0));
  reversed->release();
  points->release();
}

TEST(ActionIntervalEngine, ActionsRefuseNonFiniteValuesAndNegativeCounts) {
  const float inf = INFINITY;
  EXPECT_EQ(MoveBy::create(inf, Vec2(1, 1)), nullptr);
  EXPECT_EQ(MoveTo::create(1, Vec3(0, NAN, 0)), nullptr);
  EXPECT_EQ(JumpBy::create(1, Vec2(1, 1), 1, -1), nullptr);
  EXPECT_EQ(RotateBy::create(1, inf), nullptr);
  EXPECT_EQ(ScaleTo::create(1, 1, NAN), nullptr);
  EXPECT_EQ(SkewBy::create(1, 0, inf), nullptr);
  EXPECT_EQ(Blink::create(1, -2), nullptr);
  EXPECT_EQ(TintBy::create(inf, 1, 1, 1), nullptr);
  EXPECT_EQ(ProgressTo::create(1, NAN), nullptr);
  EXPECT_EQ(OrbitCamera::create(1, 1, 0, 0, inf, 0, 0), nullptr);
  ccBezierConfig c;
  c.controlPoint_2 = Vec2(inf, 0);
  EXPECT_EQ(BezierBy::create(1, c), nullptr);
  PointArray* points = owned(PointArray::create(1));
  EXPECT_EQ(CardinalSplineTo::create(1, points, 0), nullptr) << "an empty list";
  EXPECT_EQ(CardinalSplineTo::create(1, nullptr, 0), nullptr);
  points->addControlPoint(Vec2(NAN, 0));
  EXPECT_EQ(CatmullRomBy::create(1, points), nullptr);
  points->release();
}

TEST(ActionIntervalEngine, ActionsWithoutTargetOrPointsStepSafely) {
  CardinalSplineTo* bare = owned(new CardinalSplineTo());
  bare->release();  // the constructor's reference
  bare->startWithTarget(nullptr);
  bare->update(0.5f);
  bare->updatePosition(Vec2(1, 1));
  EXPECT_EQ(bare->clone(), nullptr);
  EXPECT_EQ(bare->reverse(), nullptr);
  bare->release();

  Node* node = new Node();
  for (ActionInterval* action :
       {static_cast<ActionInterval*>(ScaleBy::create(1, 0)), static_cast<ActionInterval*>(Blink::create(1, 0)),
        static_cast<ActionInterval*>(ProgressFromTo::create(1, 0, 100)),
        static_cast<ActionInterval*>(OrbitCamera::create(1, 1, 0, 0, 90, 0, 0))}) {
    action->retain();
    action->update(0.5f);  // no target yet
    action->startWithTarget(node);
    for (int i = 0; i < 6; ++i) action->step(0.25f);
    action->stop();
    action->release();
  }
  EXPECT_EQ(ScaleBy::create(1, 0)->reverse(), nullptr);

  // Times outside the path (a script may call update with anything) start it.
  PointArray* points = owned(PointArray::create(2));
  points->addControlPoint(Vec2(4, 4));
  points->addControlPoint(Vec2(8, 8));
  CatmullRomTo* spline = owned(CatmullRomTo::create(1, points));
  spline->startWithTarget(node);
  for (float t : {NAN, -1e30f, -INFINITY}) {
    spline->update(t);
    EXPECT_EQ(node->getPosition(), Vec2(4, 4));
  }
  spline->update(1e30f);
  EXPECT_EQ(node->getPosition(), Vec2(8, 8));
  spline->release();
  points->release();
  EXPECT_TRUE(node->isVisible());
  EXPECT_FLOAT_EQ(node->getScaleX(), 0);
  node->release();
}

}  // namespace
