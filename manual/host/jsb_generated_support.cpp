/*
 * Holds the out-of-line ends of generated and hand-written natives, so that the templates in the
 * header stay small. The reporters raise or log one message and return false, which a native
 * passes on as its own result. The constructor ends take a fresh native, give it a script object,
 * settle who owns its reference, and then run the script's "_ctor" through one shared step. The
 * rest finds natives that are not reference counted and keeps the overflow of a call's holds.
 */
#include "jsb_generated_support.h"

#include "ScriptingCore.h"
#include "jsb_made_native.h"
#include "jsb_report.h"

// Each message of the natives is spelled here once.
#define JSB_MSG_INVALID "Invalid Native Object"
#define JSB_MSG_BAD_ARGS "Error processing arguments"
// These are literals so that they join with their neighbours into a single format string, as in
// "%s : " JSB_MSG_COUNT ": %d, was expecting %d".
#define JSB_MSG_COUNT "wrong number of arguments"

bool js_cocos2dx_constructor_unavailable(JSContext* cx, unsigned argc, JS::Value* vp) { return false; }

// Only the lower bound is shown: a native that takes 1 to 3 arguments and gets 5 reports "5, was
// expecting 1".
bool jsb_gen_argc_report(JSContext* cx, unsigned argc, unsigned lo, const char* native) {
  jsb_report_plain(cx, "%s : " JSB_MSG_COUNT ": %d, was expecting %d", native, static_cast<int>(argc),
                   static_cast<int>(lo));
  return false;
}

bool jsb_gen_no_match(JSContext* cx, const char* native) {
  jsb_report_plain(cx, "%s : " JSB_MSG_COUNT, native);
  return false;
}

bool jsb_gen_bad_args(JSContext* cx, const JsbGenSite& site) {
  return jsb_gen_bad_args_as(cx, site, site.native);
}

bool jsb_gen_invalid_this(JSContext* cx, const JsbGenSite& site) {
  return jsb_gen_invalid_this_as(cx, site, site.native);
}

bool jsb_gen_invalid_object(JSContext* cx, const JsbGenSite& site) {
  jsb_report_logged(cx, site.file, site.line, site.native, JSB_MSG_INVALID);
  return false;
}

// The caller casts the returned void* straight to its type, so the class must match exactly here.
// Reference-counted natives are refused, as they are checked by run-time type instead.
void* jsb_gen_native_of_other(JSObject* obj, const char* typeName) {
  ProxyRecord* record = jsb_find_proxy_by_jsobject(obj);
  if (!record || record->ref()) return nullptr;
  // A native that is not reference counted belongs to a script object of
  // its class's own JSClass (such classes are neither extended nor relinked).
  NativeTypeRecord* expected = jsb_find_type_record_by_name(typeName);
  if (!expected || JS::GetClass(obj) != expected->script_class) return nullptr;
  return record->ptr;
}

bool jsb_gen_out_of_memory(JSContext* cx) {
  JS_ReportOutOfMemory(cx);
  return false;
}

// Returns true on every path. A null `obj` gives a null result and no "_ctor" call.
bool jsb_gen_after_construct(JSContext* cx, const JS::CallArgs& args, JS::HandleObject obj) {
  jsb_gen_set_object(args.rval(), obj);
  if (!obj) return true;
  bool hasCtor = false;
  // The lookup itself can throw, for example from a proxy trap; the object is already made, so the
  // exception is dropped and "_ctor" is skipped.
  if (!JS_HasProperty(cx, obj, "_ctor", &hasCtor)) {
    JS_ClearPendingException(cx);
    return true;
  }
  if (hasCtor) {
    JS::RootedValue owner(cx, JS::ObjectValue(*obj));
    ScriptingCore::shared()->callOwnerMethod(owner, "_ctor",
                                             JS::HandleValueArray::fromMarkedLocation(args.length(), args.array()));
    // A failing "_ctor" does not fail the construction.
    if (JS_IsExceptionPending(cx)) JS_ClearPendingException(cx);
  }
  return true;
}

// On success the wrapper owns the native's first reference. Without a wrapper the native is
// released; the call then fails if an exception is pending, and otherwise succeeds with null.
bool jsb_gen_finish_construct_ref(JSContext* cx, const JS::CallArgs& args, cocos2d::Ref* native,
                                  const NativeTypeRecord* type, const char* name) {
  JS::RootedObject obj(cx, type ? jsb_new_owning_wrapper(cx, native, type, name) : nullptr);
  if (!obj) {
    // Nothing took over the fresh native's reference.
    native->release();
    if (JS_IsExceptionPending(cx)) return false;
  }
  return jsb_gen_after_construct(cx, args, obj);
}

