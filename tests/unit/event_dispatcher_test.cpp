// The engine's event dispatcher: priorities, routing by kind, touch claiming
// and swallowing, propagation, pausing, removal while dispatching, clones.
#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "2d/CCNode.h"
#include "2d/CCScene.h"
#include "base/CCAutoreleasePool.h"
#include "base/CCDirector.h"
#include "base/CCEventDispatcher.h"
#include "base/CCTouch.h"
#include "host_fixture.h"
#include "jsb_touch_delegate.h"
#include "platform/CCInputDispatch.h"

using namespace cocos2d;

namespace {

// Each test gets its own dispatcher and a fresh running scene.
class DispatcherTest : public HostTest {
 protected:
  // pushScene only queues the scene here; the step makes it the running one, and the assertion
  // stops a test whose nodes would not be running. The dispatcher is separate from the Director's
  // own, so a test hears just the events it sends itself. The retain lets the scene outlive
  // popScene in TearDown.
  void SetUp() override {
    HostTest::SetUp();
    dispatcher = new EventDispatcher();
    scene = Scene::create();
    scene->retain();
    Director::getInstance()->pushScene(scene);
    testhost::step();
    ASSERT_EQ(Director::getInstance()->getRunningScene(), scene);
  }
  // Undoes SetUp while the host is still up. Popping the last scene tells the director to end,
  // which would outlast this test, so that request is cancelled before the next frame runs. The
  // step lets the pop take effect, and the fixture's own reference to the scene is given back
  // after that.
  void TearDown() override {
    dispatcher->release();
    auto* director = Director::getInstance();
    director->popScene();
    if (director->isEnding()) director->cancelEnd();  // it was the only scene
    testhost::step();
    scene->release();
    HostTest::TearDown();
  }

  // The parent owns the returned node, so the pointer stays good while the node is attached.
  // Siblings with an equal z are drawn in the order they were added, which decides who hears first
  // in the tests below.
  Node* child(Node* parent, int z = 0) {
    Node* node = Node::create();
    parent->addChild(node, z);
    return node;
  }

  // A custom listener that logs `name`.
  EventListenerCustom* logger(const std::string& event, const std::string& name) {
    // The callback writes into this fixture's log, so the listener must not be called once the
    // fixture is gone. Nothing is registered here: the caller chooses the dispatcher and the
    // priority.
    return EventListenerCustom::create(event, [this, name](EventCustom*) { log.push_back(name); });
  }

  // `claims` is what onTouchBegan returns, which decides whether the later phases of that touch
  // come to this listener. `swallow` matters only for a touch that was claimed. Entries join name,
  // phase and id, so touch 1 beginning at listener "a" gives "a:began1".
  EventListenerTouchOneByOne* touchLogger(const std::string& name, bool claims, bool swallow) {
    auto* l = EventListenerTouchOneByOne::create();
    l->setSwallowTouches(swallow);
    l->onTouchBegan = [this, name, claims](Touch* t, Event*) {
      log.push_back(name + ":began" + std::to_string(t->getID()));
      return claims;
    };
    l->onTouchMoved = [this, name](Touch* t, Event*) { log.push_back(name + ":moved" + std::to_string(t->getID())); };
    l->onTouchEnded = [this, name](Touch* t, Event*) { log.push_back(name + ":ended" + std::to_string(t->getID())); };
    l->onTouchCancelled = [this, name](Touch* t, Event*) {
      log.push_back(name + ":cancelled" + std::to_string(t->getID()));
    };
    return l;
  }

  EventListenerTouchAllAtOnce* allLogger(const std::string& name) {
    auto* l = EventListenerTouchAllAtOnce::create();
    // Builds one callback per phase. The phase is captured as a bare pointer, which works because
    // the callers pass string literals that live as long as the program.
    auto record = [this, name](const char* phase) {
      return [this, name, phase](const std::vector<Touch*>& touches, Event*) {
        std::string ids;
        // The ids are joined without a separator, so one entry shows the whole set passed in a
        // call: touches 1 and 3 give "all:began13". This stays readable only with one-digit ids,
        // and the tests keep to those.
        for (Touch* t : touches) ids += std::to_string(t->getID());
        log.push_back(name + ":" + phase + ids);
      };
    };
    l->onTouchesBegan = record("began");
    l->onTouchesMoved = record("moved");
    l->onTouchesEnded = record("ended");
    l->onTouchesCancelled = record("cancelled");
    return l;
  }

  // Sends one event carrying the whole set through the member `dispatcher`, so a test that swaps
  // that member redirects this helper too. The event lives on the stack and must not be kept by a
  // listener.
  void touch(EventTouch::EventCode code, const std::vector<Touch*>& touches) {
    EventTouch event;
    event.setEventCode(code);
    event.setTouches(touches);
    dispatcher->dispatchEvent(&event);
  }

  // The touch belongs to the autorelease pool, so it has to be used before the pool is next
  // cleared; no test steps a frame between making and sending one. The x position follows the id,
  // so touch 3 lies at (30, 20).
  Touch* makeTouch(int id) {
    auto* t = new Touch();
    t->setTouchInfo(id, 10.0f * id, 20.0f);
    t->autorelease();
    return t;
  }

