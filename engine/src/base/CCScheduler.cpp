/*
 * Runs callbacks once per frame from update(): first the per-frame entries by priority, then the
 * timers target by target, then the functions queued under a mutex. Per-frame entries and timers
 * are each held in a container and found through an index keyed by target. While _updating is set,
 * nothing is erased from those containers: removal only flags an entry, new per-frame entries wait
 * in _pendingUpdates, and update() purges and merges after its loops. Outside a tick, cancelled
 * timers are dropped at once, while removed per-frame entries may linger until enough gather. Only
 * the function queue takes a lock.
 */
#include "base/CCScheduler.h"
#include "base/CCExceptionText.h"

#include <algorithm>

NS_CC_BEGIN

// A callback that throws ends there, as one that returned; the tick goes on
// with the next (its bookkeeping stays whole) and one log line says why.
template <class F>
static void runGuarded(F&& callback) {
  try {
    callback();
  } catch (...) {
    logCaughtException("Scheduler: a scheduled callback failed");
  }
}

// One scheduled callback, identified within its target either by selector or, when selector is
// null, by key. The two kinds never match each other in the searches of schedule().
struct Scheduler::Timer {
  ccSchedulerFunc callback;
  SEL_SCHEDULE selector = nullptr;
  Ref* selectorTarget = nullptr;
  std::string key;
  float interval = 0.0f;
  float delay = 0.0f;
  // Counts the calls after the first one: 0 fires once, 2 fires three times.
  unsigned int repeat = REPEAT_FOREVER;
  // This and useDelay are worked out by addTimer() from repeat and delay, so those must be set
  // before it is called.
  bool runForever = true;
  bool useDelay = false;
  // -1 marks a timer that has not been ticked yet.
  float elapsed = -1.0f;
  unsigned int timesExecuted = 0;
  // Only a flag, because the timer may be the one now running its callback; the purges free it
  // later.
  bool cancelled = false;

  // The dt handed over is the time gathered since the timer last fired, not the length of the
  // frame.
  void fire(float dt) {
    runGuarded([&] {
      if (selector)
        (selectorTarget->*selector)(dt);
      else if (callback)
        callback(dt);
    });
  }

  // Advances the timer; returns false once it has fired for the last time.
  // The first tick only starts the clock.
  bool tick(float dt) {
    // The dt of the first tick is dropped. With an interval of 1 and ticks of 0.5, the first tick
    // sets 0, the second makes 0.5 and the third reaches 1 and fires.
    if (elapsed == -1.0f) {
      elapsed = 0.0f;
      timesExecuted = 0;
      return true;
    }
    elapsed += dt;
    if (runForever && !useDelay) {
      if (elapsed >= interval) {
        fire(elapsed);
        // Time beyond the interval is not carried over, and a timer fires at most once per tick.
        // With interval 0.5 and ticks of 0.3 it fires at 0.6 and starts again from 0.
        elapsed = 0.0f;
      }
      return true;
    }
    if (useDelay) {
      if (elapsed >= delay) {
        fire(elapsed);
        // The callback may have unscheduled its own timer; the counters no longer matter then.
        if (cancelled) return false;
        // Here the excess is kept and counts toward the first interval: a delay of 1 reached at
        // 1.25 leaves 0.25.
        elapsed -= delay;
        ++timesExecuted;
        useDelay = false;
      }
    } else if (elapsed >= interval) {
      fire(elapsed);
      if (cancelled) return false;
      elapsed = 0.0f;
      ++timesExecuted;
    }
    // The delayed call counts as an execution too. With repeat 1, the first call gives 1 <= 1 and
    // the timer stays; the second gives 2 <= 1, which ends it.
    return runForever || timesExecuted <= repeat;
  }
};

// One per-frame callback. A target has at most one that is not removed, and _updateIndex points to
// that one.
struct Scheduler::UpdateEntry {
  void* target;
  int priority;
  bool paused;
  bool removed;
  std::function<void(float)> callback;
};

