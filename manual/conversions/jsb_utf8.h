#pragma once
// JSUtf8Holder: the UTF-8 copy of one script string, made for the duration of
// one conversion. Every string reader of the conversion layer goes through it.
#include <jsapi.h>

#include <cstddef>

class JSUtf8Holder {
 public:
  JSUtf8Holder() = default;
  // `cx` may be null: the host's context is used then.
  JSUtf8Holder(JS::HandleString str, JSContext* cx) { assignString(str, cx); }
  JSUtf8Holder(JS::HandleValue value, JSContext* cx) { assignValue(value, cx); }
  ~JSUtf8Holder() { release(); }

  JSUtf8Holder(const JSUtf8Holder&) = delete;
  JSUtf8Holder& operator=(const JSUtf8Holder&) = delete;

  // Releases the current text, then encodes `str`. A string that cannot be
  // encoded (out of memory) throws std::bad_alloc with no text and no
  // exception pending: a native's guard fails its call as out of memory, so
  // that no native goes on with "" in place of the text.
  void assignString(JS::HandleString str, JSContext* cx);
  // A string value: as assignString; any other value only releases the text.
  void assignValue(JS::HandleValue value, JSContext* cx);

  // The NUL-terminated UTF-8 text, or "" when there is none. Unpaired
  // surrogates are encoded as U+FFFD; an embedded NUL ends the C string early
  // (length() still counts every byte).
  const char* text() const { return _data ? _data : ""; }
  size_t length() const { return _data ? _length : 0; }
  // Whether the holder has text (false before any string was encoded and
  // after a value that is not a string).
  bool hasText() const { return _data != nullptr; }

 private:
  void release();
  char* reserve(size_t bytes);

  char* _data = nullptr;
  size_t _length = 0;
  size_t _capacity = 0;
  bool _heap = false;
  char _inline[120];
};
