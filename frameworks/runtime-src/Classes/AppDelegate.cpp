#include "AppDelegate.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ScriptingCore.h"
#include "audio/SimpleAudioEngine.h"
#include "base/CCDirector.h"
#include "base/CCEventDispatcher.h"
#include "jsb_modules.h"
#include "platform/CCCommon.h"
#include "platform/CCFileUtils.h"
#include "platform/CCGLView.h"

bool fullScreenRequested = false;
const char* const kGameTitle = "QUINTARA: Lorvenhall";

bool fullScreenArgument(int argc, const char* const* argv) {
  return argc > 1 && argv[1] && std::strcmp(argv[1], "-f") == 0;
}

AppDelegate::AppDelegate() = default;

AppDelegate::~AppDelegate() { cocos2d::ScriptEngineManager::destroyInstance(); }

// With LORVENHALL_SCREENSHOT set to a file name, the frame numbered
// LORVENHALL_SCREENSHOT_FRAME (default 30) is saved there as a PNG: how the
// program tests and the documentation see what the window shows. Frame 0 is
// the last one: the frame drawn when the program closes, whether a script
// (from a scheduled function or an input handler) or the window's close
// button ends it.
static void installScreenshotHook(cocos2d::Director* director) {
  const char* path = std::getenv("LORVENHALL_SCREENSHOT");
  if (!path || !*path) return;
  const char* frameText = std::getenv("LORVENHALL_SCREENSHOT_FRAME");
  long frame = frameText ? std::strtol(frameText, nullptr, 10) : 30;
  std::string file = path;
  director->setFrameCaptureHook([director, file, frame]() {
    bool due = frame == 0 ? director->isEnding() : static_cast<long>(director->getTotalFrames()) + 1 == frame;
    if (!due) return;
    auto* view = dynamic_cast<cocos2d::GLViewImpl*>(director->getOpenGLView());
    if (!view || !view->saveFrameBufferToFile(file)) cocos2d::log("The screenshot %s could not be saved", file.c_str());
  });
}

// With LORVENHALL_FRAME_STEP set to a number of seconds, every frame moves
// the game's time on by that much, however long it took: how the program
// tests hold an action, an animation or a transition at a moment on a slow or
// busy machine. A value that is not a positive number is ignored.
static void installFixedFrameStep(cocos2d::Director* director) {
  const char* text = std::getenv("LORVENHALL_FRAME_STEP");
  if (!text || !*text) return;
  char* end = nullptr;
  double step = std::strtod(text, &end);
  if (end == text || *end != '\0' || !(step > 0.0) || !std::isfinite(step)) {
    cocos2d::log("LORVENHALL_FRAME_STEP is not a positive number of seconds: %s (frames keep the clock's time)", text);
    return;
  }
  director->setFixedFrameTime(static_cast<float>(step));
}

// The boot scripts give scripts cc.Class, .extend, the keyboard relays and
// the constructor forms that take arguments; a game folder made from scratch
// often lacks them, and nothing else would say so. What keeps script values
// alive for native objects (jsb.registerNativeRef and its kin) is the host's
// own, so boot scripts copied from an earlier version lose nothing of it.
static void warnOfMissingBootScripts() {
  auto* files = cocos2d::FileUtils::getInstance();
  std::string missing;
  for (const char* name : {"script/jsb_prepare", "script/jsb_boot"}) {
    std::string base = name;
    if (files->isFileExist(base + ".js") || files->isFileExist(base + ".jsc")) continue;
    missing += missing.empty() ? "" : " and ";
    missing += base + ".js";
  }
  if (!missing.empty())
    cocos2d::log("The game folder has no %s (copy them from game/script/): cc.Class, .extend, keyboard "
                 "listeners and the constructor forms that take arguments will not work",
                 missing.c_str());
}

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
  installScreenshotHook(director);
  installFixedFrameStep(director);

  warnOfMissingBootScripts();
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
