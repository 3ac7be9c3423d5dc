#pragma once
// The shared templates that every generated native calls (the generator in
// tools/generator emits natives that are short sequences of these calls).
//
// Shape of a generated native: the receiver is found and checked first, then
// the argument count, then every argument is converted; one failed
// conversion of a single-signature native does not stop the later ones, and
// one "Error processing arguments" is reported after the last. An object
// argument whose script object has no engine object of the expected class
// ends the native at once with the bare "Invalid Native Object".
//
// Argument readers return 0 on success, JSB_GEN_BAD when the value cannot be
// converted, and (object readers only) JSB_GEN_STOP once they have reported
// and the native must return false at once.
//
// Receivers and object arguments are checked against the expected engine
// class: a reference-counted native must be an instance of it (checked with
// the run-time type information of the native), and any other native must
// belong to a script object of exactly the class registered for it. A
// native of the wrong class is refused like a missing one.
#include <js/Array.h>
#include <jsapi.h>
#include <sys/types.h>

#include <cmath>
#include <cstdint>
#include <new>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "base/CCRef.h"
#include "base/CCValue.h"
#include "base/CCVector.h"
#include "base/ccTypes.h"
#include "cocos2d_specifics.h"
#include "js_manual_conversions.h"
#include "jsb_class.h"
#include "jsb_made_native.h"
#include "jsb_proxy.h"
#include "jsb_templates.h"
#include "jsb_type_registry.h"
#include "math/CCMath.h"

// Where a failure is reported from: the native's name and the generated
// source line of the failing check (each check has its own line).
struct JsbGenSite {
  const char* native;
  const char* file;
  int line;
};
#define JSB_GEN_SITE(name) JsbGenSite{name, __FILE__, __LINE__}

// The receiver of an instance member, as its check= function gets it (before
// the converted values).
template <class T>
struct JsbGenReceiver {
  T* object;
};
template <class T>
inline JsbGenReceiver<T> jsb_gen_receiver(T* object) {
  return {object};
}

enum : int { JSB_GEN_BAD = 1, JSB_GEN_STOP = 2 };

// The constructor of the classes that scripts may not construct: fails
// without any report, so `new` stops the running script silently.
bool js_cocos2dx_constructor_unavailable(JSContext* cx, unsigned argc, JS::Value* vp);

// ---------------------------------------------------------------------------
// Reports. Each returns false (the native's result).

// Instance natives: count in [lo, hi], else the plain "<native> : wrong
// number of arguments: %d, was expecting %d" with the count and lo.
bool jsb_gen_argc_report(JSContext* cx, unsigned argc, unsigned lo, const char* native);
inline bool jsb_gen_argc(JSContext* cx, unsigned argc, unsigned lo, unsigned hi, const char* native) {
  return (argc >= lo && argc <= hi) || jsb_gen_argc_report(cx, argc, lo, native);
}
// Static natives: the plain "<native> : wrong number of arguments".
bool jsb_gen_no_match(JSContext* cx, const char* native);
inline bool jsb_gen_argc_static(JSContext* cx, unsigned argc, unsigned lo, unsigned hi, const char* native) {
  return (argc >= lo && argc <= hi) || jsb_gen_no_match(cx, native);
}
// Logged "<native> : Error processing arguments".
bool jsb_gen_bad_args(JSContext* cx, const JsbGenSite& site);
// Logged "<native> : Invalid Native Object".
bool jsb_gen_invalid_this(JSContext* cx, const JsbGenSite& site);
// Logged bare "Invalid Native Object".
bool jsb_gen_invalid_object(JSContext* cx, const JsbGenSite& site);
// Between the signatures of an overloaded native: a conversion that threw
// does not leave its exception behind for the next signature.
inline void jsb_gen_next_signature(JSContext* cx) {
  if (JS_IsExceptionPending(cx)) JS_ClearPendingException(cx);
}

