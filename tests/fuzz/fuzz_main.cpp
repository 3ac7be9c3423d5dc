// jsb_fuzz: runs the script-level fuzzer (tests/fuzz/fuzz.js) in the real
// host. The script walks every class and function on the script namespaces
// and calls them with hostile receivers and arguments; this runner gives it
// a few natives (`fuzz.*`), keeps the last calls in a ring that a crash, a
// sanitizer report, an assertion or a hang prints, and says how to replay.
//
//   jsb_fuzz [--seed N] [--calls M] [--seconds S] [--only REGEX] [--trace]
//            [--with-known] [--hang S]
//
// A run is reproducible from its seed and call count: the same command makes
// the same calls in the same order.
#include <js/Array.h>
#include <js/Conversions.h>
#include <js/Exception.h>
#include <js/PropertyAndElement.h>

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#endif

#include "ScriptingCore.h"
#include "base/CCDirector.h"
#include "harness_natives.h"
#include "network/HttpClient.h"
#include "platform/CCCommon.h"
#include "test_host.h"

#if defined(__SANITIZE_ADDRESS__)
// The run ends with a leak check: what hostile calls made and the script
// dropped must go with the runtime, as in any other program. The deliberate
// leaks are listed in the project's suppressions.
extern "C" const char* __lsan_default_options() { return "suppressions=" JSB_LSAN_SUPPRESSIONS; }
// A report ends the run through abort(), whose handler prints the calls.
extern "C" const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1:abort_on_error=1"; }
#endif

