// Module records: the host runs every hook a module's record names, at its
// moment of the runtime's life, and again after a restart.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ScriptingCore.h"
#include "host_fixture.h"

namespace {

std::vector<std::string> g_calls;

// Whether the host's context and main global are alive right now.
std::string state() {
  ScriptingCore* core = ScriptingCore::shared();
  if (!core->getGlobalContext()) return "no context";
  return core->getGlobalObject() ? "live" : "no global";
}

// Only attached (not started) modules: the record's own start sets the mark.
bool started(JSContext* cx, JS::HandleObject global) {
  bool found = false;
  return JS_HasProperty(cx, global, "__recordStarted", &found) && found;
}

JsbModule recordModule() {
  JsbModule module;
  module.name = "record test";
  module.attach = [](JSContext* cx) {
    g_calls.push_back("attach " + std::string(cx == ScriptingCore::shared()->getGlobalContext() ? "live" : "other"));
  };
  module.start = [](JSContext* cx, JS::HandleObject global) {
    g_calls.push_back(std::string("start ") + (started(cx, global) ? "again" : "fresh"));
    JS::RootedValue yes(cx, JS::TrueValue());
    JS_SetProperty(cx, global, "__recordStarted", yes);
  };
  module.tearDown = [](JSContext*) { g_calls.push_back("tearDown " + state()); };
  module.afterContext = [] { g_calls.push_back("afterContext " + state()); };
  return module;
}
const testhost::ModuleAdder kRecordModule(recordModule());

using ModuleHooksTest = HostTest;

TEST_F(ModuleHooksTest, ZzHooksRunAtTheirMomentsAcrossARestart) {
  // The running launch attached and started the module last (earlier tests may
  // have restarted the runtime before).
  ASSERT_GE(g_calls.size(), 2u);
  EXPECT_EQ(std::vector<std::string>(g_calls.end() - 2, g_calls.end()),
            (std::vector<std::string>{"attach live", "start fresh"}));
  const size_t before = g_calls.size();
  const auto& list = ScriptingCore::shared()->registrars();
  auto found = std::find_if(list.begin(), list.end(),
                            [](const JsbModule& m) { return m.name && std::string(m.name) == "record test"; });
  ASSERT_NE(found, list.end());
  EXPECT_NE(found->tearDown, nullptr);

  eval("__restartVM()");
  TearDown();
  testhost::step();  // the director restarts at this frame, outside any script
  SetUp();
  EXPECT_EQ(std::vector<std::string>(g_calls.begin() + before, g_calls.end()),
            (std::vector<std::string>{"tearDown live", "afterContext no context", "attach live", "start fresh"}));
  EXPECT_TRUE(ScriptingCore::shared()->isRunning());
}

}  // namespace
