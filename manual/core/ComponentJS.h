#pragma once
// The host's script component: a component whose behaviour is a script
// object. Made for a script file that evaluates to a constructor: the
// component's script object is a new object of the cc.ComponentJS class
// whose prototype is the constructor's `prototype`, rooted for the
// component's lifetime and linked to it, so natives that receive it find the
// component. The engine's enter, exit and per-frame update reach the script
// object's "onEnter", "onExit" and "update" methods (when it has them).
//
// A file that is missing, fails to run or does not evaluate to a
// constructor leaves the component without script object ("not loaded").
// The script object of a component that outlives its script runtime is
// dropped when the runtime is torn down.
#include <jsapi.h>

#include <string>

#include "2d/CCComponent.h"

NS_CC_BEGIN

class ComponentJS : public Component {
 public:
  // A new autoreleased component for the script file (null when no
  // component could be made).
  static ComponentJS* makeForScript(const std::string& scriptFileName);

  explicit ComponentJS(const std::string& scriptFileName);
  ~ComponentJS() override;

  // The script object, or null when the script did not load.
  JSObject* scriptObject() const;
  bool isLoaded() const { return _loaded; }
  const std::string& getScriptFileName() const { return _scriptFileName; }

  void update(float delta) override;
  void onEnter() override;
  void onExit() override;

  // Drops the script object of every component (teardown of the runtime).
  static void dropAllScriptObjects();

 private:
  struct ScriptObjectHolder;
  void callScriptMethod(const char* name, const JS::Value& argument);

  std::string _scriptFileName;
  ScriptObjectHolder* _holder = nullptr;
  bool _loaded = false;
};

NS_CC_END

bool js_cocos2dx_ComponentJS_create(JSContext* cx, unsigned argc, JS::Value* vp);
bool js_cocos2dx_ComponentJS_ctor(JSContext* cx, unsigned argc, JS::Value* vp);
bool js_cocos2dx_ComponentJS_getScriptObject(JSContext* cx, unsigned argc, JS::Value* vp);
