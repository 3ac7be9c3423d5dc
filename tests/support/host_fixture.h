#pragma once
// GoogleTest fixture over the real host (launched once per test binary).
#include <gtest/gtest.h>
#include <jsapi.h>

#include <optional>
#include <string>

#include "test_host.h"

class HostTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  JSContext* cx() const { return testhost::cx(); }
  JS::HandleObject global() const { return *globalRoot_; }

  // Evaluates `text` in the main global; fails the test on an exception.
  JS::Value eval(const std::string& text);
  // Evaluates `text`, which must throw; returns the error's message.
  std::string evalError(const std::string& text);
  // The value's string conversion (UTF-8).
  std::string str(JS::HandleValue value);
  // Runs frames (2 ms of sleep between them, at most 2500) until the script
  // `condition` is true; whether it came true.
  bool stepUntil(const std::string& condition);

 private:
  bool evaluate(const std::string& text, JS::MutableHandleValue result);

  std::optional<JS::RootedObject> globalRoot_;
  std::optional<JSAutoRealm> realm_;
  // The test's own scope: what the test's scripts declare with let, const or
  // class lives here, so tests of one process never see each other's
  // declarations (var and function declarations still go to the global).
  std::optional<JS::RootedObject> scope_;
};
