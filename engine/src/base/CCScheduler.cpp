#include "base/CCScheduler.h"

#include <algorithm>

NS_CC_BEGIN

struct Scheduler::Timer {
  ccSchedulerFunc callback;
  SEL_SCHEDULE selector = nullptr;
  Ref* selectorTarget = nullptr;
  std::string key;
  float interval = 0.0f;
  float delay = 0.0f;
  unsigned int repeat = REPEAT_FOREVER;
  bool runForever = true;
  bool useDelay = false;
  float elapsed = -1.0f;
  unsigned int timesExecuted = 0;
  bool cancelled = false;

  void fire(float dt) {
    if (selector)
      (selectorTarget->*selector)(dt);
    else if (callback)
      callback(dt);
  }

  // Advances the timer; returns false once it is finished.
  bool tick(float dt) {
    if (elapsed == -1.0f) {
      elapsed = 0.0f;
      timesExecuted = 0;
      return true;
    }
    elapsed += dt;
    if (runForever && !useDelay) {
      if (elapsed >= interval) {
        fire(elapsed);
        elapsed = 0.0f;
      }
      return !cancelled;
    }
    if (useDelay) {
      if (elapsed >= delay) {
        fire(elapsed);
        if (cancelled) return false;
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
    return runForever || timesExecuted <= repeat;
  }
};

struct Scheduler::UpdateEntry {
  void* target;
  int priority;
  bool paused;
  bool removed = false;
  std::function<void(float)> callback;
};

struct Scheduler::TargetTimers {
  void* target;
  bool paused;
  std::vector<std::shared_ptr<Timer>> timers;
};

Scheduler::Scheduler() = default;
Scheduler::~Scheduler() { unscheduleAll(); }

Scheduler::TargetTimers* Scheduler::findTargetTimers(const void* target) const {
  for (const auto& entry : _targets)
    if (entry->target == target) return entry.get();
  return nullptr;
}

Scheduler::TargetTimers& Scheduler::targetTimers(void* target, bool paused) {
  if (TargetTimers* found = findTargetTimers(target)) return *found;
  _targets.push_back(std::unique_ptr<TargetTimers>(new TargetTimers{target, paused, {}}));
  return *_targets.back();
}

void Scheduler::addTimer(std::shared_ptr<Timer> timer, void* target, bool paused) {
  timer->runForever = timer->repeat == REPEAT_FOREVER;
  timer->useDelay = timer->delay > 0.0f;
  targetTimers(target, paused).timers.push_back(std::move(timer));
}

void Scheduler::schedule(const ccSchedulerFunc& callback, void* target, float interval, unsigned int repeat,
                         float delay, bool paused, const std::string& key) {
  if (!target || key.empty()) return;
  if (TargetTimers* entry = findTargetTimers(target)) {
    for (auto& timer : entry->timers) {
      if (!timer->cancelled && !timer->selector && timer->key == key) {
        timer->interval = interval;
        return;
      }
    }
  }
  auto timer = std::make_shared<Timer>();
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
        timer->interval = interval;
        return;
      }
    }
  }
  auto timer = std::make_shared<Timer>();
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

void Scheduler::scheduleUpdate(void* target, int priority, bool paused, const std::function<void(float)>& callback) {
  for (auto& entry : _updates) {
    if (entry->target == target && !entry->removed) {
      if (entry->priority == priority) return;
      entry->removed = true;  // rescheduled with another priority
    }
  }
  auto entry = std::make_shared<UpdateEntry>(UpdateEntry{target, priority, paused, false, callback});
  auto pos = std::upper_bound(_updates.begin(), _updates.end(), priority,
                              [](int p, const std::shared_ptr<UpdateEntry>& e) { return p < e->priority; });
  _updates.insert(pos, std::move(entry));
}

void Scheduler::unschedule(const std::string& key, void* target) {
  if (TargetTimers* entry = findTargetTimers(target))
    for (auto& timer : entry->timers)
      if (!timer->selector && timer->key == key) timer->cancelled = true;
  if (!_updating) removeEmptyTargets();
}

void Scheduler::unschedule(SEL_SCHEDULE selector, Ref* target) {
  if (TargetTimers* entry = findTargetTimers(target))
    for (auto& timer : entry->timers)
      if (timer->selector == selector) timer->cancelled = true;
  if (!_updating) removeEmptyTargets();
}

void Scheduler::unscheduleUpdate(void* target) {
  for (auto& entry : _updates)
    if (entry->target == target) entry->removed = true;
  if (!_updating)
    _updates.erase(std::remove_if(_updates.begin(), _updates.end(), [](auto& e) { return e->removed; }),
                   _updates.end());
}

