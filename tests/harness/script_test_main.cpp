// Runs one script test file in the real host: the file declares cases with
// test(name, fn); each case runs in order and the runner prints one line per
// case and "N passed, N failed".
#include <js/Array.h>
#include <js/Promise.h>
#include <js/PropertyAndElement.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "ScriptingCore.h"
#include "base/CCDirector.h"
#include "harness_natives.h"
#include "jsb_script_entry.h"
#include "platform/CCCommon.h"
#include "test_host.h"

namespace {

// A case that returned a promise (an async function) ends when the promise
// settles: frames run (their checkpoints run the promise jobs) until it does,
// for at most ten seconds.
CallStatus settleAsyncCase(JSContext* cx, JS::HandleValue result, std::string& message) {
  if (!result.isObject()) return CallStatus::Ok;
  JS::RootedObject promise(cx, &result.toObject());
  if (!JS::IsPromiseObject(promise)) return CallStatus::Ok;
  auto* director = cocos2d::Director::getInstance();
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (JS::GetPromiseState(promise) == JS::PromiseState::Pending && std::chrono::steady_clock::now() < end &&
         !director->isRestartPending() && ScriptingCore::shared()->getGlobalContext())
    director->mainLoop(1.0f / 60.0f);
  switch (JS::GetPromiseState(promise)) {
    case JS::PromiseState::Fulfilled:
      return CallStatus::Ok;
    case JS::PromiseState::Pending:
      message = "the case's promise did not settle";
      return CallStatus::Threw;
    case JS::PromiseState::Rejected:
      break;
  }
  JS::RootedValue reason(cx, JS::GetPromiseResult(promise));
  message = harness_error_message(cx, reason);
  return CallStatus::Threw;
}

int runCases(JSContext* cx, JS::HandleObject global, int& passed, int& failed) {
  JS::RootedValue casesValue(cx);
  if (!JS_GetProperty(cx, global, "__harnessCases", &casesValue) || !casesValue.isObject()) return 1;
  JS::RootedObject cases(cx, &casesValue.toObject());
  uint32_t length = 0;
  if (!JS::GetArrayLength(cx, cases, &length)) return 1;
  for (uint32_t i = 0; i < length; ++i) {
    JS::RootedValue entry(cx), name(cx), fn(cx);
    if (!JS_GetElement(cx, cases, i, &entry) || !entry.isObject()) return 1;
    JS::RootedObject entryObj(cx, &entry.toObject());
    JS_GetProperty(cx, entryObj, "name", &name);
    JS_GetProperty(cx, entryObj, "fn", &fn);
    std::string caseName = "?";
    if (name.isString()) {
      JS::UniqueChars chars = JS_EncodeStringToUTF8(cx, JS::RootedString(cx, name.toString()));
      if (chars) caseName = chars.get();
    }
    testhost::takeLogs();
    JS::RootedValue result(cx);
    std::string message;
    CallStatus status;
    {
      // A call into script as the host's own, from the top (nothing is held
      // for it): its promise jobs run as it returns.
      JsbScriptEntry entry{JsbScriptEntry::FromTop()};
      status = harness_invoke(cx, fn, JS::UndefinedHandleValue, JS::HandleValueArray::empty(), &result, message);
    }
    if (status == CallStatus::Ok) status = settleAsyncCase(cx, result, message);
    std::vector<std::string> logs = testhost::takeLogs();
    if (status == CallStatus::Ok) {
      ++passed;
      printf("ok - %s\n", caseName.c_str());
    } else {
      ++failed;
      std::string why = status == CallStatus::Threw     ? message
                        : status == CallStatus::Pending ? "returned with an exception left pending: " + message
                                                        : "stopped by a native failure that raised nothing";
      printf("FAIL - %s: %s\n", caseName.c_str(), why.c_str());
      for (const auto& line : logs) printf("    log: %s\n", line.c_str());
    }
    fflush(stdout);
    if (!ScriptingCore::shared()->getGlobalContext()) {
      printf("FAIL - the runtime went away during \"%s\"\n", caseName.c_str());
      ++failed;
      return 1;
    }
  }
  return 0;
}

// harness.args: the words after the file's name, for a file run once per
// row of a table (one process each).
bool defineArgs(JSContext* cx, JS::HandleObject global, int argc, char** argv) {
  JS::RootedValue harness(cx);
  if (!JS_GetProperty(cx, global, "harness", &harness) || !harness.isObject()) return false;
  JS::RootedObject list(cx, JS::NewArrayObject(cx, 0));
  if (!list) return false;
  for (int i = 2; i < argc; ++i) {
    JS::RootedString word(cx, JS_NewStringCopyZ(cx, argv[i]));
    if (!word || !JS_DefineElement(cx, list, static_cast<uint32_t>(i - 2), word, JSPROP_ENUMERATE)) return false;
  }
  JS::RootedObject harnessObj(cx, &harness.toObject());
  return JS_DefineProperty(cx, harnessObj, "args", list, JSPROP_READONLY | JSPROP_PERMANENT | JSPROP_ENUMERATE);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: jsb_script_tests FILE.js [WORD...]\n");
    return 2;
  }
  if (!testhost::start()) {
    printf("FAIL - the host did not start\n0 passed, 1 failed\n");
    return 1;
  }
  int passed = 0, failed = 0;
  {
    JSContext* cx = testhost::cx();
    JS::RootedObject global(cx, testhost::global());
    JSAutoRealm realm(cx, global);
    ScriptingCore* host = ScriptingCore::shared();
    if (!defineArgs(cx, global, argc, argv)) {
      printf("FAIL - harness.args could not be defined\n");
      ++failed;
    } else if (!host->loadAndRunFileIn(LORVENHALL_SOURCE_DIR "/tests/harness/prelude.js", global, cx)) {
      printf("FAIL - the harness prelude did not load\n");
      ++failed;
    } else if (!host->loadAndRunFileIn(argv[1], global, cx)) {
      ++failed;
      printf("FAIL - %s did not run: %s\n", argv[1], jsb_last_formatted_log());
      for (const auto& line : testhost::takeLogs()) printf("    log: %s\n", line.c_str());
    } else {
      runCases(cx, global, passed, failed);
    }
  }
  testhost::stop();
  printf("%d passed, %d failed\n", passed, failed);
  return failed == 0 && passed > 0 ? 0 : 1;
}
