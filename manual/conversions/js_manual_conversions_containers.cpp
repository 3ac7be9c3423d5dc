// The conversion layer: Value containers, standard vectors and maps.
//
// Every container read walks the script structure recursively. Hostile input
// is bounded: nesting deeper than kJsbMaxContainerDepth, shared parts read
// again too often (see ContainerWalk) and cycles each fail the read with a
// script error; running out of memory fails it as well. A getter or proxy
// trap that throws fails the read with its exception pending.
#include <algorithm>
#include <cmath>
#include <new>

#include "jsb_conversions_internal.h"
#include "jsb_report.h"
#include "jsb_utf8.h"

using namespace jsbconv;
using namespace cocos2d;

namespace {

// Reservations follow the array's length only up to this many elements; a
// huge sparse length must not allocate before its elements are seen.
constexpr uint32_t kMaxReserve = 1u << 16;

enum class Elem { kValue, kNothing, kFailed };

Elem elementToValue(JSContext* cx, ContainerWalk& walk, JS::HandleValue v, Value* out);

std::string utf8Of(JSContext* cx, JS::HandleString str) {
  JSUtf8Holder holder(str, cx);
  return std::string(holder.text(), holder.length());
}

bool isArray(JSContext* cx, JS::HandleObject obj, bool* result) {
  return JS::IsArrayObject(cx, obj, result);
}

// Appends the element at `index`.
bool readVectorElement(JSContext* cx, ContainerWalk& walk, JS::HandleObject array, uint32_t index,
                       JS::MutableHandleValue element, ValueVector* out) {
  if (!walk.visit(cx)) return false;
  if (!JS_GetElement(cx, array, index, element)) return false;
  if (element.isNumber()) {  // the common case, without a temporary
    out->emplace_back(element.toNumber());
    return true;
  }
  Value value;
  Elem e = elementToValue(cx, walk, element, &value);
  if (e == Elem::kFailed) return false;
  if (e == Elem::kValue) out->push_back(std::move(value));
  return true;
}

// Appends the elements of an array (already entered in the walk). The holes
// of a long sparse array are skipped without being visited one by one.
bool readVectorElements(JSContext* cx, ContainerWalk& walk, JS::HandleObject array, ValueVector* out) {
  uint32_t length = 0;
  if (!JS::GetArrayLength(cx, array, &length)) return false;
  JS::RootedValue element(cx);
  std::vector<uint32_t> indices;
  if (sparseIndices(cx, array, length, &indices)) {
    out->reserve(out->size() + indices.size());
    for (uint32_t i : indices)
      if (!readVectorElement(cx, walk, array, i, &element, out)) return false;
    return true;
  }
  out->reserve(out->size() + std::min(length, kMaxReserve));
  for (uint32_t i = 0; i < length; ++i)
    if (!readVectorElement(cx, walk, array, i, &element, out)) return false;
  return true;
}

// Visits the enumerable own properties of `obj`: onEntry(id, value) -> bool.
template <class F>
bool walkProperties(JSContext* cx, ContainerWalk& walk, JS::HandleObject obj, F onEntry) {
  JS::Rooted<JS::IdVector> ids(cx, JS::IdVector(cx));
  if (!JS_Enumerate(cx, obj, &ids)) return false;
  JS::RootedId id(cx);
  JS::RootedValue value(cx);
  for (size_t i = 0; i < ids.length(); ++i) {
    if (!walk.visit(cx)) return false;
    id = ids[i];
    if (!JS_GetPropertyById(cx, obj, id, &value)) return false;
    if (!onEntry(id, value)) return false;
  }
  return true;
}

bool readMapEntries(JSContext* cx, ContainerWalk& walk, JS::HandleObject obj, ValueMap* out) {
  return walkProperties(cx, walk, obj, [&](JS::HandleId id, JS::HandleValue v) {
    if (id.isSymbol()) return true;
    Value value;
    Elem e = elementToValue(cx, walk, v, &value);
    if (e == Elem::kFailed) return false;
    if (e == Elem::kValue) {
      std::string key;
      jsb_property_key(cx, id, &key);
      out->emplace(std::move(key), std::move(value));
    }
    return true;
  });
}

// The int of a property name that is the decimal form of one ("-5" yes;
// "05", "1.5", "a" and names outside the int range no).
bool intKeyOf(JSContext* cx, JS::HandleId id, int* key) {
  if (id.isInt()) {
    *key = id.toInt();
    return true;
  }
  if (!id.isString()) return false;
  JS::RootedString name(cx, id.toString());
  std::string text = utf8Of(cx, name);
  size_t i = 0;
  bool negative = false;
  if (!text.empty() && text[0] == '-') {
    negative = true;
    i = 1;
  }
  if (i >= text.size() || text.size() - i > 10) return false;
  if (text[i] == '0' && (text.size() - i > 1 || negative)) return false;
  int64_t n = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    n = n * 10 + (text[i] - '0');
  }
  if (negative) n = -n;
  if (n < INT32_MIN || n > INT32_MAX) return false;
  *key = static_cast<int>(n);
  return true;
}

