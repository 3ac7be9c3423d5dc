#pragma once
// The script host: owns the JavaScript context and the main global object in
// which every script runs, the list of modules, script loading and
// the compiled-script cache, and the engine's script-engine interface.
#include <jsapi.h>

#include <string>
#include <vector>

#include "base/CCRef.h"
#include "base/CCScriptSupport.h"

namespace cocos2d {
class Event;
class Touch;
namespace ui {
class Widget;
}
}  // namespace cocos2d

// A module's start-up: defines its script surface on the new main global.
using ModuleRegistrar = void (*)(JSContext* cx, JS::HandleObject global);

// One module of the script layer, as the host runs it: everything the host
// calls on the module's behalf, so no module hooks itself into the host.
struct JsbModule {
  // The module's name (logs and tests).
  const char* name = nullptr;
  // Start-up, run in list order once the main global exists.
  ModuleRegistrar start = nullptr;
  // Once the context exists, before any module starts: what the module
  // installs on the context (collection callbacks). Null when nothing.
  void (*attach)(JSContext* cx) = nullptr;
  // At teardown, before the context is destroyed, in reverse list order:
  // releases every root and script value the module keeps. Null when
  // nothing.
  void (*tearDown)(JSContext* cx) = nullptr;
  // At teardown, right after the context is destroyed (its final collection
  // has run): frees what finalizers still needed, such as JSClasses. Null
  // when nothing.
  void (*afterContext)() = nullptr;
};
// Records are the same module when they have the same start-up.
inline bool operator==(const JsbModule& a, const JsbModule& b) { return a.start == b.start; }
inline bool operator==(const JsbModule& a, ModuleRegistrar start) { return a.start == start; }

// The host's run-loop object; no state and no behaviour of its own.
class SimpleRunLoop : public cocos2d::Ref {
 public:
  SimpleRunLoop() = default;
};

class ScriptingCore : public cocos2d::ScriptEngineProtocol {
 public:
  // The one host, made on first use.
  static ScriptingCore* shared();
  // Destroys the host when it still exists (at process exit, for a host that
  // never became the engine's script engine).
  static void destroyIfAlive();
  ~ScriptingCore() override;

  // --- lifecycle -----------------------------------------------------------
  // The module list: the host's own globals first, then the modules in the
  // order they are appended. It is emptied at teardown (a restart appends
  // the modules again).
  void appendModule(const JsbModule& module);
  // A module with a start-up only.
  void appendModuleRegistrar(ModuleRegistrar callback);
  void prepareRegistrarList();
  // Builds the context and main global, attaches every module to the
  // context, runs "script/jsb_prepare.js" and starts every module in order.
  // Returns false (after a log line) when the JavaScript engine, the context
  // or the global could not be made.
  bool launch();
  // Destroys all script state: the modules' teardowns (reverse order), the
  // object model, the context, then the modules' after-context hooks; a
  // no-op unless launched.
  void tearDown();
  // The restart (script event 11): tear down, re-seed, launch again.
  void rebootEngine();
  // Asks the director to restart; it sends script event 11 later.
  void requestRestart();
  // Tears down once the script currently running has returned (used by the
  // global close()): after the top-level script run, or at host exit.
  void scheduleDeferredTearDown();
  void runDeferredTearDown();

  static JSObject* makeGlobalObject(JSContext* cx, bool withDebugger);

  JSContext* getGlobalContext() const { return _cx; }
  // The main global, or null when there is no runtime.
  JSObject* getGlobalObject() const;
  bool isRunning() const { return _needsTearDown; }
  const std::vector<JsbModule>& registrars() const;

  // --- script loading and the compiled-script cache ------------------------
  void compileFileCached(const char* path, JS::HandleObject global, JSContext* cx = nullptr);
  JSScript* findCachedScript(const char* path);
  void forgetCachedScript(const char* path);
  bool loadAndRunFileIn(const char* path, JS::HandleObject global, JSContext* cx = nullptr);
  bool loadAndRunFile(const char* path);
  bool loadAndRunFileForValue(const char* path, JS::HandleObject global, JSContext* cx,
                              JS::MutableHandleValue result);
  bool loadAndRunFileForValueInMain(const char* path, JS::MutableHandleValue result);
  // The bytecode key's stem: the path cut before its last "." (the whole
  // path when it has none or the only dot is the first character).
  static std::string cutExtension(const std::string& path);
  size_t cachedScriptCount() const;

  // --- calls into script objects -------------------------------------------
  bool callOwnerMethodForResult(JS::HandleValue owner, const char* name,
                                const JS::HandleValueArray& args, JS::MutableHandleValue result);
  bool callOwnerMethod(JS::HandleValue owner, const char* name, const JS::HandleValueArray& args);
  bool callOwnerMethodArgv(JS::HandleValue owner, const char* name, unsigned argc, JS::Value* argv);
  bool callOwnerMethodArgvForResult(JS::HandleValue owner, const char* name, unsigned argc,
                                    JS::Value* argv, JS::MutableHandleValue result);

  // Reports (through the silent error reporter) and clears a pending
  // exception; does nothing when none is pending.
  static void reportPendingException(JSContext* cx);
  // Reports the failure of a call into script (`what` names it, as
  // "onEnter"): its pending exception as reportPendingException does (a
  // script that used up its stack has "too much recursion" pending), or, when
  // nothing is pending (the script was stopped: an uncatchable error, a native
  // that failed without raising one), the error "<what>: the script was
  // stopped by an uncatchable error" through the same silent reporter.
  static void reportFailedCall(JSContext* cx, const char* what);
  // The property key of a handler name that is a string constant (compared
  // by address), pinned once per script runtime; void when it cannot be made.
  static JS::PropertyKey handlerKey(JSContext* cx, const char* name);

