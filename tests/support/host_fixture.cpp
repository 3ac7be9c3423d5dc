/*
 * Gives each test a running host, an entered realm and a scope object of its own, with helpers
 * that run script text in them. SetUp builds the members in dependency order and TearDown drops
 * them in reverse, as the engine's stack of roots requires. The helpers run script through
 * evaluate, which returns false on failure and leaves any exception pending; eval and evalError
 * then take it, since TearDown fails a test that leaves one behind.
 */
#include "host_fixture.h"

#include <js/CompilationAndEvaluation.h>
#include <js/SourceText.h>
#include <js/String.h>
#include <js/Wrapper.h>

#include <chrono>
#include <string>
#include <thread>

#include "ScriptingCore.h"
#include "jsb_script_entry.h"

void HostTest::SetUp() {
  ASSERT_TRUE(testhost::start()) << "the host did not start";
  globalRoot_.emplace(cx(), testhost::global());
  realm_.emplace(cx(), *globalRoot_);
  // A plain forwarder to the global: var and function declarations, and
  // every name the scripts use, reach the global through it, while the
  // lexical declarations of a scope of its own belong to this test only.
  scope_.emplace(cx(), js::Wrapper::New(cx(), global(), &js::Wrapper::singleton));
  ASSERT_TRUE(*scope_) << "no scope object";
}

void HostTest::TearDown() {
  if (JS_IsExceptionPending(cx())) {
    ADD_FAILURE() << "an exception was left pending";
    JS_ClearPendingException(cx());
  }
  scope_.reset();
  realm_.reset();
  globalRoot_.reset();
}

bool HostTest::evaluate(const std::string& text, JS::MutableHandleValue result) {
  JSContext* cx = this->cx();
  JS::RootedString source(cx, JS_NewStringCopyUTF8N(cx, JS::UTF8Chars(text.data(), text.size())));
  if (!source) return false;
  std::u16string chars(JS_GetStringLength(source), u'\0');
  if (!JS_CopyStringChars(cx, mozilla::Range<char16_t>(chars.data(), chars.size()), source)) return false;
  JS::SourceText<char16_t> buffer;
  // Borrowed: the buffer only points into `chars`, which must outlive the Evaluate call below.
  if (!buffer.init(cx, chars.data(), chars.size(), JS::SourceOwnership::Borrowed)) return false;
  JS::RootedObjectVector envChain(cx);
  if (!envChain.append(*scope_)) return false;
  JS::CompileOptions options(cx);
  options.setFileAndLine("(test)", 1);
  // As any call from native code into script: the promise jobs it queued
  // run when it returns.
  JsbScriptEntry entry;
  return JS::Evaluate(cx, envChain, options, buffer, result);
}

std::string HostTest::str(JS::HandleValue value) {
  JS::RootedString text(cx(), JS::ToString(cx(), value));
  // ToString itself can throw, as it does for a symbol; the exception is dropped so that the
  // caller gets text.
  if (!text) {
    JS_ClearPendingException(cx());
    return "(unprintable)";
  }
  JS::UniqueChars chars = JS_EncodeStringToUTF8(cx(), text);
  return chars ? chars.get() : "";
}

// The value returned is no longer rooted: a caller that keeps it across anything that can collect
// garbage must root it first, as stepUntil does.
JS::Value HostTest::eval(const std::string& text) {
  JS::RootedValue result(cx());
  if (!evaluate(text, &result)) {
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
  if (evaluate(text, &result)) {
    ADD_FAILURE() << "`" << text << "` did not throw";
    return "";
  }
  JS::RootedValue exception(cx());
  if (!JS_GetPendingException(cx(), &exception)) return "(stopped without an exception)";
  JS_ClearPendingException(cx());
  // For an Error the bare message is given, `x is not defined`, where str would give
  // `ReferenceError: x is not defined`.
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
// GoogleTest owns the environment and deletes it; the static initializer registers it before the
// tests run.
const ::testing::Environment* const kHostEnvironment = ::testing::AddGlobalTestEnvironment(new HostEnvironment);
}  // namespace

bool HostTest::stepUntil(const std::string& condition) {
  for (int i = 0; i < 2500; ++i) {
    JS::RootedValue v(cx(), eval(condition));
    // Only the boolean true ends the wait; a truthy 1 keeps stepping. The check comes before the
    // frame, so a condition already true runs none.
    if (v.isBoolean() && v.toBoolean()) return true;
    testhost::step();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}
