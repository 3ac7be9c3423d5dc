// The script host's lifecycle and script loading.
#include "ScriptingCore.h"

#include <js/BuildId.h>
#include <js/Warnings.h>
#include <js/experimental/JSStencil.h>
#include <js/Transcoding.h>

#include <unordered_map>

#include "2d/CCNode.h"
#include "base/CCDirector.h"
#include "base/CCExceptionText.h"
#include "js_manual_conversions.h"
#include "jsb_bytecode.h"
#include "cocos2d_specifics.h"
#include "jsb_collector.h"
#include "jsb_native_refs.h"
#include "jsb_host_state.h"
#include "jsb_helper_threads.h"
#include "jsb_memory_short.h"
#include "jsb_proxy.h"
#include "jsb_script_entry.h"
#include "platform/CCApplication.h"
#include "platform/CCCommon.h"
#include "platform/CCFileUtils.h"

#include "storage/LocalStorage.h"

namespace {

// --- process-wide state ------------------------------------------------------

std::vector<JsbModule> module_registrars;
ScriptingCore* s_sharedCore = nullptr;

// Compiled scripts by key (bytecode key or full source path). Each entry is
// rooted so the collector keeps it while it is cached; the cache is emptied
// before the context is destroyed.
using CachedScript = std::unique_ptr<JS::PersistentRooted<JSScript*>>;
std::unordered_map<std::string, CachedScript> script_cache;

// --- global class and principals -----------------------------------------------

void jsb_global_finalize(JS::GCContext* gcx, JSObject* obj) {}

const JSClassOps global_class_ops = {
    nullptr,                    // addProperty
    nullptr,                    // delProperty
    nullptr,                    // enumerate
    JS_NewEnumerateStandardClasses,
    JS_ResolveStandardClass,
    JS_MayResolveStandardClass,
    jsb_global_finalize,        // finalize
    nullptr,                    // call
    nullptr,                    // construct
    JS_GlobalObjectTraceHook,   // trace
};

const JSClass global_class = {"global", JSCLASS_GLOBAL_FLAGS | JSCLASS_FOREGROUND_FINALIZE, &global_class_ops};

// The host's principals: trusted, never serialised.
struct HostPrincipals final : public JSPrincipals {
  HostPrincipals() { refcount = 1; }
  bool write(JSContext* cx, JSStructuredCloneWriter* writer) override { return false; }
  bool isSystemOrAddonPrincipal() override { return true; }
};
HostPrincipals host_principals;

bool jsb_allow_all_content(JSContext* cx, JS::RuntimeCode kind, JS::HandleString code) { return true; }

const JSSecurityCallbacks security_callbacks = {
    jsb_allow_all_content,  // contentSecurityPolicyAllows
    nullptr,                // subsumes
};

// --- the silent error reporter ------------------------------------------------------

size_t script_reports = 0;

void jsb_report_script_error(JSContext* cx, const char* message, JSErrorReport* report) {
  ++script_reports;
  const char* filename = report && report->filename ? report->filename : "<no filename=\"filename\">";
  unsigned line = report ? report->lineno : 0;
  jsb_format_log("%s:%u:%s\n", filename, line, message ? message : "");
}

void jsb_warning_reporter(JSContext* cx, JSErrorReport* report) {
  jsb_report_script_error(cx, report->message().c_str(), report);
}

}  // namespace

// --- the host's shared state ------------------------------------------------------------

JSContext* jsb_host_context() { return s_sharedCore ? s_sharedCore->getGlobalContext() : nullptr; }

JSObject* jsb_host_global() { return s_sharedCore ? s_sharedCore->getGlobalObject() : nullptr; }

// --- ScriptingCore -------------------------------------------------------------------

ScriptingCore* ScriptingCore::shared() {
  if (!s_sharedCore) s_sharedCore = new ScriptingCore();
  return s_sharedCore;
}

void ScriptingCore::destroyIfAlive() {
  if (!s_sharedCore) return;
  if (cocos2d::ScriptEngineManager::getInstance()->getScriptEngine() == s_sharedCore)
    cocos2d::ScriptEngineManager::getInstance()->removeScriptEngine();
  else
    delete s_sharedCore;
}

ScriptingCore::ScriptingCore() { prepareRegistrarList(); }

ScriptingCore::~ScriptingCore() {
  tearDown();
  if (_engineInitialised) {
    // The engine's shut-down waits for every helper task it handed out.
    jsb_helper_threads_hold(false);
    JS_ShutDown();
    jsb_helper_threads_stop();
  }
  delete _debugGlobal;
  _debugGlobal = nullptr;
  delete _global;
  _global = nullptr;
  CC_SAFE_RELEASE_NULL(_runLoop);
  // The accessor must not hand out a destroyed host.
  if (s_sharedCore == this) s_sharedCore = nullptr;
}

