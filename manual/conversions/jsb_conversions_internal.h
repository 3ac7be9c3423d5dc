#pragma once
// Helpers shared by the conversion layer's sources; not for natives.
#include <jsapi.h>
#include <js/Array.h>
#include <js/Conversions.h>
#include <js/GCHashTable.h>
#include <js/PropertyAndElement.h>
#include <js/Realm.h>
#include <mozilla/Maybe.h>

#include <cstddef>
#include <string>
#include <vector>

#include "js_manual_conversions.h"

namespace jsbconv {

constexpr unsigned kRecordAttrs = JSPROP_ENUMERATE | JSPROP_PERMANENT;

// The number of a value: numbers unchanged, other kinds through ToNumber.
inline bool fetchNumber(JSContext* cx, JS::HandleValue v, double* out) {
  if (v.isInt32()) {
    *out = v.toInt32();
    return true;
  }
  if (v.isDouble()) {
    *out = v.toDouble();
    return true;
  }
  return JS::ToNumber(cx, v, out);
}

inline JS::Value numberValue(double d) { return JS::NumberValue(JS::CanonicalizeNaN(d)); }

// Enters the main global's realm when the caller is in no realm (engine code
// that makes values before entering one).
class HostRealmIfNone {
 public:
  explicit HostRealmIfNone(JSContext* cx);
  bool ok() const { return _ok; }

 private:
  mozilla::Maybe<JSAutoRealm> _realm;
  bool _ok = true;
};

// The host's context (for callers that pass none).
JSContext* hostContext();

// A new plain record object; null (nothing pending) when it cannot be made.
JSObject* newRecord(JSContext* cx);

// Defines a record property (enumerable, permanent); false when it fails.
bool defineNumber(JSContext* cx, JS::HandleObject obj, const char* name, double d);
bool defineInt32(JSContext* cx, JS::HandleObject obj, const char* name, int32_t i);
bool defineUint32(JSContext* cx, JS::HandleObject obj, const char* name, uint32_t u);
bool defineValue(JSContext* cx, JS::HandleObject obj, const char* name, JS::HandleValue v);

// The property keys of a record's field names (`names` is a static array of
// `count` names, which identifies the record kind): atomized and pinned once
// per runtime. Null (nothing pending) when the keys cannot be made.
const JS::PropertyKey* recordKeys(JSContext* cx, const char* const* names, size_t count);

// A new record of the kind `names` (`count` fields, enumerable and
// permanent, in that order) holding `values` (rooted by the caller). Records
// of a kind share one shape: after the first, a record takes it from a kept
// template and gets its values written straight into its slots, with no
// property definitions. Null (nothing pending) when it cannot be made.
JSObject* newFilledRecord(JSContext* cx, const char* const* names, size_t count, const JS::HandleValueArray& values);

// A maker's failure: clears what the failed call left pending and gives null.
JS::Value makerFailed(JSContext* cx);

// The standard record read: the value must be an object (or, with
// `anyConvertible`, anything JS_ValueToObject accepts but null/undefined);
// every property is fetched in order, then each is converted in order.
bool readRecordNumbers(JSContext* cx, JS::HandleValue v, const char* const* names, size_t count, double* out,
                       bool anyConvertible = false);

// The same for records of the object kind with N properties (the hot ones).
template <size_t N>
inline bool readObjectNumbers(JSContext* cx, JS::HandleValue v, const char* const (&names)[N], double (&out)[N]) {
  if (!v.isObject()) return false;
  JS::RootedObject obj(cx, &v.toObject());
  JS::RootedValueArray<N> values(cx);
  for (size_t i = 0; i < N; ++i) {
    if (!JS_GetProperty(cx, obj, names[i], values[i])) return false;
  }
  for (size_t i = 0; i < N; ++i) {
    if (!fetchNumber(cx, values[i], &out[i])) return false;
  }
  return true;
}

// Fetches the properties without converting them.
bool fetchRecordValues(JSContext* cx, JS::HandleValue v, const char* const* names, size_t count,
                       JS::MutableHandleValueVector out);

bool anyNaN(const double* values, size_t count);

// The id of a UTF-8 property name; false (nothing pending) when the name is
// not valid UTF-8 or the id cannot be made.
bool idFromUtf8(JSContext* cx, const std::string& name, JS::MutableHandleId id);

// Plain report of a container limit (depth, repetition, cycles).
void reportTooDeep(JSContext* cx);
void reportTooRepetitive(JSContext* cx);
void reportCycle(JSContext* cx);

// For an array longer than kSparseLengthFloor that holds few elements: the
// indices below `length` that the array or an object of its prototype chain
// has a property for, in order; every other index reads as undefined. False
// (nothing pending) when the array is not sparse or an object of the chain is
// a proxy (whose keys cannot be listed without running script): the caller
// then reads every index.
constexpr uint32_t kSparseLengthFloor = uint32_t(1) << 16;
bool sparseIndices(JSContext* cx, JS::HandleObject array, uint32_t length, std::vector<uint32_t>* indices);

// Bookkeeping of one container conversion: depth, the objects being read
// (for cycles) and the objects already read. A container may be as large as
// memory allows; what is bounded is repetition: an object reached again
// through another path is read again, and elements read that way may not
// outnumber kJsbContainerRepeatFactor times the others (beyond a first
// kJsbContainerRepeatAllowance), so that a small script structure of shared
// parts cannot expand without end.
class ContainerWalk {
 public:
  explicit ContainerWalk(JSContext* cx) : _ancestors(cx), _seen(cx) {}

  // Enters `obj`; false (with a script error) on a cycle or too deep a nest.
  bool enter(JSContext* cx, JS::HandleObject obj);
  void leave() {
    _ancestors.popBack();
    if (_ancestors.length() <= _repeatFrom) _repeatFrom = kNoRepeat;
  }
  // Counts one visited element; false (with a script error) when shared
  // parts were read again too often.
  bool visit(JSContext* cx) {
    if (_repeatFrom == kNoRepeat) {
      ++_fresh;
      return true;
    }
    if (++_repeated <= kJsbContainerRepeatAllowance || _repeated <= _fresh * kJsbContainerRepeatFactor) return true;
    reportTooRepetitive(cx);
    return false;
  }

 private:
  static constexpr size_t kNoRepeat = SIZE_MAX;
  using ObjectSet = JS::GCHashSet<JSObject*, js::MovableCellHasher<JSObject*>, js::SystemAllocPolicy>;
  JS::RootedObjectVector _ancestors;
  JS::Rooted<ObjectSet> _seen;
  // The depth from which the walk reads an object it had read before.
  size_t _repeatFrom = kNoRepeat;
  uint64_t _fresh = 0;
  uint64_t _repeated = 0;
};

}  // namespace jsbconv

// Logged report of the conversion layer.
#define JSB_CONV_REPORT(cx, function, ...) \
  jsb_report_logged((cx), JSB_CONVERSIONS_SOURCE, __LINE__, (function), __VA_ARGS__)
