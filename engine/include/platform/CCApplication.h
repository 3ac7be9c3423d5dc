#pragma once
// The engine's application: the process's one application object, whose
// run() owns the frame loop until the director ends.
#include <string>

#include "platform/CCPlatformMacros.h"

NS_CC_BEGIN

enum class LanguageType {
  ENGLISH = 0, CHINESE, FRENCH, ITALIAN, GERMAN, SPANISH, DUTCH, RUSSIAN, KOREAN, JAPANESE,
  HUNGARIAN, PORTUGUESE, ARABIC, NORWEGIAN, POLISH, TURKISH, UKRAINIAN, ROMANIAN, BULGARIAN
};

class ApplicationProtocol {
 public:
  enum class Platform {
    OS_WINDOWS = 0, OS_LINUX, OS_MAC, OS_ANDROID, OS_IPHONE, OS_IPAD, OS_BLACKBERRY, OS_NACL,
    OS_EMSCRIPTEN, OS_TIZEN, OS_WINRT, OS_WP8
  };

  virtual ~ApplicationProtocol() = default;
  // Called once launching has finished (and again by a script restart).
  virtual bool onLaunchFinished() = 0;
  virtual void onEnterBackground() = 0;
  virtual void onEnterForeground() = 0;
  virtual void setAnimationInterval(float interval) = 0;
  virtual void chooseGLContextAttrs() {}
  virtual LanguageType getCurrentLanguage() = 0;
  virtual const char* getCurrentLanguageCode() = 0;
  virtual Platform getTargetPlatform() = 0;
  virtual std::string getVersion() = 0;
  virtual bool openURL(const std::string& url) = 0;
};

class Application : public ApplicationProtocol {
 public:
  Application();
  ~Application() override;

  static Application* getInstance();

  // The frame loop: launches, then runs frames until the director ends or
  // the window is closed. Returns the process exit code.
  int run();

  void setAnimationInterval(float interval) override;
  LanguageType getCurrentLanguage() override;
  const char* getCurrentLanguageCode() override;
  Platform getTargetPlatform() override;
  std::string getVersion() override;
  bool openURL(const std::string& url) override;

  float getAnimationInterval() const { return _animationInterval; }

 protected:
  float _animationInterval = 1.0f / 60.0f;
  static Application* s_sharedApplication;
};

const char* cocos2dVersion();

NS_CC_END
