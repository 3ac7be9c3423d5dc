// sys.localStorage against its database file and across restarts of the
// script runtime (driven from here: a restart cannot be stepped from a
// script; the restart test is named to run last).
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "host_fixture.h"
#include "jsb_modules.h"
#include "platform/CCCommon.h"
#include "storage/LocalStorage.h"

namespace {

class LocalStorageTest : public HostTest {
 protected:
  std::string text(const std::string& expression) {
    JS::RootedValue v(cx(), eval(expression));
    return str(v);
  }
};

// The value stored under `key` in the database file, read with SQLite
// itself; "(absent)" when there is none.
std::string valueInFile(const std::string& path, const std::string& key) {
  sqlite3* db = nullptr;
  std::string value = "(no file)";
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* select = nullptr;
    value = "(no table)";
    if (sqlite3_prepare_v2(db, "SELECT value FROM data WHERE key=?", -1, &select, nullptr) == SQLITE_OK) {
      sqlite3_bind_text(select, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
      value = "(absent)";
      if (sqlite3_step(select) == SQLITE_ROW)
        value.assign(reinterpret_cast<const char*>(sqlite3_column_text(select, 0)), sqlite3_column_bytes(select, 0));
      sqlite3_finalize(select);
    }
  }
  sqlite3_close(db);
  return value;
}

TEST_F(LocalStorageTest, AStoredPairIsInTheDatabaseFileUnderTheWritablePath) {
  const std::string path = testhost::writableDir() + "/jsb.sqlite";
  // Writes are committed once a frame: the file has them after the next one.
  eval("sys.localStorage.setItem('file key', \"it's in the file\")");
  testhost::step();
  EXPECT_EQ(valueInFile(path, "file key"), "it's in the file");
  eval("sys.localStorage.removeItem('file key')");
  testhost::step();
  EXPECT_EQ(valueInFile(path, "file key"), "(absent)");
}

TEST_F(LocalStorageTest, TheStartUpReplacesSysWithoutLookingAtTheOldOne) {
  eval("sys.localStorage.setItem('kept', 'yes'); var oldSys = sys; sys = { extra: 1, localStorage: 2 };");
  jsb_local_storage_module_init(cx(), global());
  EXPECT_EQ(text("Object.keys(sys).join()"), "localStorage");
  EXPECT_EQ(text("sys !== oldSys && sys.localStorage !== oldSys.localStorage"), "true");
  EXPECT_EQ(text("sys.localStorage.getItem('kept')"), "yes");
  eval("sys = oldSys; sys.localStorage.removeItem('kept');");
}

TEST_F(LocalStorageTest, AValueThatCannotBeAllocatedIsLoggedOnceAndReadsAsAnAbsentKey) {
  eval("sys.localStorage.setItem('large', 'v'.repeat(4 << 20))");
  testhost::step();  // committed: its pages leave SQLite's memory for the file
  std::vector<std::string> lines;
  cocos2d::LogSink previous = cocos2d::setLogSink([&](const std::string& line) { lines.push_back(line); });
  // SQLite may now allocate only a little more than it holds: the 4 MiB
  // value cannot be brought into memory.
  const sqlite3_int64 before = sqlite3_hard_heap_limit64(sqlite3_memory_used() + (256 << 10));
  JS::RootedValue large(cx(), eval("sys.localStorage.getItem('large')"));
  JS::RootedValue absent(cx(), eval("sys.localStorage.getItem('no such key')"));
  sqlite3_hard_heap_limit64(before);
  cocos2d::setLogSink(previous);
  EXPECT_TRUE(large.isNull());
  EXPECT_TRUE(absent.isNull());
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(lines[0].rfind("localStorage: the value of large cannot be allocated (", 0) == 0) << lines[0];
  EXPECT_TRUE(lines[0].find("; read as absent") != std::string::npos) << lines[0];
  // With the limit lifted the value is whole again.
  EXPECT_EQ(text("sys.localStorage.getItem('large').length"), std::to_string(4 << 20));
  eval("sys.localStorage.removeItem('large')");
}

// Opened with this, a connection takes strings of at most 1 MiB (SQLite's
// own limit, 1,000,000,000 bytes, is lowered so that a test need not make one).
int withLengthLimitOf1MiB(sqlite3* db, char**, const sqlite3_api_routines*) {
  sqlite3_limit(db, SQLITE_LIMIT_LENGTH, 1 << 20);
  return SQLITE_OK;
}

// The store closed and opened again, with `limited` connections to the file.
void reopenStore(bool limited) {
  const auto entry = reinterpret_cast<void (*)()>(&withLengthLimitOf1MiB);
  localStorageFree();
  if (limited)
    sqlite3_auto_extension(entry);
  else
    sqlite3_cancel_auto_extension(entry);
  localStorageInit(testhost::writableDir() + "/jsb.sqlite");
}

TEST_F(LocalStorageTest, AValueThatCannotBeStoredLeavesTheOldOneAndSaysWhyInOneLine) {
  const std::string path = testhost::writableDir() + "/jsb.sqlite";
  struct Case {
    const char* name;
    size_t bytes;
    bool lengthLimited;      // past SQLite's length limit
    sqlite3_int64 heapRoom;  // what SQLite may allocate beyond what it holds; 0: no limit
    const char* reason;
  };
  const Case cases[] = {
      {"past SQLite's length limit", (1 << 20) + 1, true, 0, "string or blob too big"},
      {"no memory for SQLite's copy", 4 << 20, false, 256 << 10, "out of memory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reopenStore(c.lengthLimited);
    eval("sys.localStorage.setItem('kept', 'the old value')");
    testhost::step();
    // A write of the same frame before the failed one stays too.
    eval("sys.localStorage.setItem('beside', 'written')");
    std::vector<std::string> lines;
    cocos2d::LogSink previous = cocos2d::setLogSink([&](const std::string& line) { lines.push_back(line); });
    {
      const std::string value(c.bytes, 'v');
      const sqlite3_int64 before = sqlite3_hard_heap_limit64(c.heapRoom ? sqlite3_memory_used() + c.heapRoom : -1);
      localStorageSetItem("kept", value);
      sqlite3_hard_heap_limit64(before);
    }
    cocos2d::setLogSink(previous);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "localStorage: the value of kept cannot be stored (" + std::to_string(c.bytes) + " bytes): " +
                            c.reason + "; the old value is kept");
    EXPECT_EQ(text("sys.localStorage.getItem('kept')"), "the old value");
    testhost::step();
    EXPECT_EQ(valueInFile(path, "kept"), "the old value");
    EXPECT_EQ(valueInFile(path, "beside"), "written");
    eval("sys.localStorage.clear()");
    reopenStore(false);
  }
}

TEST_F(LocalStorageTest, ZzDataSurvivesARestartInAFreshSys) {
  eval("sys.localStorage.setItem('across', 'the restart'); var before = sys;");
  eval("__restartVM()");
  TearDown();
  testhost::step();  // the director restarts at this frame, outside any script
  SetUp();
  EXPECT_TRUE(localStorageIsOpen());
  EXPECT_EQ(text("typeof before"), "undefined");
  EXPECT_EQ(text("sys.localStorage.getItem('across')"), "the restart");
  eval("sys.localStorage.clear()");
}

}  // namespace
