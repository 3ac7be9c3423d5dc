#pragma once
// C-structure classes: script classes whose objects stand for plain C
// structures (Chipmunk's spaces and bodies) through the C-struct registry of
// jsb_cstruct.h. The generator emits, per `cstruct` statement of a
// description, one JSClass, a constructor, a method table and a
// registration; these are the pieces they share.
//
// An object made by a constructor owns its structure (its finalizer frees
// it with the class's free function); an object made for a structure met in
// a result does not. A receiver or argument is taken only from an object of
// the expected class or one of its subclasses: a structure of another kind
// is refused like a missing one.
#include <jsapi.h>

#include "jsb_class.h"
#include "jsb_cstruct.h"
#include "jsb_generated_support.h"

// Registers `cls` (with `parent` as its parent class, or none) on `ns`;
// keeps its prototype in `slot`. False, with an exception pending, on
// failure.
bool jsb_gen_cstruct_register(JSContext* cx, JS::HandleObject ns, const JSClass* cls, const JSClass* parent,
                              JSNative constructor, unsigned nargs, const JSFunctionSpec* methods,
                              JsbPrototypeGlobal* parentProto, JsbPrototypeGlobal* slot);
// Whether an object of `objClass` may stand for a structure of `expected`.
bool jsb_gen_cstruct_is(const JSClass* objClass, const JSClass* expected);

// The end of a constructor: a new object of `cls` owning `handle` (a null
// handle is an out-of-memory error).
bool jsb_gen_cstruct_construct(JSContext* cx, const JS::CallArgs& args, void* handle, const JSClass* cls,
                               JsbPrototypeGlobal& proto);
// The constructor of the classes that make no structure: "No constructor".
bool jsb_gen_cstruct_refuse(JSContext* cx, unsigned argc, JS::Value* vp);
// The script object of a structure met in a result: the one registered for
// it, else a new one of `cls` that does not own it; null for null.
JSObject* jsb_gen_cstruct_object(JSContext* cx, void* handle, const JSClass* cls, JsbPrototypeGlobal& proto);

// The structure behind an object of `cls` (or a subclass), or null.
inline void* jsb_gen_cstruct_handle(JSObject* obj, const JSClass* cls) {
  if (!jsb_gen_cstruct_is(JS::GetClass(obj), cls)) return nullptr;
  CStructProxy* proxy = jsb_cstruct_proxy_of(obj);
  return proxy ? proxy->handle : nullptr;
}

template <class T>
inline T* jsb_gen_cstruct_this(const JS::CallArgs& args, const JSClass* cls) {
  return args.thisv().isObject() ? static_cast<T*>(jsb_gen_cstruct_handle(&args.thisv().toObject(), cls)) : nullptr;
}

// Argument: null gives a null structure; an object of the class its
// structure; an object of another class JSB_GEN_STOP (the caller reports
// "Invalid Native Object"); anything else JSB_GEN_BAD.
template <class T>
inline int jsb_gen_cstruct_arg(JSContext*, JS::HandleValue v, T*& out, const JSClass* cls) {
  if (v.isNull()) {
    out = nullptr;
    return 0;
  }
  if (!v.isObject()) return JSB_GEN_BAD;
  T* handle = static_cast<T*>(jsb_gen_cstruct_handle(&v.toObject(), cls));
  if (!handle) return JSB_GEN_STOP;
  out = handle;
  return 0;
}

template <class T>
inline void jsb_gen_ret_cstruct(JSContext* cx, JS::MutableHandleValue rval, T* handle, const JSClass* cls,
                                JsbPrototypeGlobal& proto) {
  jsb_gen_set_object(rval, jsb_gen_cstruct_object(cx, const_cast<void*>(static_cast<const void*>(handle)), cls, proto));
}

// Finalizers: an owned structure is freed with `release` (none: never) and
// the record goes.
void jsb_gen_cstruct_forget(JSObject* obj, void (*release)(void*));
template <class T, void (*Free)(T*)>
void jsb_gen_cstruct_finalize(JS::GCContext*, JSObject* obj) {
  jsb_gen_cstruct_forget(obj, [](void* handle) { Free(static_cast<T*>(handle)); });
}
inline void jsb_gen_cstruct_finalize_unowned(JS::GCContext*, JSObject* obj) { jsb_gen_cstruct_forget(obj, nullptr); }
