// Promise jobs from the native side: they run when the outermost call from
// native code into script returns (an input event the engine dispatched,
// each scheduled callback) and at the frame's checkpoint, in the language's
// order; a call nested in running script leaves them for later.
#include <gtest/gtest.h>

#include <js/CompilationAndEvaluation.h>
#include <js/SourceText.h>

#include <string>

#include "host_fixture.h"
#include "jsb_script_entry.h"
#include "platform/CCInputDispatch.h"

namespace {

class PromiseJobsTest : public HostTest {
 protected:
  std::string text(const std::string& expression) {
    JS::RootedValue v(cx(), eval(expression));
    return str(v);
  }
  // Evaluates as code that does not go through the host's calls into script
  // (nothing runs the jobs it queues until a checkpoint).
  void evalBare(const std::string& source) {
    JS::CompileOptions options(cx());
    options.setFileAndLine("bare", 1);
    JS::SourceText<mozilla::Utf8Unit> buffer;
    ASSERT_TRUE(buffer.init(cx(), source.data(), source.size(), JS::SourceOwnership::Borrowed));
    JS::RootedValue ignored(cx());
    ASSERT_TRUE(JS::Evaluate(cx(), options, buffer, &ignored));
  }
};

TEST_F(PromiseJobsTest, AJobQueuedByAKeyHandlerRunsAsTheEngineDispatchReturns) {
  eval(R"(
    var keyLog = [];
    var keyListener = cc.EventListenerKeyboard.create();
    keyListener.onKeyPressed = function () {
      Promise.resolve().then(function () { keyLog.push("job"); });
      keyLog.push("pressed");
    };
    cc.Director.getInstance().getEventDispatcher().addEventListenerWithFixedPriority(keyListener, 1);
  )");
  cocos2d::InputDispatch::handleKey(cocos2d::EventKeyboard::KeyCode::KEY_A, true);
  EXPECT_EQ(jsb_jobs_pending(), 0u);
  EXPECT_EQ(text("keyLog.join()"), "pressed,job");
  cocos2d::InputDispatch::handleKey(cocos2d::EventKeyboard::KeyCode::KEY_A, false);
  eval("cc.Director.getInstance().getEventDispatcher().removeListener(keyListener)");
}

TEST_F(PromiseJobsTest, EachScheduledCallbacksJobsRunBeforeTheNextCallback) {
  eval(R"(
    var order = [];
    var scheduler = cc.Director.getInstance().getScheduler();
    var first = {}, second = {};
    scheduler.scheduleCallbackForTarget(first, function () {
      order.push("first");
      Promise.resolve().then(function () { order.push("first's job"); });
      scheduler.unscheduleAllForTarget(first);
    });
    scheduler.scheduleCallbackForTarget(second, function () {
      order.push("second");
      scheduler.unscheduleAllForTarget(second);
    });
  )");
  testhost::step(3);
  EXPECT_EQ(text("order.join()"), "first,first's job,second");
}

TEST_F(PromiseJobsTest, JobsLeftByCodeOutsideTheHostsCallsRunAtTheFramesCheckpoint) {
  evalBare("var bareLog = []; Promise.resolve(1).then(function (v) { bareLog.push(v); });"
           "(async function () { await null; bareLog.push(2); })();");
  EXPECT_EQ(jsb_jobs_pending(), 2u);
  testhost::step();
  EXPECT_EQ(jsb_jobs_pending(), 0u);
  EXPECT_EQ(text("bareLog.join()"), "1,2");
}

TEST_F(PromiseJobsTest, AReactionThatThrowsWritesNothingAndTheJobsAfterItRun) {
  // A reaction that throws only rejects its promise; nothing is written.
  testhost::takeLogs();
  eval(R"(
    var after = [];
    Promise.resolve().then(function () { throw new Error("thrown in a job"); });
    Promise.reject(new Error("never handled"));
    Promise.resolve().then(function () { after.push("ran"); });
  )");
  EXPECT_EQ(text("after.join()"), "ran");
  EXPECT_TRUE(testhost::takeLogs().empty());
}

}  // namespace
