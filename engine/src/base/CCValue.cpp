/*
 * Implements a variant that holds nothing, a scalar, a string or a container of further values.
 * Strings and containers live on the heap with the Value as sole owner: copies are deep, moves
 * hand the pointer over, and clear() frees it. The scalar getters convert between types and fall
 * back to zero, false or an empty string where no conversion applies. The container getters do not
 * convert: the const ones return a shared empty container on a type mismatch, the others replace
 * the value with an empty container.
 */
#include "base/CCValue.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

NS_CC_BEGIN

const Value Value::Null;

namespace {
// The const container getters return references, so they need empties that outlive the call.
const ValueVector kEmptyVector;
const ValueMap kEmptyMap;
const ValueMapIntKey kEmptyIntKeyMap;
}  // namespace

// A null pointer becomes an empty string, as std::string must not be built from null.
Value::Value(const char* v) : _type(Type::STRING) { _field.strVal = new std::string(v ? v : ""); }
Value::Value(const std::string& v) : _type(Type::STRING) { _field.strVal = new std::string(v); }
Value::Value(std::string&& v) : _type(Type::STRING) { _field.strVal = new std::string(std::move(v)); }
Value::Value(const ValueVector& v) : _type(Type::VECTOR) { _field.vectorVal = new ValueVector(v); }
Value::Value(ValueVector&& v) : _type(Type::VECTOR) { _field.vectorVal = new ValueVector(std::move(v)); }
Value::Value(const ValueMap& v) : _type(Type::MAP) { _field.mapVal = new ValueMap(v); }
Value::Value(ValueMap&& v) : _type(Type::MAP) { _field.mapVal = new ValueMap(std::move(v)); }
Value::Value(const ValueMapIntKey& v) : _type(Type::INT_KEY_MAP) { _field.intKeyMapVal = new ValueMapIntKey(v); }
Value::Value(ValueMapIntKey&& v) : _type(Type::INT_KEY_MAP) {
  _field.intKeyMapVal = new ValueMapIntKey(std::move(v));
}

Value::Value(const Value& other) { copyFrom(other); }

Value::Value(Value&& other) noexcept : _field(other._field), _type(other._type) {
  // The pointer now belongs to this value; as NONE, the source no longer frees it.
  other._type = Type::NONE;
  other._field.doubleVal = 0;
}

Value& Value::operator=(const Value& other) {
  if (this != &other) {
    // The copy is made before the old content goes, because other may be an element of this
    // value's own container, as in v = v.asValueVector()[0]. If an allocation throws, this value
    // is unchanged.
    Value copy(other);
    *this = std::move(copy);
  }
  return *this;
}

Value& Value::operator=(Value&& other) noexcept {
  if (this != &other) {
    clear();
    _field = other._field;
    _type = other._type;
    other._type = Type::NONE;
    other._field.doubleVal = 0;
  }
  return *this;
}

// Overwrites _field without freeing it, so it may be called only on a value that owns nothing, as
// in the copy constructor. Containers copy their elements through the same path, at any depth.
void Value::copyFrom(const Value& other) {
  _type = other._type;
  switch (other._type) {
    case Type::STRING: _field.strVal = new std::string(*other._field.strVal); break;
    case Type::VECTOR: _field.vectorVal = new ValueVector(*other._field.vectorVal); break;
    case Type::MAP: _field.mapVal = new ValueMap(*other._field.mapVal); break;
    case Type::INT_KEY_MAP: _field.intKeyMapVal = new ValueMapIntKey(*other._field.intKeyMapVal); break;
    default: _field = other._field; break;
  }
}

// Leaves a NONE value, so a second call frees nothing. Deleting a container destroys the values
// inside it too.
void Value::clear() {
  switch (_type) {
    case Type::STRING: delete _field.strVal; break;
    case Type::VECTOR: delete _field.vectorVal; break;
    case Type::MAP: delete _field.mapVal; break;
    case Type::INT_KEY_MAP: delete _field.intKeyMapVal; break;
    default: break;
  }
  _type = Type::NONE;
  _field.doubleVal = 0;
}

