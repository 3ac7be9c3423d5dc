#pragma once
// The engine's scripting interface: the script engine the engine talks to,
// and the manager that holds it.
#include <string>

#include "base/CCRef.h"

NS_CC_BEGIN

class Node;
class Component;
class Action;

enum ccScriptType { kScriptTypeNone = 0, kScriptTypeLua = 1, kScriptTypeJavascript = 2 };

enum ScriptEventType : int {
  kNodeEvent = 0,
  kMenuClickedEvent,
  kCallFuncEvent,
  kScheduleEvent,
  kTouchEvent,
  kTouchesEvent,
  kKeypadEvent,
  kAccelerometerEvent,
  kControlEvent,
  kCommonEvent,
  kComponentEvent,
  kRestartGame,
  kScriptActionEvent,
};

enum { kNodeOnEnter = 0, kNodeOnExit, kNodeOnEnterTransitionDidFinish, kNodeOnExitTransitionDidStart, kNodeOnCleanup };
enum { kComponentOnEnter = 0, kComponentOnExit, kComponentOnAdd, kComponentOnRemove, kComponentOnUpdate };
enum { kActionUpdate = 0 };

struct BasicScriptData {
  void* nativeObject;
  void* value;
  BasicScriptData(void* inObject, void* inValue = nullptr) : nativeObject(inObject), value(inValue) {}
};

struct ActionObjectScriptData {
  void* nativeObject;
  int* eventType;
  void* param;
  ActionObjectScriptData(void* inObject, int* inEventType, void* inParam)
      : nativeObject(inObject), eventType(inEventType), param(inParam) {}
};

struct TouchScriptData {
  int actionType;
  void* nativeObject;
  void* touch;
  void* event;
};

struct TouchesScriptData {
  int actionType;
  void* nativeObject;
  const void* touches;  // const std::vector<Touch*>*
  void* event;
};

struct ScriptEvent {
  ScriptEventType type;
  void* data;
  ScriptEvent(ScriptEventType inType, void* inData) : type(inType), data(inData) {}
};

enum class ConfigType { NONE, COCOSTUDIO };

class ScriptEngineProtocol {
 public:
  ScriptEngineProtocol() = default;
  virtual ~ScriptEngineProtocol() = default;

  virtual ccScriptType scriptKind() { return kScriptTypeNone; }
  virtual void linkNativeRef(Ref* owner, Ref* target) {}
  virtual void linkNativeRefToRoot(Ref* target) {}
  virtual void unlinkNativeRef(Ref* owner, Ref* target) {}
  // `target` just became a part of its holder (see base/CCRefHolder.h):
  // its script object, when it has one, is linked to the script objects of
  // its holders (once; unlinkNativeRef withdraws the link to the nearest).
  virtual void linkToScriptHolders(Ref* target) {}
  // `holder` took its first reference to `part` through a retaining member
  // (base/CCHeld.h), or gave back its last: the part's script object, when
  // it has one, is linked to the holder's (making one for a node holder),
  // or that link goes.
  virtual void partHeld(Ref* holder, Ref* part) {}
  virtual void partLetGo(Ref* holder, Ref* part) {}
  virtual void unlinkNativeRefFromRoot(Ref* target) {}
  virtual void unlinkChildRefsRecursively(Node* node) {}
  virtual void unlinkAllNativeRefsOf(Ref* owner) {}
  // A node's component list took (held) or let go of `component`: while
  // held, the component's script object stays for its node's calls, the
  // last of which is onRemove.
  virtual void componentHeld(Component* component, bool held) {}
  virtual void dropRefWrapper(Ref* obj) {}
  virtual void removeScriptHandler(int handler) {}
  virtual int reallocateScriptHandler(int handler) { return 0; }
  virtual int evaluateSource(const char* codes) = 0;
  virtual int evaluateFileByName(const char* filename) = 0;
  virtual int invokeGlobalFunction(const char* functionName) = 0;
  virtual int dispatchScriptEvent(ScriptEvent* event) = 0;
  virtual bool reportAssert(const char* msg) = 0;
  virtual void markCalledFromScript(bool callFromScript) {}
  virtual bool wasCalledFromScript() { return false; }
  virtual bool forwardConfig(ConfigType type, const std::string& str) = 0;
  virtual bool addRefRoot(Ref* obj) { return false; }
  virtual void removeRefRoot(Ref* obj) {}
  virtual void requestCollection() {}
  // An event dispatch (of any dispatcher) is over; EventDispatcher::
  // dispatchDepth() tells how many are still running. What the script
  // engine kept for the handlers of the finished dispatch may go (its event
  // may be freed right after).
  virtual void eventDispatchFinished() {}
  // The frame is about to be drawn, with no script running: work that
  // scripts left for later (promise reactions) runs now.
  virtual void frameWillDraw() {}
};

class ScriptEngineManager {
 public:
  static ScriptEngineManager* getInstance();
  static void destroyInstance();

  ScriptEngineProtocol* getScriptEngine() { return _scriptEngine; }
  // The script engine when there is one, without making the manager.
  static ScriptEngineProtocol* currentScriptEngine();
  // Takes ownership: the previous engine (if another one) is deleted.
  void setScriptEngine(ScriptEngineProtocol* scriptEngine);
  void removeScriptEngine();

  // Hands a node event to the script engine when the node's script type is
  // JavaScript; returns whether the script handled it.
  static bool sendNodeEventToJSExtended(Node* node, int action);
  static void sendNodeEventToJS(Node* node, int action);
  // True when the script handled the event (its "update" ran).
  static bool sendActionEventToJS(Action* action, int eventType, void* param);
  static void sendComponentEventToJS(Component* component, int action);

 private:
  ScriptEngineManager() = default;
  ~ScriptEngineManager();
  ScriptEngineProtocol* _scriptEngine = nullptr;
};

NS_CC_END
