#include "AppDelegate.h"

#include <cstring>

#include "ScriptingCore.h"
#include "audio/SimpleAudioEngine.h"
#include "base/CCDirector.h"
#include "base/CCEventDispatcher.h"
#include "jsb_modules.h"
#include "platform/CCCommon.h"
#include "platform/CCGLView.h"

bool fullScreenRequested = false;
const char* const kGameTitle = "QUINTARA: Lorvenhall";

bool fullScreenArgument(int argc, const char* const* argv) {
  return argc > 1 && argv[1] && std::strcmp(argv[1], "-f") == 0;
}

AppDelegate::AppDelegate() = default;

AppDelegate::~AppDelegate() { cocos2d::ScriptEngineManager::destroyInstance(); }

bool AppDelegate::onLaunchFinished() {
  auto* director = cocos2d::Director::getInstance();
  if (!director->getOpenGLView()) {
    cocos2d::GLView* view =
        fullScreenRequested
            ? static_cast<cocos2d::GLView*>(cocos2d::GLViewImpl::createWithFullScreen(kGameTitle))
            : cocos2d::GLViewImpl::createWithRect(kGameTitle, cocos2d::Rect(0, 0, 1024, 768), 1.0f, true);
    if (!view) {
      cocos2d::log("The game window could not be opened");
      return false;
    }
    director->setOpenGLView(view);
  }

  ScriptingCore* host = ScriptingCore::shared();
  for (const JsbModule& module : jsb_all_module_registrars) host->appendModule(module);
  if (!host->launch()) {
    cocos2d::log("The script host could not be started");
    return false;
  }
  host->loadAndRunFile("script/jsb_boot.js");
  cocos2d::ScriptEngineManager::getInstance()->setScriptEngine(host);
  host->loadAndRunFile("main.js");
  return true;
}

void AppDelegate::onEnterBackground() {
  auto* director = cocos2d::Director::getInstance();
  director->stopAnimation();
  director->getEventDispatcher()->dispatchCustomEvent("game_on_hide");
  CocosDenshion::SimpleAudioEngine::getInstance()->pauseBackgroundMusic();
  CocosDenshion::SimpleAudioEngine::getInstance()->pauseAllEffects();
}

void AppDelegate::onEnterForeground() {
  auto* director = cocos2d::Director::getInstance();
  director->startAnimation();
  director->getEventDispatcher()->dispatchCustomEvent("game_on_show");
  CocosDenshion::SimpleAudioEngine::getInstance()->resumeBackgroundMusic();
  CocosDenshion::SimpleAudioEngine::getInstance()->resumeAllEffects();
}

void AppDelegate::chooseGLContextAttrs() {
  cocos2d::GLContextAttrs attrs = {8, 8, 8, 8, 24, 8};
  cocos2d::GLView::setGLContextAttrs(attrs);
}
