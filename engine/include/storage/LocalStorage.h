#pragma once
// Key-value local storage in an SQLite database file.
#include <string>

// Opens (creating when needed) the store at `fullpath`; a no-op when open.
// The process holds the file for itself until the store is closed.
void localStorageInit(const std::string& fullpath);
// Closes the store (committing what was written); a no-op when closed.
void localStorageFree();
// Commits the writes made since the last commit. Writes are batched: the
// director commits them once a frame, and closing the store commits the rest.
// A commit that fails is tried again at the next call: the store holds every
// write it has taken until one is committed (getItem reads them as made),
// whatever statement failed in between (a full disk, no memory).
void localStorageFlush();
// A write that cannot be stored (past SQLite's length limit, its row past it,
// no memory for its copy or its row, a full disk, a damaged file) changes
// nothing but itself: the old value stays, and so do the other writes since
// the last commit; a log line says why. So for removeItem and clear.
void localStorageSetItem(const std::string& key, const std::string& value);
// False when the key is absent (or the store is closed), and when the value
// cannot be read or allocated (with a log line naming the key).
bool localStorageGetItem(const std::string& key, std::string* outItem);
void localStorageRemoveItem(const std::string& key);
void localStorageClear();
bool localStorageIsOpen();
