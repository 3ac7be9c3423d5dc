// The engine's scheduler on its own: timers, per-frame updates, pausing,
// time scale, functions for the main thread, and changes made during a tick.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/CCScheduler.h"

using cocos2d::Ref;
using cocos2d::Scheduler;

namespace {

// A selector target that records the elapsed times it was called with.
class TickRecorder : public Ref {
 public:
  TickRecorder() = default;
  // The time is stored before the hook runs, so a hook that unschedules this target or everything
  // still leaves its own tick on record.
  void tick(float dt) {
    times.push_back(dt);
    // Calling an empty std::function throws, and most tests set no hook.
    if (onTick) onTick();
  }
  // Kept apart from `times`, so a target with both a timer and a per-frame update shows which of
  // them ran.
  void update(float dt) { updates.push_back(dt); }
  std::vector<float> times;
  std::vector<float> updates;
  std::function<void()> onTick;
};

// The cast turns a member of the derived class into the scheduler's general selector type. It may
// only be called on an object that really is a TickRecorder.
const auto kTick = static_cast<cocos2d::SEL_SCHEDULE>(&TickRecorder::tick);

// One timer setup and the times it should report. In DelayThenInterval the first tick starts the
// clock, ticks 2 to 4 add up to the 0.75 delay and fire, ticks 5 and 6 reach the 0.5 interval and
// fire again. Repeat 1 is then used up, and the other six ticks of the twelve stay silent.
struct TimerCase {
  const char* name;
  float interval;
  unsigned repeat;
  float delay;
  float dt;
  // Counts every update, including the first one that only starts the clock: four ticks at
  // interval 0 give three calls.
  int ticks;
  std::vector<float> expected;  // elapsed times the timer fired with
};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of TimerCase.
// Failures then print the case name instead of raw bytes.
void PrintTo(const TimerCase& c, std::ostream* os) { *os << c.name; }

class SchedulerTimers : public ::testing::TestWithParam<TimerCase> {};

TEST_P(SchedulerTimers, FiresOnItsIntervalRepeatAndDelay) {
  const TimerCase& c = GetParam();
  Scheduler* scheduler = new Scheduler();
  auto* target = new TickRecorder();
  scheduler->schedule(kTick, target, c.interval, c.repeat, c.delay, false);
  for (int i = 0; i < c.ticks; ++i) scheduler->update(c.dt);
  // Exact comparison of floats works because the steps and sums in the cases, such as 0.25 and
  // 0.75, have exact binary forms. A step like 0.1 would need a tolerance.
  EXPECT_EQ(target->times, c.expected);
  // Timers that repeat forever are still scheduled here, so the scheduler goes first, while their
  // target is alive.
  scheduler->release();
  target->release();
}

// The first tick only starts a timer's clock. Repeat n fires n + 1 times.
INSTANTIATE_TEST_SUITE_P(
    Cases, SchedulerTimers,
    ::testing::Values(
        TimerCase{"EveryTick", 0, Scheduler::REPEAT_FOREVER, 0, 0.25f, 4, {0.25f, 0.25f, 0.25f}},
        TimerCase{"Interval", 0.5f, Scheduler::REPEAT_FOREVER, 0, 0.25f, 7, {0.5f, 0.5f, 0.5f}},
        TimerCase{"RepeatTwice", 0, 2, 0, 0.25f, 8, {0.25f, 0.25f, 0.25f}},
        TimerCase{"Once", 0, 0, 0, 0.25f, 5, {0.25f}},
        TimerCase{"DelayThenInterval", 0.5f, 1, 0.75f, 0.25f, 12, {0.75f, 0.5f}},
        TimerCase{"DelayOnce", 0, 0, 0.5f, 0.25f, 9, {0.5f}},
        TimerCase{"LongFrameFiresOnce", 0.25f, Scheduler::REPEAT_FOREVER, 0, 1.0f, 3, {1.0f, 1.0f}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Scheduler, UpdatesRunByPriorityThenInOrderBeforeTimers) {
  Scheduler scheduler;
  std::vector<std::string> order;
  // Only the addresses serve, as target identities; the values are never set or read.
  int a, b, c, d, t;
  scheduler.scheduleUpdate(&a, 5, false, [&](float) { order.push_back("a5"); });
  scheduler.scheduleUpdate(&b, -3, false, [&](float) { order.push_back("b-3"); });
  scheduler.scheduleUpdate(&c, 0, false, [&](float) { order.push_back("c0"); });
  scheduler.scheduleUpdate(&d, 0, false, [&](float) { order.push_back("d0"); });
  scheduler.schedule([&](float) { order.push_back("timer"); }, &t, 0, false, "k");
  scheduler.update(0.1f);  // starts the timer's clock
  // The update above already ran the four per-frame callbacks, so their entries are dropped before
  // the order is checked.
  order.clear();
  scheduler.update(0.1f);
  EXPECT_EQ(order, (std::vector<std::string>{"b-3", "c0", "d0", "a5", "timer"}));

  // The same priority again changes nothing; another one moves the target.
  scheduler.scheduleUpdate(&c, 0, false, [&](float) { order.push_back("c-again"); });
  // Moves a from last place to first, ahead of b at -3, and its new callback is the one that runs.
  // For c the old callback stays, so "c-again" never shows up.
  scheduler.scheduleUpdate(&a, -10, false, [&](float) { order.push_back("a-10"); });
  order.clear();
  scheduler.update(0.1f);
  EXPECT_EQ(order, (std::vector<std::string>{"a-10", "b-3", "c0", "d0", "timer"}));
  // Still four: scheduling a target again did not add a second entry for it.
  EXPECT_EQ(scheduler.updateCount(), 4u);
}

TEST(Scheduler, PauseResumeAndTheirQueries) {
  Scheduler scheduler;
  auto* timed = new TickRecorder();
  auto* updated = new TickRecorder();
  int nothing = 0;
  scheduler.schedule(kTick, timed, 0, true);  // paused from the start
  scheduler.scheduleUpdate(updated, 0, false);
  scheduler.update(0.1f);
  scheduler.update(0.1f);
  EXPECT_TRUE(timed->times.empty());
  EXPECT_EQ(updated->updates.size(), 2u);
  EXPECT_TRUE(scheduler.isTargetPaused(timed));
  EXPECT_FALSE(scheduler.isTargetPaused(updated));

  scheduler.resumeTarget(timed);
  scheduler.pauseTarget(updated);
  EXPECT_TRUE(scheduler.isTargetPaused(updated));
  scheduler.update(0.1f);
  scheduler.update(0.1f);
  // Two updates after the resume give one call, because the first only starts the clock. The
  // updates made while the timer was paused did not start it.
  EXPECT_EQ(timed->times.size(), 1u);
  EXPECT_EQ(updated->updates.size(), 2u);

  // A target with nothing scheduled is not paused and pausing it does
  // nothing: what it schedules later follows its own paused flag.
  scheduler.pauseTarget(&nothing);
  EXPECT_FALSE(scheduler.isTargetPaused(&nothing));
  scheduler.schedule([&](float) { ++nothing; }, &nothing, 0, false, "n");
  scheduler.update(0.1f);
  scheduler.update(0.1f);
  // Had the earlier pause been remembered, this count would be 0. It is 1 because the first update
  // starts the clock and the second fires.
  EXPECT_EQ(nothing, 1);

  // Pausing everything reports each target once; resuming them restores.
  std::vector<void*> paused = scheduler.pauseAllTargets();
  // The three are timed, updated and &nothing. The second was already paused and is listed all the
  // same, so resuming from this list wakes it too.
  EXPECT_EQ(paused.size(), 3u);
  scheduler.resumeTargets(paused);
  EXPECT_FALSE(scheduler.isTargetPaused(timed));
  // The scheduler lives on the stack until the end of the test, so it has to let go of both
  // targets before they are released.
  scheduler.unscheduleAll();
  timed->release();
  updated->release();
}

TEST(Scheduler, TimeScaleScalesEveryElapsedTime) {
  Scheduler scheduler;
  auto* target = new TickRecorder();
  scheduler.setTimeScale(0.5f);
  EXPECT_EQ(scheduler.getTimeScale(), 0.5f);
  scheduler.schedule(kTick, target, 0, false);
  scheduler.scheduleUpdate(target, 0, false);
  scheduler.update(1.0f);
  scheduler.update(1.0f);
  // Each step of 1.0 arrives as 0.5. The per-frame update sees both steps, while the timer spends
  // the first on starting its clock and reports one.
  EXPECT_EQ(target->updates, (std::vector<float>{0.5f, 0.5f}));
  EXPECT_EQ(target->times, (std::vector<float>{0.5f}));
  scheduler.unscheduleAllForTarget(target);
  target->release();
}

TEST(Scheduler, KeyedTimersAndTheirKeys) {
  Scheduler scheduler;
  int target = 0;
  std::vector<std::string> fired;
  scheduler.schedule([&](float) { fired.push_back("a"); }, &target, 0, false, "a");
  scheduler.schedule([&](float) { fired.push_back("empty"); }, &target, 0, false, "");
  // The same key again only changes the interval.
  scheduler.schedule([&](float) { fired.push_back("a2"); }, &target, 10.0f, false, "a");
  EXPECT_TRUE(scheduler.isScheduled("a", &target));
  EXPECT_TRUE(scheduler.isScheduled("", &target));
  // Three calls but two timers, since the second "a" went to the existing entry.
  EXPECT_EQ(scheduler.timerCount(), 2u);
  scheduler.update(1.0f);
  scheduler.update(1.0f);
  // Neither "a" nor "a2" fires: the timer now waits 10 seconds, and two updates of 1 second do not
  // get there.
  EXPECT_EQ(fired, (std::vector<std::string>{"empty"}));
  scheduler.unschedule("", &target);
  EXPECT_FALSE(scheduler.isScheduled("", &target));
  scheduler.unscheduleAllForTarget(&target);
  EXPECT_EQ(scheduler.timerCount(), 0u);
}

TEST(Scheduler, MinPriorityKeepsLowerUpdatesAndDropsEveryTimer) {
  Scheduler scheduler;
  int low, zero, high, timed;
  scheduler.scheduleUpdate(&low, -1, false, [](float) {});
  scheduler.scheduleUpdate(&zero, 0, false, [](float) {});
  scheduler.scheduleUpdate(&high, 1, false, [](float) {});
  scheduler.schedule([](float) {}, &timed, 0, false, "t");
  scheduler.unscheduleAllWithMinPriority(0);
  // Only the update at -1 is left; the limit itself is included, so the one at 0 goes along with
  // the one at 1.
  EXPECT_EQ(scheduler.updateCount(), 1u);
  // The timer was scheduled without a priority and is dropped whatever the limit.
  EXPECT_EQ(scheduler.timerCount(), 0u);
  scheduler.unscheduleAll();
  EXPECT_EQ(scheduler.updateCount(), 0u);
}

TEST(Scheduler, FunctionsForTheMainThreadRunOnceAtTheNextUpdate) {
  Scheduler scheduler;
  std::vector<int> ran;
  scheduler.performFunctionInCocosThread([&] {
    ran.push_back(1);
    // Queued while the queue runs: waits for the next update.
    scheduler.performFunctionInCocosThread([&] { ran.push_back(3); });
  });
  scheduler.performFunctionInCocosThread([&] { ran.push_back(2); });
  scheduler.performFunctionInCocosThread(nullptr);  // dropped
  EXPECT_TRUE(ran.empty());
  // A step of zero elapsed time still runs the queue.
  scheduler.update(0);
  // The 3 was queued while 1 ran, so it is missing here and comes with the next update. Without
  // that rule, a function that queues itself again would keep one update from ever ending.
  EXPECT_EQ(ran, (std::vector<int>{1, 2}));
  scheduler.update(0);
  EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
  scheduler.update(0);
  EXPECT_EQ(ran.size(), 3u);
  scheduler.performFunctionInCocosThread([&] { ran.push_back(4); });
  scheduler.removeAllFunctionsToBePerformedInCocosThread();
  scheduler.update(0);
  // The 4 was removed from the queue before an update could run it.
  EXPECT_EQ(ran.size(), 3u);
}

TEST(Scheduler, ChangesDuringATickAreSafe) {
  Scheduler scheduler;
  auto* a = new TickRecorder();
  auto* b = new TickRecorder();
  auto* c = new TickRecorder();
  int late = 0, lateUpdate = 0, selfRemoving = 0;
  scheduler.schedule(kTick, a, 0, false);
  scheduler.schedule(kTick, b, 0, false);
  scheduler.update(0.1f);  // clocks start

  // a's timer unschedules b (not called again this tick), schedules c and
  // a keyed timer and a per-frame update (all from the next tick on).
  bool changed = false;
  a->onTick = [&] {
    // The hook fires on every tick of a, so the flag limits the changes to the first one.
    if (changed) return;
    changed = true;
    // b was scheduled after a and its clock is running, so it would have fired later in this same
    // tick.
    scheduler.unscheduleAllForTarget(b);
    scheduler.schedule(kTick, c, 0, false);
    scheduler.schedule([&](float) { ++late; }, &late, 0, false, "late");
    scheduler.scheduleUpdate(&lateUpdate, 0, false, [&](float) { ++lateUpdate; });
  };
  scheduler.scheduleUpdate(&selfRemoving, 0, false, [&](float) {
    ++selfRemoving;
    scheduler.unscheduleUpdate(&selfRemoving);
  });
  scheduler.update(0.1f);
  EXPECT_EQ(a->times.size(), 1u);
  EXPECT_TRUE(b->times.empty());
  EXPECT_EQ(lateUpdate, 0);
  EXPECT_EQ(selfRemoving, 1);

  scheduler.update(0.1f);
  scheduler.update(0.1f);
  EXPECT_EQ(selfRemoving, 1);
  // It missed the tick that scheduled it and ran in both that followed, as a per-frame update has
  // no clock to start.
  EXPECT_EQ(lateUpdate, 2);
  // A timer added in the middle of a tick starts its clock in the next one and fires in the one
  // after. The same holds for c below.
  EXPECT_EQ(late, 1);
  EXPECT_EQ(c->times.size(), 1u);
  EXPECT_TRUE(b->times.empty());

  // Everything unscheduled from inside: nothing else runs in this tick.
  c->onTick = [&] { scheduler.unscheduleAll(); };
  size_t aCalls = a->times.size();
  scheduler.update(0.1f);
  // At most one more call: a may have its turn before c clears the schedule, but not after.
  EXPECT_LE(a->times.size(), aCalls + 1);
  EXPECT_EQ(scheduler.timerCount(), 0u);
  EXPECT_EQ(scheduler.updateCount(), 0u);
  a->release();
  b->release();
  c->release();
}

TEST(Scheduler, AStepThatDropsTheLastReferenceToItsSchedulerIsSafe) {
  auto* scheduler = new Scheduler();
  int ran = 0;
  scheduler->scheduleUpdate(&ran, 0, false, [&](float) {
    ++ran;
    // This was the only reference, so update has to hold one of its own until it has finished the
    // tick. The callback being run belongs to the scheduler as well.
    scheduler->release();  // the owner lets go in the middle of the tick
  });
  scheduler->update(0.1f);  // finishes the tick, then the scheduler goes
  // Reads only the local counter; the scheduler pointer must not be used after the update.
  EXPECT_EQ(ran, 1);
}

TEST(Scheduler, ATickStartedInsideATickDoesNothing) {
  Scheduler scheduler;
  int outer = 0, timer = 0;
  scheduler.schedule([&](float) { ++timer; }, &timer, 0, false, "t");
  scheduler.scheduleUpdate(&outer, 0, false, [&](float) {
    ++outer;
    // The nested call has to return at once, otherwise this callback would start itself again
    // without end.
    scheduler.update(0.1f);
  });
  scheduler.update(0.1f);
  scheduler.update(0.1f);
  EXPECT_EQ(outer, 2);
  // One call from two outer updates: the first started the clock, the second fired. Nested ticks
  // that counted would have pushed this higher.
  EXPECT_EQ(timer, 1);
}

TEST(Scheduler, ManyTargetsEachFindTheirOwnEntries) {
  Scheduler scheduler;
  // Sized once and never grown, because the addresses of the elements are the scheduler's targets
  // and a reallocation would change them.
  std::vector<int> targets(2000, 0);
  // All 2000 timers share the key "k", so only the target address tells them apart.
  for (auto& t : targets) scheduler.schedule([&t](float) { ++t; }, &t, 0, false, "k");
  for (size_t i = 0; i < targets.size(); i += 2) scheduler.pauseTarget(&targets[i]);
  scheduler.update(0.1f);
  scheduler.update(0.1f);
  // Odd entries fired once, on the second update. Even ones were paused before the first and stay
  // at 0.
  for (size_t i = 0; i < targets.size(); ++i) ASSERT_EQ(targets[i], i % 2 ? 1 : 0) << i;
  for (size_t i = 1; i < targets.size(); i += 2) scheduler.unschedule("k", &targets[i]);
  // Removing the odd half leaves the 1000 paused timers, which count although they do not run.
  EXPECT_EQ(scheduler.timerCount(), targets.size() / 2);
}

}  // namespace
