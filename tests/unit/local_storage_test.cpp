// sys.localStorage against its database file and across restarts of the
// script runtime (driven from here: a restart cannot be stepped from a
// script; the restart test is named to run last).
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "child_checks.h"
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

// The value stored under `key` in a database file, read with SQLite itself
// in the previous version's way (the log's index in a "-shm" file);
// "(absent)" when there is none.
std::string valueInDatabase(const std::string& path, const std::string& key) {
  sqlite3* db = nullptr;
  std::string value = "(no file)";
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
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

// The value stored under `key` in the store's files as they are now. The
// open store holds its file for itself: a copy of the database and of its
// log (the commits not yet copied into the database) is read.
std::string valueInFile(const std::string& path, const std::string& key) {
  const std::string copy = testhost::writableDir() + "/inspected.sqlite";
  std::filesystem::remove(copy + "-wal");
  std::filesystem::remove(copy + "-shm");
  std::filesystem::copy_file(path, copy, std::filesystem::copy_options::overwrite_existing);
  if (std::filesystem::exists(path + "-wal")) std::filesystem::copy_file(path + "-wal", copy + "-wal");
  std::string value = valueInDatabase(copy, key);
  for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(copy + suffix);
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
      // Bound, but the row of key and value passes the limit: REPLACE has
      // deleted the old row when the statement fails.
      {"a row over SQLite's length limit", (1 << 20) - 2, true, 0, "string or blob too big"},
      // Room for the parameter's copy, not for the row made of it: SQLite
      // rolls the whole transaction back.
      {"no memory for the row", 4 << 20, false, 6 << 20, "out of memory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reopenStore(c.lengthLimited);
    eval("sys.localStorage.setItem('kept', 'the old value'); sys.localStorage.setItem('removed', 'was there')");
    testhost::step();
    // The writes of the same frame before the failed one stay too.
    eval("sys.localStorage.setItem('beside', 'written'); sys.localStorage.removeItem('removed')");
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
    const char* now = "['kept', 'beside', 'removed'].map((k) => sys.localStorage.getItem(k)).join()";
    EXPECT_EQ(text(now), "the old value,written,");
    testhost::step();
    EXPECT_EQ(text(now), "the old value,written,");
    EXPECT_EQ(valueInFile(path, "kept"), "the old value");
    EXPECT_EQ(valueInFile(path, "beside"), "written");
    EXPECT_EQ(valueInFile(path, "removed"), "(absent)");
    eval("sys.localStorage.clear()");
    reopenStore(false);
  }
}

// The store closed, its files removed, and a fresh store opened.
void freshStore(const std::string& path) {
  localStorageFree();
  for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path + suffix);
  localStorageInit(path);
}

void writeFile(const std::string& path, const std::string& bytes) {
  FILE* file = fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr) << path;
  fwrite(bytes.data(), 1, bytes.size(), file);
  fclose(file);
}