  EventDispatcher* dispatcher = nullptr;
  Scene* scene = nullptr;
  std::vector<std::string> log;
};

using Log = std::vector<std::string>;

// Scene-graph listeners sit at an implied priority of zero, between the negative and the positive
// fixed ones. Among themselves they go in reverse drawing order, so what is seen on top hears
// first.
TEST_F(DispatcherTest, FixedBelowZeroThenSceneGraphTopFirstThenFixedAboveZero) {
  Node* back = child(scene, 0);
  Node* front = child(scene, 5);
  Node* under = child(front, -1);  // drawn before `front`
  Node* globalTop = child(back, 0);
  // Global z outranks the place in the tree: although its parent `back` is drawn below `front`,
  // this node comes before `front` in the expected log.
  globalTop->setGlobalZOrder(10.0f);  // drawn after everything
  // The priorities are added out of order, so the expected m10, m3, p1, p5 can come only from
  // sorting and not from the order of adding.
  for (auto [name, priority] : std::vector<std::pair<std::string, int>>{{"p5", 5}, {"m3", -3}, {"p1", 1}, {"m10", -10}})
    dispatcher->addEventListenerWithFixedPriority(logger("e", name), priority);
  dispatcher->addEventListenerWithSceneGraphPriority(logger("e", "back"), back);
  dispatcher->addEventListenerWithSceneGraphPriority(logger("e", "under"), under);
  dispatcher->addEventListenerWithSceneGraphPriority(logger("e", "front"), front);
  // A second listener on the same node has the same drawing position, so the tie is settled by the
  // order of adding: "front" and then "front2".
  dispatcher->addEventListenerWithSceneGraphPriority(logger("e", "front2"), front);
  dispatcher->addEventListenerWithSceneGraphPriority(logger("e", "globalTop"), globalTop);
  dispatcher->dispatchCustomEvent("e");
  EXPECT_EQ(log, (Log{"m10", "m3", "globalTop", "front", "front2", "under", "back", "p1", "p5"}));

  // The order follows the tree as it changes.
  log.clear();
  // A negative local z puts `front` and its child before the scene itself in drawing order. The
  // nodes are now drawn as under, front, back, globalTop, and the log reads that backwards.
  // globalTop keeps its lead without a global z, since it is drawn after its parent `back`.
  front->setLocalZOrder(-5);
  globalTop->setGlobalZOrder(0.0f);
  dispatcher->dispatchCustomEvent("e");
  EXPECT_EQ(log, (Log{"m10", "m3", "globalTop", "back", "front", "front2", "under", "p1", "p5"}));
}

TEST_F(DispatcherTest, SceneGraphListenersHearOnlyWhileTheirNodeRunsAndIsNotPaused) {
  Node* parent = child(scene);
  Node* kid = child(parent);
  Node* offStage = Node::create();
  // No parent holds this node before it joins the scene or after it leaves again, so the test
  // keeps a reference for the whole run and gives it back at the end.
  offStage->retain();
  dispatcher->addEventListenerWithSceneGraphPriority(logger("e", "parent"), parent);
  dispatcher->addEventListenerWithSceneGraphPriority(logger("e", "kid"), kid);
  dispatcher->addEventListenerWithSceneGraphPriority(logger("e", "off"), offStage);

  struct Step {
    std::function<void()> act;
    Log heard;
  };
  // The steps build on each other, so their order matters. Pausing `parent` alone leaves `kid`
  // hearing; the recursive pause silences both; resuming `parent` alone then brings back just
  // "parent", as `kid` is still paused by itself. `offStage` joins the scene last, is drawn last
  // and so hears first. A null target changes nothing.
  const Step steps[] = {
      {[] {}, {"kid", "parent"}},
      {[&] { dispatcher->pauseEventListenersForTarget(parent); }, {"kid"}},
      {[&] { dispatcher->pauseEventListenersForTarget(parent, true); }, {}},
      {[&] { dispatcher->resumeEventListenersForTarget(parent); }, {"parent"}},
      {[&] { dispatcher->resumeEventListenersForTarget(parent, true); }, {"kid", "parent"}},
      {[&] { scene->addChild(offStage); }, {"off", "kid", "parent"}},
      {[&] { offStage->removeFromParentAndCleanup(false); }, {"kid", "parent"}},
      {[&] { dispatcher->pauseEventListenersForTarget(nullptr, true); }, {"kid", "parent"}},
  };
  // The action runs before the log is cleared, so the comparison covers the dispatch that follows
  // and nothing the action itself might have caused.
  for (size_t i = 0; i < std::size(steps); ++i) {
    steps[i].act();
    log.clear();
    dispatcher->dispatchCustomEvent("e");
    // Siblings and parents: the child is drawn after its parent.
    EXPECT_EQ(log, steps[i].heard) << "step " << i;
  }
  offStage->release();
}

TEST_F(DispatcherTest, OneByOneClaimingAndSwallowing) {
  struct Case {
    bool firstClaims, firstSwallows, secondClaims;
    Log heard;
  };
  // "a" has priority 1, "b" 2 and "all" 3. In the third case "a" declines the touch, so its
  // swallow flag has no effect and "b" still gets to claim it; "a" then hears no move and no end.
  const Case cases[] = {
      // A claimed, swallowed touch stops at the first listener, all-at-once included.
      {true, true, true, {"a:began1", "a:moved1", "a:ended1"}},
      // Claimed without swallowing: both claim; the all-at-once listener hears everything.
      {true, false, true,
       {"a:began1", "b:began1", "all:began1", "a:moved1", "b:moved1", "all:moved1", "a:ended1", "b:ended1",
        "all:ended1"}},
      // Not claimed: swallowing does not matter, only claimers hear the rest.
      {false, true, true,
       {"a:began1", "b:began1", "all:began1", "b:moved1", "all:moved1", "b:ended1", "all:ended1"}},
      {false, true, false, {"a:began1", "b:began1", "all:began1", "all:moved1", "all:ended1"}},
  };
  for (const Case& c : cases) {
    // The new dispatcher takes the member's place for one case, so the helpers use it and no
    // claims or listeners carry over. `local` holds the fixture's dispatcher meanwhile; the second
    // swap puts that back, and the release then drops the one made for the case.
    auto* local = new EventDispatcher();
    std::swap(local, dispatcher);
    log.clear();
    // "b" is added before "a" so that the log shows the priorities at work and not the order of
    // adding.
    dispatcher->addEventListenerWithFixedPriority(touchLogger("b", c.secondClaims, false), 2);
    dispatcher->addEventListenerWithFixedPriority(touchLogger("a", c.firstClaims, c.firstSwallows), 1);
    dispatcher->addEventListenerWithFixedPriority(allLogger("all"), 3);
    Touch* t = makeTouch(1);
    touch(EventTouch::EventCode::BEGAN, {t});
    touch(EventTouch::EventCode::MOVED, {t});
    touch(EventTouch::EventCode::ENDED, {t});
    // After its end the touch belongs to no one.
    touch(EventTouch::EventCode::MOVED, {t});
    // The extra move after the end reaches the all-at-once listener in each case, the swallowed
    // one included: the claim ended with the touch, and the swallowing ended with the claim. "a"
    // and "b" stay silent because neither holds the touch any more.
    Log expected = c.heard;
    expected.push_back("all:moved1");
    EXPECT_EQ(log, expected) << c.firstClaims << c.firstSwallows << c.secondClaims;
    std::swap(local, dispatcher);
    local->release();
  }
}

// Swallowing works touch by touch within one event. The one-by-one listener is offered 1, 2 and 3
// and claims 2, which leaves 1 and 3 for the all-at-once listener. On cancel, 2 goes to its
// claimer and is held back from the set again.
TEST_F(DispatcherTest, SwallowedTouchesAreTakenOutOfTheAllAtOnceSet) {
  auto* picky = touchLogger("one", false, true);
  // Replaces the callback the helper installed, so the `false` passed as its claim no longer
  // counts. The callbacks for the other phases stay and record the cancel.
  picky->onTouchBegan = [this](Touch* t, Event*) {
    log.push_back("one:began" + std::to_string(t->getID()));
    return t->getID() == 2;
  };
  dispatcher->addEventListenerWithFixedPriority(picky, 1);
  dispatcher->addEventListenerWithFixedPriority(allLogger("all"), 2);
  Touch* t1 = makeTouch(1);
  Touch* t2 = makeTouch(2);
  Touch* t3 = makeTouch(3);
  touch(EventTouch::EventCode::BEGAN, {t1, t2, t3});
  touch(EventTouch::EventCode::CANCELLED, {t1, t2, t3});
  EXPECT_EQ(log, (Log{"one:began1", "one:began2", "one:began3", "all:began13", "one:cancelled2", "all:cancelled13"}));
}

TEST_F(DispatcherTest, StopPropagationEndsTheDispatch) {
  dispatcher->addEventListenerWithFixedPriority(logger("e", "first"), 1);
  dispatcher->addEventListenerWithFixedPriority(
      EventListenerCustom::create("e", [this](EventCustom* e) {
        log.push_back("stopper");
        e->stopPropagation();
      }),
      2);
  dispatcher->addEventListenerWithFixedPriority(logger("e", "never"), 3);
  dispatcher->dispatchCustomEvent("e");
  EXPECT_EQ(log, (Log{"first", "stopper"}));

  // For touches too: a stopped touch reaches no one else, not even the next touch.
  log.clear();
  // The custom listeners from the first half are still registered, but a touch event is routed to
  // touch listeners and does not reach them.
  auto* stopper = touchLogger("stop", true, false);
  stopper->onTouchBegan = [this](Touch* t, Event* e) {
    log.push_back("stop:began" + std::to_string(t->getID()));
    e->stopPropagation();
    // Declining the touch shows that the silence of "later" and "all" comes from stopPropagation
    // and not from a claim.
    return false;
  };
  dispatcher->addEventListenerWithFixedPriority(stopper, 1);
  dispatcher->addEventListenerWithFixedPriority(touchLogger("later", true, false), 2);
  dispatcher->addEventListenerWithFixedPriority(allLogger("all"), 3);
  touch(EventTouch::EventCode::BEGAN, {makeTouch(1), makeTouch(2)});
  EXPECT_EQ(log, (Log{"stop:began1"}));
}

TEST_F(DispatcherTest, ListenersChangedWhileDispatchingTakeEffectSafely) {
  EventListenerCustom* victim = logger("e", "victim");
  EventListenerCustom* late = logger("e", "late");
  // Declared before the listener is made because the callback captures the variable by reference.
  // By the time the callback runs, the variable holds the listener, which can then remove itself.
  EventListenerCustom* self = nullptr;
  self = EventListenerCustom::create("e", [&](EventCustom*) {
    log.push_back("self");
    dispatcher->removeEventListener(self);    // itself
    dispatcher->removeEventListener(victim);  // one still to come
    // At -100 `late` sorts ahead of `self`, a place this dispatch has already passed. It is
    // registered at once but stays out of the running round.
    dispatcher->addEventListenerWithFixedPriority(late, -100);  // hears from the next dispatch on
  });
  dispatcher->addEventListenerWithFixedPriority(self, 1);
  dispatcher->addEventListenerWithFixedPriority(victim, 2);
  // These references keep both listeners readable after the dispatcher has dropped them. The count
  // expected for `victim` is therefore 1 for this retain, plus 1 while the autorelease pool still
  // holds it.
  victim->retain();
  self->retain();
  dispatcher->dispatchCustomEvent("e");
  EXPECT_EQ(log, (Log{"self"}));
  // The removed listeners were given back; the added one is held.
  EXPECT_EQ(victim->getReferenceCount(), 1u + (PoolManager::getInstance()->isObjectInPools(victim) ? 1 : 0));
  EXPECT_FALSE(self->isRegistered());
  EXPECT_TRUE(late->isRegistered());
  log.clear();
  dispatcher->dispatchCustomEvent("e");
  EXPECT_EQ(log, (Log{"late"}));
  // `late` is the one left, so the two removals during the dispatch really lowered the count and
  // did not merely silence the listeners.
  EXPECT_EQ(dispatcher->getListenerCount(), 1u);
  victim->release();
  self->release();

  // Removing everything from inside a handler, and a nested dispatch.
  log.clear();
  // Priority -200 runs this handler before `late` at -100, which is still registered from the
  // first half. The nested dispatch finishes inside the handler and logs "inner"; the removal then
  // keeps the outer dispatch from reaching `late`.
  dispatcher->addEventListenerWithFixedPriority(EventListenerCustom::create("e", [&](EventCustom*) {
                                                  log.push_back("nest");
                                                  dispatcher->dispatchCustomEvent("inner");
                                                  dispatcher->removeAllEventListeners();
                                                }),
                                                -200);
  dispatcher->addEventListenerWithFixedPriority(logger("inner", "inner"), 1);
  dispatcher->dispatchCustomEvent("e");
  EXPECT_EQ(log, (Log{"nest", "inner"}));
  EXPECT_EQ(dispatcher->getListenerCount(), 0u);
}

TEST_F(DispatcherTest, RemovedAndAddedAgainWhileDispatchingEndsUpOnceAtItsNewPriority) {
  EventListenerCustom* moving = logger("e", "moving");
  // The mover runs at 1 while `moving` waits at 2. Removing it cancels that pending call, and
  // adding it back at -1 places it behind the running round, so the first log lacks it. The second
  // round hears it first and once.
  dispatcher->addEventListenerWithFixedPriority(EventListenerCustom::create("e", [&](EventCustom*) {
                                                  log.push_back("mover");
                                                  dispatcher->removeEventListener(moving);
                                                  dispatcher->addEventListenerWithFixedPriority(moving, -1);
                                                }),
                                                1);
  dispatcher->addEventListenerWithFixedPriority(moving, 2);
  dispatcher->addEventListenerWithFixedPriority(logger("e", "last"), 3);
  dispatcher->dispatchCustomEvent("e");
  EXPECT_EQ(log, (Log{"mover", "last"}));
  log.clear();
  dispatcher->dispatchCustomEvent("e");
  EXPECT_EQ(log, (Log{"moving", "mover", "last"}));
  // Three listeners, not four: the old entry at priority 2 did not survive beside the new one.
  EXPECT_EQ(dispatcher->getListenerCount(), 3u);
}

TEST_F(DispatcherTest, RemovalByListenerTypeNameAndTarget) {
  Node* parent = child(scene);
  Node* kid = child(parent);
  // Registers one listener for each way of removal under test: by node, by child node, by custom
  // event name and by kind. The two fixed custom listeners share a priority but differ in name, so
  // removing "e" must leave "other".
  auto addAll = [&] {
    dispatcher->addEventListenerWithSceneGraphPriority(logger("e", "parent"), parent);
    dispatcher->addEventListenerWithSceneGraphPriority(logger("e", "kid"), kid);
    dispatcher->addEventListenerWithFixedPriority(logger("e", "fixed"), 1);
    dispatcher->addEventListenerWithFixedPriority(logger("other", "other"), 1);
    auto* keys = EventListenerKeyboard::create();
    keys->onKeyPressed = [this](EventKeyboard::KeyCode, Event*) { log.push_back("key"); };
    dispatcher->addEventListenerWithFixedPriority(keys, 1);
  };
  // The three events go out one after the other, so the log has the "e" listeners first, then
  // "other", then "key", whatever the order of adding. The log is returned by value and can be
  // compared after the next case clears it.
  auto heard = [&] {
    log.clear();
    dispatcher->dispatchCustomEvent("e");
    dispatcher->dispatchCustomEvent("other");
    EventKeyboard key(EventKeyboard::KeyCode::KEY_A, true);
    dispatcher->dispatchEvent(&key);
    return log;
  };
  struct Case {
    const char* what;
    std::function<void()> remove;
    Log heard;
  };
  // Removing by target without the recursive flag leaves the child's listener in place. Custom
  // listeners are told apart by event name, so the CUSTOM type removes none of them, and neither
  // does a type value outside the enum.
  const Case cases[] = {
      {"nothing", [] {}, {"kid", "parent", "fixed", "other", "key"}},
      {"target", [&] { dispatcher->removeEventListenersForTarget(parent); }, {"kid", "fixed", "other", "key"}},
      {"target recursive", [&] { dispatcher->removeEventListenersForTarget(parent, true); }, {"fixed", "other", "key"}},
      {"null target", [&] { dispatcher->removeEventListenersForTarget(nullptr, true); },
       {"kid", "parent", "fixed", "other", "key"}},
      {"custom name", [&] { dispatcher->removeCustomEventListeners("e"); }, {"other", "key"}},
      {"keyboard type", [&] { dispatcher->removeEventListenersForType(EventListener::Type::KEYBOARD); },
       {"kid", "parent", "fixed", "other"}},
      {"custom type does nothing", [&] { dispatcher->removeEventListenersForType(EventListener::Type::CUSTOM); },
       {"kid", "parent", "fixed", "other", "key"}},
      {"out-of-range type", [&] { dispatcher->removeEventListenersForType(static_cast<EventListener::Type>(99)); },
       {"kid", "parent", "fixed", "other", "key"}},
      {"all", [&] { dispatcher->removeAllEventListeners(); }, {}},
  };
  for (const Case& c : cases) {
    // Clears what the previous case left, so each case starts from the same five listeners.
    dispatcher->removeAllEventListeners();
    addAll();
    c.remove();
    EXPECT_EQ(heard(), c.heard) << c.what;
  }
}

TEST_F(DispatcherTest, ANodeThatDiesTakesItsListenersAlong) {
  // Made with new so that no autorelease pool holds a reference. After removeFromParent the test's
  // reference is the last one, and the release destroys the node on the spot.
  Node* node = new Node();
  scene->addChild(node);
  auto* listener = logger("e", "node");
  // Lets the listener be asked about its state after the dispatcher has let it go. Its node
  // pointer must be null by then, as it would otherwise point at a destroyed node.
  listener->retain();
  dispatcher->addEventListenerWithSceneGraphPriority(listener, node);
  node->removeFromParent();
  node->release();  // the node dies here
  EXPECT_FALSE(listener->isRegistered());
  EXPECT_EQ(listener->getAssociatedNode(), nullptr);
  dispatcher->dispatchCustomEvent("e");
  EXPECT_TRUE(log.empty());
  listener->release();
}

// A dying node's listeners are removed from every dispatcher, also when
// removing one of them lets another dispatcher go (here the last reference
// to it is in the removed listener's callback), whether that dispatcher
// comes before or after the one being looked at.
TEST_F(DispatcherTest, ANodeThatDiesLeavesEveryDispatcherEvenWhenOneGoesMeanwhile) {
  for (bool goneFirst : {true, false}) {
    SCOPED_TRACE(goneFirst ? "the dispatcher that goes comes first" : "it comes after the one looked at");
    // Creation order is what the two rounds vary: `gone` is made before `trigger` in the first and
    // after it in the second, while `last` follows both. `last` shows that the clean-up carries on
    // past the dispatcher that disappeared.
    EventDispatcher* gone = goneFirst ? new EventDispatcher() : nullptr;
    auto* trigger = new EventDispatcher();
    if (!goneFirst) gone = new EventDispatcher();
    auto* last = new EventDispatcher();
    Node* node = new Node();
    {
      // A shared_ptr with a null pointer still runs its deleter when the last copy goes, so it
      // serves as a hook that releases `gone`. Leaving this scope drops the local copy, and the
      // one captured in the listener's callback remains.
      std::shared_ptr<void> keepsGone(nullptr, [gone](void*) { gone->release(); });
      trigger->addEventListenerWithSceneGraphPriority(EventListenerCustom::create("e", [keepsGone](EventCustom*) {}),
                                                      node);
    }
    auto* inGone = logger("e", "gone");
    auto* inLast = logger("e", "last");
    // The listeners must outlive the dispatchers that hold them, because isRegistered is asked
    // after `gone` has been destroyed.
    inGone->retain();
    inLast->retain();
    gone->addEventListenerWithSceneGraphPriority(inGone, node);
    last->addEventListenerWithSceneGraphPriority(inLast, node);
    // The pool still holds the listeners made above. Without this clear, the one in `trigger`
    // would survive its removal, its callback would keep the hook, and `gone` would not be
    // released while the node is dying.
    PoolManager::getInstance()->getCurrentPool()->clear();
    node->release();  // its listener in `trigger` goes, and `gone` with it
    EXPECT_FALSE(inGone->isRegistered());
    EXPECT_FALSE(inLast->isRegistered());
    EXPECT_EQ(inLast->getAssociatedNode(), nullptr);
    last->dispatchCustomEvent("e");
    EXPECT_TRUE(log.empty());
    inGone->release();
    inLast->release();
    // `gone` is not released here: its single reference was given up by the hook when the node
    // died, and a second release would touch a destroyed object.
    last->release();
    trigger->release();
  }
}

TEST_F(DispatcherTest, AddingIsRefusedForBadListenersAndArguments) {
  Node* node = child(scene);
  // This listener is refused twice in the cases and then added for real, so it also shows that a
  // refused add leaves a listener free to be registered.
  auto* ok = logger("e", "ok");
  struct Case {
    const char* what;
    std::function<void()> add;
  };
  auto* unavailable = EventListenerTouchOneByOne::create();  // no onTouchBegan
  auto* emptyCustom = EventListenerCustom::create("e", nullptr);
  // The constructor is called directly here, in place of create, which gives a keyboard listener
  // that the dispatcher must refuse.
  auto* plainKeyboard = new EventListenerKeyboard();
  plainKeyboard->autorelease();
  EventDispatcher* other = new EventDispatcher();
  const Case cases[] = {
      {"null listener", [&] { dispatcher->addEventListenerWithFixedPriority(nullptr, 1); }},
      {"priority 0", [&] { dispatcher->addEventListenerWithFixedPriority(ok, 0); }},
      {"null node", [&] { dispatcher->addEventListenerWithSceneGraphPriority(ok, nullptr); }},
      {"no touch-began callback", [&] { dispatcher->addEventListenerWithFixedPriority(unavailable, 1); }},
      {"custom without callback", [&] { dispatcher->addEventListenerWithFixedPriority(emptyCustom, 1); }},
      {"constructed without callbacks", [&] { dispatcher->addEventListenerWithSceneGraphPriority(plainKeyboard, node); }},
  };
  for (const Case& c : cases) {
    c.add();
    EXPECT_EQ(dispatcher->getListenerCount(), 0u) << c.what;
  }
  // A listener is added once, to one dispatcher.
  dispatcher->addEventListenerWithFixedPriority(ok, 1);
  // The repeated adds are dropped and do not update the listener: its priority is still 1 at the
  // end, neither the 2 asked for here nor the zero of a scene-graph listener.
  dispatcher->addEventListenerWithFixedPriority(ok, 2);
  dispatcher->addEventListenerWithSceneGraphPriority(ok, node);
  other->addEventListenerWithFixedPriority(ok, 1);
  EXPECT_EQ(dispatcher->getListenerCount(), 1u);
  EXPECT_EQ(other->getListenerCount(), 0u);
  other->removeEventListener(ok);  // not its listener: no effect
  EXPECT_TRUE(ok->isRegistered());
  other->release();
  EXPECT_EQ(ok->getFixedPriority(), 1);
}

// Either flag alone is enough to silence the listener: first the listener is off and the
// dispatcher on, then the other way round. Neither dispatch is kept for later, so after enabling
// both the log holds a single "l".
TEST_F(DispatcherTest, EnabledFlagsOfListenersAndDispatcher) {
  auto* listener = logger("e", "l");
  dispatcher->addEventListenerWithFixedPriority(listener, 1);
  listener->setEnabled(false);
  dispatcher->dispatchCustomEvent("e");
  listener->setEnabled(true);
  dispatcher->setEnabled(false);
  dispatcher->dispatchCustomEvent("e");
  EXPECT_TRUE(log.empty());
  dispatcher->setEnabled(true);
  dispatcher->dispatchCustomEvent("e");
  EXPECT_EQ(log, (Log{"l"}));
}

TEST_F(DispatcherTest, SetPriorityReordersFixedListenersOnly) {
  auto* a = logger("e", "a");
  auto* b = logger("e", "b");
  Node* node = child(scene);
  auto* graph = logger("e", "graph");
  dispatcher->addEventListenerWithFixedPriority(a, 1);
  dispatcher->addEventListenerWithFixedPriority(b, 2);
  dispatcher->addEventListenerWithSceneGraphPriority(graph, node);
  dispatcher->setPriority(a, 3);
  // The first log cannot show that this was ignored, since "graph" leads the positive priorities
  // either way. The second does: at -5 it would come before "a" at -1, but it is heard after it.
  dispatcher->setPriority(graph, -5);  // ignored: scene-graph listener
  dispatcher->setPriority(nullptr, 1);
  dispatcher->dispatchCustomEvent("e");
  EXPECT_EQ(log, (Log{"graph", "b", "a"}));
  log.clear();
  // Crossing zero moves a fixed listener to the other side of the scene-graph ones, from last to
  // first here.
  dispatcher->setPriority(a, -1);
  dispatcher->dispatchCustomEvent("e");
  EXPECT_EQ(log, (Log{"a", "graph", "b"}));
}

TEST_F(DispatcherTest, ClonesKeepCallbacksAndSettingsButNotRegistration) {
  auto* original = touchLogger("t", true, true);
  dispatcher->addEventListenerWithFixedPriority(original, 1);
  // The original is registered at this point, which makes the check that the copy is not
  // registered meaningful.
  auto* copy = original->clone();
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, original);
  EXPECT_TRUE(copy->isSwallowTouches());
  EXPECT_FALSE(copy->isRegistered());
  EXPECT_EQ(copy->getType(), EventListener::Type::TOUCH_ONE_BY_ONE);

