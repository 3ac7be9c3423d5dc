// Chipmunk records: readers and makers of the value types.
#include "jsb_cp_records.h"

#include <cmath>

#include "jsb_chipmunk_auto.h"
#include "jsb_cstruct_class.h"
#include "jsb_report.h"

// Converts Chipmunk value types to script records and back. A reader turns the script value into
// an object, fetches its properties as doubles into a local array, then narrows or truncates them
// and writes the out value as its last step. The record makers fill plain objects from the same
// name tables, so both directions agree on names and order. Property reads and number conversion
// can run script (getters, valueOf), which is why objects and values are kept rooted throughout.
// The query info makers build on the vector maker and add the script object of the shape.
#define CP_REPORT(cx, function, message) jsb_report_logged((cx), __FILE__, __LINE__, (function), "%s", (message))

namespace {

// Vertex lists longer than this are refused (the array of vectors is made
// before the library sees it).
constexpr uint32_t kMaxVertexNumbers = 1u << 24;

// Numbers take the short path; anything else goes through ToNumber, which can run script and
// throw. The string "3" gives 3, undefined gives NaN.
bool readNumber(JSContext* cx, JS::HandleValue v, double* out) {
  if (v.isNumber()) {
    *out = v.toNumber();
    return true;
  }
  return JS::ToNumber(cx, v, out);
}

// The value as an object: false (silently) when the conversion throws; no
// object (null, undefined) is reported as "Not a valid JS object".
bool recordObject(JSContext* cx, JS::HandleValue v, JS::MutableHandleObject obj, const char* function) {
  // Primitives are wrapped, not refused: the number 5 passes here, and its missing "x" then reads
  // as undefined, that is NaN.
  if (!JS_ValueToObject(cx, v, obj)) return false;
  if (!obj) {
    CP_REPORT(cx, function, "Not a valid JS object");
    return false;
  }
  return true;
}

// Reads the named properties as numbers, stopping at the first failure.
template <size_t N>
bool readFields(JSContext* cx, JS::HandleObject obj, const char* const (&names)[N], double (&out)[N]) {
  // N comes from both arrays, so a name table and an output of different lengths do not compile. A
  // failure at the third name leaves the first two outputs written, hence the callers' local
  // arrays.
  JS::RootedValue value(cx);
  for (size_t i = 0; i < N; ++i) {
    if (!JS_GetProperty(cx, obj, names[i], &value) || !readNumber(cx, value, &out[i])) return false;
  }
  return true;
}

// The property is enumerable and writable, but script cannot delete it.
bool defineNumber(JSContext* cx, JS::HandleObject obj, const char* name, double value) {
  JS::RootedValue v(cx, jsb_make_double(value));
  return JS_DefineProperty(cx, obj, name, v, JSPROP_ENUMERATE | JSPROP_PERMANENT);
}

// Defines the fields in table order, which is also the order script enumerates them. A failure
// midway drops the partly filled object and gives undefined.
template <size_t N>
JS::Value makeRecord(JSContext* cx, const char* const (&names)[N], const double (&values)[N]) {
  JS::RootedObject obj(cx, JS_NewPlainObject(cx));
  if (!obj) return JS::UndefinedValue();
  for (size_t i = 0; i < N; ++i) {
    if (!defineNumber(cx, obj, names[i], values[i])) return JS::UndefinedValue();
  }
  return JS::ObjectValue(*obj);
}

// The position in each table is the index readers and makers use: f[0] is "x" and f[1] is "y".
// Reordering a table means reordering its users too.
const char* const kVect[] = {"x", "y"};
const char* const kBB[] = {"l", "b", "r", "t"};
const char* const kTransform[] = {"a", "b", "c", "d", "tx", "ty"};
const char* const kFilter[] = {"group", "categories", "mask"};

JS::Value shapeObject(JSContext* cx, cpShape* shape) {
  JSObject* obj = jsb_gen_cstruct_object(cx, shape, &jsb_cstruct_class_cp_Shape, jsb_cstruct_proto_cp_Shape);
  return obj ? JS::ObjectValue(*obj) : JS::NullValue();
}

// A failed definition is swallowed and its exception cleared, so a query info can lack a property
// and still be returned.
void defineValue(JSContext* cx, JS::HandleObject obj, const char* name, JS::HandleValue v) {
  if (!JS_DefineProperty(cx, obj, name, v, JSPROP_ENUMERATE | JSPROP_PERMANENT)) JS_ClearPendingException(cx);
}

}  // namespace