bool readIntKeyMapEntries(JSContext* cx, ContainerWalk& walk, JS::HandleObject obj, ValueMapIntKey* out) {
  return walkProperties(cx, walk, obj, [&](JS::HandleId id, JS::HandleValue v) {
    int key;
    if (!intKeyOf(cx, id, &key)) return true;
    Value value;
    Elem e = elementToValue(cx, walk, v, &value);
    if (e == Elem::kFailed) return false;
    if (e == Elem::kValue) out->emplace(key, std::move(value));
    return true;
  });
}

// The element rule.
Elem elementToValue(JSContext* cx, ContainerWalk& walk, JS::HandleValue v, Value* out) {
  if (v.isObject()) {
    JS::RootedObject obj(cx, &v.toObject());
    bool array = false;
    if (!isArray(cx, obj, &array)) return Elem::kFailed;
    if (!walk.enter(cx, obj)) return Elem::kFailed;
    bool ok;
    if (array) {
      ValueVector vector;
      ok = readVectorElements(cx, walk, obj, &vector);
      if (ok) *out = Value(std::move(vector));
    } else {
      ValueMap map;
      ok = readMapEntries(cx, walk, obj, &map);
      if (ok) *out = Value(std::move(map));
    }
    walk.leave();
    return ok ? Elem::kValue : Elem::kFailed;
  }
  if (v.isString()) {
    JS::RootedString str(cx, v.toString());
    *out = Value(utf8Of(cx, str));
    return Elem::kValue;
  }
  if (v.isNumber()) {
    *out = Value(v.toNumber());
    return Elem::kValue;
  }
  if (v.isBoolean()) {
    *out = Value(v.toBoolean());
    return Elem::kValue;
  }
  return Elem::kNothing;
}

// Runs a container read, turning an allocation failure into a script error.
template <class F>
bool guarded(JSContext* cx, F read) {
  try {
    return read();
  } catch (const std::bad_alloc&) {
    JS_ReportOutOfMemory(cx);
    return false;
  }
}

// The array object of a value, or null (silently) when it is not one.
bool arrayOf(JSContext* cx, JS::HandleValue v, JS::MutableHandleObject out, bool* ok) {
  *ok = true;
  if (!v.isObject()) return false;
  bool array = false;
  if (!JS::IsArrayObject(cx, v, &array)) {
    *ok = false;
    return false;
  }
  if (!array) return false;
  out.set(&v.toObject());
  return true;
}

// Makes a dense array from rooted elements; null (nothing pending) on failure.
JS::Value arrayFrom(JSContext* cx, const JS::RootedValueVector& elements) {
  JSObject* array = JS::NewArrayObject(cx, elements);
  if (!array) return makerFailed(cx);
  return JS::ObjectValue(*array);
}

JS::Value makeValue(JSContext* cx, const Value& v, bool inContainer, int depth, bool keepEmptyKeys);

JS::Value makeVector(JSContext* cx, const ValueVector& vector, int depth, bool keepEmptyKeys) {
  JS::RootedValueVector elements(cx);
  if (!elements.reserve(vector.size())) return makerFailed(cx);
  for (const Value& item : vector) {
    elements.infallibleAppend(makeValue(cx, item, true, depth + 1, keepEmptyKeys));
  }
  return arrayFrom(cx, elements);
}

// Defines obj[key] (enumerable, writable, configurable); a key that is not
// valid UTF-8 or a definition that fails is skipped.
void defineEntry(JSContext* cx, JS::HandleObject obj, const std::string& key, JS::HandleValue value) {
  JS::RootedId id(cx);
  if (!idFromUtf8(cx, key, &id)) return;
  if (!JS_DefinePropertyById(cx, obj, id, value, JSPROP_ENUMERATE)) JS_ClearPendingException(cx);
}

