// The conversion layer: shared helpers, numbers, strings and opaque handles.
#include "js_manual_conversions.h"

#include <js/CharacterEncoding.h>
#include <js/String.h>

#include <cerrno>
#include <jsfriendapi.h>
#include <js/Object.h>
#include <js/Proxy.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <vector>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <unordered_map>

#include "deprecated/CCString.h"
#include "jsb_conversions_internal.h"
#include "jsb_host_state.h"
#include "jsb_report.h"
#include "jsb_utf8.h"

using namespace jsbconv;

// ===========================================================================
// Shared helpers.

namespace jsbconv {

JSContext* hostContext() { return jsb_host_context(); }

// Enters the host's global realm only when the context has no current one, so a caller already
// inside a realm keeps it. Without a host global, or with a context other than the host's, nothing
// is entered and `_ok` turns false; test ok() before making any engine value.
HostRealmIfNone::HostRealmIfNone(JSContext* cx) {
  if (JS::GetCurrentRealmOrNull(cx)) return;
  JSObject* global = jsb_host_global();
  if (!global || jsb_host_context() != cx) {
    _ok = false;
    return;
  }
  _realm.emplace(cx, global);
}

// Shared failure exit of the value makers: it drops the pending exception, so script sees a plain
// null instead of a throw. A null context is tolerated.
JS::Value makerFailed(JSContext* cx) {
  if (cx) JS_ClearPendingException(cx);
  return JS::NullValue();
}

namespace {
// One record kind (identified by its static array of field names) as made in
// one runtime: its pinned keys and its template.
struct RecordKind {
  // Kinds are told apart by the address of this array, not by its text: two arrays with equal
  // names make two kinds, and the array must outlive the cache.
  const char* const* names = nullptr;
  std::vector<JS::PropertyKey> keys;
  // A record of the kind whose shape every new one takes (see
  // newFilledRecord); null when it could not be made.
  std::unique_ptr<JS::PersistentRootedObject> shaped;
  JS::Realm* shapedRealm = nullptr;  // records elsewhere are made by definitions
  // Set before the attempt, so a kind whose template failed is not tried again and stays on the
  // slower definitions.
  bool shapedTried = false;
};

// The record kinds made so far, for one runtime.
struct RecordKeyCache {
  JSContext* cx = nullptr;
  std::vector<std::unique_ptr<RecordKind>> kinds;
};

RecordKeyCache& recordKeyCache() {
  static RecordKeyCache cache;
  return cache;
}

// Finds or makes the kind by a linear search. Kinds sit behind unique_ptr, so the returned pointer
// survives growth of the vector. `count` matters only when the kind is first made; later calls get
// the stored keys. If a name cannot be atomized, nothing is cached, null comes back and the next
// call starts over.
RecordKind* recordKind(JSContext* cx, const char* const* names, size_t count) {
  RecordKeyCache& cache = recordKeyCache();
  if (cache.cx != cx) {
    // A runtime that went without its tear-down: its roots are not touched.
    for (auto& kind : cache.kinds) (void)kind->shaped.release();
    // The roots were released just above, so clearing destroys only plain memory. Running their
    // destructors here would unlink them from lists of a runtime that is already gone.
    cache.kinds.clear();
    cache.cx = cx;
  }
  for (const auto& kind : cache.kinds)
    if (kind->names == names) return kind.get();
  auto kind = std::make_unique<RecordKind>();
  kind->names = names;
  kind->keys.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    // Pinning keeps the atom for the life of the runtime. That is why the keys can sit in an
    // ordinary vector the collector does not know about.
    JSString* atom = JS_AtomizeAndPinString(cx, names[i]);
    if (!atom) {
      JS_ClearPendingException(cx);
      return nullptr;
    }
    kind->keys.push_back(JS::PropertyKey::fromPinnedString(atom));
  }
  cache.kinds.push_back(std::move(kind));
  return cache.kinds.back().get();
}

// Defines the kind's fields on a fresh record, in order (a fresh plain object
// has no hooks to run: JSPROP_RESOLVING takes the engine's short road, with
// the same result).
bool defineFields(JSContext* cx, JS::HandleObject obj, const RecordKind& kind, const JS::HandleValueArray& values) {
  // `values` is indexed by the number of keys, so it must be at least that long. A failure leaves
  // the exception pending, and both callers clear it.
  for (size_t i = 0; i < kind.keys.size(); ++i) {
    JS::HandleId id = JS::HandleId::fromMarkedLocation(&kind.keys[i]);  // pinned: no rooting needed
    if (!JS_DefinePropertyById(cx, obj, id, values[i], kRecordAttrs | JSPROP_RESOLVING)) return false;
  }
  return true;
}

// The kind's template: a record with the fields defined as every record of
// the kind has them. A new record takes its shape in one step and then gets
// field i written to slot i (a plain object has no reserved slots, so its
// properties' slots are numbered from 0 in the order they were added). That
// layout is checked once here, on a record made the fast way, and without it
// records are made by defining their fields.
void makeTemplate(JSContext* cx, RecordKind& kind) {
  kind.shapedTried = true;
  const size_t count = kind.keys.size();
  if (count == 0) return;
  // Distinct marks show which slot each name reads. With three fields the template holds 1000,
  // 1001, 1002, while the probe's slots get 2000, 2001 and an object. Reading both by name must
  // return exactly these in order.
  JS::RootedValueVector marks(cx);
  for (size_t i = 0; i < count; ++i)
    if (!marks.append(JS::Int32Value(static_cast<int32_t>(1000 + i)))) return JS_ClearPendingException(cx);
  JS::RootedObject shaped(cx, JS_NewPlainObject(cx));
  if (!shaped || !defineFields(cx, shaped, kind, marks)) return JS_ClearPendingException(cx);
  JS::RootedObject probe(cx, JS_NewPlainObject(cx));
  if (!probe || !JS_InitializePropertiesFromCompatibleNativeObject(cx, probe, shaped))
    return JS_ClearPendingException(cx);
  for (size_t i = 0; i < count; ++i) JS::SetReservedSlot(probe, i, JS::Int32Value(static_cast<int32_t>(2000 + i)));
  JS::SetReservedSlot(probe, count - 1, JS::ObjectValue(*shaped));  // an object goes through the barriers
  JS::RootedValue got(cx);
  // The probe's reads prove that slot i belongs to name i; the template's reads prove that writing
  // the probe left the template's own values alone. One mismatch leaves `shaped` null, and the
  // kind is then made by definitions.
  for (size_t i = 0; i < count; ++i) {
    JS::HandleId id = JS::HandleId::fromMarkedLocation(&kind.keys[i]);
    const JS::Value want = i + 1 == count ? JS::ObjectValue(*shaped) : JS::Int32Value(static_cast<int32_t>(2000 + i));
    if (!JS_GetPropertyById(cx, probe, id, &got) || got.get() != want) return JS_ClearPendingException(cx);
    if (!JS_GetPropertyById(cx, shaped, id, &got) || got.get() != marks[i]) return JS_ClearPendingException(cx);
  }
  // A persistent root keeps the template alive between calls. It has to be destroyed while the
  // runtime still exists, which forgetRecordKeys does.
  kind.shaped = std::make_unique<JS::PersistentRootedObject>(cx, shaped);
  kind.shapedRealm = JS::GetCurrentRealmOrNull(cx);
}

}  // namespace