void ScriptingCore::appendModule(const JsbModule& module) { module_registrars.push_back(module); }

void ScriptingCore::appendModuleRegistrar(ModuleRegistrar callback) {
  JsbModule module;
  module.start = callback;
  appendModule(module);
}

const std::vector<JsbModule>& ScriptingCore::registrars() const { return module_registrars; }

void ScriptingCore::prepareRegistrarList() {
  JsbModule host;
  host.name = "host globals";
  host.start = installCoreGlobals;
  appendModule(host);
  // A restart releases the previous run loop before making a new one.
  if (_runLoop) _runLoop->release();
  _runLoop = new SimpleRunLoop();
}

JSObject* ScriptingCore::getGlobalObject() const { return _global ? _global->get() : nullptr; }

JSObject* ScriptingCore::makeGlobalObject(JSContext* cx, bool withDebugger) {
  JS::RealmOptions options;
  // WeakRef and FinalizationRegistry (without the proposal's cleanupSome).
  options.creationOptions().setWeakRefsEnabled(JS::WeakRefSpecifier::EnabledWithoutCleanupSome);
  JS::RootedObject glob(cx, JS_NewGlobalObject(cx, &global_class, &host_principals,
                                               JS::DontFireOnNewGlobalHook, options));
  if (!glob) return nullptr;
  {
    JSAutoRealm realm(cx, glob);
    if (!JS::InitRealmStandardClasses(cx)) return nullptr;
    if (withDebugger) return nullptr;  // no script debugger in this system
    JS_FireOnNewGlobalObject(cx, glob);
  }
  return glob;
}

bool ScriptingCore::launch() {
  if (_cx) {
    // A context is still alive: drop what it holds first.
    tearDown();
  }
  if (!_engineInitialised) {
    if (!JS_Init()) {
      cocos2d::log("ScriptingCore: the JavaScript engine could not be initialised");
      return false;
    }
    JS::SetProcessBuildIdOp(jsb_bytecode_build_id);
    // The engine's helper work runs on the host's threads (held back while
    // memory is short).
    jsb_helper_threads_start();
    _engineInitialised = true;
  }

  JSContext* cx = JS_NewContext(8L * 1024 * 1024);
  if (!cx) {
    cocos2d::log("ScriptingCore: no JavaScript context could be made");
    return false;
  }
  JS_SetGCParameter(cx, JSGC_MAX_BYTES, 0xFFFFFFFF);
  JS_SetGCParameter(cx, JSGC_MAX_NURSERY_BYTES, 16 * 1024 * 1024);
  JS_SetTrustedPrincipals(cx, &host_principals);
  JS_SetSecurityCallbacks(cx, &security_callbacks);
  JS_SetNativeStackQuota(cx, 500000, 0, 0);
  if (!JS::InitSelfHostedCode(cx)) {
    cocos2d::log("ScriptingCore: the JavaScript engine's self-hosted code could not be set up");
    JS_DestroyContext(cx);
    return false;
  }
  JS_SetGlobalJitCompilerOption(cx, JSJITCOMPILER_ION_ENABLE, 1);
  JS_SetGlobalJitCompilerOption(cx, JSJITCOMPILER_BASELINE_ENABLE, 1);
  jsb_memory_attach(cx);
  JS::SetWarningReporter(cx, jsb_warning_reporter);
  jsb_jobs_attach(cx);
  _cx = cx;

  _global = new JS::PersistentRootedObject(cx, makeGlobalObject(cx, false));
  if (!*_global) {
    cocos2d::log("ScriptingCore: the main global object could not be made");
    delete _global;
    _global = nullptr;
    _cx = nullptr;
    JS_DestroyContext(cx);
    return false;
  }

  JS::RootedObject global(cx, *_global);
  {
    JSAutoRealm realm(cx, global);
    jsb_collector_attach(cx);
    // The native references are the host's own: defined before any script,
    // whatever the game's boot scripts define.
    JS::RootedObject jsb(cx);
    jsb_obtain_namespace_object(cx, global, "jsb", &jsb);
    if (!jsb || !jsb_native_refs_define(cx, jsb)) reportPendingException(cx);
    // Modules may append to the list while they start; the modules of this
    // launch are the ones listed now.
    _started = module_registrars;
    for (const JsbModule& module : _started)
      if (module.attach) module.attach(cx);
    loadAndRunFile("script/jsb_prepare.js");
    for (const JsbModule& module : _started) {
      if (module.start) module.start(cx, global);
      if (JS_IsExceptionPending(cx)) reportPendingException(cx);
    }
  }
  _needsTearDown = true;
  return true;
}