  std::vector<EventListener*> clones = {
      logger("e", "c")->clone(),         EventListenerKeyboard::create()->clone(), EventListenerMouse::create()->clone(),
      EventListenerFocus::create()->clone(), allLogger("x")->clone(),
      EventListenerAcceleration::create(nullptr)->clone(),
  };
  // Same order as `clones`, since the two are compared by index. The types are checked before
  // clones[0] is cast to a custom listener further down.
  const EventListener::Type types[] = {EventListener::Type::CUSTOM, EventListener::Type::KEYBOARD,
                                       EventListener::Type::MOUSE, EventListener::Type::FOCUS,
                                       EventListener::Type::TOUCH_ALL_AT_ONCE, EventListener::Type::ACCELERATION};
  for (size_t i = 0; i < clones.size(); ++i) {
    ASSERT_NE(clones[i], nullptr);
    EXPECT_EQ(clones[i]->getType(), types[i]);
  }
  EXPECT_EQ(static_cast<EventListenerCustom*>(clones[0])->getEventName(), "e");

  // The clone works on its own: here it claims first and swallows.
  dispatcher->addEventListenerWithFixedPriority(copy, -1);
  touch(EventTouch::EventCode::BEGAN, {makeTouch(4)});
  EXPECT_EQ(log, (Log{"t:began4"}));
}

