// The rows walk that defines a module's hand-written surface: definitions in
// order with their counts and attributes, and a row that cannot be defined
// stops the walk with a log line instead of being skipped.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host_fixture.h"
#include "jsb_rows.h"
#include "test_host.h"

namespace {

// The shared native of the rows. Its result doesn't depend on the arguments, so the function
// length seen by a script can only come from the row's count.
bool answer(JSContext*, unsigned argc, JS::Value* vp) {
  JS::CallArgsFromVp(argc, vp).rval().setInt32(42);
  return true;
}

// Counts the calls of defineMarker, which also stores the count as the marker property; a script
// can then see that the define step ran, and how often.
int g_defines = 0;
void defineMarker(JSContext* cx, JS::HandleObject ns) {
  ++g_defines;
  JS::RootedValue v(cx, JS::Int32Value(g_defines));
  JS_DefineProperty(cx, ns, "marker", v, JSPROP_ENUMERATE);
}

// Never filled, so a prototype row pointing at it has no owner to define on.
JsbPrototypeGlobal g_emptySlot;

bool hasLog(const std::vector<std::string>& logs, const std::string& part) {
  for (const std::string& line : logs)
    if (line.find(part) != std::string::npos) return true;
  return false;
}

// Neither set allows redefinition. kProto leaves the property enumerable and writable; kFixed
// makes it read-only and hidden from enumeration.
constexpr uint16_t kProto = JSPROP_ENUMERATE | JSPROP_PERMANENT;
constexpr uint16_t kFixed = JSPROP_READONLY | JSPROP_PERMANENT;

}  // namespace

class ModuleRowsTest : public HostTest {};

TEST_F(ModuleRowsTest, DefinesEveryOwnerKindInOrder) {
  g_defines = 0;
  // The two "fixed" rows share a name on purpose. The first lacks JSPROP_PERMANENT, so the
  // property stays configurable and the last row may replace it; swapping them would make the
  // second definition fail. An empty owner path means the global object.
  const JsbRow rows[] = {
      {JsbRow::kDefine, "rowsTest.ns", nullptr, nullptr, nullptr, 0, 0, defineMarker},
      {JsbRow::kNamespace, "rowsTest.ns", nullptr, "fixed", answer, 2, JSPROP_ENUMERATE, nullptr},
      {JsbRow::kNamespace, "", nullptr, "__rowsGlobal", answer, 1, JSPROP_PERMANENT, nullptr},
      {JsbRow::kConstructor, "cc.Node", nullptr, "__rowsStatic", answer, 3, kFixed, nullptr},
      {JsbRow::kNamespace, "rowsTest.ns", nullptr, "fixed", answer, 4, kFixed, nullptr},
  };
  // Drops the lines logged so far, so the check after the walk sees only what the walk wrote.
  testhost::takeLogs();
  ASSERT_TRUE(jsb_define_rows(cx(), global(), "rows_test", rows, 5));
  EXPECT_EQ(g_defines, 1);
  // A later definition of a name replaces an earlier configurable one.
  JS::RootedValue v(cx(), eval("var d = Object.getOwnPropertyDescriptor(rowsTest.ns, 'fixed');"
                               "[rowsTest.ns.marker, d.value.length, d.enumerable, d.writable, d.value()].join()"));
  // Length 4 and the two false flags come from the last row, not from the first one with its
  // length 2 and enumerable property; 42 shows that the function can be called.
  EXPECT_EQ(str(v), "1,4,false,false,42");
  v = eval("var g = Object.getOwnPropertyDescriptor(globalThis, '__rowsGlobal');"
           "var s = Object.getOwnPropertyDescriptor(cc.Node, '__rowsStatic');"
           "[g.value.length, g.enumerable, g.writable, g.configurable, s.value.length, s.writable].join()");
  EXPECT_EQ(str(v), "1,false,true,false,3,false");
  EXPECT_TRUE(testhost::takeLogs().empty());
}

TEST_F(ModuleRowsTest, AMissingOwnerStopsTheWalkWithALogLine) {
  const JsbRow rows[] = {
      {JsbRow::kNamespace, "rowsTest.stop", nullptr, "first", answer, 0, kFixed, nullptr},
      {JsbRow::kPrototype, "cc.Nothing", &g_emptySlot, "second", answer, 0, kProto, nullptr},
      {JsbRow::kNamespace, "rowsTest.stop", nullptr, "third", answer, 0, kFixed, nullptr},
  };
  testhost::takeLogs();
  EXPECT_FALSE(jsb_define_rows(cx(), global(), "rows_test", rows, 3));
  // Row numbers in the log count from 1: the failing row has index 1 and is reported as row 2.
  EXPECT_TRUE(hasLog(testhost::takeLogs(), "rows_test: cc.Nothing.prototype is missing; row 2 (second) not defined"));
  JS::RootedValue v(cx(), eval("[typeof rowsTest.stop.first, typeof rowsTest.stop.third].join()"));
  // The walk doesn't undo its work: the row before the failure stays defined, and the one after it
  // is never reached.
  EXPECT_EQ(str(v), "function,undefined");

  const JsbRow constructorRows[] = {
      {JsbRow::kConstructor, "cc.NoSuchClass", nullptr, "create", answer, 0, kFixed, nullptr},
  };
  EXPECT_FALSE(jsb_define_rows(cx(), global(), "rows_test", constructorRows, 1));
  EXPECT_TRUE(hasLog(testhost::takeLogs(), "rows_test: cc.NoSuchClass is missing; row 1 (create) not defined"));
}

TEST_F(ModuleRowsTest, AFailedDefinitionStopsTheWalkWithALogLine) {
  // A frozen owner refuses new properties.
  eval("var rowsFrozen = Object.freeze({});");
  // The owner exists this time, so its lookup succeeds and the definition itself fails, which
  // gives a different log line from a missing owner.
  const JsbRow rows[] = {
      {JsbRow::kNamespace, "rowsFrozen", nullptr, "late", answer, 0, kFixed, nullptr},
  };
  testhost::takeLogs();
  EXPECT_FALSE(jsb_define_rows(cx(), global(), "rows_test", rows, 1));
  // A refused definition may leave an exception pending on the context; it is cleared so that it
  // can't surface in later script calls.
  if (JS_IsExceptionPending(cx())) JS_ClearPendingException(cx());
  EXPECT_TRUE(hasLog(testhost::takeLogs(), "rows_test: row 1: cannot define rowsFrozen.late"));
}
