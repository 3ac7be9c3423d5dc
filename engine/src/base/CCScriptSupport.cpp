/*
 * Holds the one script engine and passes node, action and component events to it. Each send method
 * wraps its arguments in a data struct and a ScriptEvent and hands them to dispatchScriptEvent();
 * without an engine it does nothing. The manager is created on first use and owns its engine.
 */
#include "base/CCScriptSupport.h"

#include "2d/CCNode.h"

NS_CC_BEGIN

namespace {
ScriptEngineManager* s_scriptEngineManager = nullptr;
}

ScriptEngineManager* ScriptEngineManager::getInstance() {
  if (!s_scriptEngineManager) s_scriptEngineManager = new ScriptEngineManager();
  return s_scriptEngineManager;
}

// Unlike getInstance(), this does not create the manager just to find that it has no engine.
ScriptEngineProtocol* ScriptEngineManager::currentScriptEngine() {
  return s_scriptEngineManager ? s_scriptEngineManager->_scriptEngine : nullptr;
}

void ScriptEngineManager::destroyInstance() {
  delete s_scriptEngineManager;
  s_scriptEngineManager = nullptr;
}

ScriptEngineManager::~ScriptEngineManager() { removeScriptEngine(); }

void ScriptEngineManager::setScriptEngine(ScriptEngineProtocol* scriptEngine) {
  // Setting the same engine again must stop here, or removeScriptEngine() would delete the engine
  // about to be stored.
  if (_scriptEngine == scriptEngine) return;
  removeScriptEngine();
  _scriptEngine = scriptEngine;
}

void ScriptEngineManager::removeScriptEngine() {
  ScriptEngineProtocol* engine = _scriptEngine;
  // Cleared before the delete, so code run by the engine's destructor finds no engine here rather
  // than one half destroyed.
  _scriptEngine = nullptr;
  delete engine;
}

bool ScriptEngineManager::sendNodeEventToJSExtended(Node* node, int action) {
  ScriptEngineProtocol* engine = getInstance()->getScriptEngine();
  if (!engine || engine->scriptKind() != kScriptTypeJavascript) return false;
  // The mark serves for one event: it is cleared here, and the next event goes to the script
  // again.
  if (engine->wasCalledFromScript()) {
    // The script called the node's own handler: run the engine's code.
    engine->markCalledFromScript(false);
    return false;
  }
  // The data and the event are locals holding the address of a parameter, so they are valid only
  // during the dispatch.
  BasicScriptData data(node, &action);
  ScriptEvent event(kNodeEvent, &data);
  return engine->dispatchScriptEvent(&event) != 0;
}

void ScriptEngineManager::sendNodeEventToJS(Node* node, int action) { sendNodeEventToJSExtended(node, action); }

bool ScriptEngineManager::sendActionEventToJS(Action* action, int eventType, void* param) {
  ScriptEngineProtocol* engine = getInstance()->getScriptEngine();
  if (!engine) return false;
  ActionObjectScriptData data(action, &eventType, param);
  ScriptEvent event(kScriptActionEvent, &data);
  return engine->dispatchScriptEvent(&event) != 0;
}

void ScriptEngineManager::sendComponentEventToJS(Component* component, int action) {
  ScriptEngineProtocol* engine = getInstance()->getScriptEngine();
  if (!engine) return;
  BasicScriptData data(component, &action);
  ScriptEvent event(kComponentEvent, &data);
  engine->dispatchScriptEvent(&event);
}

NS_CC_END