// The store's files damaged while the game runs (another process, or the
// script through the file natives) or before it starts: every call ends,
// with values or nulls and lines; nothing stops the process.
TEST_F(LocalStorageTest, ADamagedCutOrHeldStoreGivesLinesAndNullsNeverASignal) {
  const std::string path = testhost::writableDir() + "/jsb.sqlite";
  const std::string garbage(8192, 'g');
  sqlite3* holder = nullptr;  // another connection holding the file
  struct Case {
    const char* name;
    bool beforeOpening;  // the damage is done with the store closed
    std::function<void()> damage;
  };
  const Case cases[] = {
      {"the log cut to 0 bytes", false, [&] { ASSERT_EQ(truncate((path + "-wal").c_str(), 0), 0); }},
      {"the database cut to 0 bytes", false, [&] { ASSERT_EQ(truncate(path.c_str(), 0), 0); }},
      {"the database overwritten with other bytes", false, [&] { writeFile(path, garbage); }},
      {"the database of other bytes at the start", true, [&] { writeFile(path, garbage); }},
      {"the log of other bytes at the start", true, [&] { writeFile(path + "-wal", garbage); }},
      {"the shared-memory file of other bytes at the start", true, [&] { writeFile(path + "-shm", garbage); }},
      {"the database held by another connection at the start", true,
       [&] {
         ASSERT_EQ(sqlite3_open(path.c_str(), &holder), SQLITE_OK);
         ASSERT_EQ(sqlite3_exec(holder, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr),
                   SQLITE_OK);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    freshStore(path);
    // More than the page cache holds, so that reads reach the files.
    eval("for (let i = 0; i < 200; i++) sys.localStorage.setItem('k' + i, 'v'.repeat(20000));"
         "sys.localStorage.setItem('kept', 'committed')");
    testhost::step();
    eval("sys.localStorage.setItem('beside', 'in the frame')");
    if (c.beforeOpening) localStorageFree();
    c.damage();
    if (c.beforeOpening) localStorageInit(path);
    std::vector<std::string> lines;
    cocos2d::LogSink previous = cocos2d::setLogSink([&](const std::string& line) { lines.push_back(line); });
    const std::string read = text(
        "(() => { const s = sys.localStorage, got = [];"
        "s.setItem('after', 'the damage');"
        "for (let i = 0; i < 200; i += 7) got.push(s.getItem('k' + i));"
        "got.push(s.getItem('kept'), s.getItem('beside'), s.getItem('after'));"
        "s.removeItem('k3'); s.clear();"
        "if (s.getItem('kept') !== null) got.push('kept after clear');"
        "return got.every((v) => v === null || typeof v === 'string') + ' ' + got.includes(null); })()");
    testhost::step();
    localStorageFree();
    cocos2d::setLogSink(previous);
    EXPECT_TRUE(read == "true false" || (read == "true true" && !lines.empty())) << read;
    if (holder) sqlite3_close(holder);
    holder = nullptr;
  }
  freshStore(path);
}

// A store left by the previous version (the log's index in a "-shm" file,
// its last commit still in the log, as when the game was killed) is read;
// once this version has closed it, the previous version's way reads it.
TEST_F(LocalStorageTest, AStoreOfThePreviousVersionIsReadAndStaysReadableByIt) {
  const std::string path = testhost::writableDir() + "/jsb.sqlite";
  const std::string previous = testhost::writableDir() + "/previous.sqlite";
  localStorageFree();
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(previous.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db,
                         "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;"
                         "CREATE TABLE IF NOT EXISTS data(key TEXT PRIMARY KEY, value TEXT);"
                         "REPLACE INTO data (key, value) VALUES ('saved', 'before the update');",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  for (const char* suffix : {"", "-wal", "-shm"}) {
    ASSERT_TRUE(std::filesystem::exists(previous + suffix)) << suffix;
    std::filesystem::copy_file(previous + suffix, path + suffix, std::filesystem::copy_options::overwrite_existing);
  }
  sqlite3_close(db);
  localStorageInit(path);
  EXPECT_EQ(text("sys.localStorage.getItem('saved')"), "before the update");
  eval("sys.localStorage.setItem('written', 'after the update')");
  testhost::step();
  localStorageFree();
  EXPECT_EQ(valueInDatabase(path, "saved"), "before the update");
  EXPECT_EQ(valueInDatabase(path, "written"), "after the update");
  for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(previous + suffix);
  freshStore(path);
}

// The store on a small tmpfs that fills up in the middle of a frame, in a
// child process with a mount namespace of its own. Gives what went wrong,
// "" when nothing did; "mount: ..." when no tmpfs can be had.
std::string writesOnAFullDisk(const std::string& dir) {
  const std::string mounts = testhost::privateMounts();
  if (!mounts.empty()) return mounts;
  if (mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=8m") != 0) return std::string("mount: tmpfs: ") + strerror(errno);
  // 3 MB of room is left beside a filler, which goes when room returns.
  const std::string filler = dir + "filler";
  {
    const int fd = open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const std::string block(1 << 16, 'f');
    for (int i = 0; fd >= 0 && i < 80; ++i)
      if (write(fd, block.data(), block.size()) != static_cast<ssize_t>(block.size())) return "the filler was not made";
    if (fd < 0 || close(fd) != 0) return "the filler was not made";
  }
  const std::string path = dir + "jsb.sqlite";
  localStorageInit(path);
  if (!localStorageIsOpen()) return "the store did not open";
  std::vector<std::string> lines;
  cocos2d::setLogSink([&](const std::string& line) { lines.push_back(line); });
  std::string report;
  // What each key should read: a call that logged nothing was taken, one
  // that logged one line was refused and changed nothing.
  std::map<std::string, std::optional<std::string>> expected;
  auto value = [](int i) { return std::string(20000, static_cast<char>('a' + i % 26)) + std::to_string(i); };
  auto call = [&](const std::string& key, std::optional<std::string> now, const std::function<void()>& write) {
    const size_t before = lines.size();
    write();
    if (lines.size() == before) expected[key] = now;
    if (lines.size() > before + 1) report += "a refused write logged " + std::to_string(lines.size() - before) + " lines; ";
    return lines.size() == before;
  };
  auto set = [&](const std::string& key, const std::string& v) {
    return call(key, v, [&] { localStorageSetItem(key, v); });
  };
  auto remove = [&](const std::string& key) {
    return call(key, std::nullopt, [&] { localStorageRemoveItem(key); });
  };
  auto check = [&](const char* when) {
    int wrong = 0;
    std::string got;
    for (const auto& [key, v] : expected) {
      const bool found = localStorageGetItem(key, &got);
      if (found != v.has_value() || (found && got != *v)) ++wrong;
    }
    if (wrong) report += std::to_string(wrong) + " of " + std::to_string(expected.size()) + " values wrong " + when + "; ";
  };
  // Values committed before: reading them while the disk is full reaches the file.
  for (int i = 0; i < 20; ++i) set("saved " + std::to_string(i), value(100 + i));
  localStorageFlush();
  check("once committed");
  if (!lines.empty()) return "the first values were not committed: " + lines[0];
  // One frame: 20 KB values until the disk is full, and 20 more, each
  // followed by reads (of values written before, which must then be read
  // from the file: the read may have to write out pages of the frame).
  remove("saved 0");
  int refused = 0;
  std::string got;
  for (int i = 0; i < 400 && refused < 20; ++i) {
    if (!set("k" + std::to_string(i), value(i))) ++refused;
    localStorageGetItem("saved " + std::to_string(i % 20), &got);
    localStorageGetItem("k" + std::to_string(i / 2), &got);
    localStorageGetItem("never set", &got);
  }
  if (refused == 0) return "the disk did not fill";
  remove("saved 1");
  check("in the frame the disk filled");
  size_t before = lines.size();
  localStorageFlush();
  if (lines.size() != before + 1) report += "a commit with no room logged " + std::to_string(lines.size() - before) + " lines; ";
  check("after a commit with no room");
  // Frames whose commits fail, each with a small write.
  for (int frame = 0; frame < 3; ++frame) {
    set("small", "frame " + std::to_string(frame));
    check("in a frame after a commit with no room");
    localStorageFlush();
  }
  // Room again: the next frame commits everything taken.
  unlink(filler.c_str());
  before = lines.size();
  set("with room", "again");
  localStorageFlush();
  if (lines.size() != before) report += "a write or commit with room logged: " + lines[before] + "; ";
  check("once committed with room");
  // A restart reads them from the file.
  localStorageFree();
  localStorageInit(path);
  check("after a restart");
  localStorageFree();
  cocos2d::setLogSink(nullptr);
  return report;
}

// No failed statement (a write, a read, a commit) loses a write the store
// took: SQLite rolls its transaction back when the disk is full, and the
// store writes what it holds again and commits it once there is room.
TEST_F(LocalStorageTest, WritesTakenBeforeTheDiskFilledAreReadAndCommittedOnceThereIsRoom) {
  const std::string dir = testhost::writableDir() + "/small disk/";
  std::filesystem::create_directories(dir);
  const std::string report = testhost::inChild([&] { return writesOnAFullDisk(dir); });
  std::filesystem::remove_all(dir);
  if (report.rfind("mount: ", 0) == 0) GTEST_SKIP() << "no tmpfs can be mounted here: " << report;
  EXPECT_EQ(report, "");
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
