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

// Handles of the handle API: a live structure of the registry of the kind
// the parameter needs (`Check` the shape or joint type), else the argument
// fails; results are the structures' ids.
#include "jsb_cp_registry.h"

template <class T, JsbCpKind K, auto Check>
struct JsbCpHandle {
  T* ptr = nullptr;
  JsbCpHandle() = default;
  JsbCpHandle(T* p) : ptr(p) {}  // results
  operator T*() const { return ptr; }
};
template <class T, JsbCpKind K, auto Check>
struct JsbKind<JsbCpHandle<T, K, Check>> {
  static bool read(JSContext* cx, JS::HandleValue v, JsbCpHandle<T, K, Check>* out) {
    int32_t id = 0;
    if (!jsb_read_int32_copy(cx, v, &id)) return false;
    JsbCpKind kind = JsbCpKind::None;
    auto* structure = static_cast<T*>(jsb_cp_structure(id, &kind));
    if (!structure || kind != K || !Check(structure)) return false;
    out->ptr = structure;
    return true;
  }
  static JS::Value make(JSContext*, const JsbCpHandle<T, K, Check>& h) { return JS::Int32Value(jsb_cp_id(h.ptr, K)); }
};

template <class T>
inline bool jsb_cp_any(const T*) { return true; }
bool jsb_cp_is_circle(const cpShape* shape);
bool jsb_cp_is_segment(const cpShape* shape);
bool jsb_cp_is_poly(const cpShape* shape);

using JsbCpSpaceHandle = JsbCpHandle<cpSpace, JsbCpKind::Space, jsb_cp_any<cpSpace>>;
using JsbCpBodyHandle = JsbCpHandle<cpBody, JsbCpKind::Body, jsb_cp_any<cpBody>>;
using JsbCpShapeHandle = JsbCpHandle<cpShape, JsbCpKind::Shape, jsb_cp_any<cpShape>>;
using JsbCpCircleHandle = JsbCpHandle<cpShape, JsbCpKind::Shape, jsb_cp_is_circle>;
using JsbCpSegmentHandle = JsbCpHandle<cpShape, JsbCpKind::Shape, jsb_cp_is_segment>;
using JsbCpPolyHandle = JsbCpHandle<cpShape, JsbCpKind::Shape, jsb_cp_is_poly>;
using JsbCpConstraintHandle = JsbCpHandle<cpConstraint, JsbCpKind::Constraint, jsb_cp_any<cpConstraint>>;
using JsbCpPinHandle = JsbCpHandle<cpConstraint, JsbCpKind::Constraint, cpConstraintIsPinJoint>;
using JsbCpSlideHandle = JsbCpHandle<cpConstraint, JsbCpKind::Constraint, cpConstraintIsSlideJoint>;
using JsbCpPivotHandle = JsbCpHandle<cpConstraint, JsbCpKind::Constraint, cpConstraintIsPivotJoint>;
using JsbCpGrooveHandle = JsbCpHandle<cpConstraint, JsbCpKind::Constraint, cpConstraintIsGrooveJoint>;
using JsbCpDampedSpringHandle = JsbCpHandle<cpConstraint, JsbCpKind::Constraint, cpConstraintIsDampedSpring>;
using JsbCpDampedRotaryHandle = JsbCpHandle<cpConstraint, JsbCpKind::Constraint, cpConstraintIsDampedRotarySpring>;
using JsbCpRotaryLimitHandle = JsbCpHandle<cpConstraint, JsbCpKind::Constraint, cpConstraintIsRotaryLimitJoint>;
using JsbCpRatchetHandle = JsbCpHandle<cpConstraint, JsbCpKind::Constraint, cpConstraintIsRatchetJoint>;
using JsbCpGearHandle = JsbCpHandle<cpConstraint, JsbCpKind::Constraint, cpConstraintIsGearJoint>;
using JsbCpMotorHandle = JsbCpHandle<cpConstraint, JsbCpKind::Constraint, cpConstraintIsSimpleMotor>;
using JsbCpArbiterHandle = JsbCpHandle<cpArbiter, JsbCpKind::Arbiter, jsb_cp_any<cpArbiter>>;