// All timers of one target. They share one paused flag, so a target's timers pause and resume
// together.
struct Scheduler::TargetTimers {
  void* target;
  bool paused;
  size_t live = 0;  // timers not cancelled
  std::vector<std::unique_ptr<Timer>> timers;
};

Scheduler::Scheduler() = default;

Scheduler::~Scheduler() {
  // With the flag down, unscheduleAll() frees what it cancels instead of leaving it for the end of
  // a tick.
  _updating = false;
  unscheduleAll();
}

// --- timers ----------------------------------------------------------------------

Scheduler::TargetTimers* Scheduler::findTargetTimers(const void* target) const {
  auto it = _timerIndex.find(target);
  return it == _timerIndex.end() ? nullptr : &*it->second;
}

// The paused argument counts only for a target without live timers; otherwise the new timer joins
// the state the target already has.
Scheduler::TargetTimers& Scheduler::targetTimers(void* target, bool paused) {
  if (TargetTimers* found = findTargetTimers(target)) {
    // An entry whose timers are all gone (kept until the tick ends) counts
    // as no entry: it takes the new paused state.
    if (found->live == 0) found->paused = paused;
    return *found;
  }
  _timerTargets.push_back(TargetTimers{target, paused, 0, {}});
  // The index keeps iterators, and update() holds references across callbacks, so _timerTargets
  // must be a container whose elements stay put when others are added.
  _timerIndex[target] = std::prev(_timerTargets.end());
  return _timerTargets.back();
}

void Scheduler::addTimer(std::unique_ptr<Timer> timer, void* target, bool paused) {
  timer->runForever = timer->repeat == REPEAT_FOREVER;
  // A delay of zero or less means none: the timer starts straight with its interval.
  timer->useDelay = timer->delay > 0.0f;
  TargetTimers& entry = targetTimers(target, paused);
  entry.timers.push_back(std::move(timer));
  ++entry.live;
}

void Scheduler::cancelTimer(TargetTimers& entry, Timer& timer) {
  // Cancelling twice must not lower live twice, since live decides whether the target counts as
  // having timers. Callers can therefore pass timers without checking the flag.
  if (timer.cancelled) return;
  timer.cancelled = true;
  --entry.live;
  _timersDirty = true;
}

void Scheduler::schedule(const ccSchedulerFunc& callback, void* target, float interval, unsigned int repeat,
                         float delay, bool paused, const std::string& key) {
  if (!target) return;
  if (TargetTimers* entry = findTargetTimers(target)) {
    for (auto& timer : entry->timers) {
      if (!timer->cancelled && !timer->selector && timer->key == key) {
        // A live timer with this key keeps its callback, repeat, delay and elapsed time; only the
        // interval is replaced. To change the rest, unschedule it first.
        timer->interval = interval;
        return;
      }
    }
  }
  auto timer = std::make_unique<Timer>();
  timer->callback = callback;
  timer->key = key;
  timer->interval = interval;
  timer->repeat = repeat;
  timer->delay = delay;
  addTimer(std::move(timer), target, paused);
}

void Scheduler::schedule(const ccSchedulerFunc& callback, void* target, float interval, bool paused,
                         const std::string& key) {
  schedule(callback, target, interval, REPEAT_FOREVER, 0.0f, paused, key);
}

void Scheduler::schedule(SEL_SCHEDULE selector, Ref* target, float interval, unsigned int repeat, float delay,
                         bool paused) {
  if (!target || !selector) return;
  if (TargetTimers* entry = findTargetTimers(target)) {
    for (auto& timer : entry->timers) {
      if (!timer->cancelled && timer->selector == selector) {
        // As with keys, scheduling a live selector again changes nothing but its interval.
        timer->interval = interval;
        return;
      }
    }
  }
  auto timer = std::make_unique<Timer>();
  timer->selector = selector;
  timer->selectorTarget = target;
  timer->interval = interval;
  timer->repeat = repeat;
  timer->delay = delay;
  addTimer(std::move(timer), target, paused);
}

void Scheduler::schedule(SEL_SCHEDULE selector, Ref* target, float interval, bool paused) {
  schedule(selector, target, interval, REPEAT_FOREVER, 0.0f, paused);
}