void Value::reset(Type type) {
  // A scalar that already has the type keeps its value: resetting an INTEGER 5 to INTEGER leaves
  // 5. Strings and containers go on and come out empty even when the type is unchanged.
  if (_type == type && type != Type::STRING && type != Type::VECTOR && type != Type::MAP &&
      type != Type::INT_KEY_MAP)
    return;
  clear();
  _type = type;
  switch (type) {
    case Type::STRING: _field.strVal = new std::string(); break;
    case Type::VECTOR: _field.vectorVal = new ValueVector(); break;
    case Type::MAP: _field.mapVal = new ValueMap(); break;
    case Type::INT_KEY_MAP: _field.intKeyMapVal = new ValueMapIntKey(); break;
    default: break;
  }
}

bool Value::operator==(const Value& other) const {
  if (this == &other) return true;
  // No conversion takes place: INTEGER 1 and DOUBLE 1.0 are unequal, although asInt() gives 1 for
  // both.
  if (_type != other._type) return false;
  switch (_type) {
    case Type::NONE: return true;
    case Type::BYTE: return _field.byteVal == other._field.byteVal;
    case Type::INTEGER: return _field.intVal == other._field.intVal;
    case Type::UNSIGNED: return _field.unsignedVal == other._field.unsignedVal;
    case Type::FLOAT: return _field.floatVal == other._field.floatVal;
    case Type::DOUBLE: return _field.doubleVal == other._field.doubleVal;
    case Type::BOOLEAN: return _field.boolVal == other._field.boolVal;
    case Type::STRING: return *_field.strVal == *other._field.strVal;
    case Type::VECTOR: return *_field.vectorVal == *other._field.vectorVal;
    case Type::MAP: return *_field.mapVal == *other._field.mapVal;
    case Type::INT_KEY_MAP: return *_field.intKeyMapVal == *other._field.intKeyMapVal;
  }
  return false;
}

// Keeps the low eight bits of the integer: 300 gives 44.
unsigned char Value::asByte() const { return static_cast<unsigned char>(asInt()); }

int Value::asInt() const {
  switch (_type) {
    case Type::BYTE: return _field.byteVal;
    case Type::INTEGER: return _field.intVal;
    case Type::UNSIGNED: return static_cast<int>(_field.unsignedVal);
    case Type::FLOAT: return std::isfinite(_field.floatVal) ? static_cast<int>(_field.floatVal) : 0;
    case Type::DOUBLE:
      // Casting a double that does not fit an int is undefined, so values out of range give 0:
      // 3000000000.0 reads as 0, and -2.7 as -2.
      return std::isfinite(_field.doubleVal) && std::fabs(_field.doubleVal) < 2147483648.0
                 ? static_cast<int>(_field.doubleVal)
                 : 0;
    case Type::BOOLEAN: return _field.boolVal ? 1 : 0;
    // atoi reads leading digits and stops at the first other character: "12px" gives 12, and "px"
    // gives 0.
    case Type::STRING: return std::atoi(_field.strVal->c_str());
    default: return 0;
  }
}

unsigned int Value::asUnsignedInt() const {
  switch (_type) {
    case Type::UNSIGNED: return _field.unsignedVal;
    // Parsed as unsigned, since a number such as "3000000000" does not fit the int that asInt()
    // returns.
    case Type::STRING: return static_cast<unsigned int>(std::strtoul(_field.strVal->c_str(), nullptr, 10));
    case Type::DOUBLE:
      // Doubles above the int range are cast directly, so 3000000000.0 survives here. Negative
      // ones go through asInt() and wrap: -1.0 becomes 4294967295. NaN fails both comparisons and
      // ends as 0.
      return _field.doubleVal >= 0 && _field.doubleVal < 4294967296.0 ? static_cast<unsigned int>(_field.doubleVal)
                                                                      : static_cast<unsigned int>(asInt());
    default: return static_cast<unsigned int>(asInt());
  }
}

// Large integers are rounded on the way: 16777217 comes back as 16777216.
float Value::asFloat() const { return static_cast<float>(asDouble()); }

double Value::asDouble() const {
  switch (_type) {
    case Type::BYTE: return _field.byteVal;
    case Type::INTEGER: return _field.intVal;
    case Type::UNSIGNED: return _field.unsignedVal;
    case Type::FLOAT: return _field.floatVal;
    case Type::DOUBLE: return _field.doubleVal;
    case Type::BOOLEAN: return _field.boolVal ? 1.0 : 0.0;
    case Type::STRING: return std::atof(_field.strVal->c_str());
    default: return 0.0;
  }
}

