#pragma once
// Ticks timers and per-frame updates.
//
// Timers belong to a target (any pointer; selector timers to a Ref whose
// member function they call, keyed timers to a string key). A timer's first
// tick only starts its clock; after that it fires once its interval (or, the
// first time, its delay) has elapsed, with the time elapsed since it last
// fired. A timer with repeat n fires n + 1 times; REPEAT_FOREVER never ends.
// Per-frame updates run every tick before the timers, lower priority first,
// in the order they were scheduled within one priority.
//
// Everything may be scheduled, unscheduled, paused or resumed from inside a
// tick: a removed timer or update is not called again, and what is added
// during a tick starts with the next one. Lookups by target are hashed, so a
// scheduler with many thousands of targets ticks in time linear in what it
// runs.
#include <climits>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/CCRef.h"

NS_CC_BEGIN

using ccSchedulerFunc = std::function<void(float)>;

class Scheduler : public Ref {
 public:
  static const unsigned int REPEAT_FOREVER = UINT_MAX - 1;
  static const int PRIORITY_SYSTEM = INT_MIN;
  static const int PRIORITY_NON_SYSTEM_MIN = PRIORITY_SYSTEM + 1;

  Scheduler();
  ~Scheduler() override;

  // One frame: scales dt by the time scale, runs the per-frame updates (by
  // priority) and the timers, then the functions queued for the main thread.
  void update(float dt);

  // Keyed functions (the empty string is a key like any other). Scheduling
  // the same key for the same target again only updates its interval. A
  // null target is ignored.
  void schedule(const ccSchedulerFunc& callback, void* target, float interval, unsigned int repeat,
                float delay, bool paused, const std::string& key);
  void schedule(const ccSchedulerFunc& callback, void* target, float interval, bool paused,
                const std::string& key);
  // Selectors on reference-counted targets (not retained). Scheduling the
  // same selector for the same target again only updates its interval. The
  // paused flag applies when the target has no timer yet; otherwise the
  // target keeps its paused state.
  void schedule(SEL_SCHEDULE selector, Ref* target, float interval, unsigned int repeat, float delay,
                bool paused);
  void schedule(SEL_SCHEDULE selector, Ref* target, float interval, bool paused);

  // Per-frame update of a target. A target has at most one: scheduling it
  // again with the same priority does nothing, with another priority
  // replaces it.
  void scheduleUpdate(void* target, int priority, bool paused, const std::function<void(float)>& callback);
  template <class T>
  void scheduleUpdate(T* target, int priority, bool paused) {
    scheduleUpdate(target, priority, paused, [target](float dt) { target->update(dt); });
  }

  void unschedule(const std::string& key, void* target);
  void unschedule(SEL_SCHEDULE selector, Ref* target);
  void unscheduleUpdate(void* target);
  // Timers and the per-frame update of the target.
  void unscheduleAllForTarget(void* target);
  // Every timer and every per-frame update.
  void unscheduleAll();
  // Every timer, and the per-frame updates whose priority is at least
  // minPriority.
  void unscheduleAllWithMinPriority(int minPriority);
  // Script entries are the other scripting language's; this host makes
  // none, so unknown ids are ignored.
  void unscheduleScriptEntry(unsigned int scheduleScriptEntryID) {}

  bool isScheduled(const std::string& key, const void* target) const;
  bool isScheduled(SEL_SCHEDULE selector, const Ref* target) const;

  // Pausing a target that has nothing scheduled does nothing.
  void pauseTarget(void* target);
  void resumeTarget(void* target);
  // The paused state of the target's timers, else of its per-frame update;
  // false when it has neither.
  bool isTargetPaused(void* target) const;
  std::vector<void*> pauseAllTargets();
  std::vector<void*> pauseAllTargetsWithMinPriority(int minPriority);
  void resumeTargets(const std::vector<void*>& targets);

  void setTimeScale(float timeScale) { _timeScale = timeScale; }
  float getTimeScale() const { return _timeScale; }

  // Runs the function once, on the main thread, at the next update. May be
  // called from any thread. An empty function is dropped.
  void performFunctionInCocosThread(std::function<void()> function);
  void removeAllFunctionsToBePerformedInCocosThread();

  // Live timers and per-frame updates (tests).
  size_t timerCount() const;
  size_t updateCount() const { return _updateIndex.size(); }

 private:
  struct Timer;
  struct UpdateEntry;
  struct TargetTimers;
  using TargetList = std::list<TargetTimers>;

  TargetTimers* findTargetTimers(const void* target) const;
  TargetTimers& targetTimers(void* target, bool paused);
  void addTimer(std::unique_ptr<Timer> timer, void* target, bool paused);
  void cancelTimer(TargetTimers& entry, Timer& timer);
  void removeUpdateEntry(UpdateEntry* entry);
  void purgeTimers();
  void purgeTarget(const void* target);
  void purgeUpdates();
  void mergePendingUpdates();

  TargetList _timerTargets;  // in the order targets got their first timer
  std::unordered_map<const void*, TargetList::iterator> _timerIndex;
  bool _timersDirty = false;

  std::vector<std::unique_ptr<UpdateEntry>> _updates;         // sorted by priority, stable
  std::vector<std::unique_ptr<UpdateEntry>> _pendingUpdates;  // added during a tick
  std::unordered_map<const void*, UpdateEntry*> _updateIndex;  // live entries
  size_t _removedUpdates = 0;

  float _timeScale = 1.0f;
  bool _updating = false;
  std::mutex _performMutex;
  std::vector<std::function<void()>> _functionsToPerform;
};

NS_CC_END
