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

// A new object of `cls` for `handle` with the given flags, registered for it
// (null, with an exception pending, when it cannot be made).
JSObject* jsb_gen_cstruct_new(JSContext* cx, void* handle, const JSClass* cls, JsbPrototypeGlobal& proto,
                              uint32_t flags);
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

// View classes: a class whose objects may stand for a structure of any kind
// (a handle seen through a general object). `accepts` tells whether the
// structure behind such an object is one that a method of `expected` may
// take as its receiver.
using JsbCstructViewCheck = bool (*)(void* handle, const JSClass* expected);
void jsb_gen_cstruct_set_view(const JSClass* viewClass, JsbCstructViewCheck accepts);
// The structure behind an object of a view class when its check accepts it
// for `cls`, else null.
void* jsb_gen_cstruct_view_handle(JSObject* obj, const JSClass* cls);

// The receiver's structure: an object of `cls` (or a subclass), or of a
// view class whose structure is of the kind `cls` stands for.
template <class T>
inline T* jsb_gen_cstruct_this(const JS::CallArgs& args, const JSClass* cls) {
  if (!args.thisv().isObject()) return nullptr;
  JSObject* obj = &args.thisv().toObject();
  void* handle = jsb_gen_cstruct_handle(obj, cls);
  if (!handle) handle = jsb_gen_cstruct_view_handle(obj, cls);
  return static_cast<T*>(handle);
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

// Bare messages (descriptions with `messages bare`, the Chipmunk
// conventions): every report is logged with the native's name in the
// location line and raises the message alone.
// Count in [lo, hi], else "Invalid number of arguments".
bool jsb_gen_bare_argc_report(JSContext* cx, const JsbGenSite& site);
inline bool jsb_gen_bare_argc(JSContext* cx, unsigned argc, unsigned lo, unsigned hi, const JsbGenSite& site) {
  return (argc >= lo && argc <= hi) || jsb_gen_bare_argc_report(cx, site);
}
// "Error processing arguments".
bool jsb_gen_bare_bad_args(JSContext* cx, const JsbGenSite& site);
// "Invalid jsthis object" when `this` is no object, else "Invalid private
// object" (no record, a record of another class, or a structure that is gone).
bool jsb_gen_bare_invalid_this(JSContext* cx, const JS::CallArgs& args, const JsbGenSite& site);
// Refusing constructor: "Invalid number of arguments" with arguments, else
// "No constructor".
bool jsb_gen_bare_cstruct_refuse(JSContext* cx, unsigned argc, JS::Value* vp);
// Structure argument: an object of the class (or a subclass) whose structure
// still exists; anything else (null included) is reported as
// "Error converting jsval to object" and gives JSB_GEN_BAD.
bool jsb_gen_bare_cstruct_refused(JSContext* cx, const JsbGenSite& site);
template <class T>
inline int jsb_gen_bare_cstruct_arg(JSContext* cx, JS::HandleValue v, T*& out, const JSClass* cls,
                                    const JsbGenSite& site) {
  T* handle = v.isObject() ? static_cast<T*>(jsb_gen_cstruct_handle(&v.toObject(), cls)) : nullptr;
  if (!handle) return jsb_gen_bare_cstruct_refused(cx, site), JSB_GEN_BAD;
  out = handle;
  return 0;
}

// Finalizers: an owned structure is freed with `release` (none: never) and
// the record goes.
void jsb_gen_cstruct_forget(JSObject* obj, void (*release)(void*));
template <class T, void (*Free)(T*)>
void jsb_gen_cstruct_finalize(JS::GCContext*, JSObject* obj) {
  jsb_gen_cstruct_forget(obj, [](void* handle) { Free(static_cast<T*>(handle)); });
}
inline void jsb_gen_cstruct_finalize_unowned(JS::GCContext*, JSObject* obj) { jsb_gen_cstruct_forget(obj, nullptr); }
