#include "storage/LocalStorage.h"

#include <pthread.h>
#include <sqlite3.h>

#include <new>
#include <string>
#include <tuple>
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
// True while SQLite holds that transaction open with every write below in it.
bool s_inTransaction = false;
// A failed commit has been logged; the next one that fails is not.
bool s_commitFailing = false;
// Why the writes below could not be written again into a new transaction
// since the last commit was tried (SQLITE_OK: they were, or were not tried):
// until the next commit, a write is refused for that reason rather than
// writing them all again at each call while the disk is full.
int s_rewriteFailed = SQLITE_OK;

// Every write the store has taken since the last commit, by key: the value
// written, or the key removed; and whether the store was cleared first.
// SQLite rolls the whole transaction back under a statement that fails for
// want of room or memory (a write, a read that must spill the page cache, the
// commit), and a statement that fails half done is rolled back here (SQLite
// keeps no statement journal for a single-row write): the writes are kept
// here, `getItem` reads them from here, and they are written again into the
// next transaction, until a commit takes them. A value is written in place of
// the old one (an upsert), so that the old row is never deleted first.
struct Written {
  bool removed = false;
  std::string value;
};
std::unordered_map<std::string, Written> s_written;
bool s_cleared = false;

void forgetWritten() {
  s_written.clear();
  s_cleared = false;
}

bool writesToCommit() { return s_cleared || !s_written.empty(); }

int executeQuietly(const char* sql) { return sqlite3_exec(s_db, sql, nullptr, nullptr, nullptr); }