TEST_F(DispatcherTest, EachKindReachesItsOwnListenersWithItsData) {
  auto* keyboard = EventListenerKeyboard::create();
  keyboard->onKeyPressed = [this](EventKeyboard::KeyCode code, Event*) {
    log.push_back("down" + std::to_string(static_cast<int>(code)));
  };
  keyboard->onKeyReleased = [this](EventKeyboard::KeyCode code, Event*) {
    log.push_back("up" + std::to_string(static_cast<int>(code)));
  };
  auto* mouse = EventListenerMouse::create();
  mouse->onMouseDown = [this](EventMouse* e) { log.push_back("mdown" + std::to_string(e->getMouseButton())); };
  mouse->onMouseUp = [this](EventMouse*) { log.push_back("mup"); };
  mouse->onMouseMove = [this](EventMouse* e) {
    log.push_back("mmove" + std::to_string(int(e->getDelta().x)) + "," + std::to_string(int(e->getDelta().y)));
  };
  mouse->onMouseScroll = [this](EventMouse* e) { log.push_back("scroll" + std::to_string(int(e->getScrollY()))); };
  auto* acc = EventListenerAcceleration::create([this](Acceleration* a, Event*) {
    log.push_back("acc" + std::to_string(int(a->x)) + std::to_string(int(a->z)));
  });
  auto* focus = EventListenerFocus::create();
  focus->onFocusChanged = [this](ui::Widget* lose, ui::Widget* get) {
    log.push_back(std::string("focus:") + (lose ? "w" : "-") + (get ? "w" : "-"));
  };
  for (EventListener* l : std::vector<EventListener*>{keyboard, mouse, acc, focus})
    dispatcher->addEventListenerWithFixedPriority(l, 1);
  // A custom listener whose name looks like an internal one must not receive keyboard events; its
  // name would show up in the log if names and kinds shared one lookup.
  dispatcher->addEventListenerWithFixedPriority(logger("__cc_keyboard", "custom-named-like-a-kind"), 1);

  EventKeyboard down(EventKeyboard::KeyCode::KEY_SPACE, true), up(EventKeyboard::KeyCode::KEY_ESCAPE, false);
  EventMouse press(EventMouse::MouseEventType::MOUSE_DOWN), move(EventMouse::MouseEventType::MOUSE_MOVE),
      release(EventMouse::MouseEventType::MOUSE_UP), scroll(EventMouse::MouseEventType::MOUSE_SCROLL),
      none(EventMouse::MouseEventType::MOUSE_NONE);
  press.setMouseButton(1);
  // The delta is the difference between two positions, so the cursor is set twice: from (1, 1) to
  // (4, -3) gives (3, -4), logged as "mmove3,-4".
  move.setCursorPosition(1, 1);
  move.setCursorPosition(4, -3);
  scroll.setScrollData(0, -2);
  Acceleration reading;
  // The log joins x and z without a separator, so 1 and 9 appear as "acc19".
  reading.x = 1;
  reading.z = 9;
  EventAcceleration accel(reading);
  EventFocus focusChange(nullptr, nullptr);
  // These are base Event objects that claim a kind without being of the matching class, plus a
  // type outside the enum. The dispatcher must not treat `plainKey` as an EventKeyboard, so like
  // the MOUSE_NONE event and the null pointer they leave no entry.
  Event plainTouch(Event::Type::TOUCH), plainKey(Event::Type::KEYBOARD), bogus(static_cast<Event::Type>(42));
  for (Event* e : std::vector<Event*>{&down, &up, &press, &move, &release, &scroll, &none, &accel, &focusChange,
                                      &plainTouch, &plainKey, &bogus, nullptr})
    dispatcher->dispatchEvent(e);
  EXPECT_EQ(log, (Log{"down" + std::to_string(int(EventKeyboard::KeyCode::KEY_SPACE)),
                      "up" + std::to_string(int(EventKeyboard::KeyCode::KEY_ESCAPE)), "mdown1", "mmove3,-4", "mup",
                      "scroll-2", "acc19", "focus:--"}));
}

