/*
 * Runs the game: launches it, then loops over director frames and window events until the window
 * closes or the director ends, sleeping to hold the frame rate.
 */
#include "platform/CCApplication.h"

#include <chrono>
#include <thread>

#include "base/CCDirector.h"
#include "platform/CCCommon.h"
#include "platform/CCGLView.h"
#include "base/CCExceptionText.h"

NS_CC_BEGIN

Application* Application::s_sharedApplication = nullptr;

Application::Application() { s_sharedApplication = this; }

Application::~Application() {
  // A later Application replaces the shared pointer, so an older one must not clear it.
  if (s_sharedApplication == this) s_sharedApplication = nullptr;
}

Application* Application::getInstance() { return s_sharedApplication; }

const char* cocos2dVersion() { return "lorvenhall-engine 1.0"; }

int Application::run() {
  chooseGLContextAttrs();
  if (!onLaunchFinished()) return 1;

  Director* director = Director::getInstance();
  GLView* view = director->getOpenGLView();
  if (!view) return 1;
  // Keeps the view valid for the loop's test and the final release, even if the director lets go
  // of it.
  view->retain();
  using Clock = std::chrono::steady_clock;
  while (!view->windowShouldClose() && !director->hasEnded()) {
    auto frameStart = Clock::now();
    try {
      director->mainLoop();
      view->pollEvents();
    } catch (...) {
      // Input handling that did not stop what it met ends there; the game goes on.
      logCaughtException("Application: the frame failed");
    }
    auto interval = std::chrono::duration<float>(director->getAnimationInterval());
    auto elapsed = Clock::now() - frameStart;
    // At 1/60 s a frame that took 5 ms sleeps about 11.7 ms; a late one goes straight on.
    if (elapsed < interval) std::this_thread::sleep_for(interval - elapsed);
  }
  if (!director->hasEnded()) {
    // The window was closed without the director having ended, so it gets one more pass to end in.
    director->end();
    director->mainLoop();
  }
  view->release();
  return 0;
}

void Application::setAnimationInterval(float interval) {
  _animationInterval = interval;
  Director::getInstance()->setAnimationInterval(interval);
}

LanguageType Application::getCurrentLanguage() { return LanguageType::ENGLISH; }
const char* Application::getCurrentLanguageCode() { return "en"; }
ApplicationProtocol::Platform Application::getTargetPlatform() { return Platform::OS_WINDOWS; }
std::string Application::getVersion() { return ""; }
bool Application::openURL(const std::string& url) { return false; }

NS_CC_END