// The pinned atoms and the templates go with their runtime.
void forgetRecordKeys(JSContext* cx) {
  RecordKeyCache& cache = recordKeyCache();
  // A tear-down of some other context must not drop the roots and keys of the one the cache
  // belongs to.
  if (cache.cx != cx) return;
  cache.cx = nullptr;
  cache.kinds.clear();
}

// The array belongs to the cached kind and does not grow once the kind is stored. It stays valid
// until forgetRecordKeys, or until a call with another context clears the cache. Null means an
// atom could not be made, with nothing pending.
const JS::PropertyKey* recordKeys(JSContext* cx, const char* const* names, size_t count) {
  RecordKind* kind = recordKind(cx, names, count);
  return kind ? kind->keys.data() : nullptr;
}

// Makes a record whose field i is `values[i]`, so values must come in the order of `names` and
// match `count`; a different length gives null. The first call for a kind also builds its
// template. Engine failures return null with the exception cleared.
JSObject* newFilledRecord(JSContext* cx, const char* const* names, size_t count, const JS::HandleValueArray& values) {
  RecordKind* kind = recordKind(cx, names, count);
  if (!kind || values.length() != count) return nullptr;
  if (!kind->shapedTried) makeTemplate(cx, *kind);
  JS::RootedObject obj(cx, JS_NewPlainObject(cx));
  if (!obj) {
    JS_ClearPendingException(cx);
    return nullptr;
  }
  // A shape is tied to its realm, since a plain object's prototype is that realm's
  // Object.prototype. Records made in another realm therefore take the definitions below.
  if (kind->shaped && kind->shapedRealm == JS::GetCurrentRealmOrNull(cx)) {
    if (!JS_InitializePropertiesFromCompatibleNativeObject(cx, obj, *kind->shaped)) {
      JS_ClearPendingException(cx);
      return nullptr;
    }
    // The new object starts with a copy of the template's marks (1000, 1001 and so on), so every
    // slot has to be overwritten before the object is handed out.
    for (size_t i = 0; i < count; ++i) JS::SetReservedSlot(obj, i, values[i]);
    return obj;
  }
  if (!defineFields(cx, obj, *kind, values)) {
    JS_ClearPendingException(cx);
    return nullptr;
  }
  return obj;
}

// Unlike the define functions below, which leave their exception pending for the caller, this
// clears it and reports failure by null alone.
JSObject* newRecord(JSContext* cx) {
  JSObject* obj = JS_NewPlainObject(cx);
  if (!obj) JS_ClearPendingException(cx);
  return obj;
}

bool defineNumber(JSContext* cx, JS::HandleObject obj, const char* name, double d) {
  JS::RootedValue v(cx, numberValue(d));
  return JS_DefineProperty(cx, obj, name, v, kRecordAttrs);
}