// ---------------------------------------------------------------------------
// The engine objects one native call works on.
//
// Converting an argument can run script (a `valueOf`, a getter, a proxy
// trap), and that script can drop the last reference to the receiver or to
// an object argument already read, or relink the receiver to another native.
// Every native therefore holds the reference-counted objects it took for the
// length of the call; a receiver without reference counting is looked up
// again once the arguments are converted (`jsb_gen_this_still`). The holds
// end as holds of one call (`Ref::endCallHold`): a call that lets
// nothing go makes no suspects of loops of holds, however many objects a
// script moves each frame.
class JsbCallHolds {
 public:
  JsbCallHolds() = default;
  JsbCallHolds(const JsbCallHolds&) = delete;
  JsbCallHolds& operator=(const JsbCallHolds&) = delete;
  ~JsbCallHolds() {
    for (unsigned i = 0; i < _count; ++i) _held[i]->endCallHold();
    if (_more) releaseMore();
  }
  void hold(cocos2d::Ref* ref) {
    if (!ref) return;
    ref->retain();
    if (_count < kInline) {
      _held[_count++] = ref;
    } else {
      holdMore(ref);
    }
  }

 private:
  // Natives take at most a few objects; a longer list spills to the heap.
  static constexpr unsigned kInline = 6;
  void holdMore(cocos2d::Ref* ref);
  void releaseMore();
  cocos2d::Ref* _held[kInline];
  unsigned _count = 0;
  std::vector<cocos2d::Ref*>* _more = nullptr;
};

// One reference-counted native held for the length of a call (released
// when the holder goes out of scope). A null pointer, or a native that is
// not reference counted, holds nothing. Single-signature generated natives
// hold their receiver and each object argument this way, right where it is
// taken. It ends as JsbCallHolds' holds do.
class JsbHold {
 public:
  template <class T>
  explicit JsbHold(T* native) {
    if constexpr (std::is_base_of_v<cocos2d::Ref, T>) {
      _ref = native;
      if (_ref) _ref->retain();
    }
  }
  JsbHold(const JsbHold&) = delete;
  JsbHold& operator=(const JsbHold&) = delete;
  ~JsbHold() {
    if (_ref) _ref->endCallHold();
  }

 private:
  cocos2d::Ref* _ref = nullptr;
};

// The references of an engine vector that a native fills for the length of
// its call (an argument read from a script array, the parts a factory
// takes), ended as JsbCallHolds' holds end when the holder (declared right
// after the vector) goes out of scope. The vector keeps its type, so the
// engine's overloads and the natives' checks see it as they would.
template <class T>
class JsbVectorHold {
 public:
  explicit JsbVectorHold(cocos2d::Vector<T*>& list) : _list(list) {}
  JsbVectorHold(const JsbVectorHold&) = delete;
  JsbVectorHold& operator=(const JsbVectorHold&) = delete;
  ~JsbVectorHold() { _list.clearCallHolds(); }

 private:
  cocos2d::Vector<T*>& _list;
};

// ---------------------------------------------------------------------------
// Engine objects behind script objects.

// A reference-counted native of a class derived from T, or of another class:
// the run-time type information decides (the exact class was tried inline).
template <class T>
T* jsb_gen_ref_as_derived(cocos2d::Ref* ref) {
  return dynamic_cast<T*>(ref);
}

// The native of `obj` as T, or null (no object, no native, or a native of
// another class). A native of exactly class T (the common case) is found
// inline, without a call.
void* jsb_gen_native_of_other(JSObject* obj, const char* typeName);
template <class T>
JSB_HOT_INLINE T* jsb_gen_native_as(JSObject* obj) {
  ProxyRecord* record = jsb_find_proxy_by_jsobject(obj);
  if (!record) return nullptr;
  if constexpr (std::is_base_of_v<cocos2d::Ref, T>) {
    cocos2d::Ref* ref = record->ref();
    if (!ref) return nullptr;
    // The same type_info object is the same class; anything else (another
    // class, or the same class's type_info seen at another address) takes
    // the full check.
    if (&typeid(*ref) == &typeid(T)) return static_cast<T*>(ref);
    return jsb_gen_ref_as_derived<T>(ref);
  } else {
    return static_cast<T*>(jsb_gen_native_of_other(obj, jsb_native_type_name<T>()));
  }
}

// The receiver as T, or null (the caller reports).
template <class T>
JSB_HOT_INLINE T* jsb_gen_this(const JS::CallArgs& args) {
  return args.thisv().isObject() ? jsb_gen_native_as<T>(&args.thisv().toObject()) : nullptr;
}

