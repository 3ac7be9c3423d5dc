#pragma once
#include "platform/CCApplication.h"

// Set once by main from the command line ("-f" as the first argument).
extern bool fullScreenRequested;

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