void Scheduler::unscheduleAllForTarget(void* target) {
  if (TargetTimers* entry = findTargetTimers(target))
    for (auto& timer : entry->timers) timer->cancelled = true;
  unscheduleUpdate(target);
  if (!_updating) removeEmptyTargets();
}

void Scheduler::unscheduleAll() { unscheduleAllWithMinPriority(PRIORITY_SYSTEM); }

void Scheduler::unscheduleAllWithMinPriority(int minPriority) {
  for (auto& entry : _targets)
    for (auto& timer : entry->timers) timer->cancelled = true;
  for (auto& entry : _updates)
    if (entry->priority >= minPriority) entry->removed = true;
  if (!_updating) {
    removeEmptyTargets();
    _updates.erase(std::remove_if(_updates.begin(), _updates.end(), [](auto& e) { return e->removed; }),
                   _updates.end());
  }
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

void Scheduler::pauseTarget(void* target) {
  if (TargetTimers* entry = findTargetTimers(target)) entry->paused = true;
  for (auto& entry : _updates)
    if (entry->target == target) entry->paused = true;
}

void Scheduler::resumeTarget(void* target) {
  if (TargetTimers* entry = findTargetTimers(target)) entry->paused = false;
  for (auto& entry : _updates)
    if (entry->target == target) entry->paused = false;
}

bool Scheduler::isTargetPaused(void* target) const {
  if (TargetTimers* entry = findTargetTimers(target)) return entry->paused;
  for (auto& entry : _updates)
    if (entry->target == target && !entry->removed) return entry->paused;
  return false;
}

std::vector<void*> Scheduler::pauseAllTargets() { return pauseAllTargetsWithMinPriority(PRIORITY_SYSTEM); }

std::vector<void*> Scheduler::pauseAllTargetsWithMinPriority(int minPriority) {
  std::vector<void*> paused;
  for (auto& entry : _targets) {
    entry->paused = true;
    paused.push_back(entry->target);
  }
  for (auto& entry : _updates) {
    if (entry->priority >= minPriority && !entry->removed) {
      entry->paused = true;
      if (std::find(paused.begin(), paused.end(), entry->target) == paused.end()) paused.push_back(entry->target);
    }
  }
  return paused;
}

void Scheduler::resumeTargets(const std::vector<void*>& targets) {
  for (void* target : targets) resumeTarget(target);
}

void Scheduler::performFunctionInCocosThread(std::function<void()> function) {
  std::lock_guard<std::mutex> lock(_performMutex);
  _functionsToPerform.push_back(std::move(function));
}

void Scheduler::removeAllFunctionsToBePerformedInCocosThread() {
  std::lock_guard<std::mutex> lock(_performMutex);
  _functionsToPerform.clear();
}

size_t Scheduler::timerCount() const {
  size_t count = 0;
  for (auto& entry : _targets)
    for (auto& timer : entry->timers)
      if (!timer->cancelled) ++count;
  return count;
}

void Scheduler::removeEmptyTargets() {
  for (auto& entry : _targets)
    entry->timers.erase(std::remove_if(entry->timers.begin(), entry->timers.end(),
                                       [](auto& t) { return t->cancelled; }),
                        entry->timers.end());
  _targets.erase(std::remove_if(_targets.begin(), _targets.end(), [](auto& e) { return e->timers.empty(); }),
                 _targets.end());
}

void Scheduler::update(float dt) {
  _updating = true;
  if (_timeScale != 1.0f) dt *= _timeScale;

  // Per-frame updates, by priority. A snapshot keeps additions for the next
  // frame; removals are seen through the entry's flag.
  std::vector<std::shared_ptr<UpdateEntry>> updates = _updates;
  for (auto& entry : updates)
    if (!entry->removed && !entry->paused) entry->callback(dt);

  // Timers, target by target.
  std::vector<void*> targets;
  targets.reserve(_targets.size());
  for (auto& entry : _targets) targets.push_back(entry->target);
  for (void* target : targets) {
    TargetTimers* entry = findTargetTimers(target);
    if (!entry || entry->paused) continue;
    std::vector<std::shared_ptr<Timer>> timers = entry->timers;
    for (auto& timer : timers) {
      if (timer->cancelled) continue;
      if (!timer->tick(dt)) timer->cancelled = true;
      entry = findTargetTimers(target);
      if (!entry || entry->paused) break;
    }
  }

  _updating = false;
  removeEmptyTargets();
  _updates.erase(std::remove_if(_updates.begin(), _updates.end(), [](auto& e) { return e->removed; }),
                 _updates.end());

  std::vector<std::function<void()>> functions;
  {
    std::lock_guard<std::mutex> lock(_performMutex);
    functions.swap(_functionsToPerform);
  }
  for (auto& function : functions) function();
}

NS_CC_END