bool jsb_cp_read_float(JSContext* cx, JS::HandleValue v, cpFloat* out) {
  double d;
  if (!readNumber(cx, v, &d)) return false;
  *out = jsb_cp_narrow(d);
  return true;
}

bool jsval_to_cpVect(JSContext* cx, JS::HandleValue v, cpVect* out) {
  JS::RootedObject obj(cx);
  double f[2];
  // The order matters: readFields needs the non-null object that recordObject ensures.
  if (!recordObject(cx, v, &obj, "jsval_to_cpVect") || !readFields(cx, obj, kVect, f)) return false;
  *out = cpv(jsb_cp_narrow(f[0]), jsb_cp_narrow(f[1]));
  return true;
}

bool jsval_to_cpTransform(JSContext* cx, JS::HandleValue v, cpTransform* out) {
  JS::RootedObject obj(cx);
  double f[6];
  if (!recordObject(cx, v, &obj, "jsval_to_cpTransform") || !readFields(cx, obj, kTransform, f)) return false;
  for (double& d : f) d = jsb_cp_narrow(d);
  *out = cpTransformNew(f[0], f[1], f[2], f[3], f[4], f[5]);
  return true;
}

bool jsval_to_cpShapeFilter(JSContext* cx, JS::HandleValue v, cpShapeFilter* out) {
  JS::RootedObject obj(cx);
  double f[3];
  if (!recordObject(cx, v, &obj, "jsval_to_cpShapeFilter") || !readFields(cx, obj, kFilter, f)) return false;
  *out = cpShapeFilterNew(jsb_truncate_to_uint32(f[0]), jsb_truncate_to_uint32(f[1]), jsb_truncate_to_uint32(f[2]));
  return true;
}

// Walks the steps itself instead of using recordObject and readFields, so that each stage reports
// its own message.
bool jsval_to_cpBB(JSContext* cx, JS::HandleValue v, cpBB* out) {
  JS::RootedObject obj(cx);
  if (!JS_ValueToObject(cx, v, &obj)) {
    CP_REPORT(cx, "jsval_to_cpBB", "Error converting value to object");
    return false;
  }
  if (!obj) {
    CP_REPORT(cx, "jsval_to_cpBB", "Not a valid JS object");
    return false;
  }
  double f[4];
  JS::RootedValue value(cx);
  for (size_t i = 0; i < 4; ++i) {
    if (!JS_GetProperty(cx, obj, kBB[i], &value)) {
      CP_REPORT(cx, "jsval_to_cpBB", "Error obtaining point properties");
      return false;
    }
    if (!readNumber(cx, value, &f[i])) {
      CP_REPORT(cx, "jsval_to_cpBB", "Error converting value to numbers");
      return false;
    }
  }
  *out = cpBBNew(jsb_cp_narrow(f[0]), jsb_cp_narrow(f[1]), jsb_cp_narrow(f[2]), jsb_cp_narrow(f[3]));
  return true;
}

bool jsval_to_array_of_cpvect(JSContext* cx, JS::HandleValue v, std::vector<cpVect>* out) {
  const char* fn = "jsval_to_array_of_cpvect";
  JS::RootedObject obj(cx);
  if (!JS_ValueToObject(cx, v, &obj)) {
    CP_REPORT(cx, fn, "Error converting value to object");
    return false;
  }
  bool isArray = false;
  // The null test comes first because IsArrayObject needs an object.
  if (!obj || !JS::IsArrayObject(cx, obj, &isArray) || !isArray) {
    CP_REPORT(cx, fn, "Object must be an array");
    return false;
  }
  uint32_t length = 0;
  if (!JS::GetArrayLength(cx, obj, &length)) return false;
  // An odd length would write past the vectors: 3 numbers make 3 / 2 = 1 vector, and element 2
  // would go to verts[1].
  if (length % 2) {
    CP_REPORT(cx, fn, "Array lenght should be even");
    return false;
  }
  // Script can claim a huge length without storing elements, so this precedes the allocation. The
  // limit itself passes: 16777216 numbers, or 8388608 vectors.
  if (length > kMaxVertexNumbers) {
    CP_REPORT(cx, fn, "Array is too long");
    return false;
  }
  std::vector<cpVect> verts(length / 2);
  JS::RootedValue element(cx);
  // Element 4 becomes verts[2].x and element 5 verts[2].y. Reading an element can run script that
  // resizes the array; the length taken above still bounds the loop, and elements gone by then
  // read as undefined, so NaN.
  for (uint32_t i = 0; i < length; ++i) {
    double d;
    if (!JS_GetElement(cx, obj, i, &element) || !readNumber(cx, element, &d)) {
      CP_REPORT(cx, fn, "Error converting value to nsobject");
      return false;
    }
    (i % 2 ? verts[i / 2].y : verts[i / 2].x) = jsb_cp_narrow(d);
  }
  // Replaces whatever the caller's vector held; an empty array leaves it empty.
  out->swap(verts);
  return true;
}

