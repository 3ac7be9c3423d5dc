#pragma once
#include "platform/CCApplication.h"

// Set once by main from the command line ("-f" as the first argument).
extern bool fullScreenRequested;

// Whether the command line asks for full screen: only argument 1 is looked
// at, and it must be exactly "-f".
bool fullScreenArgument(int argc, const char* const* argv);

// The game's application: opens the window, starts the script host and runs
// the boot and main scripts.
class AppDelegate : public cocos2d::Application {
 public:
  AppDelegate();
  ~AppDelegate() override;

  bool onLaunchFinished() override;
  void onEnterBackground() override;
  void onEnterForeground() override;
  void chooseGLContextAttrs() override;
};

// The window title.
extern const char* const kGameTitle;