void ScriptingCore::tearDown() {
  if (!_needsTearDown) return;
  _needsTearDown = false;
  _tearDownDeferred = false;
  JSContext* cx = _cx;
  // Promise jobs still queued never run into the half-torn runtime.
  jsb_jobs_close();

  localStorageFree();
  {
    JSAutoRealm realm(cx, *_global);
    dropAllProxies();
  }
  requestCollection();

  // Every root of this runtime goes before the context does: input
  // forwarding's, the modules' (reverse order), then the object model's.
  dropInputState(cx);
  for (auto it = _started.rbegin(); it != _started.rend(); ++it)
    if (it->tearDown) it->tearDown(cx);
  jsb_object_model_detach(cx);
  jsb_collector_detach(cx);
  jsb_array_buffer_pool_tear_down(cx);
  script_cache.clear();
  delete _debugGlobal;
  _debugGlobal = nullptr;
  delete _global;
  _global = nullptr;

  JS_DestroyContext(cx);
  _cx = nullptr;
  jsb_memory_detach();

  jsb_array_buffer_pool_release();
  jsb_free_log_buffer();
  for (auto it = _started.rbegin(); it != _started.rend(); ++it)
    if (it->afterContext) it->afterContext();
  _started.clear();
  module_registrars.clear();
}

void ScriptingCore::rebootEngine() {
  tearDown();
  prepareRegistrarList();
  if (auto* app = cocos2d::Application::getInstance()) app->onLaunchFinished();
}

void ScriptingCore::requestRestart() {
  cocos2d::Director::getInstance()->restart();
  // This runtime is ending: its promise jobs, queued so far and later, are dropped.
  jsb_jobs_close();
}

void ScriptingCore::scheduleDeferredTearDown() {
  if (!_needsTearDown) return;
  _tearDownDeferred = true;
  // The runtime is ending: the promise jobs queued so far and later are dropped.
  jsb_jobs_close();
}

void ScriptingCore::runDeferredTearDown() {
  if (_tearDownDeferred && jsb_script_depth() == 0) tearDown();
}

void ScriptingCore::frameWillDraw() {
  if (_cx) jsb_memory_frame(_cx);
  jsb_jobs_checkpoint();
}

int ScriptingCore::dispatchScriptEvent(cocos2d::ScriptEvent* event) {
  if (!event) return 0;
  if (event->type == cocos2d::kRestartGame) {
    rebootEngine();
    return 0;
  }
  if (!_cx || !_global) return 0;
  try {
    return dispatchObjectEvent(event);
  } catch (...) {
    // Nothing the event's handling met goes back into the engine.
    cocos2d::logCaughtException("jsb: a script event failed");
    if (JS_IsExceptionPending(_cx)) JS_ClearPendingException(_cx);
    return 0;
  }
}

// --- pending exceptions -----------------------------------------------------------------

void ScriptingCore::reportPendingException(JSContext* cx) {
  if (!cx || !JS_IsExceptionPending(cx)) return;
  JS::ExceptionStack exnStack(cx);
  if (!JS::StealPendingExceptionStack(cx, &exnStack)) {
    JS_ClearPendingException(cx);
    return;
  }
  JS::ErrorReportBuilder report(cx);
  if (report.init(cx, exnStack, JS::ErrorReportBuilder::WithSideEffects)) {
    jsb_report_script_error(cx, report.toStringResult().c_str(), report.report());
    // Formatting the report may itself have thrown.
    JS_ClearPendingException(cx);
    return;
  }
  // Formatting through script failed (a script that used up its stack, as a
  // handler deep in a tree can): the report without script calls.
  JS_ClearPendingException(cx);
  JS::ErrorReportBuilder plain(cx);
  if (plain.init(cx, exnStack, JS::ErrorReportBuilder::NoSideEffects)) {
    jsb_report_script_error(cx, plain.toStringResult().c_str(), plain.report());
  } else {
    cocos2d::log("ScriptingCore: a script error could not be reported");
  }
  JS_ClearPendingException(cx);
}

void ScriptingCore::reportFailedCall(JSContext* cx, const char* what) {
  if (!cx) return;
  if (JS_IsExceptionPending(cx)) {
    reportPendingException(cx);
    return;
  }
  std::string message = std::string(what ? what : "a call into script") +
                        ": the script was stopped by an uncatchable error";
  jsb_report_script_error(cx, message.c_str(), nullptr);
}

size_t jsb_script_reports() { return script_reports; }

// --- script loading ----------------------------------------------------------------------

std::string ScriptingCore::cutExtension(const std::string& path) {
  size_t dot = path.rfind('.');
  if (dot == std::string::npos || dot == 0) return path;
  return path.substr(0, dot);
}

size_t ScriptingCore::cachedScriptCount() const { return script_cache.size(); }

