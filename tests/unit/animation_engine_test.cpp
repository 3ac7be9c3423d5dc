// The stand-in engine's frame animation: the frame-displayed event with its
// target and user info, and Animate stepped by hand through loops, odd
// delays and animations that change under it.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "2d/CCAnimation.h"
#include "2d/CCSprite.h"
#include "2d/CCSpriteFrame.h"
#include "base/CCDirector.h"
#include "base/CCEventDispatcher.h"
#include "base/CCEventListener.h"

using namespace cocos2d;

namespace {

// Holds one reference to each object for the test's duration.
class Hold {
 public:
  ~Hold() {
    for (Ref* r : _held) r->release();
  }
  template <class T>
  T* operator()(T* object) {
    // Factories return autoreleased objects; this reference keeps them alive until the destructor
    // releases it. Null is not accepted.
    object->retain();
    _held.push_back(object);
    return object;
  }

 private:
  std::vector<Ref*> _held;
};

// No texture is needed: the tests tell frames apart by the x of their rectangle alone.
SpriteFrame* frameAt(float x) { return SpriteFrame::createWithTexture(nullptr, Rect(x, 0, 4, 4)); }

// The x of the frame rectangle a sprite shows.
float shownX(Sprite* sprite) { return sprite->getTextureRect().origin.x; }

// What a listener saw, kept after the event is over: the name is a copy, and the target is a plain
// pointer that is only compared.
struct Seen {
  Node* target;
  std::string name;
};

}  // namespace

TEST(AnimationEngine, AFrameWithUserInfoAnnouncesItsTargetAndInfo) {
  Hold hold;
  Sprite* sprite = hold(Sprite::create());
  ValueMap info;
  info["name"] = Value("land");
  Vector<AnimationFrame*> frames;
  frames.pushBack(AnimationFrame::create(frameAt(0), 1, ValueMap()));
  frames.pushBack(AnimationFrame::create(frameAt(8), 1, info));
  // Two frames of one unit at 0.5 s make a loop of 1 s, and two loops last 2 s. The second frame
  // is due at 0.5 s and 1.5 s, which gives the two events expected below; the first has empty user
  // info and announces nothing.
  Animate* animate = hold(Animate::create(Animation::create(frames, 0.5f, 2)));

  std::vector<Seen> seen;
  EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
  EventListenerCustom* listener =
      dispatcher->addCustomEventListener(AnimationFrameDisplayedNotification, [&](EventCustom* event) {
        auto* shown = static_cast<AnimationFrame::DisplayedEventInfo*>(event->getUserData());
        seen.push_back({shown->target, shown->userInfo->at("name").asString()});
      });
  animate->startWithTarget(sprite);
  animate->step(0);  // starts the clock: the first frame
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(shownX(sprite), 0);
  animate->step(0.5f);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].target, sprite);
  EXPECT_EQ(seen[0].name, "land");
  EXPECT_EQ(shownX(sprite), 8);
  animate->step(0.5f);  // the second loop starts again
  EXPECT_EQ(shownX(sprite), 0);
  animate->step(0.5f);
  EXPECT_EQ(seen.size(), 2u);
  animate->step(0.5f);  // the end shows nothing new
  EXPECT_EQ(seen.size(), 2u);
  EXPECT_TRUE(animate->isDone());
  // The dispatcher belongs to the director and outlives this test, while the listener refers to
  // the local `seen`, so it has to be removed before the function returns.
  dispatcher->removeEventListener(listener);
}

