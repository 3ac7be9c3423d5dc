#include "storage/LocalStorage.h"

#include <sqlite3.h>

#include <new>

#include "platform/CCCommon.h"

namespace {
sqlite3* s_db = nullptr;
sqlite3_stmt* s_select = nullptr;
sqlite3_stmt* s_insert = nullptr;
sqlite3_stmt* s_remove = nullptr;
sqlite3_stmt* s_clear = nullptr;
// Writes go into one transaction that the next frame (or closing the store)
// commits: a commit of its own per call would cost a file sync each.
bool s_inTransaction = false;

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

void runReset(sqlite3_stmt* statement) {
  if (sqlite3_step(statement) != SQLITE_DONE) cocos2d::log("localStorage: %s", sqlite3_errmsg(s_db));
  sqlite3_reset(statement);
  sqlite3_clear_bindings(statement);
}
}  // namespace

void localStorageInit(const std::string& fullpath) {
  if (s_db || fullpath.empty()) return;
  if (sqlite3_open(fullpath.c_str(), &s_db) != SQLITE_OK) {
    cocos2d::log("localStorage: cannot open %s", cocos2d::logName(fullpath).c_str());
    sqlite3_close(s_db);
    s_db = nullptr;
    return;
  }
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
            prepare("REPLACE INTO data (key, value) VALUES (?,?);", &s_insert) &&
            prepare("DELETE FROM data WHERE key=?;", &s_remove) && prepare("DELETE FROM data;", &s_clear);
  if (!ok) localStorageFree();
}

void localStorageFlush() {
  if (!s_db || !s_inTransaction) return;
  s_inTransaction = false;
  execute("COMMIT;");
  // A failed commit leaves the transaction open; it is given up.
  if (!sqlite3_get_autocommit(s_db)) execute("ROLLBACK;");
}

void localStorageFree() {
  localStorageFlush();
  for (sqlite3_stmt** statement : {&s_select, &s_insert, &s_remove, &s_clear}) {
    sqlite3_finalize(*statement);
    *statement = nullptr;
  }
  if (s_db) sqlite3_close(s_db);
  s_db = nullptr;
}

bool localStorageIsOpen() { return s_db != nullptr; }

void localStorageSetItem(const std::string& key, const std::string& value) {
  if (!s_db) return;
  beginWrite();
  // A parameter that cannot be bound (over SQLite's length limit, or no
  // memory for its copy) would be written as NULL over the old value: the
  // statement does not run then. A step that fails undoes itself.
  int result = bindText(s_insert, 1, key);
  if (result == SQLITE_OK) result = bindText(s_insert, 2, value);
  if (result == SQLITE_OK) result = sqlite3_step(s_insert);
  sqlite3_reset(s_insert);
  sqlite3_clear_bindings(s_insert);
  if (result == SQLITE_DONE) return;
  // Some failures (no memory, a full disk) roll the whole transaction back.
  const bool rolledBack = s_inTransaction && sqlite3_get_autocommit(s_db);
  if (rolledBack) s_inTransaction = false;
  cocos2d::log("localStorage: the value of %s cannot be stored (%zu bytes): %s; %s", cocos2d::logName(key).c_str(),
               value.size(), sqlite3_errstr(result),
               rolledBack ? "the writes since the last frame are undone" : "the old value is kept");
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
  if (!s_db) return;
  beginWrite();
  if (const int result = bindText(s_remove, 1, key); result != SQLITE_OK) {
    cocos2d::log("localStorage: the key %s cannot be removed: %s", cocos2d::logName(key).c_str(), sqlite3_errstr(result));
    sqlite3_clear_bindings(s_remove);
    return;
  }
  runReset(s_remove);
}

void localStorageClear() {
  if (!s_db) return;
  beginWrite();
  runReset(s_clear);
}
