#pragma once
// Key-value local storage in an SQLite database file.
#include <string>

// Opens (creating when needed) the store at `fullpath`; a no-op when open.
void localStorageInit(const std::string& fullpath);
// Closes the store; a no-op when closed.
void localStorageFree();
void localStorageSetItem(const std::string& key, const std::string& value);
// False when the key is absent (or the store is closed).
bool localStorageGetItem(const std::string& key, std::string* outItem);
void localStorageRemoveItem(const std::string& key);
void localStorageClear();
bool localStorageIsOpen();