// The receiver as T, held for the call when it is reference counted.
template <class T>
inline T* jsb_gen_this(const JS::CallArgs& args, JsbCallHolds& holds) {
  T* native = jsb_gen_this<T>(args);
  if constexpr (std::is_base_of_v<cocos2d::Ref, T>) holds.hold(native);
  return native;
}

// After the arguments are converted: whether `this` still has the native the
// call started with (script run by a conversion can unlink or free a native
// that is not reference counted).
template <class T>
inline bool jsb_gen_this_still(const JS::CallArgs& args, T* before) {
  return jsb_gen_this<T>(args) == before;
}

// Object argument: null gives a null pointer; an object gives its native;
// an object without a native of the class gives JSB_GEN_STOP (the caller
// reports "Invalid Native Object" and ends the native).
template <class T>
JSB_HOT_INLINE int jsb_gen_object(JSContext* cx, JS::HandleValue v, T*& out) {
  if (v.isNull()) {
    out = nullptr;
    return 0;
  }
  if (!v.isObject()) return JSB_GEN_BAD;
  T* native = jsb_gen_native_as<T>(&v.toObject());
  if (!native) return JSB_GEN_STOP;
  out = native;
  return 0;
}

// The same, holding a reference-counted native for the call.
template <class T>
inline int jsb_gen_object(JSContext* cx, JS::HandleValue v, T*& out, JsbCallHolds& holds) {
  int r = jsb_gen_object(cx, v, out);
  if constexpr (std::is_base_of_v<cocos2d::Ref, T>) {
    if (r == 0) holds.hold(out);
  }
  return r;
}

// Array of engine objects into an engine vector (elements without a native
// of the class are skipped).
template <class T>
inline int jsb_gen_vector(JSContext* cx, JS::HandleValue v, cocos2d::Vector<T*>& out) {
  return jsb_js_array_to_vector<T>(cx, v, &out) ? 0 : JSB_GEN_BAD;
}

// ---------------------------------------------------------------------------
// Kinds: one trait per C++ type that a description's kind word stands for
// (the word -> type table is tools/generator/jsbgen/kinds.py). A trait has
//   static bool read(JSContext*, JS::HandleValue, T* out)  false when the value cannot be converted
//   static JS::Value make(JSContext*, const T&)             the script value of a result
// whose bodies are the layer's conversion functions. A kind that is only a
// parameter (or only a result) needs only that half. Generated natives
// reach them through jsb_gen_read<T> and jsb_gen_ret<T>.
template <class T>
struct JsbKind;

// The common shape: an existing reader and maker.
#define JSB_KIND(type, reader, maker)                                                             \
  template <>                                                                                     \
  struct JsbKind<type> {                                                                          \
    static bool read(JSContext* cx, JS::HandleValue v, type* out) { return reader(cx, v, out); }  \
    static JS::Value make(JSContext* cx, const type& v) { return maker(cx, v); }                  \
  }

