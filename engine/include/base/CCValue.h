/*
 * Holds one value of a kind chosen at run time: nothing, a scalar, a string, or a container of
 * further values, so that nested data forms a tree. A type tag and a union travel together, and
 * the tag says which union member may be read. Scalars sit in the union itself, while strings and
 * containers are reached through pointers. Assignment replaces the kind along with the content.
 */
#pragma once
// The engine's variant value and its containers.
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/CCPlatformMacros.h"

NS_CC_BEGIN

class Value;

// Value is still incomplete here. These lines only name the container types, and the class below
// holds them by pointer, so neither needs the other's full definition first.
typedef std::vector<Value> ValueVector;
typedef std::unordered_map<std::string, Value> ValueMap;
typedef std::unordered_map<int, Value> ValueMapIntKey;

class Value {
 public:
  enum class Type { NONE = 0, BYTE, INTEGER, UNSIGNED, FLOAT, DOUBLE, BOOLEAN, STRING, VECTOR, MAP, INT_KEY_MAP };

  static const Value Null;

  // The constructors below are explicit, so a bare scalar or string never turns into a Value
  // unasked: `v == 3` does not compile, `v == Value(3)` does.
  Value() = default;
  explicit Value(unsigned char v) : _type(Type::BYTE) { _field.byteVal = v; }
  explicit Value(int v) : _type(Type::INTEGER) { _field.intVal = v; }
  explicit Value(unsigned int v) : _type(Type::UNSIGNED) { _field.unsignedVal = v; }
  explicit Value(float v) : _type(Type::FLOAT) { _field.floatVal = v; }
  explicit Value(double v) : _type(Type::DOUBLE) { _field.doubleVal = v; }
  explicit Value(bool v) : _type(Type::BOOLEAN) { _field.boolVal = v; }
  // Without this overload a string literal would pick the bool constructor, because pointer to
  // bool is a built-in conversion and ranks above one to std::string.
  explicit Value(const char* v);
  explicit Value(const std::string& v);
  explicit Value(std::string&& v);
  explicit Value(const ValueVector& v);
  explicit Value(ValueVector&& v);
  explicit Value(const ValueMap& v);
  explicit Value(ValueMap&& v);
  explicit Value(const ValueMapIntKey& v);
  explicit Value(ValueMapIntKey&& v);
  Value(const Value& other);
  // Being noexcept lets a growing ValueVector move its elements instead of copying them.
  Value(Value&& other) noexcept;
  ~Value() { clear(); }

  Value& operator=(const Value& other);
  Value& operator=(Value&& other) noexcept;
  // In the scalar assignments reset comes before the write: the members share storage, so writing
  // first would overwrite a pointer the old kind may still have there.
  Value& operator=(unsigned char v) { reset(Type::BYTE); _field.byteVal = v; return *this; }
  Value& operator=(int v) { reset(Type::INTEGER); _field.intVal = v; return *this; }
  Value& operator=(unsigned int v) { reset(Type::UNSIGNED); _field.unsignedVal = v; return *this; }
  Value& operator=(float v) { reset(Type::FLOAT); _field.floatVal = v; return *this; }
  Value& operator=(double v) { reset(Type::DOUBLE); _field.doubleVal = v; return *this; }
  Value& operator=(bool v) { reset(Type::BOOLEAN); _field.boolVal = v; return *this; }
  Value& operator=(const char* v) { return *this = Value(v); }
  Value& operator=(const std::string& v) { return *this = Value(v); }
  // The temporary is complete before the old content is replaced, so `v` may be a container held
  // somewhere inside this Value.
  Value& operator=(const ValueVector& v) { return *this = Value(v); }
  Value& operator=(const ValueMap& v) { return *this = Value(v); }
  Value& operator=(const ValueMapIntKey& v) { return *this = Value(v); }

  bool operator==(const Value& other) const;
  bool operator!=(const Value& other) const { return !(*this == other); }

  // Conversions between the scalar kinds; a container gives 0, false or "".
  unsigned char asByte() const;
  int asInt() const;
  unsigned int asUnsignedInt() const;
  float asFloat() const;
  double asDouble() const;
  bool asBool() const;
  std::string asString() const;

  // The container held; asking a Value of another kind gives an empty
  // container (the mutable forms turn the Value into that kind first).
  ValueVector& asValueVector();
  const ValueVector& asValueVector() const;
  ValueMap& asValueMap();
  const ValueMap& asValueMap() const;
  ValueMapIntKey& asIntKeyMap();
  const ValueMapIntKey& asIntKeyMap() const;

  bool isNull() const { return _type == Type::NONE; }
  Type getType() const { return _type; }
  std::string getDescription() const;
  void clear();

 private:
  void reset(Type type);
  void copyFrom(const Value& other);

  union {
    unsigned char byteVal;
    int intVal;
    unsigned int unsignedVal;
    float floatVal;
    double doubleVal;
    bool boolVal;
    std::string* strVal;
    ValueVector* vectorVal;
    ValueMap* mapVal;
    ValueMapIntKey* intKeyMapVal;
  } _field{};
  // Must change together with _field; a tag that doesn't match makes a scalar's bits be read as a
  // pointer, or the reverse.
  Type _type = Type::NONE;
};

NS_CC_END