bool defineInt32(JSContext* cx, JS::HandleObject obj, const char* name, int32_t i) {
  JS::RootedValue v(cx, JS::Int32Value(i));
  return JS_DefineProperty(cx, obj, name, v, kRecordAttrs);
}

bool defineUint32(JSContext* cx, JS::HandleObject obj, const char* name, uint32_t u) {
  JS::RootedValue v(cx, jsb_make_uint32(u));
  return JS_DefineProperty(cx, obj, name, v, kRecordAttrs);
}

bool defineValue(JSContext* cx, JS::HandleObject obj, const char* name, JS::HandleValue v) {
  return JS_DefineProperty(cx, obj, name, v, kRecordAttrs);
}

// Reads each property in the order of `names`, which can run getters. False may come with an
// exception pending (a getter threw) or without one (`v` is no object), and `out` may then be
// partly filled.
bool fetchRecordValues(JSContext* cx, JS::HandleValue v, const char* const* names, size_t count,
                       JS::MutableHandleValueVector out) {
  if (!v.isObject()) return false;
  JS::RootedObject obj(cx, &v.toObject());
  if (!out.resize(count)) return false;
  for (size_t i = 0; i < count; ++i) {
    if (!JS_GetProperty(cx, obj, names[i], out[i])) return false;
  }
  return true;
}

bool readRecordNumbers(JSContext* cx, JS::HandleValue v, const char* const* names, size_t count, double* out,
                       bool anyConvertible) {
  JS::RootedObject obj(cx);
  if (v.isObject()) {
    obj = &v.toObject();
  } else {
    // With `anyConvertible`, a primitive such as a string or number is boxed and its properties
    // are read from the wrapper. Null and undefined have no object form and are refused first.
    if (!anyConvertible || v.isNullOrUndefined()) return false;
    if (!JS_ValueToObject(cx, v, &obj) || !obj) return false;
  }
  // At most sixteen properties per record.
  JS::RootedValueArray<16> values(cx);
  if (count > 16) return false;
  // All properties are read before the first is converted, so getters run in the order of `names`
  // ahead of any conversion. If a conversion fails, earlier entries of `out` have already been
  // written.
  for (size_t i = 0; i < count; ++i) {
    if (!JS_GetProperty(cx, obj, names[i], values[i])) return false;
  }
  for (size_t i = 0; i < count; ++i) {
    if (!fetchNumber(cx, values[i], &out[i])) return false;
  }
  return true;
}

bool anyNaN(const double* values, size_t count) {
  for (size_t i = 0; i < count; ++i)
    if (std::isnan(values[i])) return true;
  return false;
}

bool idFromUtf8(JSContext* cx, const std::string& name, JS::MutableHandleId id) {
  const char* data = name.data();
  size_t n = name.size();
  bool ascii = true;
  for (size_t i = 0; i < n; ++i) {
    // JS_AtomizeStringN takes each byte as one Latin-1 character. That equals UTF-8 only below
    // 0x80: the bytes C3 A9 would become two characters instead of one é, so such names take the
    // decoding road.
    if (static_cast<unsigned char>(data[i]) >= 0x80) {
      ascii = false;
      break;
    }
  }
  // Non-ASCII names are decoded strictly (invalid UTF-8 makes no string).
  JS::RootedString atom(cx, ascii ? JS_AtomizeStringN(cx, data, n)
                                  : JS_NewStringCopyUTF8N(cx, JS::UTF8Chars(data, n)));
  // JS_StringToId turns a canonical index such as "12" into an integer id, so the result matches
  // the id the engine uses for that element.
  if (!atom || !JS_StringToId(cx, atom, id)) {
    JS_ClearPendingException(cx);
    return false;
  }
  return true;
}

// This and the next two reports leave an exception pending, so the walk that calls them has to
// stop and return false.
void reportTooDeep(JSContext* cx) {
  JS_ReportErrorUTF8(cx, "container nesting exceeds %d levels", kJsbMaxContainerDepth);
}

void reportTooRepetitive(JSContext* cx) {
  JS_ReportErrorUTF8(cx, "container repeats shared parts too often to be converted");
}

void reportCycle(JSContext* cx) { JS_ReportErrorUTF8(cx, "cyclic container cannot be converted"); }

// The array index that `id` names, if any.
static bool arrayIndexOf(JSContext* cx, JS::HandleId id, uint32_t* index) {
  if (id.isInt()) {
    if (id.toInt() < 0) return false;
    *index = static_cast<uint32_t>(id.toInt());
    return true;
  }
  if (!id.isString()) return false;
  JS::RootedString name(cx, id.toString());
  JS::UniqueChars chars = JS_EncodeStringToUTF8(cx, name);
  if (!chars) {
    JS_ClearPendingException(cx);
    return false;
  }
  std::string text(chars.get());
  // Only canonical decimal text is an index: "0" counts, "07" does not. The largest index,
  // 4294967294, has ten digits; a ten-digit text can still exceed 32 bits, hence the 64-bit sum
  // and the range check after the loop.
  if (text.empty() || text.size() > 10 || (text[0] == '0' && text.size() > 1)) return false;
  uint64_t n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + static_cast<uint64_t>(c - '0');
  }
  if (n >= UINT32_MAX) return false;  // 2^32 - 1 is no array index
  *index = static_cast<uint32_t>(n);
  return true;
}

