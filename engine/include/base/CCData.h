#pragma once
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "platform/CCPlatformMacros.h"

NS_CC_BEGIN

// An owned block of bytes.
class Data {
 public:
  static const Data Null;

  Data() = default;
  // A copy that memory cannot hold throws std::bad_alloc.
  Data(const Data& other) { copyOrThrow(other._bytes, other._size); }
  Data(Data&& other) noexcept { move(other); }
  Data& operator=(const Data& other) {
    if (this != &other) copyOrThrow(other._bytes, other._size);
    return *this;
  }
  Data& operator=(Data&& other) noexcept {
    if (this != &other) {
      clear();
      move(other);
    }
    return *this;
  }
  ~Data() { clear(); }

  unsigned char* getBytes() const { return _bytes; }
  ssize_t getSize() const { return _size; }
  bool isNull() const { return _bytes == nullptr || _size == 0; }

  // Holds a copy of the bytes; false, and null data, when memory cannot
  // hold them.
  bool copy(const unsigned char* bytes, ssize_t size) {
    clear();
    if (size <= 0) return true;
    _bytes = static_cast<unsigned char*>(malloc(static_cast<size_t>(size)));
    if (!_bytes) return false;
    memcpy(_bytes, bytes, static_cast<size_t>(size));
    _size = size;
    return true;
  }
  // Takes ownership of a malloc'ed block.
  void fastSet(unsigned char* bytes, ssize_t size) {
    clear();
    _bytes = bytes;
    _size = size;
  }
  void clear() {
    free(_bytes);
    _bytes = nullptr;
    _size = 0;
  }
  std::string toString() const { return _bytes ? std::string(reinterpret_cast<char*>(_bytes), _size) : std::string(); }

 private:
  void copyOrThrow(const unsigned char* bytes, ssize_t size) {
    if (!copy(bytes, size)) throw std::bad_alloc();
  }
  void move(Data& other) {
    _bytes = other._bytes;
    _size = other._size;
    other._bytes = nullptr;
    other._size = 0;
  }
  unsigned char* _bytes = nullptr;
  ssize_t _size = 0;
};

NS_CC_END
