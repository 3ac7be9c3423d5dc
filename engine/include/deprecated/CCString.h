/*
 * Wraps one std::string in a Ref, so text can go where a counted object is expected; the inline
 * accessors work directly on that string.
 */
#pragma once
// The engine's older reference-counted string object.
#include <string>

#include "base/CCRef.h"

NS_CC_BEGIN

class __String : public Ref {
 public:
  __String() = default;
  explicit __String(const char* str) : _string(str ? str : "") {}
  explicit __String(const std::string& str) : _string(str) {}
  // Ref() gives the copy its own reference count; only the text comes from the source.
  __String(const __String& str) : Ref(), _string(str._string) {}

  static __String* create(const std::string& str);
  static __String* createWithFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
  static __String* createWithData(const unsigned char* data, size_t length);

  // The implicit this is argument 1, so the format is argument 2 here but 1 in the static
  // createWithFormat.
  bool initWithFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // The pointer is valid only until _string changes or this object is destroyed.
  const char* getCString() const { return _string.c_str(); }
  const std::string& getString() const { return _string; }
  int length() const { return static_cast<int>(_string.length()); }
  int compare(const char* str) const { return _string.compare(str ? str : ""); }
  void append(const std::string& str) { _string.append(str); }
  int intValue() const;
  unsigned int uintValue() const;
  float floatValue() const;
  double doubleValue() const;
  bool boolValue() const;
  bool isEqual(const Ref* object) const;
  __String* clone() const;

  std::string _string;
};

NS_CC_END
