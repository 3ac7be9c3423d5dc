#pragma once
// Key-value local storage in an SQLite database file.
#include <string>

// Opens (creating when needed) the store at `fullpath`; a no-op when open.
void localStorageInit(const std::string& fullpath);
// Closes the store (committing what was written); a no-op when closed.
void localStorageFree();
// Commits the writes made since the last commit. Writes are batched: the
// director commits them once a frame, and closing the store commits the rest.
void localStorageFlush();
// A value that cannot be stored (past SQLite's length limit, or no memory
// for its copy) leaves the old one as it was, with a log line saying why.
void localStorageSetItem(const std::string& key, const std::string& value);
// False when the key is absent (or the store is closed), and when the value
// cannot be read or allocated (with a log line naming the key).
bool localStorageGetItem(const std::string& key, std::string* outItem);
void localStorageRemoveItem(const std::string& key);
void localStorageClear();
bool localStorageIsOpen();
