#pragma once
// Per-type wrapping and collection templates, instantiated by every module
// for the types it binds. They combine the type registry with the proxy
// registry's wrapper makers and hold no state of their own.
#include <jsapi.h>

#include <string>
#include <type_traits>
#include <vector>

#include "base/CCRef.h"
#include "jsb_proxy.h"
#include "jsb_type_registry.h"

// Untyped helpers behind the templates (out of line).
JSObject* jsb_new_array_object(JSContext* cx);
bool jsb_set_array_element(JSContext* cx, JS::HandleObject array, uint32_t index, JS::HandleValue v);
// Whether `v` is an array object; when it is, its object and length (0 when
// the length cannot be read).
bool jsb_read_array(JSContext* cx, JS::HandleValue v, JS::MutableHandleObject array, uint32_t* length);
// The indices of `array` below `length` worth reading, in order: all of
// them, or for a long array that holds few elements only those the array
// (or its prototype chain) has; every other index reads as undefined.
class JsbArrayIndices {
 public:
  JsbArrayIndices(JSContext* cx, JS::HandleObject array, uint32_t length);
  uint32_t count() const { return _sparse ? static_cast<uint32_t>(_indices.size()) : _length; }
  uint32_t operator[](uint32_t n) const { return _sparse ? _indices[n] : n; }

 private:
  uint32_t _length;
  bool _sparse = false;
  std::vector<uint32_t> _indices;
};
// The proxy record behind element `index` of `array`, or null (hole,
// non-object, failed read, no record).
ProxyRecord* jsb_array_element_record(JSContext* cx, JS::HandleObject array, uint32_t index);
void jsb_set_string_property(JSContext* cx, JS::HandleObject obj, const std::string& key,
                             JS::HandleValue v);
bool jsb_report_refusing_constructor(JSContext* cx);

// The script object of a native of static type T: null for null; the
// native's existing script object; else a new retaining wrapper when T
// derives from cocos2d::Ref (chosen from T, never from the dynamic type) or
// a new unowned wrapper otherwise. The class comes from the native's dynamic
// type when it is registered, else from T; null when neither is registered.
template <class T>
inline JSObject* jsb_wrap_native(JSContext* cx, T* native) {
  if (!native) return nullptr;
  NativeTypeRecord* type = jsb_find_type_record<T>(native);
  if constexpr (std::is_base_of_v<cocos2d::Ref, T>) {
    return jsb_find_or_new_retaining_wrapper(cx, static_cast<cocos2d::Ref*>(native), type,
                                             jsb_dynamic_type_name<T>(native));
  } else {
    return jsb_find_or_new_unowned_wrapper(cx, static_cast<void*>(const_cast<std::remove_cv_t<T>*>(native)),
                                           type, jsb_dynamic_type_name<T>(native));
  }
}

// As jsb_wrap_native, as a value (null value for no object).
template <class T>
inline JS::Value jsb_wrap_native_value(JSContext* cx, T* native) {
  JSObject* obj = jsb_wrap_native<T>(cx, native);
  return obj ? JS::ObjectValue(*obj) : JS::NullValue();
}

// A new script array holding, in order, the script object of every element
// of an engine vector of T* (cocos2d::Vector<T*> or anything iterable over
// T*). Elements get found-or-new retaining wrappers; an element without a
// script object becomes undefined; a failed store ends the array early. The
// null value when the array cannot be made. Usage:
//   args.rval().set(jsb_vector_to_js_array<cocos2d::Node>(cx, node->getChildren()));
template <class T, class Container>
inline JS::Value jsb_vector_to_js_array(JSContext* cx, const Container& vector) {
  static_assert(std::is_base_of_v<cocos2d::Ref, T>, "vector elements are reference counted");
  JS::RootedObject array(cx, jsb_new_array_object(cx));
  if (!array) return JS::NullValue();
  uint32_t index = 0;
  JS::RootedValue element(cx);
  for (auto* item : vector) {
    T* native = item;
    element.setUndefined();
    if (native) {
      JSObject* obj = jsb_find_or_new_retaining_wrapper(cx, static_cast<cocos2d::Ref*>(native),
                                                        jsb_find_type_record<T>(native),
                                                        jsb_dynamic_type_name<T>(native));
      if (obj) element.setObject(*obj);
    }
    if (!jsb_set_array_element(cx, array, index, element)) break;
    ++index;
  }
  return JS::ObjectValue(*array);
}

// Appends to an engine vector of T* (by pointer; its pushBack retains) the
// natives behind the elements of a script array, in order. Elements without
// a native (holes, non-objects, objects without a native, failed reads) are
// skipped, and so are elements whose native is not a T (a node in a list of
// actions is never used as an action). False, with the vector unchanged,
// when the value is not an array.
template <class T, class Vector>
inline bool jsb_js_array_to_vector(JSContext* cx, JS::HandleValue value, Vector* vector) {
  static_assert(std::is_base_of_v<cocos2d::Ref, T>, "engine vectors hold reference-counted objects");
  JS::RootedObject array(cx);
  uint32_t length = 0;
  if (!vector || !jsb_read_array(cx, value, &array, &length)) return false;
  // Holds the elements taken while reading the later ones runs script.
  Vector taken;
  JsbArrayIndices indices(cx, array, length);
  for (uint32_t n = 0; n < indices.count(); ++n) {
    ProxyRecord* record = jsb_array_element_record(cx, array, indices[n]);
    cocos2d::Ref* ref = record ? record->ref() : nullptr;
    if (T* native = ref ? dynamic_cast<T*>(ref) : nullptr) taken.pushBack(native);
  }
  for (T* native : taken) vector->pushBack(native);
  taken.clearCallHolds();
  return true;
}

// A new plain object with one property per entry of an engine map from
// string keys to T* (cocos2d::Map<std::string, T*> or any map iterable as
// pairs): each valued the entry's script object (found-or-new retaining
// wrapper) or undefined. Entries with the empty key add nothing; a failed
// set is skipped. The null value when the object cannot be made.
template <class T, class Map>
inline JS::Value jsb_string_map_to_js_object(JSContext* cx, const Map& map) {
  static_assert(std::is_base_of_v<cocos2d::Ref, T>, "map values are reference counted");
  JS::RootedObject obj(cx, JS_NewPlainObject(cx));
  if (!obj) return JS::NullValue();
  JS::RootedValue element(cx);
  for (const auto& entry : map) {
    T* native = entry.second;
    element.setUndefined();
    if (native) {
      JSObject* wrapper = jsb_find_or_new_retaining_wrapper(cx, static_cast<cocos2d::Ref*>(native),
                                                            jsb_find_type_record<T>(native),
                                                            jsb_dynamic_type_name<T>(native));
      if (wrapper) element.setObject(*wrapper);
    }
    const std::string& key = entry.first;
    if (!key.empty()) jsb_set_string_property(cx, obj, key, element);
  }
  return JS::ObjectValue(*obj);
}

// A script constructor for classes that scripts may not construct: raises
// "Constructor for the requested class is not available, please refer to
// the API reference." and fails; nothing is logged or made.
template <class T>
bool jsb_refusing_constructor(JSContext* cx, unsigned argc, JS::Value* vp) {
  return jsb_report_refusing_constructor(cx);
}