// ToBoolean; never fails.
template <>
struct JsbKind<bool> {
  static bool read(JSContext*, JS::HandleValue v, bool* out) {
    *out = JS::ToBoolean(v);
    return true;
  }
  static JS::Value make(JSContext*, bool v) { return JS::BooleanValue(v); }
};
// Numbers: a number as it is, anything else through ToNumber; NaN fails.
// Results are always held as doubles, NaN in canonical form.
template <>
struct JsbKind<double> {
  JSB_HOT_INLINE static bool read(JSContext* cx, JS::HandleValue v, double* out) {
    double d;
    if (v.isNumber()) {
      d = v.toNumber();
    } else if (!JS::ToNumber(cx, v, &d)) {
      return false;
    }
    if (std::isnan(d)) return false;
    *out = d;
    return true;
  }
  static JS::Value make(JSContext*, double v) { return jsb_make_double(v); }
};
template <>
struct JsbKind<float> {
  JSB_HOT_INLINE static bool read(JSContext* cx, JS::HandleValue v, float* out) {
    double d = 0;
    if (!JsbKind<double>::read(cx, v, &d)) return false;
    *out = static_cast<float>(d);
    return true;
  }
  static JS::Value make(JSContext*, float v) { return jsb_make_double(v); }
};
template <>
struct JsbKind<int32_t> {
  JSB_HOT_INLINE static bool read(JSContext* cx, JS::HandleValue v, int32_t* out) {
    if (v.isInt32()) {
      *out = v.toInt32();
      return true;
    }
    return jsb_read_int32(cx, v, out);
  }
  static JS::Value make(JSContext*, int32_t v) { return JS::Int32Value(v); }
};
template <>
struct JsbKind<uint32_t> {
  static bool read(JSContext* cx, JS::HandleValue v, uint32_t* out) { return jsb_read_uint32(cx, v, out); }
  static JS::Value make(JSContext*, uint32_t v) { return jsb_make_uint32(v); }
};
template <>
struct JsbKind<uint16_t> {
  static bool read(JSContext* cx, JS::HandleValue v, uint16_t* out) { return jsb_read_uint16(cx, v, out); }
  static JS::Value make(JSContext*, uint16_t v) { return jsb_make_uint32(v); }
};
// ssize_t is long here: one trait serves the ssize and long kinds.
static_assert(std::is_same_v<ssize_t, long>, "the ssize and long kinds share one trait");
JSB_KIND(ssize_t, jsb_read_ssize, jsb_make_long);
JSB_KIND(std::string, jsb_read_std_string, jsb_make_std_string);
// A C string result that may be null (null gives the null value).
template <>
struct JsbKind<const char*> {
  static JS::Value make(JSContext* cx, const char* v) { return v ? jsb_make_std_string(cx, v) : JS::NullValue(); }
};
// The capacity kind: a count of elements to make room for, a size that is
// not negative.
struct JsbCapacityKind {
  static bool read(JSContext* cx, JS::HandleValue v, ssize_t* out) { return jsb_read_ssize(cx, v, out) && *out >= 0; }
  static JS::Value make(JSContext* cx, ssize_t v) { return jsb_make_long(cx, v); }
};
// The finite kind: a number that is neither NaN nor infinite in single
// precision (durations and factors of the actions).
struct JsbFiniteKind {
  JSB_HOT_INLINE static bool read(JSContext* cx, JS::HandleValue v, float* out) {
    return JsbKind<float>::read(cx, v, out) && std::isfinite(*out);
  }
  static JS::Value make(JSContext*, float v) { return jsb_make_double(v); }
};
JSB_KIND(cocos2d::Vec2, jsb_read_vec2, jsb_make_vec2);
JSB_KIND(cocos2d::Vec3, jsb_read_vec3, jsb_make_vec3);
JSB_KIND(cocos2d::Size, jsb_read_size, jsb_make_size);
JSB_KIND(cocos2d::Rect, jsb_read_rect, jsb_make_rect);
JSB_KIND(cocos2d::Color3B, jsb_read_color3b, jsb_make_color3b);
JSB_KIND(cocos2d::Color4B, jsb_read_color4b, jsb_make_color4b);
JSB_KIND(cocos2d::Color4F, jsb_read_color4f, jsb_make_color4f);
JSB_KIND(cocos2d::BlendFunc, jsb_read_blend_func, jsb_make_blend_func);
JSB_KIND(cocos2d::Mat4, jsb_read_matrix, jsb_make_matrix);
JSB_KIND(cocos2d::Acceleration, jsb_read_acceleration, jsb_make_acceleration);
JSB_KIND(cocos2d::Quaternion, jsb_read_quaternion, jsb_make_quaternion);
JSB_KIND(cocos2d::AffineTransform, jsb_read_affine_transform, jsb_make_affine_transform);
JSB_KIND(cocos2d::FontDefinition, jsval_to_FontDefinition, jsb_make_font_definition);
JSB_KIND(cocos2d::ResourceData, jsb_read_resource_data, jsb_make_resource_data);
JSB_KIND(cocos2d::Value, jsb_read_value, jsb_make_value);
JSB_KIND(cocos2d::ValueMap, jsb_read_value_map, jsb_make_value_map);
JSB_KIND(cocos2d::ValueMapIntKey, jsb_read_value_map_int_key, jsb_make_value_map_int_key);
JSB_KIND(cocos2d::ValueVector, jsb_read_value_vector, jsb_make_value_vector);
JSB_KIND(std::vector<std::string>, jsb_read_std_string_vector, jsb_make_std_string_vector);

// Argument reader of a generated native: 0, or JSB_GEN_BAD when the value
// cannot be converted (the native goes on and reports after the last one).
// A kind of its own over a type that already has one names its trait.
template <class T, class Kind = JsbKind<T>>
JSB_HOT_INLINE int jsb_gen_read(JSContext* cx, JS::HandleValue v, T& out) {
  return Kind::read(cx, v, &out) ? 0 : JSB_GEN_BAD;
}

