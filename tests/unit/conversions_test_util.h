#pragma once
// Shared helpers of the conversion-layer tests.
#include <gtest/gtest.h>
#include <jsapi.h>

#include <string>
#include <vector>

#include "host_fixture.h"
#include "js_manual_conversions.h"

class ConversionTest : public HostTest {
 public:
  // Table runners (free templates) use these.
  using HostTest::cx;
  using HostTest::str;

 protected:
  void SetUp() override {
    HostTest::SetUp();
    testhost::takeLogs();
  }

public:
  // Evaluates `text` into a rooted value.
  void val(const std::string& text, JS::MutableHandleValue out) { out.set(eval(text)); }

  // Stores `v` as globalThis.__v and evaluates `expr` (which may use __v);
  // the result's string conversion.
  std::string with(JS::HandleValue v, const std::string& expr) {
    JS_SetProperty(cx(), global(), "__v", v);
    JS::RootedValue r(cx(), eval(expr));
    return str(r);
  }
  std::string json(JS::HandleValue v) { return with(v, "JSON.stringify(__v)"); }

 protected:

  // The message of the pending exception (cleared), or "" when none.
  std::string takeError() {
    JS::RootedValue exception(cx());
    if (!JS_GetPendingException(cx(), &exception)) return "";
    JS_ClearPendingException(cx());
    if (exception.isObject()) {
      JS::RootedObject obj(cx(), &exception.toObject());
      JS::RootedValue message(cx());
      if (JS_GetProperty(cx(), obj, "message", &message) && message.isString()) return str(message);
    }
    return str(exception);
  }

  bool pending() { return JS_IsExceptionPending(cx()); }

  // Whether the captured log holds the layer's location line for `function`
  // followed by `message`.
  static bool loggedReport(const std::vector<std::string>& logs, const std::string& function,
                           const std::string& message) {
    const std::string prefix = "jsb: ERROR: File ..\\manual\\js_manual_conversions: Line: ";
    for (size_t i = 0; i + 1 < logs.size(); ++i) {
      const std::string& line = logs[i];
      if (line.compare(0, prefix.size(), prefix) == 0 &&
          line.size() >= function.size() + 12 &&
          line.compare(line.size() - function.size(), function.size(), function) == 0 && logs[i + 1] == message)
        return true;
    }
    return false;
  }
};