TEST_F(DispatcherTest, TheEventKnowsTheNodeOfTheListenerBeingCalled) {
  Node* node = child(scene);
  std::vector<Node*> targets;
  auto record = [&](EventCustom* e) { targets.push_back(e->getCurrentTarget()); };
  dispatcher->addEventListenerWithSceneGraphPriority(EventListenerCustom::create("e", record), node);
  // Runs after the scene-graph listener, so the null recorded for it shows that the target is set
  // anew for each listener and the node of the previous one does not linger.
  dispatcher->addEventListenerWithFixedPriority(EventListenerCustom::create("e", record), 1);
  dispatcher->dispatchCustomEvent("e");
  EXPECT_EQ(targets, (std::vector<Node*>{node, nullptr}));
}

TEST_F(DispatcherTest, TouchEventsHoldTheirTouches) {
  Touch* t = new Touch();
  auto* event = new EventTouch();
  // The event holds one reference for each entry, duplicates included. Once the test gives up its
  // own, the count of 2 comes from the two entries.
  event->setTouches({t, t});
  t->release();
  EXPECT_EQ(t->getReferenceCount(), 2u);
  // The event is now the sole owner and the touch is in both the old and the new list. The new
  // references must be taken before the old ones are dropped, or the count would reach zero in
  // between and destroy the touch.
  event->setTouches({t});
  EXPECT_EQ(t->getReferenceCount(), 1u);
  EXPECT_EQ(event->getTouches().size(), 1u);
  event->release();  // and the touch with it
}

