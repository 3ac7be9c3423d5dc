// Promise jobs and the end of a runtime: from __restartVM() on, the old
// runtime's jobs (finalization registries' cleanups too) are dropped without
// running (none runs into the runtime
// being torn down), and the new runtime runs its own. A restart cannot be
// stepped from inside a script, so this test drives it from here (named to
// run after the other tests of the binary).
#include <gtest/gtest.h>

#include <string>

#include "host_fixture.h"
#include "jsb_script_entry.h"

namespace {

int g_jobRuns = 0;

bool noteJobRun(JSContext* cx, unsigned argc, JS::Value* vp) {
  ++g_jobRuns;
  JS::CallArgsFromVp(argc, vp).rval().setUndefined();
  return true;
}

void installNoteJobRun(JSContext* cx, JS::HandleObject global) {
  if (!JS_DefineFunction(cx, global, "noteJobRun", noteJobRun, 0, 0)) JS_ClearPendingException(cx);
}
const testhost::RegistrarAdder kNoteJobRun(installNoteJobRun);

using PromiseRestartTest = HostTest;

TEST_F(PromiseRestartTest, ZzJobsPendingAtARestartAreDroppedAndTheNewRuntimeRunsItsOwn) {
  g_jobRuns = 0;
  eval(R"(
    Promise.resolve().then(noteJobRun);
    // A registry whose target is gone: its cleanup is queued by the collection.
    var registry = new FinalizationRegistry(noteJobRun);
    (function () { registry.register({}, 1); })();
    forceGC();
    __restartVM();
    Promise.resolve().then(noteJobRun);
    (async function () { await null; noteJobRun(); })();
  )");
  EXPECT_EQ(g_jobRuns, 0);
  TearDown();
  testhost::step();  // the director restarts at this frame
  SetUp();
  testhost::step(2);
  EXPECT_EQ(g_jobRuns, 0);
  EXPECT_EQ(jsb_jobs_pending(), 0u);
  JS::RootedValue v(cx(), eval("var got = 0; Promise.resolve(5).then(function (x) { got = x; noteJobRun(); }); got"));
  EXPECT_EQ(str(v), "0");
  JS::RootedValue after(cx(), eval("got"));
  EXPECT_EQ(str(after), "5");
  EXPECT_EQ(g_jobRuns, 1);
  // The same registry in the new runtime: its cleanup runs once the script returns.
  eval("var registry = new FinalizationRegistry(noteJobRun); (function () { registry.register({}, 1); })(); forceGC();");
  EXPECT_EQ(g_jobRuns, 2);
}

}  // namespace