// For a long array that holds few elements: the indices below `length` that
// the array or an object of its prototype chain has a property for, in
// order. Every other index reads as undefined, which adds nothing. False
// (nothing pending) when the array is not sparse or an object of the chain
// is a proxy, whose properties cannot be listed without running script:
// the caller then reads every index.
bool sparseIndices(JSContext* cx, JS::HandleObject array, uint32_t length, std::vector<uint32_t>* indices) {
  // Short arrays are left to the plain loop. Results are appended to `indices`, and a later false
  // may leave some there, so the caller must use the vector only after true.
  if (length <= kSparseLengthFloor) return false;
  JS::RootedObject obj(cx, array);
  JS::RootedIdVector keys(cx);
  JS::RootedId id(cx);
  while (obj) {
    if (js::IsProxy(obj)) return false;
    keys.clear();
    // Hidden properties are asked for too, because a non-enumerable element still yields its value
    // when read by index.
    if (!js::GetPropertyKeys(cx, obj, JSITER_OWNONLY | JSITER_HIDDEN, &keys)) {
      JS_ClearPendingException(cx);
      return false;
    }
    for (size_t i = 0; i < keys.length(); ++i) {
      id = keys[i];
      uint32_t index;
      if (arrayIndexOf(cx, id, &index) && index < length) indices->push_back(index);
    }
    // Listing pays only while it finds few entries. For a length of 100000 the search gives up
    // once more than 25000 are collected, counting an index again for each object of the chain
    // that has it.
    if (indices->size() > length / 4) return false;
    if (!JS_GetPrototype(cx, obj, &obj)) {
      JS_ClearPendingException(cx);
      return false;
    }
  }
  std::sort(indices->begin(), indices->end());
  // An index present both on the array and on a prototype was collected twice. Sorting brings the
  // copies together, which std::unique needs in order to drop them.
  indices->erase(std::unique(indices->begin(), indices->end()), indices->end());
  return true;
}

// Puts `obj` on the path from the root. `_ancestors` is that path, `_seen` holds the objects
// entered so far. An object on the path is a cycle and fails; one seen but off the path is merely
// shared and passes. On false the path is unchanged and an exception is pending.
bool ContainerWalk::enter(JSContext* cx, JS::HandleObject obj) {
  if (_ancestors.length() >= static_cast<size_t>(kJsbMaxContainerDepth)) {
    reportTooDeep(cx);
    return false;
  }
  for (JSObject* ancestor : _ancestors) {
    if (ancestor == obj) {
      reportCycle(cx);
      return false;
    }
  }
  bool fresh = false;
  {
    auto p = _seen.lookupForAdd(obj);
    if (!p) {
      fresh = true;
      if (!_seen.add(p, obj)) {
        JS_ReportOutOfMemory(cx);
        return false;
      }
    }
  }
  // Remembers the depth of the first repeat only. In [b, b] the second b is entered with one
  // ancestor, so the value becomes 1.
  if (!fresh && _repeatFrom == kNoRepeat) _repeatFrom = _ancestors.length();
  if (!_ancestors.append(obj)) {
    JS_ReportOutOfMemory(cx);
    return false;
  }
  return true;
}

}  // namespace jsbconv

// ===========================================================================
// JSUtf8Holder.

namespace {

// UTF-8 length of UTF-16 or Latin-1 text; unpaired surrogates count as U+FFFD.
template <typename CharT>
size_t utf8Length(const CharT* chars, size_t n) {
  // Must count exactly what encodeUtf8 writes, because buffers are sized from this result. A
  // surrogate pair is four bytes and consumes two units; a lone surrogate is three, the size of
  // U+FFFD.
  size_t bytes = 0;
  for (size_t i = 0; i < n; ++i) {
    char16_t c = chars[i];
    if (c < 0x80) {
      bytes += 1;
    } else if (c < 0x800) {
      bytes += 2;
    } else if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && chars[i + 1] >= 0xDC00 && chars[i + 1] <= 0xDFFF) {
      bytes += 4;
      ++i;
    } else {
      bytes += 3;
    }
  }
  return bytes;
}

