#pragma once
// Runs tasks on worker threads, one thread per task type, and hands each
// task's callback back to the main thread (through the director's
// scheduler) once the task is done.
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/CCPlatformMacros.h"

NS_CC_BEGIN

class AsyncTaskPool {
 public:
  typedef std::function<void(void*)> TaskCallBack;

  enum class TaskType { TASK_IO, TASK_NETWORK, TASK_OTHER, TASK_MAX_TYPE };

  static AsyncTaskPool* getInstance();
  // Stops every worker (waiting for the task that runs) and frees the pool.
  static void destroyInstance();
  // The pool made by the last getInstance, or null: never makes one.
  static AsyncTaskPool* peekInstance();

  // Drops the tasks of that type that have not started and the callbacks of
  // its tasks that have not been delivered. Other values do nothing.
  void stopTasks(TaskType type);
  // Runs `task` on the type's worker; `callback(callbackParam)` then runs on
  // the main thread. `task` itself is destroyed on the main thread (after
  // the callback, or when the task or its callback is dropped), so what it
  // owns may own `callbackParam` and be freed either way.
  void enqueue(TaskType type, const TaskCallBack& callback, void* callbackParam, std::function<void()> task);
  // Tasks of the type queued or running.
  size_t pendingTasks(TaskType type) const;

  AsyncTaskPool();
  ~AsyncTaskPool();

 private:
  struct Worker;
  std::unique_ptr<Worker> _workers[int(TaskType::TASK_MAX_TYPE)];
  static AsyncTaskPool* s_asyncTaskPool;
};

NS_CC_END
