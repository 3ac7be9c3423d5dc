#pragma once
// Calls from native code into script, and the promise jobs they leave.
//
// Promise reactions and the steps of `async` functions are jobs that the
// JavaScript engine queues with the host (jsb_job_queue.cpp). They run, in
// the order they were queued, once the script that native code called has
// returned to the host: when the outermost JsbScriptEntry ends (after a file
// is evaluated, after each callback, handler or event dispatched to script)
// and once per frame before drawing (jsb_jobs_checkpoint). A call from
// native code into script that is itself made while script runs (a native
// that calls back into script) is nested: its jobs wait for the outermost
// script to return, as the language wants.
//
//   {
//     JsbScriptEntry entry;
//     if (!JS::Call(cx, thisv, fn, args, &rval)) ScriptingCore::reportPendingException(cx);
//   }  // the jobs the call queued run here, unless script is still running
//
// or, for a plain call, jsb_call_script(cx, thisv, fn, args, &rval).
//
// A job that throws is reported through the silent error reporter, as any
// uncaught error is; an unhandled rejection is silent. The jobs still queued
// when the runtime is torn down (a restart, the program's end) are dropped
// without running.
#include <jsapi.h>

namespace jsb_entry_detail {
// How many calls into script are running; jobs wait while it is not zero.
extern int depth;
// Whether the outermost call running was made from the top (see below).
extern bool outermostFromTop;
// Whether jobs are queued (the queue's own test, without a call).
extern bool jobsQueued;
// Runs the queued jobs when nothing (script or a nested call) runs.
void runQueuedJobs();
}  // namespace jsb_entry_detail

class JsbScriptEntry {
 public:
  JsbScriptEntry() { ++jsb_entry_detail::depth; }
  // A call made from the top: by native code that holds nothing for the
  // length of it (a file the host evaluates when no script runs, a test's
  // case). A frame that script runs there is as one the application loop
  // runs; anywhere else, holds of calls up the stack may outlast its end
  // (setCallHoldsQuery, base/CCHeldLoops.h).
  struct FromTop {};
  explicit JsbScriptEntry(FromTop) : _top(jsb_entry_detail::depth == 0) {
    ++jsb_entry_detail::depth;
    if (_top) jsb_entry_detail::outermostFromTop = true;
  }
  ~JsbScriptEntry() {
    if (_top) jsb_entry_detail::outermostFromTop = false;
    if (--jsb_entry_detail::depth == 0 && jsb_entry_detail::jobsQueued) jsb_entry_detail::runQueuedJobs();
  }
  JsbScriptEntry(const JsbScriptEntry&) = delete;
  JsbScriptEntry& operator=(const JsbScriptEntry&) = delete;

 private:
  bool _top = false;
};

// How many calls from native code into script are running (0: none).
inline int jsb_script_depth() { return jsb_entry_detail::depth; }

// Whether native code up the stack may hold objects for the length of a
// call now: script runs, and not only in a call made from the top.
inline bool jsb_call_holds_may_be_held() {
  const int depth = jsb_entry_detail::depth;
  return depth > 1 || (depth == 1 && !jsb_entry_detail::outermostFromTop);
}

// JS::Call inside a JsbScriptEntry: the call's exception (if any) stays
// pending for the caller; the jobs it queued have run when this returns
// (unless the call was nested). A this-object whose native went while it
// lived (jsb_object_lost_native) is not called: false, nothing pending.
bool jsb_call_script(JSContext* cx, JS::HandleValue thisv, JS::HandleValue fn, const JS::HandleValueArray& args,
                     JS::MutableHandleValue rval);
bool jsb_call_script(JSContext* cx, JS::HandleObject thisObj, JS::HandleValue fn, const JS::HandleValueArray& args,
                     JS::MutableHandleValue rval);

// --- the job queue (ScriptingCore's launch and teardown) -------------------------------

// Gives the new context the host's job queue (at launch).
void jsb_jobs_attach(JSContext* cx);
// Drops every queued job without running it and queues no more until the
// next attach (first thing at teardown: no job runs into a half-torn host).
void jsb_jobs_close();
// Runs the queued jobs when no script runs: the frame's checkpoint, before
// drawing. Also lets go of the objects that WeakRef reads kept for the
// running job.
void jsb_jobs_checkpoint();
// How many jobs wait (tests).
size_t jsb_jobs_pending();
