/*
 * Runs the game application inside a test process with a headless view. Static adder objects queue
 * script modules before main; `start()` then prepares logging, directories and the director, and
 * launches a `TestApp`, which hands the queued modules to the script host. Tests evaluate scripts
 * in the host's global object, advance frames with `step()` and collect log lines with
 * `takeLogs()`. `stop()` takes everything down in reverse and removes this process's directories.
 * The context and global accessors go through the script host, so call `start()` before using
 * them.
 */
#include "test_host.h"

#include <js/CompilationAndEvaluation.h>
#include <js/SourceText.h>

#include <malloc.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "AppDelegate.h"
#include "ScriptingCore.h"
#include "base/CCDirector.h"
#include "harness_natives.h"
#include "test_classes.h"
#include "platform/CCCommon.h"
#include "platform/CCFileUtils.h"
#include "platform/CCGLView.h"

#include <GLFW/glfw3.h>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's count of bytes in live heap blocks (GCC ships no
// header for it).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace testhost {
namespace {

// A function-local static, because adders in other source files run during static initialization,
// whose order between files is unspecified. The list is built on first use, whichever adder comes
// first.
std::vector<JsbModule>& extraModules() {
  static std::vector<JsbModule> list;
  return list;
}

std::mutex g_logMutex;
std::vector<std::string> g_logs;

// The test application: the game's own, plus the harness's natives and the
// test registrars after every restart.
class TestApp : public AppDelegate {
 public:
  // The modules must be appended before the base class launches. The order is the queued ones,
  // then the test classes, then the harness natives.
  bool onLaunchFinished() override {
    ScriptingCore* host = ScriptingCore::shared();
    for (const JsbModule& module : extraModules()) host->appendModule(module);
    JsbModule testClasses;
    testClasses.name = "test classes";
    testClasses.start = register_test_classes;
    testClasses.tearDown = [](JSContext*) { release_object_model_test_tables(); };
    host->appendModule(testClasses);
    host->appendModuleRegistrar(install_harness_natives);
    return AppDelegate::onLaunchFinished();
  }
};

TestApp* g_app = nullptr;
bool g_started = false;

// A process that ends without stop() (a crash, a death test's child, a
// killed run) leaves its scratch and writable directories behind: those of
// processes that are gone are removed when a test host starts. A name that
// is not a process id, or the id of a process that runs, is left alone.
void removeDirectoriesOfGoneProcesses() {
  namespace fs = std::filesystem;
  for (const char* root : {LORVENHALL_BINARY_DIR "/test-scratch", LORVENHALL_BINARY_DIR "/test-writable"}) {
    std::error_code error;
    // A root that does not exist yet sets `error`, which ends the loop at once instead of
    // throwing.
    for (fs::directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
      const std::string name = it->path().filename().string();
      // At most nine digits, so the largest value, 999999999, fits both long and a 32-bit pid_t,
      // and `stol` cannot throw.
      if (name.empty() || name.size() > 9 || name.find_first_not_of("0123456789") != std::string::npos) continue;
      const long pid = std::stol(name);
      // Signal 0 delivers nothing and only tests for existence. A failure with EPERM means the
      // process runs under another user, so only ESRCH proves it gone; errno is read only after
      // kill has failed.
      if (pid <= 0 || pid == getpid() || kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
      std::error_code ignored;
      fs::remove_all(it->path(), ignored);
    }
  }
}

}  // namespace

RegistrarAdder::RegistrarAdder(Registrar registrar) {
  JsbModule module;
  module.start = registrar;
  extraModules().push_back(module);
}

ModuleAdder::ModuleAdder(const JsbModule& module) { extraModules().push_back(module); }

bool start() {
  // Later calls launch nothing and report whether a script context exists, so a failed first
  // launch is not retried until `stop()` resets the flag.
  if (g_started) return ScriptingCore::shared()->getGlobalContext() != nullptr;
  g_started = true;
  cocos2d::setLogEcho(getenv("JSB_TEST_ECHO_LOG") != nullptr);
  cocos2d::setLogSink([](const std::string& line) {
    std::lock_guard<std::mutex> lock(g_logMutex);
    g_logs.push_back(line);
  });

  removeDirectoriesOfGoneProcesses();
  auto* files = cocos2d::FileUtils::getInstance();
  files->createDirectory(scratchDir() + "data");
  // The true puts the scratch directory in front, so a file a test writes there is found before
  // the game's file of the same name.
  files->addSearchPath(scratchDir(), true);
  files->addSearchPath(LORVENHALL_SOURCE_DIR "/game");
  files->setWritablePath(writableDir());

  auto* director = cocos2d::Director::getInstance();
  director->setOpenGLView(cocos2d::GLViewHeadless::create(cocos2d::Size(1024, 768)));

  g_app = new TestApp();
  g_app->chooseGLContextAttrs();
  return g_app->onLaunchFinished();
}

void stop() {
  if (!g_started) return;
  cocos2d::Director::getInstance()->end();
  // `end()` only requests the shutdown; the director carries it out in its next main loop pass, so
  // one is run here before the application is deleted.
  cocos2d::Director::getInstance()->mainLoop(0.0f);
  delete g_app;  // destroys the script-engine manager and with it the host
  g_app = nullptr;
  ScriptingCore::destroyIfAlive();
  cocos2d::Director::destroyInstance();
  cocos2d::setLogSink(nullptr);
  // Nothing of the run stays behind.
  for (const std::string& dir : {scratchDir(), writableDir()}) {
    std::string command = "rm -rf '" + dir + "'";
    if (system(command.c_str()) != 0) fprintf(stderr, "could not remove %s\n", dir.c_str());
  }
  g_started = false;
}

// The directory is named after the process id alone, such as `test-scratch/4711/`, which is the
// form `removeDirectoriesOfGoneProcesses` recognizes. The trailing slash lets callers append a
// file name directly.
const std::string& scratchDir() {
  static const std::string dir =
      std::string(LORVENHALL_BINARY_DIR "/test-scratch/") + std::to_string(getpid()) + "/";
  return dir;
}

const std::string& writableDir() {
  static const std::string dir =
      std::string(LORVENHALL_BINARY_DIR "/test-writable/") + std::to_string(getpid()) + "/";
  return dir;
}

JSContext* cx() { return ScriptingCore::shared()->getGlobalContext(); }
JSObject* global() { return ScriptingCore::shared()->getGlobalObject(); }

void step(int frames, float dt) {
  auto* director = cocos2d::Director::getInstance();
  for (int i = 0; i < frames; ++i) director->mainLoop(dt);
}

// Runs a setup once per file name: a later call with the same name returns true without looking at
// the text. The name is recorded only at the end, so a failed setup is tried again.
bool prepareScript(const char* setup, const char* fileName, bool (*define)(JSContext*, JS::HandleObject)) {
  static std::vector<std::string> prepared;
  for (const std::string& name : prepared)
    if (name == fileName) return true;
  if (!start()) return false;
  JSContext* context = cx();
  JS::RootedObject main(context, global());
  // Entered before `define` and the evaluation, because both need a current realm in which to
  // create their objects.
  JSAutoRealm realm(context, main);
  JS::RootedValue rval(context);
  if (define && !define(context, main)) return false;
  if (!evaluate(context, setup, fileName, &rval)) return false;
  step();
  prepared.push_back(fileName);
  return true;
}

bool evaluate(JSContext* cx, const std::string& text, const char* fileName, JS::MutableHandleValue result) {
  JS::CompileOptions options(cx);
  options.setFileAndLine(fileName, 1);
  JS::SourceText<mozilla::Utf8Unit> source;
  // Borrowed means the source reads the caller's text in place, without copying or freeing it;
  // `text` outlives the evaluation.
  return source.init(cx, text.data(), text.size(), JS::SourceOwnership::Borrowed) &&
         JS::Evaluate(cx, options, source, result);
}

std::vector<std::string> takeLogs() {
  std::lock_guard<std::mutex> lock(g_logMutex);
  std::vector<std::string> logs;
  // Swapping empties the shared list under the lock, so each line is handed out once.
  logs.swap(g_logs);
  return logs;
}

size_t residentBytes() {
#if defined(__SANITIZE_ADDRESS__)
  JSContext* context = cx();
  // The engine maps its collected heap itself, outside malloc, so the sanitizer's count lacks it
  // and it is added here.
  size_t scriptHeap = context ? JS_GetGCParameter(context, JSGC_BYTES) : 0;
  return __sanitizer_get_current_allocated_bytes() + scriptHeap;
#else
  // Gives freed heap pages back to the system first, so they do not count as resident.
  malloc_trim(0);
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    // The second field is the resident size in pages: 2500 pages of 4096 bytes give 10240000. An
    // unreadable file yields 0.
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return static_cast<size_t>(resident) * static_cast<size_t>(sysconf(_SC_PAGESIZE));
#endif
}

// Tries once per process and keeps the outcome, null included, so only the first call's title
// matters. Without DISPLAY no window is attempted.
cocos2d::GLViewImpl* benchWindow(const char* title) {
  static cocos2d::GLViewImpl* view = nullptr;
  static bool tried = false;
  if (!tried) {
    tried = true;
    if (std::getenv("DISPLAY")) {
      view = cocos2d::GLViewImpl::createWithRect(title, cocos2d::Rect(0, 0, 1024, 768), 1.0f, false);
      if (view) {
        // `createWithRect` returns an autoreleased object, so the static pointer needs its own
        // reference to outlive the current pool.
        view->retain();
        // Buffer swaps no longer wait for the display's refresh, which would otherwise cap
        // measured frame times. It acts on the current context, so the window must exist first.
        glfwSwapInterval(0);
      }
    }
  }
  return view;
}

}  // namespace testhost