TEST(WindowInputTest, GlfwKeysMapToTheEnginesKeys) {
  using K = EventKeyboard::KeyCode;
  // Several keys do not map one to one: keypad 7 becomes the plain digit while keypad Enter keeps
  // its own code, and left Shift becomes the general KEY_SHIFT. Keys with no counterpart, such as
  // F13, give KEY_NONE.
  const std::pair<int, K> cases[] = {
      {GLFW_KEY_A, K::KEY_A},           {GLFW_KEY_Z, K::KEY_Z},         {GLFW_KEY_0, K::KEY_0},
      {GLFW_KEY_9, K::KEY_9},           {GLFW_KEY_KP_7, K::KEY_7},      {GLFW_KEY_F1, K::KEY_F1},
      {GLFW_KEY_F12, K::KEY_F12},       {GLFW_KEY_F13, K::KEY_NONE},    {GLFW_KEY_SPACE, K::KEY_SPACE},
      {GLFW_KEY_ESCAPE, K::KEY_ESCAPE}, {GLFW_KEY_ENTER, K::KEY_ENTER}, {GLFW_KEY_KP_ENTER, K::KEY_KP_ENTER},
      {GLFW_KEY_LEFT, K::KEY_LEFT_ARROW}, {GLFW_KEY_UP, K::KEY_UP_ARROW}, {GLFW_KEY_BACKSPACE, K::KEY_BACKSPACE},
      {GLFW_KEY_LEFT_SHIFT, K::KEY_SHIFT}, {GLFW_KEY_RIGHT_CONTROL, K::KEY_RIGHT_CTRL},
      {GLFW_KEY_GRAVE_ACCENT, K::KEY_GRAVE}, {GLFW_KEY_UNKNOWN, K::KEY_NONE}, {GLFW_KEY_WORLD_1, K::KEY_NONE},
  };
  for (const auto& [glfwKey, expected] : cases)
    EXPECT_EQ(static_cast<int>(keyCodeOfGlfwKey(glfwKey)), static_cast<int>(expected)) << glfwKey;
}