// A map becomes a plain object with one property per entry. (An array
// carrying the entries as named properties would serialise as "[]" and read
// back as an empty vector when nested: the dictionary's data would be lost.)
template <class Map, class KeyText>
JS::Value makeMap(JSContext* cx, const Map& map, int depth, bool keepEmptyKeys, KeyText keyText) {
  JS::RootedObject obj(cx, newRecord(cx));
  if (!obj) return JS::NullValue();
  JS::RootedValue value(cx);
  for (const auto& entry : map) {
    std::string key = keyText(entry.first);
    if (key.empty() && !keepEmptyKeys) continue;
    value = makeValue(cx, entry.second, true, depth + 1, keepEmptyKeys);
    defineEntry(cx, obj, key, value);
  }
  return JS::ObjectValue(*obj);
}

// `depth`: the number of containers around `v`. A container nested deeper
// than kJsbMaxContainerDepth becomes null.
JS::Value makeValue(JSContext* cx, const Value& v, bool inContainer, int depth, bool keepEmptyKeys) {
  switch (v.getType()) {
    case Value::Type::VECTOR:
    case Value::Type::MAP:
    case Value::Type::INT_KEY_MAP:
      if (depth >= kJsbMaxContainerDepth) return JS::NullValue();
      break;
    default: break;
  }
  switch (v.getType()) {
    case Value::Type::INTEGER: return JS::Int32Value(v.asInt());
    case Value::Type::UNSIGNED: return jsb_make_uint32(v.asUnsignedInt());
    case Value::Type::FLOAT:
    case Value::Type::DOUBLE: return jsb_make_double(v.asDouble());
    case Value::Type::BOOLEAN: return JS::BooleanValue(v.asBool());
    case Value::Type::STRING: return jsb_make_std_string(cx, v.asString());
    case Value::Type::VECTOR: return makeVector(cx, v.asValueVector(), depth, keepEmptyKeys);
    case Value::Type::MAP:
      return makeMap(cx, v.asValueMap(), depth, keepEmptyKeys, [](const std::string& k) { return k; });
    case Value::Type::INT_KEY_MAP:
      return makeMap(cx, v.asIntKeyMap(), depth, keepEmptyKeys, [](int k) { return std::to_string(k); });
    default: return inContainer ? JS::UndefinedValue() : JS::NullValue();
  }
}

}  // namespace

// ===========================================================================
// Value family.

bool jsb_property_key(JSContext* cx, JS::HandleId id, std::string* key) {
  if (id.isInt()) {
    *key = std::to_string(id.toInt());
    return true;
  }
  if (!id.isString()) return false;
  JS::RootedString name(cx, id.toString());
  *key = utf8Of(cx, name);
  return true;
}

bool jsb_read_value(JSContext* cx, JS::HandleValue v, Value* out) {
  return guarded(cx, [&] {
    ContainerWalk walk(cx);
    Value value;
    Elem e = elementToValue(cx, walk, v, &value);
    if (e == Elem::kFailed) return false;
    if (e == Elem::kValue) *out = std::move(value);
    return true;
  });
}

bool jsb_read_value_vector(JSContext* cx, JS::HandleValue v, ValueVector* out) {
  JS::RootedObject array(cx);
  bool ok;
  if (!arrayOf(cx, v, &array, &ok)) return false;
  return guarded(cx, [&] {
    ContainerWalk walk(cx);
    if (!walk.enter(cx, array)) return false;
    return readVectorElements(cx, walk, array, out);
  });
}

// Reads the entries of an object (null and undefined read as nothing).
template <class Map, class ReadEntries>
static bool readObjectMap(JSContext* cx, JS::HandleValue v, Map* out, ReadEntries readEntries) {
  if (v.isNullOrUndefined()) return true;
  if (!v.isObject()) return false;
  JS::RootedObject obj(cx, &v.toObject());
  return guarded(cx, [&] {
    ContainerWalk walk(cx);
    if (!walk.enter(cx, obj)) return false;
    return readEntries(cx, walk, obj, out);
  });
}

bool jsb_read_value_map(JSContext* cx, JS::HandleValue v, ValueMap* out) {
  return readObjectMap(cx, v, out, readMapEntries);
}

bool jsb_read_value_map_int_key(JSContext* cx, JS::HandleValue v, ValueMapIntKey* out) {
  return readObjectMap(cx, v, out, readIntKeyMapEntries);
}

bool jsb_read_args_value_vector(JSContext* cx, const JS::HandleValueArray& args, ValueVector* out) {
  return guarded(cx, [&] {
    for (size_t i = 0; i < args.length(); ++i) {
      ContainerWalk walk(cx);
      Value value;
      Elem e = elementToValue(cx, walk, args[i], &value);
      if (e == Elem::kFailed) return false;
      if (e == Elem::kValue) out->push_back(std::move(value));
    }
    return true;
  });
}