void Scheduler::unschedule(const std::string& key, void* target) {
  if (TargetTimers* entry = findTargetTimers(target))
    for (auto& timer : entry->timers)
      if (!timer->selector && timer->key == key) cancelTimer(*entry, *timer);
  // During a tick the timer may be running or its vector being walked, so freeing it is left to
  // the purgeTimers() call in update().
  if (!_updating) purgeTarget(target);
}

void Scheduler::unschedule(SEL_SCHEDULE selector, Ref* target) {
  if (TargetTimers* entry = findTargetTimers(target))
    for (auto& timer : entry->timers)
      if (timer->selector && timer->selector == selector) cancelTimer(*entry, *timer);
  if (!_updating) purgeTarget(target);
}

bool Scheduler::isScheduled(const std::string& key, const void* target) const {
  if (TargetTimers* entry = findTargetTimers(target))
    for (auto& timer : entry->timers)
      if (!timer->cancelled && !timer->selector && timer->key == key) return true;
  return false;
}

bool Scheduler::isScheduled(SEL_SCHEDULE selector, const Ref* target) const {
  if (TargetTimers* entry = findTargetTimers(target))
    for (auto& timer : entry->timers)
      if (!timer->cancelled && timer->selector == selector) return true;
  return false;
}

// Counts timers of paused targets too, but neither cancelled timers nor per-frame entries.
size_t Scheduler::timerCount() const {
  size_t count = 0;
  for (const auto& entry : _timerTargets) count += entry.live;
  return count;
}

// Drops cancelled timers and the targets left without any (never during a tick).
void Scheduler::purgeTimers() {
  if (!_timersDirty) return;
  _timersDirty = false;
  for (auto it = _timerTargets.begin(); it != _timerTargets.end();) {
    auto& timers = it->timers;
    if (it->live != timers.size())
      timers.erase(std::remove_if(timers.begin(), timers.end(), [](auto& t) { return t->cancelled; }),
                   timers.end());
    if (timers.empty()) {
      _timerIndex.erase(it->target);
      it = _timerTargets.erase(it);
    } else {
      ++it;
    }
  }
}

// The same for one target, outside a tick.
void Scheduler::purgeTarget(const void* target) {
  // _timersDirty stays set after this, which costs the next purgeTimers() one pass but loses
  // nothing.
  auto found = _timerIndex.find(target);
  if (found == _timerIndex.end()) return;
  auto it = found->second;
  auto& timers = it->timers;
  if (it->live != timers.size())
    timers.erase(std::remove_if(timers.begin(), timers.end(), [](auto& t) { return t->cancelled; }),
                 timers.end());
  if (timers.empty()) {
    _timerIndex.erase(found);
    _timerTargets.erase(it);
  }
}

// --- per-frame updates -------------------------------------------------------------

void Scheduler::scheduleUpdate(void* target, int priority, bool paused, const std::function<void(float)>& callback) {
  auto found = _updateIndex.find(target);
  if (found != _updateIndex.end()) {
    // With an unchanged priority the entry stays as it is, and the new callback and paused state
    // are ignored.
    if (found->second->priority == priority) return;
    removeUpdateEntry(found->second);  // rescheduled with another priority
  }
  auto entry = std::unique_ptr<UpdateEntry>(new UpdateEntry{target, priority, paused, false, callback});
  // Must follow the removal above, which erases the target's index entry and would otherwise take
  // the new one with it.
  _updateIndex[target] = entry.get();
  // Inserting now would shift _updates under the loop in update(), which walks it by position.
  if (_updating) {
    _pendingUpdates.push_back(std::move(entry));
    return;
  }
  // upper_bound places the entry behind those of equal priority, so they run in the order they
  // were added; lower numbers run first.
  auto pos = std::upper_bound(_updates.begin(), _updates.end(), priority,
                              [](int p, const std::unique_ptr<UpdateEntry>& e) { return p < e->priority; });
  _updates.insert(pos, std::move(entry));
}

