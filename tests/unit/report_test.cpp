// The source names that error-location lines show.
#include <gtest/gtest.h>

#include <string>

#include "jsb_report.h"

// Feeds paths to jsb_source_name and compares the text it returns. In these rows a name ending in
// .cpp is cut to its last component, whether slashes or backslashes separate it, and one without
// that ending comes back whole.
TEST(ReportTest, LocationLinesNameSourcesWithoutMachinePaths) {
  const std::pair<const char*, const char*> cases[] = {
      {"/home/dev/game/build/generated/jsb_cocos2dx_auto_3.cpp", "jsb_cocos2dx_auto_3.cpp"},
      {"/work/manual/core/jsb_node_natives.cpp", "jsb_node_natives.cpp"},
      {"C:\\src\\game\\manual\\jsb_opengl.cpp", "jsb_opengl.cpp"},
      {"c:/src/x.cpp", "x.cpp"},
      {"..\\manual\\js_manual_conversions", "..\\manual\\js_manual_conversions"},
      {"manual/jsb_opengl_functions", "manual/jsb_opengl_functions"},
      {"jsb_cocos2dx_auto_0.cpp", "jsb_cocos2dx_auto_0.cpp"},
      {"../manual/core/jsb_node_natives.cpp", "jsb_node_natives.cpp"},
      {"generated/jsb_cocos2dx_auto_1.cpp", "jsb_cocos2dx_auto_1.cpp"},
      {"", ""},
  };
  for (const auto& [file, shown] : cases) EXPECT_EQ(std::string(jsb_source_name(file)), shown) << file;
  // A std::string cannot be built from a null pointer, so null input must still yield a real,
  // empty string.
  EXPECT_EQ(std::string(jsb_source_name(nullptr)), "");
}