TEST_F(DispatcherTest, EngineTouchesKeepTheirIndexWhileDownAndFreeItAfter) {
  auto* listener = allLogger("all");
  // Platform input goes to the Director's dispatcher and not to the fixture's, so the listener is
  // added there.
  Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
  auto touches = [](void (*handle)(int, const intptr_t[], const float[], const float[]),
                    std::vector<intptr_t> ids) {
    std::vector<float> xs(ids.size(), 5.0f), ys(ids.size(), 5.0f);
    handle(static_cast<int>(ids.size()), ids.data(), xs.data(), ys.data());
  };
  // Each platform id gets the lowest free index: 100 becomes 0, 200 becomes 1 and 300 becomes 2. A
  // repeated begin or a move of an unknown id is left out of its event, hence "all:began2" and
  // "all:moved2".
  touches(InputDispatch::handleTouchesBegin, {100, 200});
  touches(InputDispatch::handleTouchesBegin, {200, 300});  // 200 is down already
  touches(InputDispatch::handleTouchesMove, {300, 999});   // 999 is not down
  touches(InputDispatch::handleTouchesEnd, {100});
  touches(InputDispatch::handleTouchesBegin, {400});       // takes the freed index 0
  EXPECT_EQ(InputDispatch::touchesDown(), 3);
  // The touches still down are 200, 300 and 400 with indices 1, 2 and 0, which gives
  // "all:cancelled120" in one event.
  InputDispatch::cancelAllTouches();
  EXPECT_EQ(InputDispatch::touchesDown(), 0);
  // The callback logs into this fixture, so it must be off the Director's dispatcher before the
  // fixture goes away.
  Director::getInstance()->getEventDispatcher()->removeEventListener(listener);
  EXPECT_EQ(log, (Log{"all:began01", "all:began2", "all:moved2", "all:ended0", "all:began0", "all:cancelled120"}));
}

