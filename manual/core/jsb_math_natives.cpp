// Point arithmetic on cc and the 3D helpers on cc.math: each native reads its
// records, runs one engine operation in single precision and hands back a
// new record. See jsb_math_natives.h.
#include "jsb_math_natives.h"

#include <array>
#include <string>
#include <tuple>
#include <utility>

#include "cocos2d_specifics.h"
#include "jsb_generated_support.h"
#include "math/CCRay.h"
#include "renderer/ccGLStateCache.h"

using cocos2d::Mat4;
using cocos2d::OBB;
using cocos2d::Quaternion;
using cocos2d::Ray;
using cocos2d::Vec2;
using cocos2d::Vec3;
using cocos2d::Vec4;

namespace {

// Argument kinds with their readers.
struct LoosePoint {  // NaN components accepted
  // Wrapped instead of a bare Vec2 so that the parameter type of a compute function selects the
  // reader by overload. Changing LoosePoint to StrictPoint in a signature is enough to change how
  // NaN is treated.
  Vec2 v;
};
struct StrictPoint {  // NaN components refused
  Vec2 v;
};
// Has its own type so that a plain number goes through the overload set like the records do.
struct Factor {  // ToNumber, NaN accepted
  float v = 0;
};
// Kept apart from Factor because a bit mask must be read as an integer; a float holds only 24
// significant bits.
struct Flags {
  uint32_t v = 0;
};

// The readers share one shape, true on success, so readAndCompute can call them without knowing
// the kind. A new argument kind needs an overload here and a default constructor, since the tuple
// builds its elements before reading them.
bool readArg(JSContext* cx, JS::HandleValue v, LoosePoint* out) { return jsb_read_point(cx, v, &out->v); }
bool readArg(JSContext* cx, JS::HandleValue v, StrictPoint* out) { return jsb_read_vec2(cx, v, &out->v); }
// The conversion answers with a code where 0 means success, hence the comparison.
bool readArg(JSContext* cx, JS::HandleValue v, Factor* out) { return jsb_gen_float_nan(cx, v, out->v) == 0; }
bool readArg(JSContext* cx, JS::HandleValue v, Flags* out) { return jsb_read_uint32(cx, v, &out->v); }
bool readArg(JSContext* cx, JS::HandleValue v, Vec3* out) { return jsb_read_vec3(cx, v, out); }
bool readArg(JSContext* cx, JS::HandleValue v, Vec4* out) { return jsb_read_vec4(cx, v, out); }
bool readArg(JSContext* cx, JS::HandleValue v, Quaternion* out) { return jsb_read_quaternion(cx, v, out); }
bool readArg(JSContext* cx, JS::HandleValue v, Mat4* out) { return jsb_read_matrix(cx, v, out); }
bool readArg(JSContext* cx, JS::HandleValue v, OBB* out) { return jsb_read_obb(cx, v, out); }
bool readArg(JSContext* cx, JS::HandleValue v, Ray* out) { return jsb_read_ray(cx, v, out); }

// Result kinds with their makers; false when the result cannot be made.
using Corners = std::array<Vec3, 8>;
// Stands in for void, which could not be passed on to makeResult as a value.
struct Nothing {};

bool makeResult(JSContext* cx, const Vec2& r, JS::MutableHandleValue out) {
  out.set(jsb_make_point(cx, r));
  return true;
}
// Single precision shows in the result: the dot product of {x: 0.1, y: 0} and {x: 1, y: 0} reaches
// script as 0.10000000149011612.
bool makeResult(JSContext*, float r, JS::MutableHandleValue out) {
  out.set(jsb_make_double(r));
  return true;
}
bool makeResult(JSContext*, bool r, JS::MutableHandleValue out) {
  out.setBoolean(r);
  return true;
}
bool makeResult(JSContext*, Nothing, JS::MutableHandleValue out) {
  out.setUndefined();
  return true;
}
bool makeResult(JSContext* cx, const Vec3& r, JS::MutableHandleValue out) {
  out.set(jsb_make_vec3(cx, r));
  return true;
}
bool makeResult(JSContext* cx, const Vec4& r, JS::MutableHandleValue out) {
  out.set(jsb_make_vec4(cx, r));
  return true;
}
bool makeResult(JSContext* cx, const Quaternion& r, JS::MutableHandleValue out) {
  out.set(jsb_make_quaternion(cx, r));
  return true;
}
bool makeResult(JSContext* cx, const Mat4& r, JS::MutableHandleValue out) {
  out.set(jsb_make_matrix(cx, r));
  return true;
}
bool makeResult(JSContext* cx, const Corners& r, JS::MutableHandleValue out) {
  // The array and the current corner stay rooted through the loop, because making each record or
  // storing an element may trigger a collection.
  JS::RootedObject array(cx, JS::NewArrayObject(cx, r.size()));
  if (!array) return false;
  JS::RootedValue corner(cx);
  for (uint32_t i = 0; i < r.size(); ++i) {
    corner = jsb_make_vec3(cx, r[i]);
    if (!JS_SetElement(cx, array, i, corner)) return false;
  }
  out.setObject(*array);
  return true;
}

template <class R, class... A, size_t... I>
bool readAndCompute(JSContext* cx, const JS::CallArgs& args, const char* native, R (*compute)(const A&...),
                    std::index_sequence<I...>) {
  std::tuple<A...> values;
  bool ok = true;
  // Every argument is read, even after one has failed.
  ((ok = readArg(cx, args[I], &std::get<I>(values)) && ok), ...);
  // Compute runs only after all reads succeeded, so a refused argument cannot cause a side effect
  // such as the GL call below.
  if (ok) ok = makeResult(cx, compute(std::get<I>(values)...), args.rval());
  return ok || jsb_gen_bad_args_bare(cx, JSB_GEN_SITE(native));
}

// The common steps: the count (exact, or at least the parameters when
// `reported` names the count the message gives), then readAndCompute.
template <class R, class... A>
bool mathNative(JSContext* cx, unsigned argc, JS::Value* vp, const char* native, R (*compute)(const A&...),
                unsigned reported = 0) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  constexpr unsigned n = sizeof...(A);
  // Checked before any argument is read. With `reported` 0, a two-parameter native refuses 1 or 3
  // arguments. With `reported` 3 and two parameters, 1 argument is refused with a message naming
  // 3, while 2 or more pass and the extras are ignored.
  if (reported ? argc < n : argc != n) return jsb_gen_argc_plain(cx, argc, reported ? reported : n);
  return readAndCompute(cx, args, native, compute, std::index_sequence_for<A...>());
}

}  // namespace