// Writes neither a terminator nor a bounds check: `out` must have room for utf8Length(chars, n)
// bytes, and the caller adds the NUL where it needs one.
template <typename CharT>
void encodeUtf8(const CharT* chars, size_t n, char* out) {
  for (size_t i = 0; i < n; ++i) {
    char32_t c = chars[i];
    if (c < 0x80) {
      *out++ = static_cast<char>(c);
      continue;
    }
    if (c < 0x800) {
      *out++ = static_cast<char>(0xC0 | (c >> 6));
      *out++ = static_cast<char>(0x80 | (c & 0x3F));
      continue;
    }
    if (c >= 0xD800 && c <= 0xDFFF) {
      if (c <= 0xDBFF && i + 1 < n && chars[i + 1] >= 0xDC00 && chars[i + 1] <= 0xDFFF) {
        // Joins the pair's two 10-bit halves. For D83D DE00: 0x3D << 10 is 0xF400, plus 0x200 and
        // 0x10000 gives 0x1F600, written as F0 9F 98 80.
        c = 0x10000 + ((c - 0xD800) << 10) + (chars[i + 1] - 0xDC00);
        ++i;
        *out++ = static_cast<char>(0xF0 | (c >> 18));
        *out++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
        continue;
      }
      // A lone surrogate has no valid UTF-8 form, so the replacement character goes through the
      // three-byte case below as EF BF BD.
      c = 0xFFFD;
    }
    *out++ = static_cast<char>(0xE0 | (c >> 12));
    *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

// Frees the buffer only when it came from malloc; the inline one is part of the holder. Resetting
// the fields makes a second call do nothing.
void JSUtf8Holder::release() {
  if (_heap) std::free(_data);
  _data = nullptr;
  _length = 0;
  _capacity = 0;
  _heap = false;
}

// Picks the inline buffer for short text and malloc for the rest; `bytes` includes the terminator.
// It does not free an earlier buffer, so release() has to come first. On failure the holder's
// fields are unchanged.
char* JSUtf8Holder::reserve(size_t bytes) {
  if (bytes <= sizeof(_inline)) {
    _heap = false;
    _capacity = sizeof(_inline);
    return _inline;
  }
  char* buffer = static_cast<char*>(std::malloc(bytes));
  if (!buffer) return nullptr;
  _heap = true;
  _capacity = bytes;
  return buffer;
}

// Encodes the whole string, embedded NULs included, and counts them in `_length`. A null string or
// no context leaves the holder empty; running out of memory throws, also with the holder empty.
void JSUtf8Holder::assignString(JS::HandleString str, JSContext* cx) {
  release();
  if (!cx) cx = hostContext();
  if (!cx || !str) return;
  JSLinearString* linear = JS_EnsureLinearString(cx, str);
  if (!linear) {
    JS_ClearPendingException(cx);
    throw std::bad_alloc();
  }
  // The character pointers below point into engine memory, so nothing that could collect may run
  // until the encoding is done. The buffer comes from malloc, which does not involve the
  // collector.
  JS::AutoCheckCannotGC nogc;
  size_t n = JS::GetLinearStringLength(linear);
  size_t bytes;
  if (JS::LinearStringHasLatin1Chars(linear)) {
    const JS::Latin1Char* chars = JS::GetLatin1LinearStringChars(nogc, linear);
    bytes = utf8Length(chars, n);
    char* buffer = reserve(bytes + 1);
    if (!buffer) throw std::bad_alloc();
    encodeUtf8(chars, n, buffer);
    _data = buffer;
  } else {
    const char16_t* chars = JS::GetTwoByteLinearStringChars(nogc, linear);
    bytes = utf8Length(chars, n);
    char* buffer = reserve(bytes + 1);
    if (!buffer) throw std::bad_alloc();
    encodeUtf8(chars, n, buffer);
    _data = buffer;
  }
  _data[bytes] = '\0';
  _length = bytes;
}

void JSUtf8Holder::assignValue(JS::HandleValue value, JSContext* cx) {
  // Other types are not converted: a number, for example, just empties the holder.
  if (!value.isString()) {
    release();
    return;
  }
  if (!cx) cx = hostContext();
  if (!cx) {
    release();
    return;
  }
  JS::RootedString str(cx, value.toString());
  assignString(str, cx);
}

// ===========================================================================
// Numbers.

int32_t jsb_truncate_to_int32(double d) {
  // Casting a double outside the target's range is undefined in C++, so it is caught first. The
  // lower bound is exclusive at -2147483649 because -2147483648.5 still truncates to INT32_MIN;
  // 3000000000 does not fit and yields INT32_MIN.
  if (!(d > -2147483649.0 && d < 2147483648.0)) return INT32_MIN;  // NaN too
  return static_cast<int32_t>(d);
}

uint32_t jsb_truncate_to_uint32(double d) {
  // Going through int64 makes values wrap modulo 2^32: -1 gives 4294967295 and 4294967297 gives 1.
  // Whatever does not fit int64 gives 0.
  if (!(d > -9223372036854775808.0 && d < 9223372036854775808.0)) return 0;  // NaN too
  return static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(d)));
}

bool jsb_number_fetch(JSContext* cx, JS::HandleValue v, double* out) { return fetchNumber(cx, v, out); }

namespace {
// Number fetch, NaN refused, truncation to int32.
inline bool readInt32(JSContext* cx, JS::HandleValue v, int32_t* out) {
  if (v.isInt32()) {
    *out = v.toInt32();
    return true;
  }
  double d;
  if (!fetchNumber(cx, v, &d) || std::isnan(d)) return false;
  *out = jsb_truncate_to_int32(d);
  return true;
}
}  // namespace

