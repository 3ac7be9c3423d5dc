#pragma once
// Chipmunk's value types as script records, and the kinds that carry them
// through generated natives.
//
// Records are plain objects ("x", "y"; "l", "b", "r", "t"; "a", "b", "c",
// "d", "tx", "ty"; "group", "categories", "mask"). The library computes in
// double precision; every floating value crossing the boundary, either way,
// is narrowed to single precision, so scripts see the values of a
// single-precision build (0.1 reads back as 0.10000000149011612).
#include <chipmunk/chipmunk.h>
#include <jsapi.h>

#include <vector>

#include "jsb_generated_support.h"

// A number narrowed to single precision (any value through ToNumber; NaN
// kept).
bool jsb_cp_read_float(JSContext* cx, JS::HandleValue v, cpFloat* out);
// (The empty asm keeps the round trip: GCC 12 drops pairs of them when it
// vectorizes two neighbouring narrowings, as in a vector's x and y.)
inline cpFloat jsb_cp_narrow(cpFloat d) {
  float f = static_cast<float>(d);
  asm("" : "+x"(f));
  return f;
}
inline JS::Value jsb_cp_make_float(cpFloat d) { return jsb_make_double(jsb_cp_narrow(d)); }

// Readers: out values are written only on success.
bool jsval_to_cpVect(JSContext* cx, JS::HandleValue v, cpVect* out);
bool jsval_to_cpBB(JSContext* cx, JS::HandleValue v, cpBB* out);
bool jsval_to_cpTransform(JSContext* cx, JS::HandleValue v, cpTransform* out);
bool jsval_to_cpShapeFilter(JSContext* cx, JS::HandleValue v, cpShapeFilter* out);
// A flat array x0, y0, x1, y1, ... of even length into vectors.
bool jsval_to_array_of_cpvect(JSContext* cx, JS::HandleValue v, std::vector<cpVect>* out);

// Makers: undefined when the record cannot be made.
JS::Value jsb_make_cpVect(JSContext* cx, cpVect v);
JS::Value jsb_make_cpBB(JSContext* cx, cpBB bb);
JS::Value jsb_make_cpTransform(JSContext* cx, cpTransform t);
JS::Value jsb_make_cpShapeFilter(JSContext* cx, cpShapeFilter f);
JS::Value jsb_make_cpPointQueryInfo(JSContext* cx, const cpPointQueryInfo& info);
JS::Value jsb_make_cpSegmentQueryInfo(JSContext* cx, const cpSegmentQueryInfo& info);

// Kinds (tools/generator/jsbgen/kinds.py): `cpfloat` numbers, `cpbool`
// booleans (ToBoolean in; out, the byte as an integer: 0 and 1, or a flag as stored) and the records.
struct JsbCpFloat {
  cpFloat value = 0;
  JsbCpFloat() = default;
  JsbCpFloat(cpFloat v) : value(v) {}  // results
  operator cpFloat() const { return value; }
};
struct JsbCpBool {
  cpBool value = 0;
  JsbCpBool() = default;
  JsbCpBool(cpBool v) : value(v) {}
  operator cpBool() const { return value; }
};
template <>
struct JsbKind<JsbCpFloat> {
  static bool read(JSContext* cx, JS::HandleValue v, JsbCpFloat* out) { return jsb_cp_read_float(cx, v, &out->value); }
  static JS::Value make(JSContext*, const JsbCpFloat& v) { return jsb_cp_make_float(v.value); }
};
template <>
struct JsbKind<JsbCpBool> {
  static bool read(JSContext*, JS::HandleValue v, JsbCpBool* out) {
    out->value = JS::ToBoolean(v) ? 1 : 0;
    return true;
  }
  static JS::Value make(JSContext*, const JsbCpBool& v) { return JS::Int32Value(v.value); }
};
JSB_KIND(cpVect, jsval_to_cpVect, jsb_make_cpVect);
JSB_KIND(cpBB, jsval_to_cpBB, jsb_make_cpBB);
JSB_KIND(cpTransform, jsval_to_cpTransform, jsb_make_cpTransform);
JSB_KIND(cpShapeFilter, jsval_to_cpShapeFilter, jsb_make_cpShapeFilter);