void Scheduler::removeUpdateEntry(UpdateEntry* entry) {
  if (entry->removed) return;
  entry->removed = true;
  ++_removedUpdates;
  // Dropping the index entry at once lets the same target be scheduled again while the flagged
  // entry still sits in its list.
  _updateIndex.erase(entry->target);
}

// Outside a tick, the flagged entries are erased only when they are more than half of the list: of
// 10 entries, 5 removed stay (10 > 10 fails), and the sixth removal purges all 6. This spares a
// pass over the vector for each removal.
void Scheduler::unscheduleUpdate(void* target) {
  auto found = _updateIndex.find(target);
  if (found == _updateIndex.end()) return;
  removeUpdateEntry(found->second);
  // Removed entries are skipped by the tick; compact once they dominate.
  if (!_updating && _removedUpdates * 2 > _updates.size()) purgeUpdates();
}

void Scheduler::purgeUpdates() {
  if (_removedUpdates == 0) return;
  size_t before = _updates.size() + _pendingUpdates.size();
  _updates.erase(std::remove_if(_updates.begin(), _updates.end(), [](auto& e) { return e->removed; }),
                 _updates.end());
  _pendingUpdates.erase(
      std::remove_if(_pendingUpdates.begin(), _pendingUpdates.end(), [](auto& e) { return e->removed; }),
      _pendingUpdates.end());
  // Lowers the count by what was really erased: 8 entries plus 2 pending with 3 flagged shrink
  // from 10 to 7, so 3 is taken off.
  _removedUpdates -= before - (_updates.size() + _pendingUpdates.size());
}

// Runs after the tick's loops, so an entry added by a callback gets its first call in the next
// tick.
void Scheduler::mergePendingUpdates() {
  for (auto& entry : _pendingUpdates) {
    if (entry->removed) {
      --_removedUpdates;
      continue;
    }
    auto pos = std::upper_bound(_updates.begin(), _updates.end(), entry->priority,
                                [](int p, const std::unique_ptr<UpdateEntry>& e) { return p < e->priority; });
    _updates.insert(pos, std::move(entry));
  }
  _pendingUpdates.clear();
}

// --- by target, and everything -----------------------------------------------------

void Scheduler::unscheduleAllForTarget(void* target) {
  if (TargetTimers* entry = findTargetTimers(target))
    for (auto& timer : entry->timers) cancelTimer(*entry, *timer);
  unscheduleUpdate(target);
  if (!_updating) purgeTarget(target);
}

void Scheduler::unscheduleAll() { unscheduleAllWithMinPriority(PRIORITY_SYSTEM); }

// The priority limits per-frame entries only; timers have none and are all cancelled.
void Scheduler::unscheduleAllWithMinPriority(int minPriority) {
  for (auto& entry : _timerTargets)
    for (auto& timer : entry.timers) cancelTimer(entry, *timer);
  for (auto* list : {&_updates, &_pendingUpdates})
    for (auto& entry : *list)
      if (!entry->removed && entry->priority >= minPriority) removeUpdateEntry(entry.get());
  if (!_updating) {
    purgeTimers();
    purgeUpdates();
  }
}

void Scheduler::pauseTarget(void* target) {
  if (TargetTimers* entry = findTargetTimers(target); entry && entry->live) entry->paused = true;
  auto found = _updateIndex.find(target);
  if (found != _updateIndex.end()) found->second->paused = true;
}

void Scheduler::resumeTarget(void* target) {
  if (TargetTimers* entry = findTargetTimers(target); entry && entry->live) entry->paused = false;
  auto found = _updateIndex.find(target);
  if (found != _updateIndex.end()) found->second->paused = false;
}

bool Scheduler::isTargetPaused(void* target) const {
  // Live timers answer first; the per-frame entry is asked only when there are none.
  if (TargetTimers* entry = findTargetTimers(target); entry && entry->live) return entry->paused;
  auto found = _updateIndex.find(target);
  if (found != _updateIndex.end()) return found->second->paused;
  return false;
}

std::vector<void*> Scheduler::pauseAllTargets() { return pauseAllTargetsWithMinPriority(PRIORITY_SYSTEM); }

