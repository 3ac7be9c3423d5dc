// Script events of engine objects: node, component, touch and action events.
#include "ScriptingCore.h"

int ScriptingCore::dispatchObjectEvent(cocos2d::ScriptEvent* event) {
  // No object's script handlers are called yet: the engine runs its own code.
  return 0;
}