  // --- input forwarding (ScriptingCore_input.cpp) ----------------------------
  // The handler a forwarded touch or mouse event goes to (the `code` of the
  // forwarders): onTouchBegan / onTouchesBegan ... onTouchCancelled /
  // onTouchesCancelled, and onMouseDown ... onMouseScroll. Touch phases are
  // also the engine's own touch event codes.
  enum TouchPhase : int { kTouchBegan = 0, kTouchMoved = 1, kTouchEnded = 2, kTouchCancelled = 3 };
  enum MousePhase : int { kMouseDown = 1, kMouseUp = 2, kMouseMove = 3, kMouseScroll = 4 };
  // Call the handler named by `code` on the script object of an engine
  // listener, or of a node for touch script events (`listener` is the
  // reference-counted native, found by its pointer), with short-lived
  // wrappers of the touches and events. False when no handler was called or
  // it failed (its exception is reported and cleared).
  bool forwardTouch(void* listener, int code, cocos2d::Touch* touch, cocos2d::Event* event,
                    JS::MutableHandleValue result);
  bool forwardTouchNoResult(void* listener, int code, cocos2d::Touch* touch, cocos2d::Event* event);
  bool forwardTouches(void* listener, int code, const std::vector<cocos2d::Touch*>& touches,
                      cocos2d::Event* event, JS::MutableHandleValue result);
  bool forwardTouchesNoResult(void* listener, int code, const std::vector<cocos2d::Touch*>& touches,
                              cocos2d::Event* event);
  bool forwardMouse(void* listener, int code, cocos2d::Event* event, JS::MutableHandleValue result);
  bool forwardMouseNoResult(void* listener, int code, cocos2d::Event* event);
  bool forwardKeyboard(void* listener, int keyCode, bool pressed, cocos2d::Event* event);
  bool forwardFocus(void* listener, cocos2d::ui::Widget* losing, cocos2d::ui::Widget* gaining);
  // The touch delegates' forms: the handler object is given; always true.
  bool forwardDelegateTouch(int code, cocos2d::Touch* touch, JS::HandleObject handler);
  bool forwardDelegateTouchForResult(int code, cocos2d::Touch* touch, JS::HandleObject handler,
                                     JS::MutableHandleValue result);
  bool forwardDelegateTouches(int code, const std::vector<cocos2d::Touch*>& touches, JS::HandleObject handler);

  // --- the engine's script-engine interface ----------------------------------
  cocos2d::ccScriptType scriptKind() override { return cocos2d::kScriptTypeJavascript; }
  void linkNativeRef(cocos2d::Ref* owner, cocos2d::Ref* target) override;
  void linkNativeRefToRoot(cocos2d::Ref* target) override;
  void unlinkNativeRef(cocos2d::Ref* owner, cocos2d::Ref* target) override;
  void linkToScriptHolders(cocos2d::Ref* target) override;
  void partHeld(cocos2d::Ref* holder, cocos2d::Ref* part) override;
  void partLetGo(cocos2d::Ref* holder, cocos2d::Ref* part) override;
  void unlinkNativeRefFromRoot(cocos2d::Ref* target) override;
  void unlinkChildRefsRecursively(cocos2d::Node* node) override;
  void unlinkAllNativeRefsOf(cocos2d::Ref* owner) override;
  void componentHeld(cocos2d::Component* component, bool held) override;
  void dropRefWrapper(cocos2d::Ref* obj) override;
  int evaluateSource(const char* codes) override { return 0; }
  int evaluateFileByName(const char* filename) override { return 0; }
  int invokeGlobalFunction(const char* functionName) override { return 0; }
  int dispatchScriptEvent(cocos2d::ScriptEvent* event) override;
  bool reportAssert(const char* msg) override { return false; }
  void markCalledFromScript(bool callFromScript) override { _calledFromScript = callFromScript; }
  bool wasCalledFromScript() override { return _calledFromScript; }
  bool forwardConfig(cocos2d::ConfigType type, const std::string& str) override;
  bool addRefRoot(cocos2d::Ref* obj) override;
  void removeRefRoot(cocos2d::Ref* obj) override;
  void requestCollection() override {}
  // Lets go of the wrappers made for the handlers of the dispatch that
  // ended (ScriptingCore_input.cpp).
  void eventDispatchFinished() override;
  // Runs the promise jobs that wait, when no script runs (before drawing).
  void frameWillDraw() override;


 private:
  ScriptingCore();

  JSContext* _cx = nullptr;
  JS::PersistentRootedObject* _global = nullptr;
  JS::PersistentRootedObject* _debugGlobal = nullptr;
  SimpleRunLoop* _runLoop = nullptr;
  bool _engineInitialised = false;
  bool _needsTearDown = false;
  bool _calledFromScript = false;
  bool _tearDownDeferred = false;
  // The modules of the running launch.
  std::vector<JsbModule> _started;

  // At teardown, before the modules' teardowns: lets go of what input
  // forwarding keeps for the runtime (ScriptingCore_input.cpp).
  static void dropInputState(JSContext* cx);

  // Node, component, touch and action events (everything but restart).
  int dispatchObjectEvent(cocos2d::ScriptEvent* event);
};

// Installs the host's own globals (require, log, __jsc__, ...); the start-up
// of the first module of the list.
void installCoreGlobals(JSContext* cx, JS::HandleObject global);

// printf-style formatting into the log buffer; nothing is written anywhere.
int jsb_format_log(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The last text formatted by jsb_format_log (tests read it).
const char* jsb_last_formatted_log();
// How many errors and warnings the silent reporter has formatted since the
// process began (tests count reports with it).
size_t jsb_script_reports();
void jsb_free_log_buffer();
