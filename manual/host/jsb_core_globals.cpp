// The host's own globals: script loading, logging, collection, platform
// queries, restart, clean-up and the wrapper validity test; and the silent
// log formatter behind the error reporter.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "ScriptingCore.h"
#include "base/CCDirector.h"
#include "jsb_generated_support.h"
#include "jsb_proxy.h"
#include "jsb_report.h"
#include "platform/CCApplication.h"
#include "platform/CCCommon.h"
#include "jsb_native_guard.h"

namespace {

// --- the log buffer -------------------------------------------------------------------

constexpr size_t kLogBufferSize = 16385;
// Holds only the latest text: each jsb_format_log overwrites it. It stays null until the first
// call and is null again after jsb_free_log_buffer, so every reader has to allow for null.
char* g_logBuffer = nullptr;

// The UTF-8 text of a value (converted with ToString), or false.
bool valueToUtf8(JSContext* cx, JS::HandleValue value, JS::UniqueChars& out) {
  // A string is taken as it is; anything else goes through ToString, which can run a script's own
  // toString and throw. The result is rooted because encoding it may allocate. When this returns
  // false the exception is still pending: callers either return false to pass it on or clear it.
  JS::RootedString text(cx, value.isString() ? value.toString() : JS::ToString(cx, value));
  if (!text) return false;
  out = JS_EncodeStringToUTF8(cx, text);
  return out != nullptr;
}

// --- natives -----------------------------------------------------------------------

bool jsb_native_run_file(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  // The return slot shares its place with the callee, not with an argument, so setting it this
  // early leaves args[0] and args[1] intact.
  args.rval().setUndefined();
  if (argc == 0) return true;
  JS::UniqueChars path;
  if (!valueToUtf8(cx, args[0], path)) return false;
  // Only exactly two arguments with a string second end in this error. With three arguments, or a
  // second one that is not a string, the extra ones are ignored and the file runs on the current
  // global.
  if (argc == 2 && args[1].isString()) {
    // A named global is the script debugger's, which this host never makes.
    JS::UniqueChars name;
    if (!valueToUtf8(cx, args[1], name)) return false;
    JS_ReportErrorUTF8(cx, "Invalid global object: %s", name.get());
    return false;
  }
  JS::RootedObject global(cx, JS::CurrentGlobalOrNull(cx));
  // The script's result is written straight into the caller's return value, replacing the
  // undefined set above.
  return ScriptingCore::shared()->loadAndRunFileForValue(path.get(), global, cx, args.rval());
}

bool jsb_native_collect(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  // A whole collection, finished before the call returns, unlike the one slice per frame that
  // jsb_collector runs; script that calls this waits for all of it.
  JS_GC(cx, JS::GCReason::API);
  args.rval().setUndefined();
  return true;
}

bool jsb_native_dump_roots(JSContext* cx, unsigned argc, JS::Value* vp) {
  // Accepts any arguments and does nothing with them, so a script that calls it simply goes on.
  JS::CallArgsFromVp(argc, vp).rval().setUndefined();
  return true;
}

bool jsb_native_os_name(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  if (argc > 0) {
    JS_ReportErrorUTF8(cx, "Invalid number of arguments in __getOS");
    return false;
  }
  // A fixed answer, not a query. Pinning keeps the one atom alive for the runtime, and repeated
  // calls find it again instead of adding strings.
  JSString* os = JS_AtomizeAndPinString(cx, "Windows");
  if (!os) return false;
  args.rval().setString(os);
  return true;
}

bool jsb_native_platform_id(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  if (argc > 0) {
    JS_ReportErrorUTF8(cx, "Invalid number of arguments in __getPlatform");
    return false;
  }
  cocos2d::Application* app = cocos2d::Application::getInstance();
  // Without an application object the answer is 0, not an error.
  int platform = app ? static_cast<int>(app->getTargetPlatform()) : 0;
  args.rval().setInt32(platform);
  return true;
}

bool jsb_native_version_text(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  if (argc > 0) {
    JS_ReportErrorUTF8(cx, "Invalid number of arguments in __getVersion");
    return false;
  }
  char version[256];
  // The limit of 255 counts the terminator, so at most 254 bytes of text are kept and a longer
  // version is cut.
  snprintf(version, 255, "%s", cocos2d::cocos2dVersion());
  JSString* text = JS_AtomizeAndPinString(cx, version);
  if (!text) return false;
  args.rval().setString(text);
  return true;
}

bool JSB_core_restartVM(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  if (argc > 0) {
    jsb_log_location(__FILE__, __LINE__, "JSB_core_restartVM");
    return jsb_gen_argc_report(cx, argc, 0, "JSB_core_restartVM");
  }
  ScriptingCore::shared()->requestRestart();
  args.rval().setUndefined();
  return true;
}

bool JSB_cleanScript(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  if (argc != 1) {
    JS_ReportErrorUTF8(cx, "Invalid number of arguments in JSB_cleanScript");
    return false;
  }
  // No conversion here, unlike the other natives that take text: a number or an object is refused,
  // not turned into a path.
  if (!args[0].isString()) {
    jsb_report_logged(cx, __FILE__, __LINE__, "JSB_cleanScript", "Error js file in clean script");
    return false;
  }
  JS::UniqueChars path;
  if (!valueToUtf8(cx, args[0], path)) return false;
  ScriptingCore::shared()->forgetCachedScript(path.get());
  args.rval().setUndefined();
  return true;
}

bool jsb_native_is_object_valid(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  if (argc != 1) {
    JS_ReportErrorUTF8(cx, "Invalid number of arguments: %u. Expecting: 1", argc);
    return false;
  }
  // Anything that is not an object, null included, answers false without an error; only a wrong
  // argument count throws. A wrapper whose native has been given back answers false too.
  bool valid = false;
  if (args[0].isObject()) {
    JS::RootedObject obj(cx, &args[0].toObject());
    valid = jsb_native_of_object(cx, obj) != nullptr;
  }
  args.rval().setBoolean(valid);
  return true;
}

bool jsb_native_close(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  // The runtime goes once the calling script has returned; the director
  // ends at once.
  ScriptingCore::shared()->scheduleDeferredTearDown();
  cocos2d::Director::getInstance()->end();
  args.rval().setUndefined();
  return true;
}

bool jsb_native_log(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  if (argc > 0) {
    JS::UniqueChars text;
    // Logging never throws into the script: a value that cannot be converted, such as a symbol,
    // has its exception cleared and leaves the buffer as it was. Passing the text through "%s"
    // keeps percent signs in it from being read as formats.
    if (valueToUtf8(cx, args[0], text))
      jsb_format_log("%s", text.get());
    else
      JS_ClearPendingException(cx);
  }
  args.rval().setUndefined();
  return true;
}

bool defineOrFail(JSContext* cx, JS::HandleObject on, const char* name, JSNative native, unsigned nargs,
                  unsigned attrs) {
  return JS_DefineFunction(cx, on, name, native, nargs, attrs) != nullptr;
}

}  // namespace