bool jsb_read_int32(JSContext* cx, JS::HandleValue v, int32_t* out) { return readInt32(cx, v, out); }

bool jsb_read_int32_copy(JSContext* cx, JS::HandleValue v, int32_t* out) { return readInt32(cx, v, out); }

bool jsb_read_int(JSContext* cx, JS::HandleValue v, int* out) {
  int32_t i;
  if (!readInt32(cx, v, &i)) return false;
  *out = i;
  return true;
}

// Reads by way of int32, so -1 becomes 4294967295, and a number outside the int32 range arrives as
// 2147483648. jsb_read_uint32 keeps the upper half instead.
bool jsb_read_uint(JSContext* cx, JS::HandleValue v, unsigned int* out) {
  int32_t i;
  if (!readInt32(cx, v, &i)) return false;
  *out = static_cast<unsigned int>(static_cast<uint32_t>(i));
  return true;
}

// Unlike its neighbours, it also writes on failure: `out` becomes 0.
bool jsb_read_ssize(JSContext* cx, JS::HandleValue v, ssize_t* out) {
  int32_t i;
  if (!readInt32(cx, v, &i)) {
    *out = 0;
    return false;
  }
  *out = i;
  return true;
}

// Does not pass through int32, so 3000000000 is kept as it is, while -1 still wraps to 4294967295.
bool jsb_read_uint32(JSContext* cx, JS::HandleValue v, uint32_t* out) {
  if (v.isInt32()) {
    *out = static_cast<uint32_t>(v.toInt32());
    return true;
  }
  double d;
  if (!fetchNumber(cx, v, &d) || std::isnan(d)) return false;
  *out = jsb_truncate_to_uint32(d);
  return true;
}

bool jsb_read_uint16(JSContext* cx, JS::HandleValue v, uint16_t* out) {
  int32_t i;
  // Keeps the low 16 bits of the int32: 65537 reads as 1 and -1 as 65535.
  if (!readInt32(cx, v, &i)) return false;
  *out = static_cast<uint16_t>(static_cast<uint32_t>(i) & 0xFFFF);
  return true;
}

bool jsb_read_ushort(JSContext* cx, JS::HandleValue v, unsigned short* out) {
  uint16_t u;
  if (!jsb_read_uint16(cx, v, &u)) return false;
  *out = u;
  return true;
}

// Accepts numbers only, with no conversion of strings or objects. Negative values wrap at 32 bits,
// so -1 reads as 4294967295 even where size_t is wider.
bool jsb_read_size_t(JSContext* cx, JS::HandleValue v, size_t* out) {
  if (!out || !v.isNumber()) return false;
  if (v.isInt32()) {
    int32_t i = v.toInt32();
    *out = i >= 0 ? static_cast<size_t>(i) : static_cast<size_t>(static_cast<uint32_t>(i));
    return true;
  }
  double d = v.toDouble();
  if (!std::isfinite(d)) return false;
  // A double of 2^64 or more cannot be cast, so it is clamped to SIZE_MAX.
  if (d >= 0) {
    *out = d >= 18446744073709551616.0 ? SIZE_MAX : static_cast<size_t>(d);
  } else {
    *out = static_cast<size_t>(jsb_truncate_to_uint32(d));
  }
  return true;
}

JS::Value jsb_make_int32(JSContext* cx, int32_t v) { return JS::Int32Value(v); }

// Values in the int32 range get the engine's integer form. Larger ones become doubles, which are
// exact only up to 2^53.
JS::Value jsb_make_long(JSContext* cx, long v) {
  if (v >= INT32_MIN && v <= INT32_MAX) return JS::Int32Value(static_cast<int32_t>(v));
  return JS::DoubleValue(static_cast<double>(v));
}

JS::Value jsb_make_ssize(JSContext* cx, ssize_t v) { return jsb_make_long(cx, static_cast<long>(v)); }

JS::Value jsb_make_uint32(uint32_t v) {
  if (v <= static_cast<uint32_t>(INT32_MAX)) return JS::Int32Value(static_cast<int32_t>(v));
  return JS::DoubleValue(static_cast<double>(v));
}

JS::Value jsb_make_uint(JSContext* cx, unsigned int v) { return jsb_make_uint32(v); }

JS::Value jsb_make_size_t(JSContext* cx, size_t v) {
  if (v <= static_cast<size_t>(INT32_MAX)) return JS::Int32Value(static_cast<int32_t>(v));
  return JS::DoubleValue(static_cast<double>(v));
}

JS::Value jsb_make_ushort(JSContext* cx, unsigned short v) { return JS::Int32Value(v); }


// The engine stores type tags in NaN bit patterns, so a NaN with arbitrary bits must be made
// canonical before it goes into a value.
JS::Value jsb_make_double_copy(double v) { return JS::DoubleValue(JS::CanonicalizeNaN(v)); }

