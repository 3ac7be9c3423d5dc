// The program's entry point: only argument 1 is looked at, and "-f" (exactly)
// asks for full screen. Scripts and assets are found from the working directory.
#include "AppDelegate.h"
#include "ScriptingCore.h"

int main(int argc, char** argv) {
  if (argc > 1) fullScreenRequested = fullScreenArgument(argc, argv);
  int result;
  {
    AppDelegate app;
    result = cocos2d::Application::getInstance()->run();
  }
  // A host that never became the engine's script engine (a failed launch)
  // still shuts the JavaScript engine down.
  ScriptingCore::destroyIfAlive();
  return result;
}