bool Value::asBool() const {
  switch (_type) {
    case Type::BYTE: return _field.byteVal != 0;
    case Type::INTEGER: return _field.intVal != 0;
    case Type::UNSIGNED: return _field.unsignedVal != 0;
    case Type::FLOAT: return _field.floatVal != 0.0f;
    case Type::DOUBLE: return _field.doubleVal != 0.0;
    case Type::BOOLEAN: return _field.boolVal;
    // Only these exact spellings are false; "0.0" and "False" count as true.
    case Type::STRING: return !(*_field.strVal == "0" || *_field.strVal == "false" || _field.strVal->empty());
    // Containers are false even when they have elements.
    default: return false;
  }
}

std::string Value::asString() const {
  if (_type == Type::STRING) return *_field.strVal;
  std::ostringstream out;
  switch (_type) {
    // Without the cast the stream would write the byte as a character, 65 as "A".
    case Type::BYTE: out << static_cast<int>(_field.byteVal); break;
    case Type::INTEGER: out << _field.intVal; break;
    case Type::UNSIGNED: out << _field.unsignedVal; break;
    // Seven digits hide the float's rounding error, so 0.1f is written as "0.1".
    case Type::FLOAT: out.precision(7); out << _field.floatVal; break;
    // Seventeen digits are enough to read the same double back, at the price of output such as
    // "0.10000000000000001" for 0.1.
    case Type::DOUBLE: out.precision(17); out << _field.doubleVal; break;
    case Type::BOOLEAN: out << (_field.boolVal ? "true" : "false"); break;
    // NONE and containers give an empty string; getDescription() writes out their content.
    default: break;
  }
  return out.str();
}

ValueVector& Value::asValueVector() {
  // Asking a value of another type discards what it held: an INTEGER 5 turns into an empty vector.
  // Code that only reads should go through a const Value.
  if (_type != Type::VECTOR) reset(Type::VECTOR);
  return *_field.vectorVal;
}
const ValueVector& Value::asValueVector() const {
  return _type == Type::VECTOR ? *_field.vectorVal : kEmptyVector;
}
ValueMap& Value::asValueMap() {
  if (_type != Type::MAP) reset(Type::MAP);
  return *_field.mapVal;
}
const ValueMap& Value::asValueMap() const { return _type == Type::MAP ? *_field.mapVal : kEmptyMap; }
ValueMapIntKey& Value::asIntKeyMap() {
  if (_type != Type::INT_KEY_MAP) reset(Type::INT_KEY_MAP);
  return *_field.intKeyMapVal;
}
const ValueMapIntKey& Value::asIntKeyMap() const {
  return _type == Type::INT_KEY_MAP ? *_field.intKeyMapVal : kEmptyIntKeyMap;
}

// Writes a value for people to read, calling itself for nested ones. The caller has already
// indented the first line, so pad is used only for the lines after it: two spaces per depth, and
// two more for elements. Each element is followed by a comma, the last one included, and strings
// are not escaped, so the result is not meant to be parsed as JSON.
static void describe(const Value& v, std::ostringstream& out, int depth) {
  std::string pad(static_cast<size_t>(depth) * 2, ' ');
  switch (v.getType()) {
    case Value::Type::NONE: out << "null"; break;
    case Value::Type::STRING: out << '"' << v.asString() << '"'; break;
    case Value::Type::VECTOR:
      out << "[\n";
      // Since v is const, this picks the getter that leaves the value unchanged.
      for (const Value& e : v.asValueVector()) {
        out << pad << "  ";
        describe(e, out, depth + 1);
        out << ",\n";
      }
      out << pad << "]";
      break;
    case Value::Type::MAP:
      out << "{\n";
      for (const auto& e : v.asValueMap()) {
        out << pad << "  " << e.first << ": ";
        describe(e.second, out, depth + 1);
        out << ",\n";
      }
      out << pad << "}";
      break;
    case Value::Type::INT_KEY_MAP:
      out << "{\n";
      for (const auto& e : v.asIntKeyMap()) {
        out << pad << "  " << e.first << ": ";
        describe(e.second, out, depth + 1);
        out << ",\n";
      }
      out << pad << "}";
      break;
    default: out << v.asString(); break;
  }
}

std::string Value::getDescription() const {
  std::ostringstream out;
  describe(*this, out, 0);
  out << "\n";
  return out.str();
}

NS_CC_END
