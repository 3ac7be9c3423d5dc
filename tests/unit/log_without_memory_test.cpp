// The log and the natives' guard on the paths where memory ran out: a line
// is never thrown. A sink that cannot take a line (its copy of the line, or
// its own store, has no memory) gets it again from a reserve made in
// advance, else the line goes to standard error; the guard's text and line
// need no memory of their own.
#include <gtest/gtest.h>
#include <js/Exception.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "host_fixture.h"
#include "jsb_native_guard.h"
#include "platform/CCCommon.h"

static_assert(noexcept(cocos2d::log("%d", 1)), "the log never throws");

namespace {

// Captures what is written to standard error (by write(2)) while it lives.
class StderrCapture {
 public:
  StderrCapture() {
    fflush(stderr);
    if (pipe(fds_) != 0) return;
    saved_ = dup(STDERR_FILENO);
    dup2(fds_[1], STDERR_FILENO);
  }
  ~StderrCapture() { take(); }
  std::string take() {
    if (saved_ < 0) return text_;
    fflush(stderr);
    dup2(saved_, STDERR_FILENO);
    close(saved_);
    saved_ = -1;
    close(fds_[1]);
    char buffer[4096];
    ssize_t n;
    while ((n = read(fds_[0], buffer, sizeof buffer)) > 0) text_.append(buffer, static_cast<size_t>(n));
    close(fds_[0]);
    return text_;
  }

 private:
  int fds_[2] = {-1, -1};
  int saved_ = -1;
  std::string text_;
};

// Installs `sink` (with the echo to standard output off) while it lives.
class SinkScope {
 public:
  explicit SinkScope(cocos2d::LogSink sink) : previous_(cocos2d::setLogSink(std::move(sink))) {
    cocos2d::setLogEcho(false);
  }
  ~SinkScope() {
    cocos2d::setLogSink(previous_);
    cocos2d::setLogEcho(getenv("JSB_TEST_ECHO_LOG") != nullptr);
  }

 private:
  cocos2d::LogSink previous_;
};

}  // namespace

TEST(LogWithoutMemory, ALineTheSinkCannotTakeComesFromTheReserveOrGoesToStandardError) {
  const std::string shortLine = "a short line";
  const std::string longLine = "a long line " + std::string(1500, 'x');
  struct Case {
    const char* name;
    const std::string& line;
    int refusals;  // calls of the sink that throw before it takes one
    std::vector<std::string> taken;
    std::string onStderr;
  };
  const Case cases[] = {
      {"a sink that takes it", shortLine, 0, {shortLine}, ""},
      {"its copy had no memory: the reserve", shortLine, 1, {shortLine}, ""},
      {"a sink that never can: standard error", shortLine, 1000, {}, shortLine + "\n"},
      {"a long line its sink takes whole", longLine, 0, {longLine}, ""},
      {"a long line past the reserve: standard error", longLine, 1, {}, longLine + "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> taken;
    int refusals = c.refusals;
    std::string onStderr;
    {
      SinkScope scope([&](const std::string& line) {
        if (refusals-- > 0) throw std::bad_alloc();
        taken.push_back(line);
      });
      StderrCapture capture;
      cocos2d::log("%s", c.line.c_str());
      onStderr = capture.take();
    }
    EXPECT_EQ(taken, c.taken);
    EXPECT_EQ(onStderr, c.onStderr);
  }
}

class GuardWithoutMemoryTest : public HostTest {};

TEST_F(GuardWithoutMemoryTest, TheGuardFailsTheNativeWithItsLineWhenTheLogCannotBeTaken) {
  struct Case {
    const char* name;
    std::function<void()> raise;
    const char* message;
  };
  const Case cases[] = {
      {"std::bad_alloc", [] { throw std::bad_alloc(); }, "js_probe : out of memory"},
      {"std::length_error", [] { throw std::length_error("vector::reserve"); },
       "js_probe : out of memory (vector::reserve)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool result = true;
    std::string onStderr;
    {
      SinkScope scope([](const std::string&) { throw std::bad_alloc(); });
      StderrCapture capture;
      try {
        c.raise();
      } catch (...) {
        result = jsb_native_threw(cx(), "js_probe");
      }
      onStderr = capture.take();
    }
    EXPECT_FALSE(result);
    EXPECT_EQ(onStderr, std::string(c.message) + "\n");
    JS::RootedValue error(cx());
    ASSERT_TRUE(JS_GetPendingException(cx(), &error));
    JS_ClearPendingException(cx());
    EXPECT_EQ(str(error), std::string("Error: ") + c.message);
  }
}
