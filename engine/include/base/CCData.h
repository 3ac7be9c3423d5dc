#pragma once
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/CCPlatformMacros.h"

NS_CC_BEGIN

// An owned block of bytes.
class Data {
 public:
  static const Data Null;

  Data() = default;
  Data(const Data& other) { copy(other._bytes, other._size); }
  Data(Data&& other) noexcept { move(other); }
  Data& operator=(const Data& other) {
    if (this != &other) copy(other._bytes, other._size);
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

  void copy(const unsigned char* bytes, ssize_t size) {
    clear();
    if (size > 0) {
      _bytes = static_cast<unsigned char*>(malloc(size));
      memcpy(_bytes, bytes, size);
      _size = size;
    }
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