bool jsb_gen_finish_construct_unowned(JSContext* cx, const JS::CallArgs& args, void* native,
                                      const NativeTypeRecord* type, const char* name) {
  JS::RootedObject obj(cx, type ? jsb_new_unowned_wrapper(cx, native, type, name) : nullptr);
  if (!obj && JS_IsExceptionPending(cx)) return false;
  // Recorded before "_ctor" can run script, so the object already answers for its native by then.
  if (obj) jsb_remember_made_native(obj, native);
  return jsb_gen_after_construct(cx, args, obj);
}

// Must pass before jsb_gen_finish_ctor, which calls toObject() on `this` without testing it.
bool jsb_gen_ctor_this_check(JSContext* cx, const JS::CallArgs& args, const char* native) {
  return args.thisv().isObject() || jsb_gen_invalid_this(cx, JsbGenSite{native, __FILE__, __LINE__});
}

// No retain is added when hooking: the reference the native was created with becomes the script
// object's. If linking fails, that reference is released here.
bool jsb_gen_finish_ctor(JSContext* cx, const JS::CallArgs& args, cocos2d::Ref* native, const char* name) {
  JS::RootedObject obj(cx, &args.thisv().toObject());
  if (!jsb_link_proxy(native, obj)) {
    native->release();
    return jsb_gen_out_of_memory(cx);
  }
  jsb_hook_without_retain(cx, obj, native, name);
  jsb_gen_after_construct(cx, args, obj);
  // Replaces the object that jsb_gen_after_construct stored as the result; the caller already has
  // it as `this`.
  args.rval().setUndefined();
  return true;
}

// Reached from the seventh hold on, as six fit inline. The caller has already retained `ref`, so
// it is only recorded here.
void JsbCallHolds::holdMore(cocos2d::Ref* ref) {
  if (!_more) _more = new std::vector<cocos2d::Ref*>();
  _more->push_back(ref);
}

// Requires a non-null _more, which the destructor tests first.
void JsbCallHolds::releaseMore() {
  for (cocos2d::Ref* ref : *_more) ref->endCallHold();
  delete _more;
}

// ---------------------------------------------------------------------------
// Hand-written natives.

bool jsb_gen_invalid_plain(JSContext* cx) {
  jsb_report_plain(cx, JSB_MSG_INVALID);
  return false;
}

bool jsb_gen_invalid_this_as(JSContext* cx, const JsbGenSite& site, const char* shown) {
  jsb_report_logged(cx, site.file, site.line, site.native, "%s : " JSB_MSG_INVALID, shown);
  return false;
}

bool jsb_gen_bad_args_bare(JSContext* cx, const JsbGenSite& site) {
  jsb_report_logged(cx, site.file, site.line, site.native, JSB_MSG_BAD_ARGS);
  return false;
}

bool jsb_gen_bad_args_plain(JSContext* cx) {
  jsb_report_plain(cx, JSB_MSG_BAD_ARGS);
  return false;
}

bool jsb_gen_bad_args_as(JSContext* cx, const JsbGenSite& site, const char* shown) {
  jsb_report_logged(cx, site.file, site.line, site.native, "%s : " JSB_MSG_BAD_ARGS, shown);
  return false;
}

bool jsb_gen_no_match_plain(JSContext* cx) {
  jsb_report_plain(cx, JSB_MSG_COUNT);
  return false;
}

bool jsb_gen_argc_plain(JSContext* cx, unsigned argc, unsigned expected) {
  jsb_report_plain(cx, JSB_MSG_COUNT ": %d, was expecting %d", static_cast<int>(argc),
                   static_cast<int>(expected));
  return false;
}

bool jsb_gen_argc_expecting(JSContext* cx, const char* native, unsigned argc, const char* expected) {
  jsb_report_plain(cx, "%s : " JSB_MSG_COUNT ": %d, was expecting %s", native, static_cast<int>(argc),
                   expected);
  return false;
}

// The message goes through "%s" so that a percent sign in it is printed and not read as a format.
bool jsb_gen_logged(JSContext* cx, const JsbGenSite& site, const char* message) {
  jsb_report_logged(cx, site.file, site.line, site.native, "%s", message);
  return false;
}

// Unlike the constructor end, a missing wrapper is a failure here even with no exception pending;
// out of memory is then raised. The raw `obj` needs no root, since it goes into the result slot
// with nothing in between that could collect.
bool jsb_gen_finish_owned_ref(JSContext* cx, const JS::CallArgs& args, cocos2d::Ref* native,
                              const NativeTypeRecord* type, const char* name) {
  JSObject* obj = type ? jsb_new_owning_wrapper(cx, native, type, name) : nullptr;
  if (!obj) {
    native->release();
    return JS_IsExceptionPending(cx) ? false : jsb_gen_out_of_memory(cx);
  }
  args.rval().setObject(*obj);
  return true;
}

#undef JSB_MSG_INVALID
#undef JSB_MSG_BAD_ARGS
#undef JSB_MSG_COUNT