// Engine enumerations arrive as script numbers (int32). Only a value the
// enumeration can hold may become one. An enumeration with a fixed
// underlying type holds every value of that type: the number converts
// through it (a narrower type wraps it, as an integer argument would). One
// without (a C library's) holds only the range its enumerators span, which
// a JsbEnumRange specialisation visible to the generated native names:
//   template <> struct JsbEnumRange<cpBodyType> { static constexpr int32_t lo = 0, hi = 2; };
// and any other number is refused as a bad argument. Plain integer types
// (typedefs used as enumerations) take the number as it is.
template <class T>
struct JsbEnumRange;

template <class T, class = void>
struct jsb_enum_has_fixed_type : std::false_type {};
template <class T>  // list-initialising from the underlying type is allowed only when it is fixed
struct jsb_enum_has_fixed_type<T, std::void_t<decltype(T{std::underlying_type_t<T>{}})>> : std::true_type {};

template <class T, class = void>
struct jsb_enum_has_range : std::false_type {};
template <class T>
struct jsb_enum_has_range<T, std::void_t<decltype(JsbEnumRange<T>::lo)>> : std::true_type {};

template <class T>
inline bool jsb_enum_holds(int32_t v) {
  if constexpr (!std::is_enum_v<T>) {
    static_assert(std::is_integral_v<T>, "int:<type> names an enumeration or an integer type");
    return true;
  } else if constexpr (jsb_enum_has_range<T>::value) {
    return v >= JsbEnumRange<T>::lo && v <= JsbEnumRange<T>::hi;
  } else {
    static_assert(jsb_enum_has_fixed_type<T>::value,
                  "an enumeration read from script needs a fixed underlying type or a JsbEnumRange");
    return true;
  }
}

// Reader of an `int:<type>` argument: the number is kept as int32 and
// converted by jsb_gen_enum at the call.
template <class T>
JSB_HOT_INLINE int jsb_gen_read_enum(JSContext* cx, JS::HandleValue v, int32_t& out) {
  if (!JsbKind<int32_t>::read(cx, v, &out)) return JSB_GEN_BAD;
  return jsb_enum_holds<T>(out) ? 0 : JSB_GEN_BAD;
}

template <class T>
inline T jsb_gen_enum(int32_t v) {
  if constexpr (std::is_enum_v<T>) {
    return static_cast<T>(static_cast<std::underlying_type_t<T>>(v));
  } else {
    return static_cast<T>(v);
  }
}

// ---------------------------------------------------------------------------
// Result makers: store the result into the native's result slot.

template <class T, class Kind = JsbKind<T>>
inline void jsb_gen_ret(JSContext* cx, JS::MutableHandleValue rval, const T& v) {
  rval.set(Kind::make(cx, v));
}

inline void jsb_gen_set_object(JS::MutableHandleValue rval, JSObject* obj) {
  if (obj) {
    rval.setObject(*obj);
  } else {
    rval.setNull();
  }
}

// Engine objects: the existing script object, else a new one (retaining for
// reference-counted classes, unowned for the others); null for null.
template <class T>
inline void jsb_gen_ret_wrap(JSContext* cx, JS::MutableHandleValue rval, const T* native) {
  jsb_gen_set_object(rval, jsb_wrap_native<T>(cx, const_cast<T*>(native)));
}
// Single-signature factories: always a new script object holding one retain.
// For an unowned class the factory's fresh native is the new object's, as if
// its constructor had made it: the class's finalizer frees it.
template <class T>
inline void jsb_gen_ret_new(JSContext* cx, JS::MutableHandleValue rval, const T* native, const char* name) {
  T* object = const_cast<T*>(native);
  if constexpr (std::is_base_of_v<cocos2d::Ref, T>) {
    jsb_gen_set_object(rval, object ? jsb_new_retaining_wrapper(cx, object, jsb_find_type_record<T>(object), name)
                                    : nullptr);
  } else {
    JSObject* obj = object ? jsb_new_unowned_wrapper(cx, object, jsb_find_type_record<T>(object), name) : nullptr;
    if (obj) jsb_remember_made_native(obj, object);
    jsb_gen_set_object(rval, obj);
  }
}
// Reference-counted singletons: the same script object while it lives.
template <class T>
inline void jsb_gen_ret_shared(JSContext* cx, JS::MutableHandleValue rval, const T* native, const char* name) {
  static_assert(std::is_base_of_v<cocos2d::Ref, T>, "@shared needs a reference-counted class");
  T* object = const_cast<T*>(native);
  jsb_gen_set_object(
      rval, object ? jsb_find_or_new_retaining_wrapper(cx, object, jsb_find_type_record<T>(object), name) : nullptr);
}
// A list: a new array. An engine vector the call returned by value (a copy
// of the engine's list, handed over as an rvalue) held its objects for the
// call: its references end as holds of the call once the array is made.
template <class T, class Container>
inline void jsb_gen_ret_vector(JSContext* cx, JS::MutableHandleValue rval, Container&& vector) {
  rval.set(jsb_vector_to_js_array<T>(cx, vector));
  if constexpr (!std::is_lvalue_reference_v<Container>) vector.clearCallHolds();
}

