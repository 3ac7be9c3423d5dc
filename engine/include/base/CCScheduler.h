#pragma once
// Ticks timers and per-frame updates. Schedules made or removed during a
// tick are safe: removals take effect at once (the removed callback is not
// called again), additions start with the next tick.
#include <climits>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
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

  // One frame: ticks updates (by priority) and timers, then runs the
  // functions queued for the main thread.
  void update(float dt);

  // Keyed functions. Scheduling the same key for the same target again only
  // updates its interval.
  void schedule(const ccSchedulerFunc& callback, void* target, float interval, unsigned int repeat,
                float delay, bool paused, const std::string& key);
  void schedule(const ccSchedulerFunc& callback, void* target, float interval, bool paused,
                const std::string& key);
  // Selectors on reference-counted targets.
  void schedule(SEL_SCHEDULE selector, Ref* target, float interval, unsigned int repeat, float delay,
                bool paused);
  void schedule(SEL_SCHEDULE selector, Ref* target, float interval, bool paused);

  // Per-frame update of a target, lower priority first.
  void scheduleUpdate(void* target, int priority, bool paused, const std::function<void(float)>& callback);
  template <class T>
  void scheduleUpdate(T* target, int priority, bool paused) {
    scheduleUpdate(target, priority, paused, [target](float dt) { target->update(dt); });
  }

  void unschedule(const std::string& key, void* target);
  void unschedule(SEL_SCHEDULE selector, Ref* target);
  void unscheduleUpdate(void* target);
  void unscheduleAllForTarget(void* target);
  void unscheduleAll();
  void unscheduleAllWithMinPriority(int minPriority);

  bool isScheduled(const std::string& key, const void* target) const;
  bool isScheduled(SEL_SCHEDULE selector, const Ref* target) const;

  void pauseTarget(void* target);
  void resumeTarget(void* target);
  bool isTargetPaused(void* target) const;
  std::vector<void*> pauseAllTargets();
  std::vector<void*> pauseAllTargetsWithMinPriority(int minPriority);
  void resumeTargets(const std::vector<void*>& targets);

  void setTimeScale(float timeScale) { _timeScale = timeScale; }
  float getTimeScale() const { return _timeScale; }

  // Runs the function once, on the main thread, at the next update.
  void performFunctionInCocosThread(std::function<void()> function);
  void removeAllFunctionsToBePerformedInCocosThread();

  size_t timerCount() const;

 private:
  struct Timer;
  struct UpdateEntry;
  struct TargetTimers;

  TargetTimers* findTargetTimers(const void* target) const;
  TargetTimers& targetTimers(void* target, bool paused);
  void addTimer(std::shared_ptr<Timer> timer, void* target, bool paused);
  void removeEmptyTargets();

  std::vector<std::unique_ptr<TargetTimers>> _targets;
  std::vector<std::shared_ptr<UpdateEntry>> _updates;
  float _timeScale = 1.0f;
  bool _updating = false;
  std::mutex _performMutex;
  std::vector<std::function<void()>> _functionsToPerform;
};

NS_CC_END