void execute(const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(s_db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    cocos2d::log("localStorage: %s", error ? error : sqlite3_errmsg(s_db));
    sqlite3_free(error);
  }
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
// value): SQLITE_OK, or why it did not run or failed. A parameter that
// cannot be bound (over SQLite's length limit, or no memory for its copy)
// would be written as NULL: the statement does not run then (`ran` false).
int runWrite(sqlite3_stmt* statement, const std::string* key, const std::string* value, bool* ran = nullptr) {
  int result = key ? bindText(statement, 1, *key) : SQLITE_OK;
  if (result == SQLITE_OK && value) result = bindText(statement, 2, *value);
  if (ran) *ran = result == SQLITE_OK;
  if (result == SQLITE_OK) result = sqlite3_step(statement);
  sqlite3_reset(statement);
  sqlite3_clear_bindings(statement);
  return result == SQLITE_DONE ? SQLITE_OK : result;
}

// Notes that SQLite has rolled the transaction back under a failed statement.
void noteRollback() {
  if (s_inTransaction && sqlite3_get_autocommit(s_db)) s_inTransaction = false;
}

// After a write statement failed once it ran: the transaction is rolled back
// (when SQLite has not), and what the store holds is written again into the
// next one.
void dropTransaction() {
  if (!sqlite3_get_autocommit(s_db)) executeQuietly("ROLLBACK;");
  s_inTransaction = false;
}

// Makes SQLite hold every write taken since the last commit in an open
// transaction, writing them again into a new one when it has rolled the last
// one back: SQLITE_OK, or why that cannot be done now (no transaction is
// left open then; the writes stay held here).
int openTransaction() {
  noteRollback();
  if (s_inTransaction) return SQLITE_OK;
  if (s_rewriteFailed != SQLITE_OK) return s_rewriteFailed;
  // What is left of a transaction a failed rollback kept open goes first.
  if (!sqlite3_get_autocommit(s_db)) executeQuietly("ROLLBACK;");
  int result = executeQuietly("BEGIN;");
  if (result == SQLITE_OK && s_cleared) result = runWrite(s_clear, nullptr, nullptr);
  for (auto entry = s_written.begin(); result == SQLITE_OK && entry != s_written.end(); ++entry) {
    const Written& written = entry->second;
    result = written.removed ? runWrite(s_remove, &entry->first, nullptr)
                             : runWrite(s_insert, &entry->first, &written.value);
  }
  if (result != SQLITE_OK) {
    if (!sqlite3_get_autocommit(s_db)) executeQuietly("ROLLBACK;");
    s_rewriteFailed = result;
    return result;
  }
  s_inTransaction = true;
  return SQLITE_OK;
}

// Writes `value` under `key` (`value` null: removes the key) and notes it:
// SQLITE_OK, or why it is refused (then nothing is changed). The note's room
// is had first, so that noting a write SQLite has taken cannot fail.
int writeItem(const std::string& key, const std::string* value) {
  int result = openTransaction();
  if (result != SQLITE_OK) return result;
  decltype(s_written)::iterator entry;
  bool added = false;
  try {
    std::tie(entry, added) = s_written.try_emplace(key);
    if (value) entry->second.value.reserve(value->size());
  } catch (const std::bad_alloc&) {
    if (added) s_written.erase(entry);
    return SQLITE_NOMEM;
  }
  bool ran = false;
  result = value ? runWrite(s_insert, &key, value, &ran) : runWrite(s_remove, &key, nullptr, &ran);
  if (result != SQLITE_OK) {
    if (added) s_written.erase(entry);
    if (ran) dropTransaction();
    return result;
  }
  Written& written = entry->second;
  if (value)
    written.value.assign(*value);  // within the room reserved: no allocation
  else
    std::string().swap(written.value);
  written.removed = value == nullptr;
  return SQLITE_OK;
}

// One look-up of `key` by the select statement: its step's result.
int selectStep(const std::string& key) {
  sqlite3_reset(s_select);
  sqlite3_clear_bindings(s_select);
  const int bound = bindText(s_select, 1, key);
  return bound == SQLITE_OK ? sqlite3_step(s_select) : bound;
}

// A child process forked while the store is open (a test's death check, a
// helper started by fork) inherits the connection but not the file's lock:
// it must not write or close what its parent holds, so it has no store.
void forgetStoreInChild() {
  s_db = nullptr;
  s_select = s_insert = s_remove = s_clear = nullptr;
  s_inTransaction = false;
  s_commitFailing = false;
  s_rewriteFailed = SQLITE_OK;
  forgetWritten();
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
  if (!s_db) return;
  s_rewriteFailed = SQLITE_OK;  // each frame tries again
  if (!s_inTransaction && !writesToCommit()) return;
  int result = openTransaction();
  if (result == SQLITE_OK) result = executeQuietly("COMMIT;");
  // The next write or commit may write them again, the disk having room or not.
  s_rewriteFailed = SQLITE_OK;
  if (result == SQLITE_OK) {
    s_inTransaction = false;
    s_commitFailing = false;
    forgetWritten();
    return;
  }
  // SQLite may have rolled the transaction back (a full disk, no memory):
  // the writes are still held, and the next frame writes them again.
  noteRollback();
  if (!s_commitFailing)
    cocos2d::log("localStorage: the writes since the last frame cannot be committed: %s; tried again at the next frame",
                 sqlite3_errstr(result));
  s_commitFailing = true;
}

void localStorageFree() {
  if (s_db && (s_inTransaction || writesToCommit())) {
    localStorageFlush();
    if (s_inTransaction || writesToCommit()) {
      cocos2d::log("localStorage: the writes since the last frame cannot be committed; they are lost");
      if (!sqlite3_get_autocommit(s_db)) executeQuietly("ROLLBACK;");
      s_inTransaction = false;
    }
  }
  forgetWritten();
  s_commitFailing = false;
  s_rewriteFailed = SQLITE_OK;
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
  const int result = writeItem(key, &value);
  if (result == SQLITE_OK) return;
  cocos2d::log("localStorage: the value of %s cannot be stored (%zu bytes): %s; the old value is kept",
               cocos2d::logName(key).c_str(), value.size(), sqlite3_errstr(result));
}

bool localStorageGetItem(const std::string& key, std::string* outItem) {
  if (!s_db) return false;
  // A write not yet committed is read as it was made.
  const auto entry = s_written.find(key);
  if (entry != s_written.end() || s_cleared) {
    if (entry == s_written.end() || entry->second.removed) return false;
    try {
      if (outItem) outItem->assign(entry->second.value);
      return true;
    } catch (const std::bad_alloc&) {
      cocos2d::log("localStorage: the value of %s cannot be allocated (%zu bytes); read as absent",
                   cocos2d::logName(key).c_str(), entry->second.value.size());
      return false;
    }
  }
  bool found = false;
  int step = selectStep(key);
  if (step != SQLITE_ROW && step != SQLITE_DONE && s_inTransaction) {
    // The read may have had to write out the transaction's pages (a page
    // cache full of them) and SQLite rolled it back when it could not: the
    // committed value, read now, is the one (the key has no write held).
    noteRollback();
    if (!s_inTransaction) step = selectStep(key);
  }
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
  sqlite3_reset(s_select);
  sqlite3_clear_bindings(s_select);
  noteRollback();
  return found;
}

void localStorageRemoveItem(const std::string& key) {
  if (!s_db) {
    cocos2d::log("localStorage: the key %s cannot be removed: the store is not open", cocos2d::logName(key).c_str());
    return;
  }
  const int result = writeItem(key, nullptr);
  if (result == SQLITE_OK) return;
  cocos2d::log("localStorage: the key %s cannot be removed: %s; its value is kept", cocos2d::logName(key).c_str(),
               sqlite3_errstr(result));
}

void localStorageClear() {
  if (!s_db) {
    cocos2d::log("localStorage: the store cannot be cleared: the store is not open");
    return;
  }
  int result = openTransaction();
  if (result == SQLITE_OK) {
    result = runWrite(s_clear, nullptr, nullptr);
    if (result == SQLITE_OK) {
      forgetWritten();
      s_cleared = true;
      return;
    }
    dropTransaction();
  }
  cocos2d::log("localStorage: the store cannot be cleared: %s; nothing is removed", sqlite3_errstr(result));
}
