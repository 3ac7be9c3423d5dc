#pragma once
// The native type registry: for every native class bound to a script class,
// the script class and the prototypes a script object made for an instance
// must have. Keyed by the run-time type name; a lookup for an object tries
// its dynamic type before the static type at the call.
#include <jsapi.h>

#include <type_traits>
#include <typeinfo>

struct NativeTypeRecord {
  // The type's script class. Freed with the record when it was allocated by
  // jsb_allocate_class / jsb_register_class (a static class is never freed;
  // a freed class outlives the runtime whose objects use it).
  JSClass* script_class = nullptr;
  // The class's prototype and the bound parent's prototype (null when there
  // is none), both rooted while the record lives.
  JS::PersistentRootedObject prototype;
  JS::PersistentRootedObject parent_prototype;

  NativeTypeRecord(JSContext* cx, JSClass* cls, JSObject* proto, JSObject* parentProto)
      : script_class(cls), prototype(cx, proto), parent_prototype(cx, parentProto) {}
};

// The key of T: its run-time type name (a string owned by the type
// information, valid for the whole process).
template <class T>
inline const char* jsb_native_type_name() {
  return typeid(T).name();
}

// Run-time type name of an object's most derived type (T's own name for
// types without virtual functions or a null pointer).
template <class T>
inline const char* jsb_dynamic_type_name(const T* native) {
  if constexpr (std::is_polymorphic_v<T>) {
    if (native) return typeid(*native).name();
  }
  return typeid(T).name();
}

// Untyped core of the templates. Names must be strings of static storage
// (run-time type names): lookups are cached by the name's address.
NativeTypeRecord* jsb_add_type_record_named(JSContext* cx, const char* typeName, JSClass* cls,
                                            JS::HandleObject proto, JS::HandleObject parentProto);
NativeTypeRecord* jsb_find_type_record_by_name(const char* typeName);

// Enters T's record: null (and nothing changes, the class stays the
// caller's) when T is already registered in this runtime.
template <class T>
inline NativeTypeRecord* jsb_add_type_record(JSContext* cx, JSClass* cls, JS::HandleObject proto,
                                             JS::HandleObject parentProto) {
  return jsb_add_type_record_named(cx, jsb_native_type_name<T>(), cls, proto, parentProto);
}

// The record of the native's dynamic type, else of T, else null. For a type
// without virtual functions the pointer is not read (null is fine).
template <class T>
inline NativeTypeRecord* jsb_find_type_record(const T* native) {
  if constexpr (std::is_polymorphic_v<T>) {
    if (native) {
      if (NativeTypeRecord* r = jsb_find_type_record_by_name(typeid(*native).name())) return r;
    }
  }
  return jsb_find_type_record_by_name(jsb_native_type_name<T>());
}

// Number of records (tests).
size_t jsb_type_record_count();

// Releases every record's roots and empties the map; classes whose
// ownership passed to a record are freed once no runtime can use them any
// more (at the next attach or at exit). Part of jsb_object_model_detach.
void jsb_clear_type_records();