// Returned as decimal text because a double cannot hold every 64-bit integer: 9007199254740993
// would come back as 9007199254740992. jsval_to_long_long reads the text back.
JS::Value jsb_make_long_long(JSContext* cx, long long v) {
  char text[32];
  std::snprintf(text, sizeof text, "%lld", v);
  JSString* str = JS_NewStringCopyZ(cx, text);
  if (!str) return makerFailed(cx);
  return JS::StringValue(str);
}

// Converts by way of text, so strings and numbers take the same road. Parsing stops at the first
// character that is no digit: "12px" gives 12 and "abc" gives 0, both with success. Values beyond
// 64 bits are clamped by strtoll.
bool jsval_to_long_long(JSContext* cx, JS::HandleValue v, long long* out) {
  JS::RootedString str(cx);
  if (v.isString()) {
    str = v.toString();
  } else {
    str = JS::ToString(cx, v);
    if (!str) {
      JSB_CONV_REPORT(cx, "jsval_to_long_long", "Error converting value to string");
      return false;
    }
  }
  JS::UniqueChars bytes = JS_EncodeStringToLatin1(cx, str);
  if (!bytes) {
    JSB_CONV_REPORT(cx, "jsval_to_long_long", "Error encoding string");
    return false;
  }
  errno = 0;
  *out = std::strtoll(bytes.get(), nullptr, 10);
  return true;
}

// ===========================================================================
// Opaque handles.

namespace {
// Handles start high so that plain small integers (collision types, byte
// offsets) are never taken for handles.
constexpr int32_t kFirstHandle = 0x40000000;

// The two members mirror each other: the third pointer recorded sits at index 2 and has handle
// 0x40000002. No entry is removed, so an address keeps its handle, and indices never shift.
struct HandleTable {
  std::unordered_map<void*, int32_t> byPointer;
  std::vector<void*> pointers;  // index: handle - kFirstHandle
};

HandleTable& handles() {
  static HandleTable* table = new HandleTable();  // lives until exit
  return *table;
}
}  // namespace

int32_t jsb_opaque_handle_for_pointer(void* pointer) {
  if (!pointer) return 0;
  HandleTable& table = handles();
  auto it = table.byPointer.find(pointer);
  if (it != table.byPointer.end()) return it->second;
  // Stops before the addition below could overflow int32; the highest handle issued is 0x7FFFFFFE.
  // A full table answers 0, the same as for null.
  if (table.pointers.size() >= static_cast<size_t>(INT32_MAX - kFirstHandle)) return 0;
  int32_t handle = kFirstHandle + static_cast<int32_t>(table.pointers.size());
  table.pointers.push_back(pointer);
  table.byPointer.emplace(pointer, handle);
  return handle;
}

void* jsb_pointer_for_opaque_handle(int32_t handle) {
  // Rejects 0, negative and small numbers, and keeps the subtraction below from going negative.
  if (handle < kFirstHandle) return nullptr;
  HandleTable& table = handles();
  size_t index = static_cast<size_t>(handle - kFirstHandle);
  return index < table.pointers.size() ? table.pointers[index] : nullptr;
}

bool jsb_is_opaque_handle(int32_t handle) { return jsb_pointer_for_opaque_handle(handle) != nullptr; }

JS::Value jsb_make_opaque_handle(JSContext* cx, void* pointer) {
  return JS::Int32Value(jsb_opaque_handle_for_pointer(pointer));
}

bool jsb_read_opaque_handle(JSContext* cx, JS::HandleValue v, void** out) {
  // Anything that is not a number, and NaN, reads as a null pointer. This function returns true in
  // every case, so the result does not tell a handle from a plain number.
  if (!v.isNumber() || (v.isDouble() && std::isnan(v.toDouble()))) {
    *out = nullptr;
    return true;
  }
  int32_t word = v.isInt32() ? v.toInt32() : jsb_truncate_to_int32(v.toDouble());
  // A number that is no known handle is passed on as the pointer's own value, which is how byte
  // offsets travel: 16 becomes the address 16. The cast through uint32 extends with zeros, so -1
  // becomes 0xFFFFFFFF.
  if (void* pointer = jsb_pointer_for_opaque_handle(word)) {
    *out = pointer;
  } else {
    *out = reinterpret_cast<void*>(static_cast<uintptr_t>(static_cast<uint32_t>(word)));
  }
  return true;
}

// ===========================================================================
// Strings.

