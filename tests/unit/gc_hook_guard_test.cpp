// Hooks the collector calls are guarded: a C++ exception thrown from a
// class's finalizer (a bound class's own, a generated C structure's) is
// logged as one line naming the hook, the other objects of the collection
// are finalized all the same, and the program goes on.
#include <gtest/gtest.h>
#include <js/GCAPI.h>
#include <js/Object.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "generator_test_classes.h"
#include "host_fixture.h"
#include "jsb_class.h"

namespace {

int g_probesFinalized = 0;

void throwingProbeFinalize(JS::GCContext*, JSObject*) {
  ++g_probesFinalized;
  throw std::runtime_error("a finalizer that threw");
}

class GcHookGuardTest : public HostTest {
 protected:
  // Runs `make` (which leaves `count` objects unreachable), collects, and
  // gives the lines logged meanwhile.
  std::vector<std::string> collectAfter(const std::function<void()>& make) {
    testhost::takeLogs();
    make();
    JS::PrepareForFullGC(cx());
    JS::NonIncrementalGC(cx(), JS::GCOptions::Normal, JS::GCReason::API);
    return testhost::takeLogs();
  }
};

TEST_F(GcHookGuardTest, AFinalizerThatThrowsIsLoggedAndTheCollectionGoesOn) {
  constexpr int kCount = 3;
  struct Case {
    const char* name;
    std::function<void()> make;     // leaves kCount objects unreachable
    std::function<int()> finalized;  // how many finalizers ran so far
    const char* line;
  };
  JSClass* probeClass = jsb_allocate_class("GuardProbe", throwingProbeFinalize);
  const Case cases[] = {
      {"a bound class's own finalizer",
       [&] {
         for (int i = 0; i < kCount; ++i) ASSERT_TRUE(JS_NewObjectWithGivenProto(cx(), probeClass, nullptr));
       },
       [] { return g_probesFinalized; }, "jsb: collection hook GuardProbe finalizer: a finalizer that threw"},
      {"a generated C structure's finalizer",
       [&] {
         gentest_bare_set_finalizer_throws(true);
         eval("for (let i = 0; i < 3; i++) new gentestBare.Counter(1, 2);");
       },
       [] { return gentest_bare_freed_count(); },
       "jsb: collection hook gentest_bare_finalize: a finalizer that threw"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int before = c.finalized();
    std::vector<std::string> lines = collectAfter(c.make);
    gentest_bare_set_finalizer_throws(false);
    EXPECT_EQ(c.finalized() - before, kCount);
    EXPECT_EQ(lines, std::vector<std::string>(kCount, c.line));
  }
  // The host goes on: script runs and collects as before.
  EXPECT_EQ(collectAfter([&] { EXPECT_EQ(eval("new gentestBare.Counter(2, 3).getValue()").toInt32(), 2); }),
            std::vector<std::string>{});
}

}  // namespace
