#pragma once
// No C++ exception leaves a native into the JavaScript engine (whose frames
// cannot be unwound): a native that meets one (std::bad_alloc from a huge
// allocation, std::length_error, any other) fails as a script error
//
//   "<native> : out of memory"
//
// and writes the same text as one log line; the program goes on. The guard
// costs nothing while nothing is thrown (the compiler's table-driven
// exceptions).
//
// Generated natives are function-try-blocks (tools/generator emits them):
//
//   bool js_cocos2dx_Node_addChild(JSContext* cx, unsigned argc, JS::Value* vp) try {
//     ...
//   } JSB_NATIVE_CATCH(cx, "js_cocos2dx_Node_addChild")
//
// Hand-written natives are guarded where a function table or row names them:
// the generated tables and rows hold jsb_guarded<native>, and hand-written
// tables use JSB_FN(name, native, nargs, flags) for JS_FN. Code that asks
// whether a script function is a given hand-written native compares with
// jsb_guarded<native>, the function the engine calls.
#include <jsapi.h>

// Called inside a catch block: logs "<native> : <what>" (see
// cocos2d::currentExceptionText), raises it as a script error unless an
// exception is already pending, and returns false.
[[gnu::cold]] bool jsb_native_threw(JSContext* cx, const char* native);

#define JSB_NATIVE_CATCH(cx, native) \
  catch (...) {                      \
    return jsb_native_threw(cx, native); \
  }

// The name of F from the guard's own signature text (the compiler names the
// template argument in it); written into a buffer of the caller's.
const char* jsb_guard_native_name(const char* signature, char* buffer, size_t size);

template <JSNative F>
bool jsb_guarded(JSContext* cx, unsigned argc, JS::Value* vp) {
  try {
    return F(cx, argc, vp);
  } catch (...) {
    char name[160];
    return jsb_native_threw(cx, jsb_guard_native_name(__PRETTY_FUNCTION__, name, sizeof(name)));
  }
}

#define JSB_FN(name, native, nargs, flags) JS_FN(name, jsb_guarded<native>, nargs, flags)

// Hooks the collector calls (class finalizers, trace and weak-pointer hooks,
// the collector's callbacks) are guarded too: what a hook meets is logged as
// one line, "jsb: collection hook <hook>: <what>", and the collection goes
// on. A hook made of steps guards each one, so that a step that failed does
// not keep the others from running.
//
//   void sweepSomething(JSTracer* trc, void*) try {
//     ...
//   } JSB_GC_HOOK_CATCH("sweepSomething")

// Called inside a catch block: the log line (never throws).
[[gnu::cold]] void jsb_gc_hook_threw(const char* hook) noexcept;

#define JSB_GC_HOOK_CATCH(hook) \
  catch (...) {                 \
    jsb_gc_hook_threw(hook);    \
  }

// Runs one step of a hook; false when it threw (logged).
template <class Step>
bool jsb_gc_hook_step(const char* hook, Step&& step) noexcept {
  try {
    step();
    return true;
  } catch (...) {
    jsb_gc_hook_threw(hook);
    return false;
  }
}

// A class finalizer F behind the guard; the line names F.
template <JSFinalizeOp F>
void jsb_guarded_finalize(JS::GCContext* gcx, JSObject* obj) noexcept {
  try {
    F(gcx, obj);
  } catch (...) {
    char name[160];
    jsb_gc_hook_threw(jsb_guard_native_name(__PRETTY_FUNCTION__, name, sizeof(name)));
  }
}