// Script listeners, relays and touch delegates do not outlive their runtime:
// after a restart, input reaches only what the new runtime installs.
using EventRestartTest = HostTest;

TEST_F(EventRestartTest, ZzInputAfterARestartReachesOnlyTheNewRuntime) {
  eval(R"(
    var d = cc.Director.getInstance().getEventDispatcher();
    var old = cc.EventListenerTouchOneByOne.create();
    old.onTouchBegan = function () { return true; };
    d.addEventListenerWithFixedPriority(old, 1);
    d.addCustomListener("after", function () { throw new Error("old runtime"); });
    cc.registerTargetedDelegate(2, false, { onTouchBegan: function () { return true; } });
    __restartVM();
  )");
  // Something of the old runtime must still be alive here, or the zero expected after the restart
  // would prove nothing.
  EXPECT_GE(JSTouchDelegate::liveCount(), 1u);
  // The fixture's own steps are called by hand to replace the runtime in the middle of a test.
  // gtest calls TearDown once more at the end, for the second runtime, so the two calls have to
  // stay paired with SetUp.
  TearDown();
  testhost::step();
  SetUp();
  EXPECT_EQ(JSTouchDelegate::liveCount(), 0u);
  EXPECT_EQ(Director::getInstance()->getEventDispatcher()->getListenerCount(), 0u);
  eval(R"(
    var heard = [];
    var l = cc.EventListenerTouchOneByOne.create();
    l.onTouchBegan = function (t) { heard.push(t.getID()); return false; };
    cc.Director.getInstance().getEventDispatcher().addEventListenerWithFixedPriority(l, 1);
  )");
  intptr_t id = 3;
  float x = 1, y = 1;
  // A surviving listener or delegate from the old runtime would claim this touch. The new listener
  // declines it, so it hears the begin but not the end.
  InputDispatch::handleTouchesBegin(1, &id, &x, &y);
  InputDispatch::handleTouchesEnd(1, &id, &x, &y);
  // The old custom listener throws when called, so this event must find nobody.
  Director::getInstance()->getEventDispatcher()->dispatchCustomEvent("after");
  // The joined string belongs to the script engine's garbage collector, so it is rooted until it
  // has been read. The result is "0", the touch's index and not the platform id 3, and a single
  // entry means the new listener was called once.
  JS::RootedValue heard(cx(), eval("heard.join()"));
  EXPECT_EQ(str(heard), "0");
}

}  // namespace
