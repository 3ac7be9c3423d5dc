#include "storage/LocalStorage.h"

#include <pthread.h>
#include <sqlite3.h>

#include <new>
#include <string>
#include <unordered_map>

#include "platform/CCCommon.h"

namespace {
sqlite3* s_db = nullptr;
sqlite3_stmt* s_select = nullptr;
sqlite3_stmt* s_insert = nullptr;
sqlite3_stmt* s_remove = nullptr;
sqlite3_stmt* s_clear = nullptr;
// Writes go into one transaction that the next frame (or closing the store)
// commits: a commit of its own per call would cost a write of the log each.
bool s_inTransaction = false;
// A failed commit has been logged; the next one that fails is not.
bool s_commitFailing = false;

// What the open transaction has changed, by key: the value written, or the
// key removed; and whether it began by clearing the store. A statement that
// makes SQLite roll the whole transaction back (no memory, a full disk), or
// one that fails half done (SQLite keeps no statement journal for a
// single-row write: a REPLACE whose new row passes the length limit leaves
// the old row deleted), would lose other writes of the frame: the
// transaction is then rolled back and these are written again. A value is
// written in place of the old one (an upsert), so that the old row is never
// deleted first.
struct Written {
  bool removed = false;
  std::string value;
};
std::unordered_map<std::string, Written> s_written;
bool s_clearedInTransaction = false;

void forgetWritten() {
  s_written.clear();
  s_clearedInTransaction = false;
}

int executeQuietly(const char* sql) { return sqlite3_exec(s_db, sql, nullptr, nullptr, nullptr); }

void execute(const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(s_db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    cocos2d::log("localStorage: %s", error ? error : sqlite3_errmsg(s_db));
    sqlite3_free(error);
  }
}

void beginWrite() {
  if (s_inTransaction) return;
  execute("BEGIN;");
  s_inTransaction = !sqlite3_get_autocommit(s_db);
}

bool prepare(const char* sql, sqlite3_stmt** statement) {
  if (sqlite3_prepare_v2(s_db, sql, -1, statement, nullptr) != SQLITE_OK) {
    cocos2d::log("localStorage: %s", sqlite3_errmsg(s_db));
    return false;
  }
  return true;
}

// Binds `text` whatever its length (SQLite refuses what passes its limit).
int bindText(sqlite3_stmt* statement, int index, const std::string& text) {
  return sqlite3_bind_text64(statement, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

// Runs a write statement with its parameters (none, a key, or a key and a
// value): SQLITE_DONE, or why it did not run or failed. A parameter that
// cannot be bound (over SQLite's length limit, or no memory for its copy)
// would be written as NULL: the statement does not run then (`ran` false).
int runWrite(sqlite3_stmt* statement, const std::string* key, const std::string* value, bool* ran = nullptr) {
  int result = key ? bindText(statement, 1, *key) : SQLITE_OK;
  if (result == SQLITE_OK && value) result = bindText(statement, 2, *value);
  if (ran) *ran = result == SQLITE_OK;
  if (result == SQLITE_OK) result = sqlite3_step(statement);
  sqlite3_reset(statement);
  sqlite3_clear_bindings(statement);
  return result;
}

// After a write statement failed once it ran: rolls the transaction back
// (when SQLite has not) and writes again what it had written, so that the
// failed statement alone is undone. False when that fails too: the writes
// since the last commit are undone then.
bool redoTransaction() {
  if (!s_inTransaction) return true;  // each write was its own transaction
  if (!sqlite3_get_autocommit(s_db)) executeQuietly("ROLLBACK;");
  s_inTransaction = false;
  if (!s_clearedInTransaction && s_written.empty()) return true;
  beginWrite();
  bool ok = s_inTransaction && (!s_clearedInTransaction || runWrite(s_clear, nullptr, nullptr) == SQLITE_DONE);
  for (auto entry = s_written.begin(); ok && entry != s_written.end(); ++entry) {
    const Written& written = entry->second;
    ok = (written.removed ? runWrite(s_remove, &entry->first, nullptr)
                          : runWrite(s_insert, &entry->first, &written.value)) == SQLITE_DONE;
  }
  if (!ok) {
    if (!sqlite3_get_autocommit(s_db)) executeQuietly("ROLLBACK;");
    s_inTransaction = false;
    forgetWritten();
  }
  return ok;
}

// Notes a write that succeeded inside the transaction (`value` null: the key
// was removed). With no memory for the note, the transaction is committed
// now, so that nothing it holds depends on the note.
void noteWritten(const std::string& key, const std::string* value) {
  if (!s_inTransaction) return;
  try {
    Written& written = s_written[key];
    if (value)
      written.value = *value;
    else
      std::string().swap(written.value);
    written.removed = value == nullptr;
  } catch (const std::bad_alloc&) {
    localStorageFlush();
  }
}

// After a write that failed: the rest of the transaction is written again
// when the statement ran. What the line ends with: `kept`, or that the
// writes since the last frame are undone when they could not be written.
const char* afterRefusal(bool ran, const char* kept) {
  return !ran || redoTransaction() ? kept : "the writes since the last frame are undone";
}
// A child process forked while the store is open (a test's death check, a
// helper started by fork) inherits the connection but not the file's lock:
// it must not write or close what its parent holds, so it has no store.
void forgetStoreInChild() {
  s_db = nullptr;
  s_select = s_insert = s_remove = s_clear = nullptr;
  s_inTransaction = false;
}
}  // namespace

void localStorageInit(const std::string& fullpath) {
  static const bool forkHandled = pthread_atfork(nullptr, nullptr, forgetStoreInChild) == 0;
  (void)forkHandled;
  if (s_db || fullpath.empty()) return;
  if (sqlite3_open(fullpath.c_str(), &s_db) != SQLITE_OK) {
    cocos2d::log("localStorage: cannot open %s", cocos2d::logName(fullpath).c_str());
    sqlite3_close(s_db);
    s_db = nullptr;
    return;
  }
  // The file is this process's while the store is open, and SQLite keeps
  // the write-ahead log's index in its own memory rather than in a mapped
  // "-shm" file: another process cutting or changing that file cannot stop
  // the game with a bus error. Nothing of the database is mapped either.
  // The locking mode must be set before the log is entered.
  execute("PRAGMA locking_mode=EXCLUSIVE;");
  execute("PRAGMA mmap_size=0;");
  // A write-ahead log synchronised at checkpoints: a committed write
  // outlives the process ending in any way.
  execute("PRAGMA journal_mode=WAL;");
  execute("PRAGMA synchronous=NORMAL;");
  char* error = nullptr;
  if (sqlite3_exec(s_db, "CREATE TABLE IF NOT EXISTS data(key TEXT PRIMARY KEY, value TEXT);", nullptr, nullptr,
                   &error) != SQLITE_OK) {
    cocos2d::log("localStorage: %s", error ? error : "cannot create the table");
    sqlite3_free(error);
  }
  bool ok = prepare("SELECT value FROM data WHERE key=?;", &s_select) &&
            prepare("INSERT INTO data (key, value) VALUES (?1,?2) ON CONFLICT(key) DO UPDATE SET value=excluded.value;",
                    &s_insert) &&
            prepare("DELETE FROM data WHERE key=?;", &s_remove) && prepare("DELETE FROM data;", &s_clear);
  if (!ok) localStorageFree();
}

void localStorageFlush() {
  if (!s_db || !s_inTransaction) return;
  const int result = executeQuietly("COMMIT;");
  if (result == SQLITE_OK) {
    s_inTransaction = false;
    s_commitFailing = false;
    forgetWritten();
    return;
  }
  // SQLite may have rolled the transaction back (no memory, a full disk):
  // it is written again, and the next frame tries again.
  if (sqlite3_get_autocommit(s_db)) {
    s_inTransaction = true;
    if (!redoTransaction()) {
      cocos2d::log("localStorage: the writes since the last frame cannot be committed: %s; they are undone",
                   sqlite3_errstr(result));
      return;
    }
  }
  if (!s_commitFailing)
    cocos2d::log("localStorage: the writes since the last frame cannot be committed: %s; tried again at the next frame",
                 sqlite3_errstr(result));
  s_commitFailing = true;
}

void localStorageFree() {
  if (s_db && s_inTransaction) {
    localStorageFlush();
    if (s_inTransaction) {
      cocos2d::log("localStorage: the writes since the last frame cannot be committed; they are lost");
      executeQuietly("ROLLBACK;");
      s_inTransaction = false;
    }
  }
  forgetWritten();
  s_commitFailing = false;
  for (sqlite3_stmt** statement : {&s_select, &s_insert, &s_remove, &s_clear}) {
    sqlite3_finalize(*statement);
    *statement = nullptr;
  }
  if (s_db) sqlite3_close(s_db);
  s_db = nullptr;
}

bool localStorageIsOpen() { return s_db != nullptr; }

void localStorageSetItem(const std::string& key, const std::string& value) {
  if (!s_db) {
    cocos2d::log("localStorage: the value of %s cannot be stored (%zu bytes): the store is not open",
                 cocos2d::logName(key).c_str(), value.size());
    return;
  }
  beginWrite();
  bool ran = false;
  const int result = runWrite(s_insert, &key, &value, &ran);
  if (result == SQLITE_DONE) return noteWritten(key, &value);
  const char* kept = afterRefusal(ran, "the old value is kept");
  cocos2d::log("localStorage: the value of %s cannot be stored (%zu bytes): %s; %s", cocos2d::logName(key).c_str(),
               value.size(), sqlite3_errstr(result), kept);
}

bool localStorageGetItem(const std::string& key, std::string* outItem) {
  if (!s_db) return false;
  bool found = false;
  if (bindText(s_select, 1, key) != SQLITE_OK) {
    cocos2d::log("localStorage: the key %s cannot be looked up: %s", cocos2d::logName(key).c_str(),
                 sqlite3_errmsg(s_db));
  } else {
    const int step = sqlite3_step(s_select);
    if (step == SQLITE_ROW) {
      // The value's bytes are read first (sqlite3_column_text may need to
      // allocate them); a value whose bytes cannot be had is not a value.
      const unsigned char* text = sqlite3_column_text(s_select, 0);
      const int length = sqlite3_column_bytes(s_select, 0);
      const bool allocated = text || sqlite3_errcode(s_db) != SQLITE_NOMEM;
      try {
        if (allocated && outItem) outItem->assign(text ? reinterpret_cast<const char*>(text) : "", length);
        found = allocated;
      } catch (const std::bad_alloc&) {
      }
      if (!found) {
        cocos2d::log("localStorage: the value of %s cannot be allocated (%d bytes); read as absent",
                     cocos2d::logName(key).c_str(), length);
      }
    } else if (step == SQLITE_NOMEM) {
      // Reading a row in brings its value into memory.
      cocos2d::log("localStorage: the value of %s cannot be allocated (out of memory); read as absent",
                   cocos2d::logName(key).c_str());
    } else if (step != SQLITE_DONE) {
      cocos2d::log("localStorage: the key %s cannot be looked up: %s", cocos2d::logName(key).c_str(),
                   sqlite3_errmsg(s_db));
    }
  }
  sqlite3_reset(s_select);
  sqlite3_clear_bindings(s_select);
  return found;
}

void localStorageRemoveItem(const std::string& key) {
  if (!s_db) {
    cocos2d::log("localStorage: the key %s cannot be removed: the store is not open", cocos2d::logName(key).c_str());
    return;
  }
  beginWrite();
  bool ran = false;
  const int result = runWrite(s_remove, &key, nullptr, &ran);
  if (result == SQLITE_DONE) return noteWritten(key, nullptr);
  const char* kept = afterRefusal(ran, "its value is kept");
  cocos2d::log("localStorage: the key %s cannot be removed: %s; %s", cocos2d::logName(key).c_str(),
               sqlite3_errstr(result), kept);
}

void localStorageClear() {
  if (!s_db) {
    cocos2d::log("localStorage: the store cannot be cleared: the store is not open");
    return;
  }
  beginWrite();
  const int result = runWrite(s_clear, nullptr, nullptr);
  if (result == SQLITE_DONE) {
    if (s_inTransaction) {
      forgetWritten();
      s_clearedInTransaction = true;
    }
    return;
  }
  const char* kept = afterRefusal(true, "nothing is removed");
  cocos2d::log("localStorage: the store cannot be cleared: %s; %s", sqlite3_errstr(result), kept);
}