bool jsb_read_args_value_vector(JSContext* cx, const JS::Value* argv, unsigned argc, ValueVector* out) {
  if (argc == 0) return true;
  return jsb_read_args_value_vector(cx, JS::HandleValueArray::fromMarkedLocation(argc, argv), out);
}

namespace {
// What `make` gives, or null with the out-of-memory error when it ran out.
template <class Make>
JS::Value madeOrFailed(JSContext* cx, Make make) {
  try {
    return make();
  } catch (const std::bad_alloc&) {
    return makerFailed(cx);
  }
}

std::string sameKey(const std::string& key) { return key; }
std::string decimalKey(int key) { return std::to_string(key); }
}  // namespace

JS::Value jsb_make_value(JSContext* cx, const Value& v) {
  return madeOrFailed(cx, [&] { return makeValue(cx, v, false, 0, false); });
}

JS::Value jsb_make_value_vector(JSContext* cx, const ValueVector& v) {
  return madeOrFailed(cx, [&] { return makeVector(cx, v, 0, false); });
}

JS::Value jsb_make_value_map(JSContext* cx, const ValueMap& v) {
  return madeOrFailed(cx, [&] { return makeMap(cx, v, 0, false, sameKey); });
}

JS::Value jsb_make_value_map_int_key(JSContext* cx, const ValueMapIntKey& v) {
  return madeOrFailed(cx, [&] { return makeMap(cx, v, 0, false, decimalKey); });
}

JS::Value jsb_make_stored_value_map(JSContext* cx, const ValueMap& v) {
  return madeOrFailed(cx, [&] { return makeMap(cx, v, 0, true, sameKey); });
}

JS::Value jsb_make_stored_value_vector(JSContext* cx, const ValueVector& v) {
  return madeOrFailed(cx, [&] { return makeVector(cx, v, 0, true); });
}

// ===========================================================================
// Standard containers.

bool jsb_read_string_map(JSContext* cx, JS::HandleValue v, std::map<std::string, std::string>* out) {
  if (v.isNullOrUndefined()) return true;
  if (!v.isObject()) return false;
  JS::RootedObject obj(cx, &v.toObject());
  return guarded(cx, [&] {
    ContainerWalk walk(cx);
    return walkProperties(cx, walk, obj, [&](JS::HandleId id, JS::HandleValue value) {
      std::string key;
      if (!value.isString() || !jsb_property_key(cx, id, &key)) return true;
      JS::RootedString text(cx, value.toString());
      (*out)[std::move(key)] = utf8Of(cx, text);
      return true;
    });
  });
}

JS::Value jsb_make_string_map(JSContext* cx, const std::map<std::string, std::string>& v) {
  JS::RootedObject obj(cx, newRecord(cx));
  if (!obj) return JS::NullValue();
  JS::RootedValue value(cx);
  for (const auto& entry : v) {
    if (entry.first.empty()) continue;
    value = jsb_make_std_string(cx, entry.second);
    defineEntry(cx, obj, entry.first, value);
  }
  return JS::ObjectValue(*obj);
}

namespace {

// The shared loop of the number and string vector readers: `take(element)`
// appends one element and gives false for an element of the wrong kind.
template <class Vec, class Take>
bool readSimpleVector(JSContext* cx, JS::HandleValue v, Vec* out, Take take) {
  JS::RootedObject array(cx);
  bool ok;
  if (!arrayOf(cx, v, &array, &ok)) return false;
  uint32_t length = 0;
  if (!JS::GetArrayLength(cx, array, &length)) return false;
  return guarded(cx, [&] {
    out->reserve(out->size() + std::min(length, kMaxReserve));
    JS::RootedValue element(cx);
    for (uint32_t i = 0; i < length; ++i) {
      if (!JS_GetElement(cx, array, i, &element)) return false;
      if (!take(element)) {
        JS_ReportErrorUTF8(cx, "not supported type in array");
        return false;
      }
    }
    return true;
  });
}

}  // namespace

bool jsb_read_float_vector(JSContext* cx, JS::HandleValue v, std::vector<float>* out) {
  return readSimpleVector(cx, v, out, [&](JS::HandleValue e) {
    if (!e.isNumber()) return false;
    out->push_back(static_cast<float>(e.toNumber()));
    return true;
  });
}