// --- the silent log formatter -----------------------------------------------------------

int jsb_format_log(const char* format, ...) {
  if (!g_logBuffer) g_logBuffer = static_cast<char*>(calloc(kLogBufferSize, 1));
  if (!g_logBuffer) return -1;
  va_list args;
  va_start(args, format);
  // The result is the full length the text needed, not what was stored: a text of 20000 bytes
  // returns 20000 while the buffer keeps the first 16383. A caller must not use it as an index
  // into the buffer.
  int length = vsnprintf(g_logBuffer, kLogBufferSize - 1, format, args);
  va_end(args);
  g_logBuffer[kLogBufferSize - 1] = '\0';
  return length;
}

// The pointer is into the shared buffer: the next jsb_format_log changes the text under it and
// jsb_free_log_buffer ends it, so copy what has to last.
const char* jsb_last_formatted_log() { return g_logBuffer ? g_logBuffer : ""; }

void jsb_free_log_buffer() {
  free(g_logBuffer);
  // Back to null so that a later jsb_format_log allocates afresh and a second free does nothing.
  g_logBuffer = nullptr;
}

// --- registrar -------------------------------------------------------------------------

void installCoreGlobals(JSContext* cx, JS::HandleObject global) {
  constexpr unsigned kEnumerable = JSPROP_ENUMERATE, kReadOnly = JSPROP_READONLY, kPermanent = JSPROP_PERMANENT;
  constexpr unsigned kAll = kEnumerable | kReadOnly | kPermanent;  // 7
  constexpr unsigned kFixed = kReadOnly | kPermanent;               // 6

  JS::RootedValue cc(cx);
  // A lookup that throws leaves the value undefined, so it is handled like a missing "cc".
  if (!JS_GetProperty(cx, global, "cc", &cc)) JS_ClearPendingException(cx);
  // Only undefined is replaced; an existing "cc" keeps its properties. If making one fails, the
  // exception is cleared and the other globals are still installed.
  if (cc.isUndefined()) {
    JS::RootedObject made(cx, JS_NewPlainObject(cx));
    JS::RootedValue madeValue(cx, JS::ObjectOrNullValue(made));
    if (!made || !JS_SetProperty(cx, global, "cc", madeValue)) JS_ClearPendingException(cx);
  }

  JS::RootedObject jsc(cx, JS_NewPlainObject(cx));
  JS::RootedValue jscValue(cx, JS::ObjectOrNullValue(jsc));
  if (!jsc || !JS_SetProperty(cx, global, "__jsc__", jscValue)) {
    JS_ClearPendingException(cx);
    // Leaving here also skips every function on the global, not just those on __jsc__.
    return;
  }

  // The chain stops at the first failure: if "log" cannot be defined, everything after it is
  // absent while "require" and the __jsc__ functions stay. "require" is only permanent, so script
  // may assign over it but not delete it; the kFixed names can be neither reassigned nor deleted
  // and do not show up in enumeration.
  bool ok = defineOrFail(cx, jsc, "garbageCollect", jsb_guarded<jsb_native_collect>, 0, kAll) &&
            defineOrFail(cx, jsc, "dumpRoot", jsb_guarded<jsb_native_dump_roots>, 0, kAll) &&
            defineOrFail(cx, jsc, "executeScript", jsb_guarded<jsb_native_run_file>, 1, kAll) &&
            defineOrFail(cx, global, "require", jsb_guarded<jsb_native_run_file>, 1, kPermanent) &&
            defineOrFail(cx, global, "log", jsb_guarded<jsb_native_log>, 0, kFixed) &&
            defineOrFail(cx, global, "executeScript", jsb_guarded<jsb_native_run_file>, 1, kFixed) &&
            defineOrFail(cx, global, "forceGC", jsb_guarded<jsb_native_collect>, 0, kFixed) &&
            defineOrFail(cx, global, "__getPlatform", jsb_guarded<jsb_native_platform_id>, 0, kFixed) &&
            defineOrFail(cx, global, "__getOS", jsb_guarded<jsb_native_os_name>, 0, kFixed) &&
            defineOrFail(cx, global, "__getVersion", jsb_guarded<jsb_native_version_text>, 0, kFixed) &&
            defineOrFail(cx, global, "__restartVM", jsb_guarded<JSB_core_restartVM>, 0, kAll) &&
            defineOrFail(cx, global, "__cleanScript", jsb_guarded<JSB_cleanScript>, 1, kFixed) &&
            defineOrFail(cx, global, "__isObjectValid", jsb_guarded<jsb_native_is_object_valid>, 1, kFixed) &&
            defineOrFail(cx, global, "close", jsb_guarded<jsb_native_close>, 0, kFixed);
  if (!ok) ScriptingCore::reportPendingException(cx);
}