JSScript* ScriptingCore::findCachedScript(const char* path) {
  if (!path) return nullptr;
  std::string bytecodeKey = cutExtension(path) + ".jsc";
  auto it = script_cache.find(bytecodeKey);
  if (it != script_cache.end()) return it->second->get();
  std::string fullPath = cocos2d::FileUtils::getInstance()->fullPathForFilename(path);
  it = script_cache.find(fullPath);
  if (it != script_cache.end()) return it->second->get();
  return nullptr;
}

void ScriptingCore::forgetCachedScript(const char* path) {
  if (!path) return;
  script_cache.erase(cutExtension(path) + ".jsc");
  std::string fullPath = cocos2d::FileUtils::getInstance()->fullPathForFilename(path);
  if (!fullPath.empty()) script_cache.erase(fullPath);
}

void ScriptingCore::compileFileCached(const char* path, JS::HandleObject global, JSContext* cx) {
  if (!path) return;
  if (!cx) cx = _cx;
  if (!cx || !global) return;
  if (findCachedScript(path)) return;

  JSAutoRealm realm(cx, global);
  auto* fileUtils = cocos2d::FileUtils::getInstance();

  // Bytecode first: the ".jsc" twin of the path.
  std::string bytecodeKey = cutExtension(path) + ".jsc";
  if (fileUtils->isFileExist(bytecodeKey)) {
    cocos2d::Data data = fileUtils->getDataFromFile(bytecodeKey);
    if (!data.isNull()) {
      JS::RootedScript script(cx, jsb_decode_script(cx, data.getBytes(), data.getSize(), bytecodeKey.c_str()));
      if (script) {
        script_cache[bytecodeKey] = std::make_unique<JS::PersistentRooted<JSScript*>>(cx, script);
        return;
      }
    } else {
      jsb_log_empty_bytecode(bytecodeKey.c_str());
    }
  }
  if (JS_IsExceptionPending(cx)) reportPendingException(cx);

  // Then the source text.
  std::string fullPath = fileUtils->fullPathForFilename(path);
  JS::CompileOptions options(cx);
  options.setFileAndLine(fullPath.c_str(), 1);
  JS::RootedScript script(cx, jsb_compile_file(cx, options, fullPath));
  if (script) {
    script_cache[fullPath] = std::make_unique<JS::PersistentRooted<JSScript*>>(cx, script);
  } else {
    reportPendingException(cx);
  }
}

bool ScriptingCore::loadAndRunFileForValue(const char* path, JS::HandleObject global, JSContext* cx,
                                           JS::MutableHandleValue result) {
  result.setUndefined();
  if (!cx) cx = _cx;
  if (!cx || !global || !path) return false;
  compileFileCached(path, global, cx);
  JS::RootedScript script(cx, findCachedScript(path));
  if (!script) return false;

  JSAutoRealm realm(cx, global);
  // The jobs the script queued run once its failure has been reported. (A
  // file evaluated when no script runs is evaluated from the top.)
  JsbScriptEntry entry{JsbScriptEntry::FromTop()};
  bool ok = JS_ExecuteScript(cx, script, result);
  if (!ok) {
    result.setUndefined();
    cocos2d::log("(evaluatedOK == JS_FALSE)");
    reportPendingException(cx);
  }
  return ok;
}

bool ScriptingCore::loadAndRunFileIn(const char* path, JS::HandleObject global, JSContext* cx) {
  if (!cx) cx = _cx;
  if (!cx || !global || !path) return false;
  compileFileCached(path, global, cx);
  JS::RootedScript script(cx, findCachedScript(path));
  if (!script) return false;

  JSAutoRealm realm(cx, global);
  JS::RootedValue ignored(cx);
  JsbScriptEntry entry{JsbScriptEntry::FromTop()};
  bool ok = JS_ExecuteScript(cx, script, &ignored);
  if (!ok) {
    cocos2d::log("Evaluating %s failed (evaluatedOK == JS_FALSE)", cocos2d::logName(path).c_str());
    reportPendingException(cx);
  }
  return ok;
}

bool ScriptingCore::loadAndRunFile(const char* path) {
  if (!_cx || !_global) return false;
  bool ok;
  {
    // Rooted on the context: gone before a deferred tear-down destroys it.
    JS::RootedObject global(_cx, *_global);
    ok = loadAndRunFileIn(path, global, _cx);
  }
  runDeferredTearDown();
  return ok;
}

bool ScriptingCore::loadAndRunFileForValueInMain(const char* path, JS::MutableHandleValue result) {
  if (!_cx || !_global) {
    result.setUndefined();
    return false;
  }
  JS::RootedObject global(_cx, *_global);
  return loadAndRunFileForValue(path, global, _cx, result);
}
