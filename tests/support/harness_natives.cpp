#include "harness_natives.h"

#include <js/Array.h>
#include <js/Exception.h>
#include <js/experimental/TypedData.h>

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "ScriptingCore.h"
#include "base/CCDirector.h"
#include "base/CCHeldLoops.h"
#include "base/CCRef.h"
#include "base/ccNativeMemory.h"
#include "jsb_collector.h"
#include "jsb_bytecode.h"
#include "jsb_helper_threads.h"
#include "jsb_memory_short.h"
#include "platform/CCFileUtils.h"
#include "test_host.h"

namespace cocos2d {
// Particle data records holding their arrays (beside ParticleData's methods).
size_t particleDataHeldCount();
}  // namespace cocos2d

namespace {

bool makeStringArray(JSContext* cx, const std::vector<std::string>& lines, JS::MutableHandleValue out) {
  JS::RootedObject array(cx, JS::NewArrayObject(cx, lines.size()));
  if (!array) return false;
  for (size_t i = 0; i < lines.size(); ++i) {
    JS::RootedString line(cx, JS_NewStringCopyUTF8Z(cx, JS::ConstUTF8CharsZ(lines[i].c_str(), lines[i].size())));
    if (!line || !JS_SetElement(cx, array, i, line)) return false;
  }
  out.setObject(*array);
  return true;
}

// The full path of a file a test writes; its folders are made.
std::string resolveWritable(const std::string& path) {
  std::string full = (!path.empty() && path[0] == '/') ? path : testhost::scratchDir() + path;
  std::error_code ignored;
  std::filesystem::create_directories(std::filesystem::path(full).parent_path(), ignored);
  return full;
}

bool harness_call(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  if (argc < 1) {
    JS_ReportErrorUTF8(cx, "harness.call needs a function");
    return false;
  }
  JS::RootedValueVector callArgs(cx);
  for (unsigned i = 1; i < argc; ++i)
    if (!callArgs.append(args[i])) return false;
  testhost::takeLogs();
  JS::RootedValue result(cx);
  std::string message;
  CallStatus status = harness_invoke(cx, args[0], JS::UndefinedHandleValue, callArgs, &result, message);
  std::vector<std::string> logs = testhost::takeLogs();

  JS::RootedObject report(cx, JS_NewPlainObject(cx));
  if (!report) return false;
  const char* statusText = status == CallStatus::Ok       ? "ok"
                           : status == CallStatus::Threw  ? "threw"
                           : status == CallStatus::Pending ? "pending"
                                                          : "stopped";
  JS::RootedValue value(cx);
  JS::RootedString text(cx, JS_NewStringCopyZ(cx, statusText));
  value.setString(text);
  if (!JS_SetProperty(cx, report, "status", value)) return false;
  if (!JS_SetProperty(cx, report, "value", result)) return false;
  text = JS_NewStringCopyUTF8Z(cx, JS::ConstUTF8CharsZ(message.c_str(), message.size()));
  if (!text) return false;
  value.setString(text);
  if (!JS_SetProperty(cx, report, "message", value)) return false;
  if (!makeStringArray(cx, logs, &value) || !JS_SetProperty(cx, report, "logs", value)) return false;
  args.rval().setObject(*report);
  return true;
}

bool harness_logs(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  testhost::takeLogs();
  JS::RootedValue ignored(cx);
  std::string message;
  harness_invoke(cx, args.get(0), JS::UndefinedHandleValue, JS::HandleValueArray::empty(), &ignored, message);
  return makeStringArray(cx, testhost::takeLogs(), args.rval());
}

bool harness_step(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  int frames = 1;
  double dt = 1.0 / 60.0;
  if (argc > 0 && !args[0].isUndefined() && !JS::ToInt32(cx, args[0], &frames)) return false;
  if (argc > 1 && !JS::ToNumber(cx, args[1], &dt)) return false;
  auto* director = cocos2d::Director::getInstance();
  for (int i = 0; i < frames; ++i) {
    if (director->isRestartPending()) {
      // A restart destroys this very runtime: only native tests drive it.
      JS_ReportErrorUTF8(cx, "harness.step: a restart is pending; drive restarts from a native test");
      return false;
    }
    director->mainLoop(static_cast<float>(dt));
  }
  args.rval().setUndefined();
  return true;
}

bool harness_gc(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  bool shrinking = argc > 0 && JS::ToBoolean(args[0]);
  JS::PrepareForFullGC(cx);
  JS::NonIncrementalGC(cx, shrinking ? JS::GCOptions::Shrink : JS::GCOptions::Normal, JS::GCReason::API);
  args.rval().setUndefined();
  return true;
}

bool harness_liveRefs(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  args.rval().setNumber(static_cast<double>(cocos2d::Ref::liveObjectCount()));
  return true;
}

// The suspects of loops of holds (base/CCHeldLoops.h): how many have been
// noted since the process began, how many wait for the next look, and the
// looks so far.
bool harness_heldLoopSuspects(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JS::RootedObject result(cx, JS_NewPlainObject(cx));
  if (!result) return false;
  JS::RootedValue noted(cx, JS::NumberValue(static_cast<double>(cocos2d::heldLoopSuspectsNoted())));
  JS::RootedValue waiting(cx, JS::NumberValue(static_cast<double>(cocos2d::heldLoopSuspectCount())));
  JS::RootedValue looks(cx, JS::NumberValue(static_cast<double>(cocos2d::heldLoopLookCount())));
  if (!JS_SetProperty(cx, result, "noted", noted) || !JS_SetProperty(cx, result, "waiting", waiting) ||
      !JS_SetProperty(cx, result, "looks", looks))
    return false;
  args.rval().setObject(*result);
  return true;
}

bool harness_liveParticleData(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  args.rval().setNumber(static_cast<double>(cocos2d::particleDataHeldCount()));
  return true;
}

// {engine, counted, collections, started, malloc}: the bytes the engine
// counts it holds (cocos2d::NativeMemory), the native bytes the host has
// told the collector of, the major collections run so far and those the
// host started, and the bytes malloc has handed out.
bool harness_nativeMemory(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JS::RootedObject result(cx, JS_NewPlainObject(cx));
  if (!result) return false;
  JS::RootedValue engine(cx, JS::NumberValue(static_cast<double>(cocos2d::NativeMemory::total())));
  JS::RootedValue counted(cx, JS::NumberValue(static_cast<double>(jsb_collector_counted_bytes())));
  JS::RootedValue collections(cx, JS::NumberValue(static_cast<double>(JS_GetGCParameter(cx, JSGC_MAJOR_GC_NUMBER))));
  // What malloc hands out now, for measuring what objects hold (0 where the
  // allocator does not tell, as under the sanitizers).
  struct mallinfo2 info = mallinfo2();
  JS::RootedValue started(cx, JS::NumberValue(static_cast<double>(jsb_collector_started_count())));
  JS::RootedValue malloced(cx, JS::NumberValue(static_cast<double>(info.uordblks + info.hblkhd)));
  if (!JS_SetProperty(cx, result, "engine", engine) || !JS_SetProperty(cx, result, "counted", counted) ||
      !JS_SetProperty(cx, result, "collections", collections) || !JS_SetProperty(cx, result, "malloc", malloced) ||
      !JS_SetProperty(cx, result, "started", started))
    return false;
  args.rval().setObject(*result);
  return true;
}

// What the process keeps (testhost::residentBytes).
bool harness_residentBytes(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgsFromVp(argc, vp).rval().setNumber(static_cast<double>(testhost::residentBytes()));
  return true;
}

bool harness_lastFormattedLog(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  const char* text = jsb_last_formatted_log();
  JSString* str = JS_NewStringCopyUTF8Z(cx, JS::ConstUTF8CharsZ(text, strlen(text)));
  if (!str) return false;
  args.rval().setString(str);
  return true;
}

// How many errors the host's silent reporter has formatted so far.
bool harness_scriptReports(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgsFromVp(argc, vp).rval().setNumber(static_cast<double>(jsb_script_reports()));
  return true;
}

bool harness_writeFile(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  std::string path, text;
  if (!harness_to_utf8(cx, args.get(0), path) || !harness_to_utf8(cx, args.get(1), text)) return false;
  std::ofstream out(resolveWritable(path), std::ios::binary | std::ios::trunc);
  out << text;
  cocos2d::FileUtils::getInstance()->purgeCachedEntries();
  args.rval().setBoolean(static_cast<bool>(out));
  return true;
}

bool harness_writeBytes(JSContext* cx, unsigned argc, JS::Value* vp) {
  // (path, [byte, ...]) -> writes the low 8 bits of each number.
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  std::string path;
  if (!harness_to_utf8(cx, args.get(0), path)) return false;
  bool isArray = false;
  if (!args.get(1).isObject() || !JS::IsArrayObject(cx, args[1], &isArray) || !isArray) {
    JS_ReportErrorASCII(cx, "harness.writeBytes(path, bytes): bytes must be an array");
    return false;
  }
  JS::RootedObject array(cx, &args[1].toObject());
  uint32_t length = 0;
  if (!JS::GetArrayLength(cx, array, &length)) return false;
  std::string bytes(length, '\0');
  JS::RootedValue element(cx);
  for (uint32_t i = 0; i < length; ++i) {
    int32_t byte = 0;
    if (!JS_GetElement(cx, array, i, &element) || !JS::ToInt32(cx, element, &byte)) return false;
    bytes[i] = static_cast<char>(byte & 0xff);
  }
  std::ofstream out(resolveWritable(path), std::ios::binary | std::ios::trunc);
  out << bytes;
  cocos2d::FileUtils::getInstance()->purgeCachedEntries();
  args.rval().setBoolean(static_cast<bool>(out));
  return true;
}

bool harness_readBytes(JSContext* cx, unsigned argc, JS::Value* vp) {
  // (path) -> the file's bytes as an array of numbers (empty when missing).
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  std::string path;
  if (!harness_to_utf8(cx, args.get(0), path)) return false;
  cocos2d::Data data = cocos2d::FileUtils::getInstance()->getDataFromFile(resolveWritable(path));
  JS::RootedValueVector bytes(cx);
  for (ssize_t i = 0; !data.isNull() && i < data.getSize(); ++i)
    if (!bytes.append(JS::Int32Value(data.getBytes()[i]))) return false;
  JSObject* array = JS::NewArrayObject(cx, bytes);
  if (!array) return false;
  args.rval().setObject(*array);
  return true;
}

bool harness_writeBytecode(JSContext* cx, unsigned argc, JS::Value* vp) {
  // (path, source text, build id?) -> writes a ".jsc" image of the source.
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  std::string path, text, buildId;
  if (!harness_to_utf8(cx, args.get(0), path) || !harness_to_utf8(cx, args.get(1), text)) return false;
  if (argc > 2 && !args[2].isUndefined() && !harness_to_utf8(cx, args[2], buildId)) return false;
  std::vector<uint8_t> bytes;
  JS::BuildIdCharVector current;
  jsb_bytecode_build_id(&current);
  std::string saved(current.begin(), current.end());
  if (!buildId.empty()) jsb_set_bytecode_build_id(buildId);
  bool ok = jsb_encode_source(cx, text, path.c_str(), bytes);
  jsb_set_bytecode_build_id(saved);
  if (!ok) return false;
  std::ofstream out(resolveWritable(path), std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  cocos2d::FileUtils::getInstance()->purgeCachedEntries();
  args.rval().setNumber(static_cast<double>(bytes.size()));
  return true;
}

bool harness_truncateFile(JSContext* cx, unsigned argc, JS::Value* vp) {
  // (path, length): keeps the first `length` bytes.
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  std::string path;
  int32_t length = 0;
  if (!harness_to_utf8(cx, args.get(0), path) || !JS::ToInt32(cx, args.get(1), &length)) return false;
  cocos2d::Data data = cocos2d::FileUtils::getInstance()->getDataFromFile(resolveWritable(path));
  std::ofstream out(resolveWritable(path), std::ios::binary | std::ios::trunc);
  if (!data.isNull() && length > 0)
    out.write(reinterpret_cast<const char*>(data.getBytes()), std::min<ssize_t>(length, data.getSize()));
  cocos2d::FileUtils::getInstance()->purgeCachedEntries();
  args.rval().setUndefined();
  return true;
}

bool harness_removeFile(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  std::string path;
  if (!harness_to_utf8(cx, args.get(0), path)) return false;
  bool removed = ::remove(resolveWritable(path).c_str()) == 0;
  cocos2d::FileUtils::getInstance()->purgeCachedEntries();
  args.rval().setBoolean(removed);
  return true;
}

#if !defined(__SANITIZE_ADDRESS__)
// The process's address space now, in bytes.
rlim_t addressSpace() {
  unsigned long pages = 0;
  if (FILE* statm = fopen("/proc/self/statm", "r")) {
    if (fscanf(statm, "%lu", &pages) != 1) pages = 0;
    fclose(statm);
  }
  return static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
}
#endif

// harness.shortOfMemory(room, fn): runs fn with the process allowed `room`
// bytes of address space beyond what it has now, then lifts the limit; fn's
// result, or its exception. Allocations past the room fail as they do when
// the memory is gone. Without fn the limit stays until the process ends (a
// game that ends short of memory). Not in the sanitizer build (its shadow
// memory needs an unlimited address space).
bool harness_shortOfMemory(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  double room = 0;
  if (!JS::ToNumber(cx, args.get(0), &room)) return false;
#if defined(__SANITIZE_ADDRESS__)
  JS_ReportErrorUTF8(cx, "harness.shortOfMemory: the sanitizer build cannot limit its address space");
  return false;
#else
  // As a game told memory is running short, and how much room it has: no
  // helper-thread work runs while the limit is on (work that meets no memory
  // there cannot fail softly), until that much room is back.
  const double roomWanted = room > 0 ? std::min(room, 1e15) : 0;
  jsb_memory_running_short(cx, static_cast<size_t>(roomWanted));
  rlimit saved{};
  getrlimit(RLIMIT_AS, &saved);
  rlimit limited = saved;
  limited.rlim_cur = std::min<rlim_t>(addressSpace() + static_cast<rlim_t>(room), saved.rlim_max);
  setrlimit(RLIMIT_AS, &limited);
  if (args.length() < 2) {
    args.rval().setUndefined();
    return true;
  }
  const bool ok = JS::Call(cx, JS::UndefinedHandleValue, args.get(1), JS::HandleValueArray::empty(), args.rval());
  setrlimit(RLIMIT_AS, &saved);
  return ok;
#endif
}

// harness.helperCompiles(): whether the script engine's helper threads work
// now (the host stops them while memory is short).
bool harness_helperCompiles(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgsFromVp(argc, vp).rval().setBoolean(jsb_memory_helper_compiles());
  return true;
}

// harness.memoryWarning(room): as a game told memory is running short and
// that it needs `room` bytes, with no limit set (the sanitizer build too).
bool harness_memoryWarning(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  double room = 0;
  if (!JS::ToNumber(cx, args.get(0), &room)) return false;
  jsb_memory_running_short(cx, static_cast<size_t>(room > 0 ? std::min(room, 1e15) : 0));
  args.rval().setUndefined();
  return true;
}

// harness.helperTasks(): {threads, held, waiting} once the helper threads
// have done what they may now (all the work handed out, or, held, what was
// running): the threads the engine was given, whether its work is held back,
// and how many of the tasks it handed out wait.
bool harness_helperTasks(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  jsb_helper_threads_drain();
  JS::RootedObject result(cx, JS_NewPlainObject(cx));
  if (!result) return false;
  JS::RootedValue threads(cx, JS::NumberValue(static_cast<double>(jsb_helper_threads_count())));
  JS::RootedValue held(cx, JS::BooleanValue(jsb_helper_threads_held()));
  JS::RootedValue waiting(cx, JS::NumberValue(static_cast<double>(jsb_helper_threads_waiting())));
  if (!JS_DefineProperty(cx, result, "threads", threads, JSPROP_ENUMERATE) ||
      !JS_DefineProperty(cx, result, "held", held, JSPROP_ENUMERATE) ||
      !JS_DefineProperty(cx, result, "waiting", waiting, JSPROP_ENUMERATE))
    return false;
  args.rval().setObject(*result);
  return true;
}

bool harness_cachedScriptCount(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  args.rval().setNumber(static_cast<double>(ScriptingCore::shared()->cachedScriptCount()));
  return true;
}

const JSFunctionSpec harness_functions[] = {
    JS_FN("call", harness_call, 1, 0),
    JS_FN("logs", harness_logs, 1, 0),
    JS_FN("step", harness_step, 0, 0),
    JS_FN("gc", harness_gc, 0, 0),
    JS_FN("liveRefs", harness_liveRefs, 0, 0),
    JS_FN("heldLoopSuspects", harness_heldLoopSuspects, 0, 0),
    JS_FN("liveParticleData", harness_liveParticleData, 0, 0),
    JS_FN("residentBytes", harness_residentBytes, 0, 0),
    JS_FN("nativeMemory", harness_nativeMemory, 0, 0),
    JS_FN("lastFormattedLog", harness_lastFormattedLog, 0, 0),
    JS_FN("scriptReports", harness_scriptReports, 0, 0),
    JS_FN("writeFile", harness_writeFile, 2, 0),
    JS_FN("writeBytes", harness_writeBytes, 2, 0),
    JS_FN("readBytes", harness_readBytes, 1, 0),
    JS_FN("writeBytecode", harness_writeBytecode, 2, 0),
    JS_FN("truncateFile", harness_truncateFile, 2, 0),
    JS_FN("removeFile", harness_removeFile, 1, 0),
    JS_FN("cachedScriptCount", harness_cachedScriptCount, 0, 0),
    JS_FN("shortOfMemory", harness_shortOfMemory, 2, 0),
    JS_FN("helperCompiles", harness_helperCompiles, 0, 0),
    JS_FN("memoryWarning", harness_memoryWarning, 1, 0),
    JS_FN("helperTasks", harness_helperTasks, 0, 0),
    JS_FS_END,
};

}  // namespace

bool harness_to_utf8(JSContext* cx, JS::HandleValue value, std::string& out) {
  JS::RootedString str(cx, JS::ToString(cx, value));
  if (!str) return false;
  JS::UniqueChars chars = JS_EncodeStringToUTF8(cx, str);
  if (!chars) return false;
  out = chars.get();
  return true;
}

CallStatus harness_invoke(JSContext* cx, JS::HandleValue fn, JS::HandleValue thisv, const JS::HandleValueArray& args,
                          JS::MutableHandleValue result, std::string& message) {
  result.setUndefined();
  message.clear();
  bool returned = JS::Call(cx, thisv, fn, args, result);
  if (returned && !JS_IsExceptionPending(cx)) return CallStatus::Ok;
  if (!returned && !JS_IsExceptionPending(cx)) return CallStatus::Stopped;
  JS::RootedValue exception(cx);
  JS_GetPendingException(cx, &exception);
  JS_ClearPendingException(cx);
  message = harness_error_message(cx, exception);
  result.set(exception);
  return returned ? CallStatus::Pending : CallStatus::Threw;
}

std::string harness_error_message(JSContext* cx, JS::HandleValue error) {
  JS::RootedValue text(cx, error);
  if (error.isObject()) {
    JS::RootedObject obj(cx, &error.toObject());
    JS::RootedValue messageValue(cx);
    if (JS_GetProperty(cx, obj, "message", &messageValue) && messageValue.isString()) text = messageValue;
  }
  std::string message;
  if (!harness_to_utf8(cx, text, message)) message = "(an exception that cannot be shown)";
  JS_ClearPendingException(cx);
  return message;
}

void install_harness_natives(JSContext* cx, JS::HandleObject global) {
  // harness.sanitized: whether this is the sanitizer build, whose native
  // frames are several times larger (a walk of a deep tree takes more of
  // the script stack quota per level).
#if defined(__SANITIZE_ADDRESS__)
  JS::RootedValue sanitized(cx, JS::TrueValue());
#else
  JS::RootedValue sanitized(cx, JS::FalseValue());
#endif
  JS::RootedObject harness(cx, JS_NewPlainObject(cx));
  if (!harness || !JS_DefineFunctions(cx, harness, harness_functions) ||
      !JS_DefineProperty(cx, harness, "sanitized", sanitized, JSPROP_READONLY | JSPROP_PERMANENT | JSPROP_ENUMERATE) ||
      !JS_DefineProperty(cx, global, "harness", harness, 0)) {
    ScriptingCore::reportPendingException(cx);
  }
}