JS::Value jsb_make_cpVect(JSContext* cx, cpVect v) {
  const double f[] = {jsb_cp_narrow(v.x), jsb_cp_narrow(v.y)};
  return makeRecord(cx, kVect, f);
}

JS::Value jsb_make_cpBB(JSContext* cx, cpBB bb) {
  const double f[] = {jsb_cp_narrow(bb.l), jsb_cp_narrow(bb.b), jsb_cp_narrow(bb.r), jsb_cp_narrow(bb.t)};
  return makeRecord(cx, kBB, f);
}

JS::Value jsb_make_cpTransform(JSContext* cx, cpTransform t) {
  const double f[] = {jsb_cp_narrow(t.a), jsb_cp_narrow(t.b),  jsb_cp_narrow(t.c),
                      jsb_cp_narrow(t.d), jsb_cp_narrow(t.tx), jsb_cp_narrow(t.ty)};
  return makeRecord(cx, kTransform, f);
}

JS::Value jsb_make_cpShapeFilter(JSContext* cx, cpShapeFilter filter) {
  // Integers are not narrowed: single precision would turn a mask of 4294967295 into 4294967296,
  // while a double holds 32-bit values exactly.
  const double f[] = {static_cast<double>(filter.group), static_cast<double>(filter.categories),
                      static_cast<double>(filter.mask)};
  return makeRecord(cx, kFilter, f);
}

JS::Value jsb_make_cpPointQueryInfo(JSContext* cx, const cpPointQueryInfo& info) {
  JS::RootedObject obj(cx, JS_NewPlainObject(cx));
  if (!obj) return JS::UndefinedValue();
  // Each part is rooted as it is made, since making the next one can trigger a collection.
  JS::RootedValue shape(cx, shapeObject(cx, const_cast<cpShape*>(info.shape)));
  JS::RootedValue point(cx, jsb_make_cpVect(cx, info.point));
  JS::RootedValue distance(cx, jsb_cp_make_float(info.distance));
  JS::RootedValue gradient(cx, jsb_make_cpVect(cx, info.gradient));
  defineValue(cx, obj, "shape", shape);
  defineValue(cx, obj, "point", point);
  defineValue(cx, obj, "distance", distance);
  defineValue(cx, obj, "gradient", gradient);
  // "p" and "point" are the same object, so a script writing info.p.x also changes info.point.x.
  // "d" is a plain number, independent of "distance" once set.
  defineValue(cx, obj, "p", point);
  defineValue(cx, obj, "d", distance);
  return JS::ObjectValue(*obj);
}

JS::Value jsb_make_cpSegmentQueryInfo(JSContext* cx, const cpSegmentQueryInfo& info) {
  JS::RootedObject obj(cx, JS_NewPlainObject(cx));
  if (!obj) return JS::UndefinedValue();
  JS::RootedValue shape(cx, shapeObject(cx, const_cast<cpShape*>(info.shape)));
  JS::RootedValue point(cx, jsb_make_cpVect(cx, info.point));
  JS::RootedValue normal(cx, jsb_make_cpVect(cx, info.normal));
  JS::RootedValue alpha(cx, jsb_cp_make_float(info.alpha));
  defineValue(cx, obj, "shape", shape);
  defineValue(cx, obj, "point", point);
  defineValue(cx, obj, "normal", normal);
  defineValue(cx, obj, "alpha", alpha);
  // As above, "p" and "n" share their objects with "point" and "normal", while "t" is a separate
  // copy of the alpha number.
  defineValue(cx, obj, "p", point);
  defineValue(cx, obj, "n", normal);
  defineValue(cx, obj, "t", alpha);
  return JS::ObjectValue(*obj);
}

#undef CP_REPORT