// The native's name serves as both the function and the text in its reports. The variadic part
// carries the compute function and, for some natives, the reported count. The unary plus on each
// lambda is needed: it yields a function pointer, from which the template can deduce R and A; a
// closure type would not match.
#define JSB_MATH_NATIVE(name, ...)                                       \
  bool name(JSContext* cx, unsigned argc, JS::Value* vp) {               \
    return mathNative(cx, argc, vp, #name, __VA_ARGS__);                 \
  }

// Point functions on cc.
JSB_MATH_NATIVE(js_cocos2dx_ccpAdd, +[](const LoosePoint& a, const LoosePoint& b) { return a.v + b.v; })
JSB_MATH_NATIVE(js_cocos2dx_ccpSub, +[](const LoosePoint& a, const LoosePoint& b) { return a.v - b.v; })
JSB_MATH_NATIVE(js_cocos2dx_ccpNeg, +[](const LoosePoint& a) { return -a.v; })
JSB_MATH_NATIVE(js_cocos2dx_ccpMult, +[](const LoosePoint& a, const Factor& f) { return a.v * f.v; })
JSB_MATH_NATIVE(js_cocos2dx_ccpMidpoint, +[](const LoosePoint& a, const LoosePoint& b) { return a.v.getMidpoint(b.v); })
JSB_MATH_NATIVE(js_cocos2dx_ccpDot, +[](const LoosePoint& a, const LoosePoint& b) { return a.v.x * b.v.x + a.v.y * b.v.y; })
JSB_MATH_NATIVE(js_cocos2dx_ccpCross, +[](const LoosePoint& a, const LoosePoint& b) { return a.v.x * b.v.y - a.v.y * b.v.x; })
JSB_MATH_NATIVE(js_cocos2dx_ccpPerp, +[](const LoosePoint& a) { return a.v.getPerp(); })
JSB_MATH_NATIVE(js_cocos2dx_ccpRPerp, +[](const LoosePoint& a) { return a.v.getRPerp(); })
JSB_MATH_NATIVE(js_cocos2dx_ccpProject, +[](const LoosePoint& a, const LoosePoint& b) { return a.v.project(b.v); })
JSB_MATH_NATIVE(js_cocos2dx_ccpRotate, +[](const LoosePoint& a, const LoosePoint& b) { return a.v.rotate(b.v); })
JSB_MATH_NATIVE(js_cocos2dx_ccpNormalize, +[](const StrictPoint& a) { return a.v.getNormalized(); })
JSB_MATH_NATIVE(js_cocos2dx_ccpClamp, +[](const LoosePoint& a, const LoosePoint& min, const LoosePoint& max) {
  // Clamps each component on its own: {5, -2} between {0, 0} and {3, 3} gives {3, 0}.
  return a.v.getClampPoint(min.v, max.v);
})
JSB_MATH_NATIVE(js_cocos2dx_ccpLengthSQ, +[](const LoosePoint& a) { return a.v.x * a.v.x + a.v.y * a.v.y; })
JSB_MATH_NATIVE(js_cocos2dx_ccpLength, +[](const LoosePoint& a) { return a.v.getLength(); })
JSB_MATH_NATIVE(js_cocos2dx_ccpDistanceSQ, +[](const LoosePoint& a, const LoosePoint& b) { return a.v.getDistanceSq(b.v); })
JSB_MATH_NATIVE(js_cocos2dx_ccpDistance, +[](const LoosePoint& a, const LoosePoint& b) { return a.v.getDistance(b.v); })
JSB_MATH_NATIVE(js_cocos2dx_ccGLEnableVertexAttribs, +[](const Flags& flags) {
  // The mask is the whole wanted state, one bit per attribute index: 5 enables attributes 0 and 2
  // and disables the others.
  cocos2d::GL::enableVertexAttribs(flags.v);
  return Nothing{};
})

// 3D helpers on cc.math.
JSB_MATH_NATIVE(js_cocos2dx_ccmat4CreateRotation, +[](const Quaternion& q) {
  Mat4 m;
  Mat4::createRotation(q, &m);
  return m;
})
JSB_MATH_NATIVE(js_cocos2dx_ccmat4CreateTranslation, +[](const Vec3& t) {
  Mat4 m;
  Mat4::createTranslation(t, &m);
  return m;
})
JSB_MATH_NATIVE(js_cocos2dx_ccmat4GetInversed, +[](const Mat4& m) { return m.getInversed(); })
JSB_MATH_NATIVE(js_cocos2dx_ccmat4Multiply, +[](const Mat4& a, const Mat4& b) { return a * b; })
JSB_MATH_NATIVE(js_cocos2dx_ccmat4MultiplyVec3, +[](const Mat4& m, const Vec3& v) {
  // The Vec3 form takes w as 0, so translation has no effect: a matrix that moves by (10, 0, 0)
  // leaves (1, 2, 3) unchanged.
  Vec3 r;
  m.transformVector(v, &r);
  return r;
})
JSB_MATH_NATIVE(js_cocos2dx_ccmat4TransformPoint, +[](const Mat4& m, const Vec3& v) {
  Vec3 r;
  // Here w is 1, so the same matrix turns (1, 2, 3) into (11, 2, 3). The result is not divided by
  // w.
  m.transformVector(v.x, v.y, v.z, 1.0f, &r);
  return r;
}, 3)
JSB_MATH_NATIVE(js_cocos2dx_ccmat4TransformVector, +[](const Mat4& m, const Vec4& v) {
  // The caller's own w decides whether translation applies, and all four components are returned.
  Vec4 r;
  m.transformVector(v, &r);
  return r;
}, 3)
JSB_MATH_NATIVE(js_cocos2dx_ccquatMultiply, +[](const Quaternion& a, const Quaternion& b) { return a * b; })
JSB_MATH_NATIVE(js_cocos2dx_ccobbGetCorners, +[](const OBB& box) {
  // getCorners writes eight vertices through the bare pointer, so the size of Corners must not
  // shrink.
  Corners corners;
  box.getCorners(corners.data());
  return corners;
})
JSB_MATH_NATIVE(js_cocos2dx_ccobbIntersects, +[](const OBB& a, const OBB& b) { return a.intersects(b); })
JSB_MATH_NATIVE(js_cocos2dx_ccrayIntersectsObb, +[](const Ray& ray, const OBB& box) { return ray.intersects(box); })

#undef JSB_MATH_NATIVE