namespace {

size_t lengthToNul(const JS::Latin1Char* chars, size_t n) {
  const void* nul = std::memchr(chars, 0, n);
  return nul ? static_cast<size_t>(static_cast<const JS::Latin1Char*>(nul) - chars) : n;
}

size_t lengthToNul(const char16_t* chars, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (chars[i] == 0) return i;
  return n;
}

template <typename CharT>
bool isAscii(const CharT* chars, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (chars[i] >= 0x80) return false;
  return true;
}

// The holder's encoding written straight into `out`, up to the first NUL.
// A string that cannot be encoded (no memory to flatten or copy it) throws
// std::bad_alloc with `out` empty and no exception pending: the native's
// guard fails the call as out of memory before it does anything with it.
void encodeToStringUpToNul(JSContext* cx, JS::HandleString str, std::string* out) {
  JSLinearString* linear = JS_EnsureLinearString(cx, str);
  if (!linear) {
    JS_ClearPendingException(cx);
    out->clear();
    throw std::bad_alloc();
  }
  try {
    JS::AutoCheckCannotGC nogc;
    size_t n = JS::GetLinearStringLength(linear);
    // Kept so that a later `n < full` tells that a NUL cut the text short. The engine's encoder
    // below takes the whole string and cannot stop there, so cut text uses encodeUtf8.
    size_t full = n;
    if (JS::LinearStringHasLatin1Chars(linear)) {
      const JS::Latin1Char* chars = JS::GetLatin1LinearStringChars(nogc, linear);
      n = lengthToNul(chars, n);
      // ASCII has the same bytes in Latin-1 and UTF-8, so it can be copied without encoding.
      if (isAscii(chars, n)) {
        out->assign(reinterpret_cast<const char*>(chars), n);
        return;
      }
      if (n < full) {
        out->resize(utf8Length(chars, n));
        encodeUtf8(chars, n, &(*out)[0]);
        return;
      }
    } else {
      const char16_t* chars = JS::GetTwoByteLinearStringChars(nogc, linear);
      n = lengthToNul(chars, n);
      if (n < full) {
        out->resize(utf8Length(chars, n));
        encodeUtf8(chars, n, &(*out)[0]);
        return;
      }
    }
    // No NUL: the engine's own (vectorised) encoder, same output.
    out->resize(JS::GetDeflatedUTF8StringLength(linear));
    JS::DeflateStringToUTF8Buffer(linear, mozilla::Span<char>(&(*out)[0], out->size()));
  } catch (const std::bad_alloc&) {
    out->clear();
    throw;
  }
}

}  // namespace

// Takes strings and numbers (12 becomes "12"). Booleans, null, undefined and objects give false
// with nothing pending and `out` untouched. Text ends at its first NUL.
bool jsb_read_std_string(JSContext* cx, JS::HandleValue v, std::string* out) {
  if (v.isString()) {
    JS::RootedString str(cx, v.toString());
    encodeToStringUpToNul(cx, str, out);
    return true;
  }
  if (v.isNumber()) {
    JS::RootedString str(cx, JS::ToString(cx, v));
    if (!str) return false;
    encodeToStringUpToNul(cx, str, out);
    return true;
  }
  return false;
}

bool jsval_to_charptr(JSContext* cx, JS::HandleValue v, const char** out) {
  JS::RootedString str(cx);
  if (v.isString()) {
    str = v.toString();
  } else {
    str = JS::ToString(cx, v);
    if (!str) {
      JSB_CONV_REPORT(cx, "jsval_to_charptr", "invalid string");
      return false;
    }
  }
  JSUtf8Holder holder(str, cx);
  cocos2d::__String* text = nullptr;
  try {
    // create() returns an autoreleased object that owns the bytes handed out below. The pointer
    // lasts only until the autorelease pool is drained, so a caller that needs the text longer
    // must copy it.
    text = cocos2d::__String::create(holder.text());
  } catch (const std::bad_alloc&) {
    text = nullptr;
  }
  if (!text) {
    JSB_CONV_REPORT(cx, "jsval_to_charptr", "Error creating string from UTF8");
    return false;
  }
  *out = text->getCString();
  return true;
}

// A negative `length` means NUL-terminated. Null bytes, invalid UTF-8 and failed allocations all
// give a null value with no exception pending, while zero length gives the empty string.
JS::Value jsb_make_utf8_string(JSContext* cx, const char* bytes, ptrdiff_t length) {
  if (!bytes) return JS::NullValue();
  size_t n = length < 0 ? std::strlen(bytes) : static_cast<size_t>(length);
  HostRealmIfNone realm(cx);
  if (!realm.ok()) return JS::NullValue();
  if (n == 0) return JS_GetEmptyStringValue(cx);
  // A UTF-8 character takes at most four bytes, so longer input must exceed the engine's string
  // limit and is refused before any decoding.
  if (n > JS::MaxStringLength * size_t(4)) return JS::NullValue();

  // The engine's UTF-8 decoding is strict: overlong forms, encoded
  // surrogates, code points above U+10FFFF and truncated sequences make no
  // string (the same rules as cocos2d::StringUtils::UTF8ToUTF16).
  JSString* str = JS_NewStringCopyUTF8N(cx, JS::UTF8Chars(bytes, n));
  if (!str) return makerFailed(cx);
  return JS::StringValue(str);
}

// Passes the size along, so NULs inside the string are kept; jsb_make_cstring stops at the first
// one.
JS::Value jsb_make_std_string(JSContext* cx, const std::string& s) {
  return jsb_make_utf8_string(cx, s.data(), static_cast<ptrdiff_t>(s.size()));
}

JS::Value jsb_make_cstring(JSContext* cx, const char* s) { return jsb_make_utf8_string(cx, s, -1); }

// Has to be called while the context still exists, because it destroys the persistent roots of the
// record templates.
void jsb_conversions_runtime_gone(JSContext* cx) { jsbconv::forgetRecordKeys(cx); }