// ---------------------------------------------------------------------------
// Constructors.

// Sets the call's result to `obj` (null when none) and, when the object has
// "_ctor", calls it with the call's own arguments; its outcome is ignored.
bool jsb_gen_after_construct(JSContext* cx, const JS::CallArgs& args, JS::HandleObject obj);
// The common end of a JS constructor of a reference-counted class: an owning
// wrapper for the fresh native (released again when no wrapper can be made).
bool jsb_gen_finish_construct_ref(JSContext* cx, const JS::CallArgs& args, cocos2d::Ref* native,
                                  const NativeTypeRecord* type, const char* name);
// The same for a class that is not reference counted: an unowned wrapper.
bool jsb_gen_finish_construct_unowned(JSContext* cx, const JS::CallArgs& args, void* native,
                                      const NativeTypeRecord* type, const char* name);
// The ctor native's end: links `this` to the fresh native, hooks it without a
// retain and calls "_ctor".
bool jsb_gen_finish_ctor(JSContext* cx, const JS::CallArgs& args, cocos2d::Ref* native, const char* name);
bool jsb_gen_out_of_memory(JSContext* cx);

template <class T>
inline bool jsb_gen_finish_construct(JSContext* cx, const JS::CallArgs& args, T* native, const char* name) {
  if (!native) return jsb_gen_out_of_memory(cx);
  return jsb_gen_finish_construct_ref(cx, args, native, jsb_find_type_record<T>(native), name);
}

template <class T>
inline bool jsb_gen_finish_unowned(JSContext* cx, const JS::CallArgs& args, T* native, const char* name) {
  if (!native) return jsb_gen_out_of_memory(cx);
  return jsb_gen_finish_construct_unowned(cx, args, native, jsb_find_type_record<T>(native), name);
}

// The JS constructor of a class made with its parameterless constructor.
template <class T>
inline bool jsb_gen_construct(JSContext* cx, unsigned argc, JS::Value* vp, const char* name) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  return jsb_gen_finish_construct<T>(cx, args, new (std::nothrow) T(), name);
}

// The ctor native: binds a fresh native to `this`.
bool jsb_gen_ctor_this_check(JSContext* cx, const JS::CallArgs& args, const char* native);
template <class T>
inline bool jsb_gen_ctor(JSContext* cx, unsigned argc, JS::Value* vp, const char* native, const char* name) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  if (!jsb_gen_ctor_this_check(cx, args, native)) return false;
  T* object = new (std::nothrow) T();
  if (!object) return jsb_gen_out_of_memory(cx);
  return jsb_gen_finish_ctor(cx, args, object, name);
}

// ---------------------------------------------------------------------------
// Hand-written natives.
//
// The reports and readers above serve hand-written natives too; these are the
// message shapes that only hand-written natives use. Each returns false (the
// native's result).