namespace {

// ---------------------------------------------------------------------------
// The ring of recent calls. Written before every call; read by the crash
// paths, which may only use async-signal-safe functions.

constexpr int kRingSize = 8;
constexpr size_t kNoteBytes = 1024;
char g_ring[kRingSize][kNoteBytes];
std::atomic<unsigned> g_noteCount{0};
std::atomic<long long> g_noteTimeMs{0};
char g_detail[kNoteBytes];  // what the failing call was doing, when the script said
char g_replay[512];         // the command that replays this run, without --calls
char g_replaySuffix[512];   // its options after --calls
std::atomic<bool> g_reported{false};
bool g_trace = false;

long long nowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void writeAll(const char* text) {
  size_t left = strlen(text);
  while (left > 0) {
    ssize_t n = write(STDOUT_FILENO, text, left);
    if (n <= 0) return;
    text += n;
    left -= static_cast<size_t>(n);
  }
}

// Prints the last calls, the failing one last, and the replay command.
void reportLastCalls(const char* why) {
  if (g_reported.exchange(true)) return;
  writeAll("\nFUZZ FAILURE: ");
  writeAll(why);
  writeAll("\n");
  unsigned count = g_noteCount.load();
  unsigned first = count > kRingSize ? count - kRingSize : 0;
  for (unsigned i = first; i < count; ++i) {
    writeAll(i + 1 == count ? "  failing call: " : "  earlier call: ");
    writeAll(g_ring[i % kRingSize]);
    writeAll("\n");
  }
  if (count == 0) writeAll("  (before the first call)\n");
  if (g_detail[0]) {
    writeAll("  inside it: ");
    writeAll(g_detail);
    writeAll("\n");
  }
  char number[24];
  int digits = 0;
  for (unsigned n = count; n > 0 || digits == 0; n /= 10) number[digits++] = static_cast<char>('0' + n % 10);
  char calls[24];
  for (int i = 0; i < digits; ++i) calls[i] = number[digits - 1 - i];
  calls[digits] = '\0';
  writeAll("  replay: ");
  writeAll(g_replay);
  writeAll(" --calls ");
  writeAll(calls);
  writeAll(g_replaySuffix);
  writeAll("\n");
}

void onFatalSignal(int sig) {
  reportLastCalls(sig == SIGABRT ? "the process aborted (an assertion or a fatal error)" : "the process crashed (a fatal signal)");
  signal(sig, SIG_DFL);
  raise(sig);
}

#if defined(__SANITIZE_ADDRESS__)
void onSanitizerDeath() { reportLastCalls("a sanitizer report (above)"); }
#endif

void installCrashReporting() {
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizers report memory faults themselves; their death callback
  // adds the calls.
  __sanitizer_set_death_callback(onSanitizerDeath);
  const int signals[] = {SIGABRT};
#else
  const int signals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
#endif
  // A stack of its own, so that a stack overflow is reported too.
  static char altStack[1 << 16];
  stack_t stack{};
  stack.ss_sp = altStack;
  stack.ss_size = sizeof altStack;
  sigaltstack(&stack, nullptr);
  for (int sig : signals) {
    struct sigaction action {};
    action.sa_handler = onFatalSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND | SA_NODEFER | SA_ONSTACK;
    sigaction(sig, &action, nullptr);
  }
}

// A call that has not returned after `seconds` is a hang: report it and end.
void startWatchdog(int seconds) {
  std::thread([seconds] {
    for (;;) {
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      long long since = g_noteTimeMs.load();
      if (since != 0 && nowMs() - since > seconds * 1000LL) {
        char why[96];
        snprintf(why, sizeof why, "a call has not returned for %d seconds (a hang)", seconds);
        reportLastCalls(why);
        _exit(3);
      }
    }
  }).detach();
}

// ---------------------------------------------------------------------------
// The `fuzz` natives.

// fuzz.note(text): the call about to be made.
bool fuzz_note(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  std::string text;
  if (!harness_to_utf8(cx, args.get(0), text)) return false;
  unsigned index = g_noteCount.load();
  char* slot = g_ring[index % kRingSize];
  size_t n = std::min(text.size(), kNoteBytes - 1);
  memcpy(slot, text.data(), n);
  slot[n] = '\0';
  g_detail[0] = '\0';
  g_noteCount.store(index + 1);
  g_noteTimeMs.store(nowMs());
  if (g_trace) {
    fputs(slot, stdout);
    fputc('\n', stdout);
    fflush(stdout);
  }
  args.rval().setUndefined();
  return true;
}

// fuzz.detail(text): what the current call is doing (a handler the engine
// called back, ...), printed with it.
bool fuzz_detail(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  std::string text;
  if (!harness_to_utf8(cx, args.get(0), text)) return false;
  size_t n = std::min(text.size(), kNoteBytes - 1);
  memcpy(g_detail, text.data(), n);
  g_detail[n] = '\0';
  args.rval().setUndefined();
  return true;
}

// fuzz.idle(): no call is running (the watchdog rests).
bool fuzz_idle(JSContext* cx, unsigned argc, JS::Value* vp) {
  g_noteTimeMs.store(0);
  JS::CallArgsFromVp(argc, vp).rval().setUndefined();
  return true;
}

// fuzz.invoke(fn, thisv, argsArray) -> "ok" | "threw" | "stopped" | "pending".
// "pending": the call returned normally with an exception left pending, which
// a native must never do. The result of the call is in fuzz.lastResult().
JS::PersistentRootedValue* g_lastResult = nullptr;

bool fuzz_invoke(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JS::RootedValueVector callArgs(cx);
  if (args.get(2).isObject()) {
    JS::RootedObject array(cx, &args[2].toObject());
    uint32_t length = 0;
    if (!JS::GetArrayLength(cx, array, &length)) return false;
    for (uint32_t i = 0; i < length; ++i) {
      JS::RootedValue element(cx);
      if (!JS_GetElement(cx, array, i, &element) || !callArgs.append(element)) return false;
    }
  }
  JS::RootedValue result(cx);
  const char* status;
  if (JS::Call(cx, args.get(1), args.get(0), callArgs, &result)) {
    status = "ok";
    if (JS_IsExceptionPending(cx)) {
      // The result is the exception left behind, for the report.
      status = "pending";
      if (!JS_GetPendingException(cx, &result)) result.setUndefined();
      JS_ClearPendingException(cx);
    }
  } else if (JS_IsExceptionPending(cx)) {
    status = "threw";
    JS_ClearPendingException(cx);
  } else {
    status = "stopped";
  }
  g_lastResult->set(result);
  JSString* text = JS_NewStringCopyZ(cx, status);
  if (!text) return false;
  args.rval().setString(text);
  return true;
}

bool fuzz_lastResult(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  args.rval().set(*g_lastResult);
  g_lastResult->setUndefined();
  return true;
}

// fuzz.frame(count): director frames of 1/60 s. An end() that a call asked
// for is taken back first (the program would end): the fuzzer keeps going.
bool fuzz_frame(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  int32_t frames = 1;
  if (argc > 0 && !JS::ToInt32(cx, args[0], &frames)) return false;
  auto* director = cocos2d::Director::getInstance();
  for (int32_t i = 0; i < frames; ++i) {
    if (director->isEnding()) director->cancelEnd();
    if (director->isRestartPending()) {
      JS_ReportErrorUTF8(cx, "fuzz.frame: a restart is pending (a function that restarts is missing from the never-called list)");
      return false;
    }
    director->mainLoop(1.0f / 60.0f);
  }
  args.rval().setUndefined();
  return true;
}

// fuzz.now(): milliseconds of a steady clock.
bool fuzz_now(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgsFromVp(argc, vp).rval().setNumber(static_cast<double>(nowMs()));
  return true;
}

// fuzz.print(text): a line on stdout.
bool fuzz_print(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  std::string text;
  if (!harness_to_utf8(cx, args.get(0), text)) return false;
  printf("%s\n", text.c_str());
  fflush(stdout);
  args.rval().setUndefined();
  return true;
}

const JSFunctionSpec fuzz_functions[] = {
    JS_FN("note", fuzz_note, 1, 0),   JS_FN("detail", fuzz_detail, 1, 0), JS_FN("idle", fuzz_idle, 0, 0),
    JS_FN("invoke", fuzz_invoke, 3, 0), JS_FN("lastResult", fuzz_lastResult, 0, 0),
    JS_FN("frame", fuzz_frame, 1, 0), JS_FN("now", fuzz_now, 0, 0),
    JS_FN("print", fuzz_print, 1, 0),
    JS_FS_END,
};

// The fuzzer's scratch working directory: relative paths that the fuzzed
// natives read or write land here, and its main.js does nothing.
// Directories left by runs that ended in a crash (whose process is gone)
// are removed first.
std::string makeWorkDir() {
  const std::string base = LORVENHALL_BINARY_DIR "/fuzz-work/";
  if (DIR* dir = opendir(base.c_str())) {
    while (dirent* entry = readdir(dir)) {
      char* end = nullptr;
      long pid = strtol(entry->d_name, &end, 10);
      if (pid <= 0 || *end != '\0' || pid == getpid()) continue;
      if (kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
      std::string command = "rm -rf '" + base + entry->d_name + "'";
      if (system(command.c_str()) != 0) fprintf(stderr, "could not remove %s%s\n", base.c_str(), entry->d_name);
    }
    closedir(dir);
  }
  std::string dir = base + std::to_string(getpid());
  std::string command = "mkdir -p '" + dir + "'";
  if (system(command.c_str()) != 0) return "";
  FILE* main = fopen((dir + "/main.js").c_str(), "w");
  if (!main) return "";
  fputs("// The fuzzer's main script does nothing.\n", main);
  fclose(main);
  return dir;
}

void removeWorkDir(const std::string& dir) {
  std::string command = "rm -rf '" + dir + "'";
  if (system(command.c_str()) != 0) fprintf(stderr, "could not remove %s\n", dir.c_str());
}

struct Options {
  double seed = 1;
  double calls = 20000;
  double seconds = 0;  // 0: no time limit
  std::string only;
  bool withKnown = false;
  int hangSeconds = 60;
};

int usage() {
  fprintf(stderr,
          "usage: jsb_fuzz [--seed N] [--calls M] [--seconds S] [--only REGEX] [--trace] [--with-known] [--hang S]\n"
          "  --seed N       the run's seed (default 1)\n"
          "  --calls M      stop after M calls (default 20000; 0: no limit)\n"
          "  --seconds S    stop after S seconds (default: no limit)\n"
          "  --only REGEX   fuzz only the functions whose full name matches\n"
          "  --trace        print every call before making it\n"
          "  --with-known   also make the calls that the known-fault list skips\n"
          "  --hang S       a call that runs longer than S seconds is a failure (default 60)\n");
  return 2;
}

bool parseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    auto next = [&](const char*& out) {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    const char* value = nullptr;
    if (arg == "--trace") {
      g_trace = true;
    } else if (arg == "--with-known") {
      options.withKnown = true;
    } else if (arg == "--seed" && next(value)) {
      options.seed = atof(value);
    } else if (arg == "--calls" && next(value)) {
      options.calls = atof(value);
    } else if (arg == "--seconds" && next(value)) {
      options.seconds = atof(value);
    } else if (arg == "--only" && next(value)) {
      options.only = value;
    } else if (arg == "--hang" && next(value)) {
      options.hangSeconds = atoi(value);
    } else {
      return false;
    }
  }
  return options.hangSeconds > 0;
}

bool setNumber(JSContext* cx, JS::HandleObject obj, const char* name, double number) {
  JS::RootedValue value(cx, JS::NumberValue(number));
  return JS_SetProperty(cx, obj, name, value);
}

bool setString(JSContext* cx, JS::HandleObject obj, const char* name, const std::string& text) {
  JS::RootedString str(cx, JS_NewStringCopyUTF8Z(cx, JS::ConstUTF8CharsZ(text.c_str(), text.size())));
  if (!str) return false;
  JS::RootedValue value(cx, JS::StringValue(str));
  return JS_SetProperty(cx, obj, name, value);
}

// Runs fuzzMain(options) of the fuzz script; 0 when it found nothing.
int runFuzzer(JSContext* cx, JS::HandleObject global, const Options& options) {
  JS::RootedObject fuzz(cx, JS_NewPlainObject(cx));
  if (!fuzz || !JS_DefineFunctions(cx, fuzz, fuzz_functions) || !JS_DefineProperty(cx, global, "fuzz", fuzz, 0))
    return 1;
  ScriptingCore* host = ScriptingCore::shared();
  if (!host->loadAndRunFileIn(LORVENHALL_SOURCE_DIR "/tests/fuzz/fuzz.js", global, cx)) {
    printf("FUZZ FAILURE: tests/fuzz/fuzz.js did not load: %s\n", jsb_last_formatted_log());
    return 1;
  }
  // The script tests' prelude, after fuzz.js (which leaves the globals it
  // adds unfuzzed): its fixture makers give the fuzzer populated objects.
  if (!host->loadAndRunFileIn(LORVENHALL_SOURCE_DIR "/tests/harness/prelude.js", global, cx)) {
    printf("FUZZ FAILURE: tests/harness/prelude.js did not load: %s\n", jsb_last_formatted_log());
    return 1;
  }
  JS::RootedObject opts(cx, JS_NewPlainObject(cx));
  if (!opts || !setNumber(cx, opts, "seed", options.seed) || !setNumber(cx, opts, "calls", options.calls) ||
      !setNumber(cx, opts, "seconds", options.seconds) || !setString(cx, opts, "only", options.only) ||
      !setString(cx, opts, "replay", g_replay) || !setString(cx, opts, "replaySuffix", g_replaySuffix)) {
    return 1;
  }
  JS::RootedValue known(cx, JS::BooleanValue(options.withKnown));
  if (!JS_SetProperty(cx, opts, "withKnown", known)) return 1;
  JS::RootedValue arg(cx, JS::ObjectValue(*opts)), result(cx);
  if (!JS_CallFunctionName(cx, global, "fuzzMain", JS::HandleValueArray(arg), &result)) {
    std::string message = "(nothing pending)";
    JS::RootedValue exception(cx);
    if (JS_GetPendingException(cx, &exception)) {
      JS_ClearPendingException(cx);
      if (exception.isObject()) {
        JS::RootedObject obj(cx, &exception.toObject());
        JS::RootedValue stack(cx);
        if (JS_GetProperty(cx, obj, "stack", &stack) && stack.isString()) {
          std::string trace;
          if (harness_to_utf8(cx, stack, trace)) message = trace;
        }
        JS::RootedValue text(cx, exception);
        std::string head;
        if (harness_to_utf8(cx, text, head)) message = head + "\n" + message;
      } else {
        harness_to_utf8(cx, exception, message);
      }
    }
    reportLastCalls(("the fuzz driver itself failed: " + message).c_str());
    return 1;
  }
  return result.isInt32() ? result.toInt32() : 1;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!parseOptions(argc, argv, options)) return usage();
  snprintf(g_replay, sizeof g_replay, "%s --seed %.17g", argv[0], options.seed);
  snprintf(g_replaySuffix, sizeof g_replaySuffix, "%s%s%s%s", options.only.empty() ? "" : " --only '",
           options.only.c_str(), options.only.empty() ? "" : "'", options.withKnown ? " --with-known" : "");
  installCrashReporting();
  startWatchdog(options.hangSeconds);

  std::string workDir = makeWorkDir();
  if (workDir.empty() || chdir(workDir.c_str()) != 0) {
    printf("FUZZ FAILURE: could not make the working directory\n");
    return 1;
  }
  // Requests that the calls make never leave this machine.
  cocos2d::network::HttpClient::getInstance()->setAllowedHosts({"127.0.0.1"});
  if (!testhost::start()) {
    printf("FUZZ FAILURE: the host did not start\n");
    return 1;
  }
  // Natives report errors by the thousand: keep none of their log lines.
  cocos2d::setLogSink([](const std::string&) {});
  int status;
  {
    JSContext* cx = testhost::cx();
    JS::RootedObject global(cx, testhost::global());
    JSAutoRealm realm(cx, global);
    g_lastResult = new JS::PersistentRootedValue(cx);
    status = runFuzzer(cx, global, options);
    delete g_lastResult;
    g_lastResult = nullptr;
  }
  g_noteTimeMs.store(0);
  testhost::stop();
  removeWorkDir(workDir);
  return status;
}
