#include "host_fixture.h"

#include <js/CompilationAndEvaluation.h>
#include <js/SourceText.h>

#include "ScriptingCore.h"

void HostTest::SetUp() {
  ASSERT_TRUE(testhost::start()) << "the host did not start";
  globalRoot_.emplace(cx(), testhost::global());
  realm_.emplace(cx(), *globalRoot_);
}

void HostTest::TearDown() {
  if (JS_IsExceptionPending(cx())) {
    ADD_FAILURE() << "an exception was left pending";
    JS_ClearPendingException(cx());
  }
  realm_.reset();
  globalRoot_.reset();
}

static bool evaluate(JSContext* cx, const std::string& text, JS::MutableHandleValue result) {
  return testhost::evaluate(cx, text, "(test)", result);
}

std::string HostTest::str(JS::HandleValue value) {
  JS::RootedString text(cx(), JS::ToString(cx(), value));
  if (!text) {
    JS_ClearPendingException(cx());
    return "(unprintable)";
  }
  JS::UniqueChars chars = JS_EncodeStringToUTF8(cx(), text);
  return chars ? chars.get() : "";
}

JS::Value HostTest::eval(const std::string& text) {
  JS::RootedValue result(cx());
  if (!evaluate(cx(), text, &result)) {
    JS::RootedValue exception(cx());
    std::string message = "(stopped without an exception)";
    if (JS_GetPendingException(cx(), &exception)) {
      JS_ClearPendingException(cx());
      message = str(exception);
    }
    ADD_FAILURE() << "evaluating `" << text << "` failed: " << message;
    return JS::UndefinedValue();
  }
  return result;
}

std::string HostTest::evalError(const std::string& text) {
  JS::RootedValue result(cx());
  if (evaluate(cx(), text, &result)) {
    ADD_FAILURE() << "`" << text << "` did not throw";
    return "";
  }
  JS::RootedValue exception(cx());
  if (!JS_GetPendingException(cx(), &exception)) return "(stopped without an exception)";
  JS_ClearPendingException(cx());
  if (exception.isObject()) {
    JS::RootedObject obj(cx(), &exception.toObject());
    JS::RootedValue message(cx());
    if (JS_GetProperty(cx(), obj, "message", &message) && message.isString()) return str(message);
  }
  return str(exception);
}

namespace {
// Shuts the host and the JavaScript engine down once all tests have run.
class HostEnvironment : public ::testing::Environment {
 public:
  void TearDown() override { testhost::stop(); }
};
const ::testing::Environment* const kHostEnvironment = ::testing::AddGlobalTestEnvironment(new HostEnvironment);
}  // namespace