TEST(AnimationEngine, AListenerThatDropsTheAnimationEndsTheUpdateSafely) {
  Hold hold;
  Sprite* sprite = hold(Sprite::create());
  ValueMap info;
  info["k"] = Value(1);
  Vector<AnimationFrame*> frames;
  for (int i = 0; i < 4; ++i) frames.pushBack(AnimationFrame::create(frameAt(i * 8.0f), 1, info));
  Animate* animate = hold(Animate::create(Animation::create(frames, 0.25f)));
  int events = 0;
  EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
  EventListenerCustom* listener =
      dispatcher->addCustomEventListener(AnimationFrameDisplayedNotification, [&](EventCustom*) {
        ++events;
        // This runs from inside the animate's own update. The update must not go on to read frames
        // of an animation that was just taken away.
        animate->setAnimation(nullptr);  // the animation may die here
      });
  animate->startWithTarget(sprite);
  animate->step(0);
  animate->step(1);  // would show frames 1 to 3 at once
  // All four frames carry user info, so without the listener's change there would be more events.
  // The first one removes the animation and no other may follow.
  EXPECT_EQ(events, 1);
  EXPECT_EQ(animate->getAnimation(), nullptr);
  // Stepping an animate that has no animation must also be harmless.
  animate->step(1);
  dispatcher->removeEventListener(listener);
}

TEST(AnimationEngine, HugeLoopCountsAndOddDelaysStayInRange) {
  Hold hold;
  Sprite* sprite = hold(Sprite::create());
  Vector<AnimationFrame*> frames;
  frames.pushBack(AnimationFrame::create(frameAt(0), -1, ValueMap()));
  frames.pushBack(AnimationFrame::create(frameAt(8), 3, ValueMap()));
  frames.pushBack(AnimationFrame::create(frameAt(16), 0, ValueMap()));
  Animation* animation = hold(Animation::create(frames, 0.5f, UINT_MAX));
  // The units are summed as given, the negative one included: -1 + 3 + 0 = 2. At 0.5 s a unit, one
  // loop lasts 1 s.
  EXPECT_FLOAT_EQ(animation->getTotalDelayUnits(), 2);
  Animate* animate = hold(Animate::create(animation));
  animate->startWithTarget(sprite);
  // The times go from the start of the clock to far beyond even UINT_MAX loops of 1 s, about 4.3e9
  // s. The index has to stay within the three frames after each step.
  for (float dt : {0.0f, 0.3f, 1e6f, 1e30f}) {
    animate->step(dt);
    EXPECT_GE(animate->getCurrentFrameIndex(), 0);
    EXPECT_LT(animate->getCurrentFrameIndex(), 3);
  }
  // Frames added after the start are played from the next start on.
  animation->addSpriteFrame(frameAt(24));
  animate->startWithTarget(sprite);
  animate->step(0);
  // Time 1 is the end of the last loop, so the frame shown is the last one, now index 3 with x =
  // 24.
  animate->update(1);
  EXPECT_EQ(animate->getCurrentFrameIndex(), 3);
  EXPECT_EQ(shownX(sprite), 24);
}

TEST(AnimationEngine, ReverseAndCloneCopyTheFramesAndSettings) {
  Hold hold;
  Vector<SpriteFrame*> list;
  for (float x : {0.0f, 8.0f, 16.0f}) list.pushBack(frameAt(x));
  Animation* animation = hold(Animation::createWithSpriteFrames(list, 0.1f, 3));
  animation->setRestoreOriginalFrame(true);
  Animate* animate = hold(Animate::create(animation));
  Animate* back = hold(animate->reverse());
  Animation* reversed = back->getAnimation();
  ASSERT_EQ(reversed->getFrames().size(), 3u);
  // The sprite frames are shared and only their order is turned round: the first of the reversed
  // list is the third of the original.
  EXPECT_EQ(reversed->getFrames().at(0)->getSpriteFrame(), list.at(2));
  EXPECT_EQ(reversed->getLoops(), 3u);
  EXPECT_TRUE(reversed->getRestoreOriginalFrame());
  // Both last 3 frames * 0.1 s * 3 loops = 0.9 s.
  EXPECT_FLOAT_EQ(back->getDuration(), animate->getDuration());
  Animate* copy = hold(animate->clone());
  // A clone gets an Animation of its own but points to the same sprite frames, so changing the
  // list of one leaves the other as it was.
  EXPECT_NE(copy->getAnimation(), animation);
  EXPECT_EQ(copy->getAnimation()->getFrames().at(1)->getSpriteFrame(), list.at(1));
}
