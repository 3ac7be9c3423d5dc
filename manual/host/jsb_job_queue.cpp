// The host's job queue (see jsb_script_entry.h): promise jobs and the
// cleanup of finalization registries.
#include <js/CallAndConstruct.h>
#include <js/Exception.h>
#include <js/GCAPI.h>
#include <js/GCVector.h>
#include <js/Promise.h>

#include <memory>

#include "ScriptingCore.h"
#include "base/CCHeldLoops.h"
#include "jsb_host_state.h"
#include "jsb_proxy.h"
#include "jsb_script_entry.h"

namespace jsb_entry_detail {
int depth = 0;
bool outermostFromTop = false;
bool jobsQueued = false;
}  // namespace jsb_entry_detail

namespace {

using JobVector = JS::GCVector<JSObject*, 0, js::SystemAllocPolicy>;

class HostJobQueue final : public JS::JobQueue {
 public:
  // The jobs of the running context, rooted; null while closed.
  std::unique_ptr<JS::PersistentRooted<JobVector>> jobs;
  bool running = false;

  JSObject* getIncumbentGlobal(JSContext* cx) override { return JS::CurrentGlobalOrNull(cx); }

  bool enqueuePromiseJob(JSContext* cx, JS::HandleObject promise, JS::HandleObject job,
                         JS::HandleObject allocationSite, JS::HandleObject incumbentGlobal) override {
    // Closed (the runtime is going): the job is dropped.
    if (!jobs) return true;
    if (!jobs->append(job)) {
      JS_ReportOutOfMemory(cx);
      return false;
    }
    jsb_entry_detail::jobsQueued = true;
    return true;
  }

  // Only the engine's debugger calls this; the host runs its jobs itself.
  void runJobs(JSContext* cx) override { run(cx); }

  bool empty() const override { return !jobs || jobs->empty(); }

  // Runs every job, those that the jobs queue included, in order.
  void run(JSContext* cx) {
    if (running || !jobs) return;
    running = true;
    ++jsb_entry_detail::depth;
    JS::RootedObject job(cx);
    JS::RootedValue rval(cx);
    for (size_t i = 0; jobs && i < jobs->length(); ++i) {
      job = (*jobs)[i];
      // Taken out: a collection during the job need not keep it.
      (*jobs)[i].set(nullptr);
      if (!job) continue;
      // A registry's cleanup function comes from a collection that may have
      // left it gray: script is about to use it.
      JS::ExposeObjectToActiveJS(job);
      JSAutoRealm realm(cx, job);
      if (!JS::Call(cx, JS::UndefinedHandleValue, job, JS::HandleValueArray::empty(), &rval))
        ScriptingCore::reportFailedCall(cx, "a job");
    }
    if (jobs) jobs->clear();
    jsb_entry_detail::jobsQueued = false;
    --jsb_entry_detail::depth;
    running = false;
    JS::ClearKeptObjects(cx);
  }

 private:
  // The debugger's interruption: not used by this host, which has no
  // debugger; the queue is left as it is.
  js::UniquePtr<SavedJobQueue> saveJobQueue(JSContext* cx) override {
    return js::MakeUnique<SavedJobQueue>();
  }
};

HostJobQueue g_queue;

// A finalization registry has dead cells (the collector calls this while it
// sweeps): its cleanup function runs later as one more job, when no script
// runs. Appending allocates without collecting; a job that finds no room is
// dropped, as is one queued while the queue is closed.
void queueRegistryCleanup(JSFunction* doCleanup, JSObject* incumbentGlobal, void*) {
  if (!g_queue.jobs || !g_queue.jobs->append(JS_GetFunctionObject(doCleanup))) return;
  jsb_entry_detail::jobsQueued = true;
}

// Whether jobs may run now: a runtime with its main global, no collection
// under way, no call into script running and no script on the stack (a call
// from native code that did not go through a JsbScriptEntry).
JSContext* contextForJobs() {
  if (jsb_entry_detail::depth != 0 || g_queue.running || !g_queue.jobs) return nullptr;
  JSContext* cx = jsb_host_context();
  if (!cx || !jsb_host_global() || JS::RuntimeHeapIsBusy()) return nullptr;
  return cx;
}

void runJobsNow(bool clearKept) {
  JSContext* cx = contextForJobs();
  if (!cx) return;
  JS::RootedObject global(cx, jsb_host_global());
  JSAutoRealm realm(cx, global);
  if (JS::DescribeScriptedCaller(cx)) return;
  // The caller's exception (a failed call it has still to report) waits.
  JS::AutoSaveExceptionState saved(cx);
  if (!g_queue.empty()) {
    g_queue.run(cx);
  } else if (clearKept) {
    JS::ClearKeptObjects(cx);
  }
}

}  // namespace

void jsb_entry_detail::runQueuedJobs() { runJobsNow(false); }

bool jsb_call_script(JSContext* cx, JS::HandleValue thisv, JS::HandleValue fn, const JS::HandleValueArray& args,
                     JS::MutableHandleValue rval) {
  if (thisv.isObject() && jsb_object_lost_native(&thisv.toObject())) return false;
  JsbScriptEntry entry;
  return JS::Call(cx, thisv, fn, args, rval);
}

bool jsb_call_script(JSContext* cx, JS::HandleObject thisObj, JS::HandleValue fn, const JS::HandleValueArray& args,
                     JS::MutableHandleValue rval) {
  if (jsb_object_lost_native(thisObj)) return false;
  JsbScriptEntry entry;
  return JS::Call(cx, thisObj, fn, args, rval);
}

void jsb_jobs_attach(JSContext* cx) {
  cocos2d::setCallHoldsQuery(jsb_call_holds_may_be_held);
  g_queue.jobs = std::make_unique<JS::PersistentRooted<JobVector>>(cx);
  jsb_entry_detail::jobsQueued = false;
  JS::SetJobQueue(cx, &g_queue);
  JS::SetHostCleanupFinalizationRegistryCallback(cx, queueRegistryCleanup, nullptr);
}

void jsb_jobs_close() {
  g_queue.jobs.reset();
  jsb_entry_detail::jobsQueued = false;
}

void jsb_jobs_checkpoint() { runJobsNow(true); }

size_t jsb_jobs_pending() { return g_queue.jobs ? g_queue.jobs->length() : 0; }