bool jsb_read_int_vector(JSContext* cx, JS::HandleValue v, std::vector<int>* out) {
  return readSimpleVector(cx, v, out, [&](JS::HandleValue e) {
    if (!e.isNumber()) return false;
    out->push_back(e.isInt32() ? e.toInt32() : jsb_truncate_to_int32(e.toDouble()));
    return true;
  });
}

bool jsb_read_std_string_vector(JSContext* cx, JS::HandleValue v, std::vector<std::string>* out) {
  return readSimpleVector(cx, v, out, [&](JS::HandleValue e) {
    if (!e.isString()) return false;
    JSUtf8Holder holder(e, cx);
    out->emplace_back(holder.text());  // up to the first NUL
    return true;
  });
}

JS::Value jsb_make_float_vector(JSContext* cx, const std::vector<float>& v) {
  JS::RootedValueVector elements(cx);
  if (!elements.reserve(v.size())) return makerFailed(cx);
  for (float f : v) elements.infallibleAppend(jsb_make_double(f));
  return arrayFrom(cx, elements);
}

JS::Value jsb_make_int_vector(JSContext* cx, const std::vector<int>& v) {
  JS::RootedValueVector elements(cx);
  if (!elements.reserve(v.size())) return makerFailed(cx);
  for (int i : v) elements.infallibleAppend(JS::Int32Value(i));
  return arrayFrom(cx, elements);
}

JS::Value jsb_make_std_string_vector(JSContext* cx, const std::vector<std::string>& v) {
  JS::RootedValueVector elements(cx);
  if (!elements.reserve(v.size())) return makerFailed(cx);
  for (const std::string& s : v) elements.infallibleAppend(jsb_make_std_string(cx, s));
  return arrayFrom(cx, elements);
}

bool jsb_read_vec2_vector(JSContext* cx, JS::HandleValue v, std::vector<Vec2>* out) {
  JS::RootedObject array(cx);
  bool ok;
  if (!arrayOf(cx, v, &array, &ok)) return false;
  uint32_t length = 0;
  if (!JS::GetArrayLength(cx, array, &length) || length > kJsbMaxSequenceLength) return false;
  return guarded(cx, [&] {
    // Every element is tried, a failed one standing as (0, 0); a long sparse
    // array fails for its holes without a point made for each of them.
    std::vector<uint32_t> present;
    bool holes = sparseIndices(cx, array, length, &present) && present.size() < length;
    uint32_t count = holes ? static_cast<uint32_t>(present.size()) : length;
    out->reserve(out->size() + std::min(count, kMaxReserve));
    bool allRead = !holes;
    JS::RootedValue element(cx);
    for (uint32_t n = 0; n < count; ++n) {
      if (!JS_GetElement(cx, array, holes ? present[n] : n, &element)) return false;
      Vec2 point;
      if (!jsb_read_vec2(cx, element, &point)) {
        allRead = false;
        point = Vec2::ZERO;
        if (JS_IsExceptionPending(cx)) return false;  // script code threw: stop here
      }
      out->push_back(point);
    }
    return allRead;
  });
}

JS::Value jsb_make_vec2_vector(JSContext* cx, const std::vector<Vec2>& v) {
  JS::RootedValueVector elements(cx);
  if (!elements.reserve(v.size())) return makerFailed(cx);
  for (const Vec2& p : v) elements.infallibleAppend(jsb_make_vec2(cx, p));
  return arrayFrom(cx, elements);
}

bool jsb_read_point_array(JSContext* cx, JS::HandleValue v, Vec2** out, int* count) {
  JS::RootedObject array(cx);
  bool ok;
  if (!arrayOf(cx, v, &array, &ok)) return false;
  uint32_t length = 0;
  if (!JS::GetArrayLength(cx, array, &length) || length > static_cast<uint32_t>(INT32_MAX)) return false;
  return guarded(cx, [&] {
    // Read first, allocate after: a huge sparse length fails at its first hole.
    std::vector<Vec2> points;
    points.reserve(std::min(length, kMaxReserve));
    JS::RootedValue element(cx);
    for (uint32_t i = 0; i < length; ++i) {
      if (!JS_GetElement(cx, array, i, &element)) return false;
      Vec2 point;
      if (!jsb_read_point(cx, element, &point)) return false;
      points.push_back(point);
    }
    Vec2* result = new (std::nothrow) Vec2[points.size()];
    if (!result) {
      JS_ReportOutOfMemory(cx);
      return false;
    }
    std::copy(points.begin(), points.end(), result);
    *out = result;
    *count = static_cast<int>(points.size());
    return true;
  });
}
