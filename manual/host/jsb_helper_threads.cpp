#include "jsb_helper_threads.h"

#include <js/HelperThreadAPI.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace {

// As the engine's own helper threads.
constexpr size_t kHelperStackBytes = 2u << 20;
constexpr size_t kMaxHelperThreads = 8;

struct HelperPool {
  std::mutex lock;
  std::condition_variable wake;  // work handed out, the hold lifted, or the stop
  std::condition_variable idle;  // a task ended
  size_t requests = 0;           // tasks the engine handed out, not yet run
  size_t running = 0;
  bool stopping = false;
  bool probing = false;  // one thread asks whether the room is back
  std::atomic<bool> held{false};
  std::atomic<bool (*)()> roomBack{nullptr};
  std::vector<pthread_t> threads;
};

// Never destroyed: a thread may still wait on it while the process exits.
HelperPool& helperPool() {
  static HelperPool* pool = new HelperPool();
  return *pool;
}

// The engine hands out a task: one more run of JS::RunHelperThreadTask is
// owed. Called with the engine's helper lock held, from any thread.
void helperTaskHandedOut(JS::DispatchReason) {
  HelperPool& pool = helperPool();
  std::lock_guard<std::mutex> guard(pool.lock);
  pool.requests++;
  pool.wake.notify_one();
}

void* helperThreadLoop(void*) {
  HelperPool& pool = helperPool();
  std::unique_lock<std::mutex> guard(pool.lock);
  while (!pool.stopping) {
    if (pool.requests > 0 && !pool.held.load()) {
      pool.requests--;
      pool.running++;
      guard.unlock();
      JS::RunHelperThreadTask();
      guard.lock();
      pool.running--;
      pool.idle.notify_all();
      continue;
    }
    bool (*roomBack)() = pool.roomBack.load();
    if (pool.requests > 0 && roomBack && !pool.probing) {
      // Work waits held: ask now and then whether the room is back.
      pool.probing = true;
      pool.wake.wait_for(guard, std::chrono::milliseconds(250));
      if (pool.held.load() && !pool.stopping) {
        guard.unlock();
        const bool back = roomBack();
        guard.lock();
        if (back && pool.held.load()) {
          pool.held = false;
          pool.wake.notify_all();
        }
      }
      pool.probing = false;
      continue;
    }
    pool.wake.wait(guard);
  }
  return nullptr;
}

size_t wantedThreads() {
  const long cpus = sysconf(_SC_NPROCESSORS_ONLN);
  return std::min(kMaxHelperThreads, std::max<size_t>(2, cpus > 0 ? static_cast<size_t>(cpus) : 2));
}

}  // namespace

void jsb_helper_threads_start() {
  HelperPool& pool = helperPool();
  {
    std::lock_guard<std::mutex> guard(pool.lock);
    pool.requests = 0;
    pool.held = false;
    pool.roomBack = nullptr;
  }
  if (pool.threads.empty()) {
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, kHelperStackBytes);
    const size_t wanted = wantedThreads();
    for (size_t i = 0; i < wanted; i++) {
      pthread_t thread;
      if (pthread_create(&thread, &attr, helperThreadLoop, nullptr) != 0) break;
      pool.threads.push_back(thread);
    }
    pthread_attr_destroy(&attr);
  }
  // No thread could be made: the engine keeps its own.
  if (pool.threads.empty()) return;
  JS::SetHelperThreadTaskCallback(helperTaskHandedOut, pool.threads.size(), kHelperStackBytes);
}

void jsb_helper_threads_stop() {
  HelperPool& pool = helperPool();
  {
    std::lock_guard<std::mutex> guard(pool.lock);
    pool.stopping = true;
    pool.wake.notify_all();
  }
  for (pthread_t thread : pool.threads) pthread_join(thread, nullptr);
  pool.threads.clear();
  std::lock_guard<std::mutex> guard(pool.lock);
  pool.stopping = false;
  pool.requests = 0;
  pool.held = false;
  pool.roomBack = nullptr;
}

void jsb_helper_threads_hold(bool held, bool (*roomBack)()) {
  HelperPool& pool = helperPool();
  if (held) {
    // No lock: this may run where an allocation just failed, inside the engine.
    pool.roomBack = roomBack;
    pool.held = true;
    return;
  }
  std::lock_guard<std::mutex> guard(pool.lock);
  pool.held = false;
  pool.roomBack = nullptr;
  pool.wake.notify_all();
}

void jsb_helper_threads_drain() {
  HelperPool& pool = helperPool();
  std::unique_lock<std::mutex> guard(pool.lock);
  if (pool.threads.empty()) return;
  pool.idle.wait(guard, [&pool] { return pool.running == 0 && (pool.requests == 0 || pool.held.load()); });
}

bool jsb_helper_threads_held() { return helperPool().held.load(); }

size_t jsb_helper_threads_count() { return helperPool().threads.size(); }

size_t jsb_helper_threads_waiting() {
  HelperPool& pool = helperPool();
  std::lock_guard<std::mutex> guard(pool.lock);
  return pool.requests;
}