// Plain "Invalid Native Object" (raised, nothing logged).
bool jsb_gen_invalid_plain(JSContext* cx);
// Logged "<shown> : Invalid Native Object", the location line naming the
// site's native (for natives known to scripts by another name).
bool jsb_gen_invalid_this_as(JSContext* cx, const JsbGenSite& site, const char* shown);
// Logged bare "Error processing arguments".
bool jsb_gen_bad_args_bare(JSContext* cx, const JsbGenSite& site);
// Plain "Error processing arguments" (raised, nothing logged).
bool jsb_gen_bad_args_plain(JSContext* cx);
// Logged "<shown> : Error processing arguments", the location line naming
// the site's native.
bool jsb_gen_bad_args_as(JSContext* cx, const JsbGenSite& site, const char* shown);
// Plain "wrong number of arguments".
bool jsb_gen_no_match_plain(JSContext* cx);
// Plain "wrong number of arguments: %d, was expecting %d".
bool jsb_gen_argc_plain(JSContext* cx, unsigned argc, unsigned expected);
// Plain "<native> : wrong number of arguments: %d, was expecting <expected>"
// for counts that are not one number ("0 or 1").
bool jsb_gen_argc_expecting(JSContext* cx, const char* native, unsigned argc, const char* expected);

// A number argument whose NaN is taken as it is (ToNumber): 0, or
// JSB_GEN_BAD when the conversion threw. The float form narrows it.
inline int jsb_gen_double_nan(JSContext* cx, JS::HandleValue v, double& out) {
  if (v.isNumber()) {
    out = v.toNumber();
    return 0;
  }
  return JS::ToNumber(cx, v, &out) ? 0 : JSB_GEN_BAD;
}
inline int jsb_gen_float_nan(JSContext* cx, JS::HandleValue v, float& out) {
  double d;
  if (jsb_gen_double_nan(cx, v, d)) return JSB_GEN_BAD;
  out = static_cast<float>(d);
  return 0;
}

// An object argument that must name an engine object of class T (null is
// refused): 0 with `out` set and held for the call; JSB_GEN_BAD for a value
// that is not an object; JSB_GEN_STOP for an object without a native of the
// class.
template <class T>
inline int jsb_gen_object_required(JSContext* cx, JS::HandleValue v, T*& out, JsbCallHolds& holds) {
  if (!v.isObject()) return JSB_GEN_BAD;
  return jsb_gen_object(cx, v, out, holds);
}

// The elements of an array of engine objects of class T, appended to `out`
// (a container with push_back) in order and held for the call. Elements
// without a native of the class (numbers, plain objects, holes, objects
// without a native, engine objects of another class) are skipped, as the
// generated vector reader does. False, with `out` unchanged, when the value
// is not an array of at most kJsbMaxSequenceLength elements or an element
// cannot be read (its exception stays pending).
template <class T, class Container>
inline bool jsb_gen_object_elements(JSContext* cx, JS::HandleValue v, Container& out, JsbCallHolds& holds) {
  bool isArray = false;
  if (!v.isObject() || !JS::IsArrayObject(cx, v, &isArray) || !isArray) return false;
  JS::RootedObject array(cx, &v.toObject());
  uint32_t length = 0;
  if (!JS::GetArrayLength(cx, array, &length) || length > kJsbMaxSequenceLength) return false;
  std::vector<T*> taken;
  JS::RootedValue element(cx);
  for (uint32_t i = 0; i < length; ++i) {
    // A getter may run script that lets go of the elements already taken:
    // each is held as soon as it is read.
    if (!JS_GetElement(cx, array, i, &element)) return false;
    T* native = element.isObject() ? jsb_gen_native_as<T>(&element.toObject()) : nullptr;
    if (!native) continue;
    if constexpr (std::is_base_of_v<cocos2d::Ref, T>) holds.hold(native);
    taken.push_back(native);
  }
  out.insert(out.end(), taken.begin(), taken.end());
  return true;
}

// A hand-written factory's result: an owning wrapper that takes over the
// fresh native's reference (no "_ctor" is called). When no wrapper can be
// made the native is released and the call fails (out of memory unless the
// failure raised its own error).
bool jsb_gen_finish_owned_ref(JSContext* cx, const JS::CallArgs& args, cocos2d::Ref* native,
                              const NativeTypeRecord* type, const char* name);
template <class T>
inline bool jsb_gen_finish_owned(JSContext* cx, const JS::CallArgs& args, T* native, const char* name) {
  if (!native) return jsb_gen_out_of_memory(cx);
  return jsb_gen_finish_owned_ref(cx, args, native, jsb_find_type_record<T>(native), name);
}

// Logged `message` as it stands (a native's own message).
bool jsb_gen_logged(JSContext* cx, const JsbGenSite& site, const char* message);
