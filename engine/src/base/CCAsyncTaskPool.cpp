#include "base/CCAsyncTaskPool.h"

#include <new>

#include "base/CCDirector.h"
#include "base/CCScheduler.h"

NS_CC_BEGIN

AsyncTaskPool* AsyncTaskPool::s_asyncTaskPool = nullptr;

// Held by AsyncTaskPool::Worker, so named outside an anonymous namespace.
namespace async_task_pool_detail {

struct Task {
  std::function<void()> work;
  AsyncTaskPool::TaskCallBack callback;
  void* param;
  uint64_t generation;
};

// What a worker thread and the deliveries on the main thread share; the
// deliveries hold it, so it outlives the pool when they are still queued.
struct WorkerState {
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<Task> queue;
  size_t running = 0;
  bool stop = false;
  uint64_t generation = 0;
};

}  // namespace async_task_pool_detail

using async_task_pool_detail::Task;
using async_task_pool_detail::WorkerState;

struct AsyncTaskPool::Worker {
  std::shared_ptr<WorkerState> state = std::make_shared<WorkerState>();
  std::thread thread;

  Worker() {
    std::shared_ptr<WorkerState> shared = state;
    thread = std::thread([shared] { run(shared); });
  }

  ~Worker() {
    std::deque<Task> dropped;  // destroyed outside the lock (what they own may run script)
    {
      std::lock_guard<std::mutex> lock(state->mutex);
      state->stop = true;
      dropped.swap(state->queue);
      ++state->generation;
    }
    state->wake.notify_all();
    thread.join();
  }

  static void run(const std::shared_ptr<WorkerState>& state) {
    for (;;) {
      Task task;
      {
        std::unique_lock<std::mutex> lock(state->mutex);
        state->wake.wait(lock, [&] { return state->stop || !state->queue.empty(); });
        if (state->stop) return;
        task = std::move(state->queue.front());
        state->queue.pop_front();
        ++state->running;
      }
      if (task.work) task.work();
      {
        std::lock_guard<std::mutex> lock(state->mutex);
        --state->running;
      }
      if (!task.callback) continue;
      Scheduler* scheduler = Director::getInstance()->getScheduler();
      if (!scheduler) continue;
      std::shared_ptr<WorkerState> shared = state;
      // Moved: what the task owns is let go on the main thread, when the
      // delivery has run or was dropped.
      scheduler->performFunctionInCocosThread([shared, task = std::move(task)] {
        bool current;
        {
          std::lock_guard<std::mutex> lock(shared->mutex);
          current = task.generation == shared->generation;
        }
        if (current) task.callback(task.param);
      });
    }
  }
};

AsyncTaskPool* AsyncTaskPool::getInstance() {
  if (!s_asyncTaskPool) s_asyncTaskPool = new (std::nothrow) AsyncTaskPool();
  return s_asyncTaskPool;
}

AsyncTaskPool* AsyncTaskPool::peekInstance() { return s_asyncTaskPool; }

void AsyncTaskPool::destroyInstance() {
  AsyncTaskPool* pool = s_asyncTaskPool;
  s_asyncTaskPool = nullptr;
  delete pool;
}

AsyncTaskPool::AsyncTaskPool() = default;
AsyncTaskPool::~AsyncTaskPool() = default;

void AsyncTaskPool::stopTasks(TaskType type) {
  int index = static_cast<int>(type);
  if (index < 0 || index >= static_cast<int>(TaskType::TASK_MAX_TYPE) || !_workers[index]) return;
  WorkerState& state = *_workers[index]->state;
  std::deque<Task> dropped;  // destroyed outside the lock (what they own may run script)
  std::lock_guard<std::mutex> lock(state.mutex);
  dropped.swap(state.queue);
  ++state.generation;
}

void AsyncTaskPool::enqueue(TaskType type, const TaskCallBack& callback, void* callbackParam,
                            std::function<void()> task) {
  int index = static_cast<int>(type);
  if (index < 0 || index >= static_cast<int>(TaskType::TASK_MAX_TYPE)) return;
  if (!_workers[index]) _workers[index].reset(new Worker());
  WorkerState& state = *_workers[index]->state;
  {
    std::lock_guard<std::mutex> lock(state.mutex);
    state.queue.push_back(Task{std::move(task), callback, callbackParam, state.generation});
  }
  state.wake.notify_one();
}

size_t AsyncTaskPool::pendingTasks(TaskType type) const {
  int index = static_cast<int>(type);
  if (index < 0 || index >= static_cast<int>(TaskType::TASK_MAX_TYPE) || !_workers[index]) return 0;
  WorkerState& state = *_workers[index]->state;
  std::lock_guard<std::mutex> lock(state.mutex);
  return state.queue.size() + state.running;
}

NS_CC_END