// Targets with live timers are paused whatever the priority. The result also lists targets that
// were paused before, so passing it to resumeTargets() resumes those as well.
std::vector<void*> Scheduler::pauseAllTargetsWithMinPriority(int minPriority) {
  std::vector<void*> paused;
  for (auto& entry : _timerTargets) {
    if (!entry.live) continue;
    entry.paused = true;
    paused.push_back(entry.target);
  }
  for (auto* list : {&_updates, &_pendingUpdates}) {
    for (auto& entry : *list) {
      if (entry->removed || entry->priority < minPriority) continue;
      entry->paused = true;
      // A target with both timers and a per-frame entry is listed once.
      if (std::find(paused.begin(), paused.end(), entry->target) == paused.end()) paused.push_back(entry->target);
    }
  }
  return paused;
}

void Scheduler::resumeTargets(const std::vector<void*>& targets) {
  for (void* target : targets) resumeTarget(target);
}

// --- functions for the main thread --------------------------------------------------

void Scheduler::performFunctionInCocosThread(std::function<void()> function) {
  if (!function) return;
  std::lock_guard<std::mutex> lock(_performMutex);
  _functionsToPerform.push_back(std::move(function));
}

void Scheduler::removeAllFunctionsToBePerformedInCocosThread() {
  // Destroyed outside the lock: what a function owns may queue another as it goes.
  std::vector<std::function<void()>> dropped;
  // Declared after dropped, so the lock is released before dropped is destroyed.
  std::lock_guard<std::mutex> lock(_performMutex);
  dropped.swap(_functionsToPerform);
}

// --- the tick ------------------------------------------------------------------------

void Scheduler::update(float dt) {
  // A tick started from inside a tick (a callback driving its own
  // scheduler) would run callbacks twice in one frame: it does nothing.
  if (_updating) return;
  // A callback may drop the last other reference to this scheduler (a new
  // scheduler given to the director): it lives until the tick is over.
  retain();
  _updating = true;
  // The scale reaches per-frame callbacks and timers alike: at 0.5, a timer with interval 1 needs
  // two seconds of unscaled time.
  if (_timeScale != 1.0f) dt *= _timeScale;

  // Per-frame updates, by priority. Entries added during the tick wait in
  // the pending list; removed ones stay in place, flagged, until the end.
  for (size_t i = 0, n = _updates.size(); i < n; ++i) {
    UpdateEntry* entry = _updates[i].get();
    if (!entry->removed && !entry->paused) runGuarded([&] { entry->callback(dt); });
  }

  // Timers, target by target. Targets and timers added during the tick are
  // appended and not reached; nothing is erased before the tick ends.
  auto it = _timerTargets.begin();
  // The count is taken before the loop, which keeps it from reaching targets appended by
  // callbacks.
  for (size_t i = 0, n = _timerTargets.size(); i < n; ++i, ++it) {
    TargetTimers& entry = *it;
    if (entry.paused || entry.live == 0) continue;
    for (size_t t = 0, count = entry.timers.size(); t < count; ++t) {
      // Fetched by index each time, as a callback that adds a timer may reallocate the vector; the
      // Timer itself is on the heap and does not move.
      Timer* timer = entry.timers[t].get();
      if (timer->cancelled) continue;
      if (!timer->tick(dt)) cancelTimer(entry, *timer);
      if (entry.paused) break;  // the target was paused by its own callback
    }
  }

  // Cleared before the queued functions run, so what they schedule or unschedule takes effect
  // directly.
  _updating = false;
  purgeTimers();
  purgeUpdates();
  mergePendingUpdates();

  // Swapped out so that the lock is not held while they run. A function that queues another can
  // take the mutex, and the new one waits for the next tick.
  std::vector<std::function<void()>> functions;
  {
    std::lock_guard<std::mutex> lock(_performMutex);
    functions.swap(_functionsToPerform);
  }
  for (auto& function : functions) runGuarded(function);
  // Pairs with the retain() at the start and comes last, since the scheduler may not outlive it.
  releaseCallHold();
}

NS_CC_END
