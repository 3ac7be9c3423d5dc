#include "AppDelegate.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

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
// button ends it. A value either cannot use is refused at the start with one
// line: a file name that is not a .png or .jpg one, or in a folder that is
// not there, takes no screenshot; a frame that is not a whole number of 0 or
// more is frame 30.
static void installScreenshotHook(cocos2d::Director* director) {
  const char* path = std::getenv("LORVENHALL_SCREENSHOT");
  if (!path || !*path) return;
  std::string file = path;
  auto endsWith = [&file](const char* suffix) {
    const size_t n = std::strlen(suffix);
    return file.size() > n && file.compare(file.size() - n, n, suffix) == 0;
  };
  if (!endsWith(".png") && !endsWith(".jpg") && !endsWith(".jpeg")) {
    cocos2d::log("LORVENHALL_SCREENSHOT is not a .png or .jpg file name: %s (no screenshot is taken)",
                 cocos2d::logName(file).c_str());
    return;
  }
  const size_t slash = file.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : file.substr(0, slash);
  struct stat st;
  if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    cocos2d::log("LORVENHALL_SCREENSHOT names a file in a folder that is not there: %s (no screenshot is taken)",
                 cocos2d::logName(file).c_str());
    return;
  }
  long frame = 30;
  if (const char* frameText = std::getenv("LORVENHALL_SCREENSHOT_FRAME")) {
    // Digits only (no sign, no spaces), at most 18 of them.
    const size_t digits = std::strspn(frameText, "0123456789");
    if (digits == 0 || digits > 18 || frameText[digits] != '\0')
      cocos2d::log("LORVENHALL_SCREENSHOT_FRAME is not a frame number (0, or 1 and up): %s (the screenshot is of "
                   "frame 30)",
                   cocos2d::logName(frameText).c_str());
    else
      frame = std::strtol(frameText, nullptr, 10);
  }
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
// busy machine. A value that is not a positive number is ignored with one
// line, and so is one that the frame's time (a float) cannot hold: 1e-50
// would be 0 there, 1e39 infinite.
static void installFixedFrameStep(cocos2d::Director* director) {
  const char* text = std::getenv("LORVENHALL_FRAME_STEP");
  if (!text || !*text) return;
  char* end = nullptr;
  double step = std::strtod(text, &end);
  const float frameStep = static_cast<float>(step);
  if (end == text || *end != '\0' || !(step > 0.0) || !std::isfinite(step) || !(frameStep > 0.0f) ||
      !std::isfinite(frameStep)) {
    cocos2d::log("LORVENHALL_FRAME_STEP is not a positive number of seconds: %s (frames keep the clock's time)",
                 cocos2d::logName(text).c_str());
    return;
  }
  director->setFixedFrameTime(frameStep);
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

// The game is the main.js of the folder the program starts in: started
// elsewhere (or in a folder without one) it shows a black window, and the
// script host says nothing of a file it cannot find.
static void warnOfMissingMainScript() {
  auto* files = cocos2d::FileUtils::getInstance();
  if (files->isFileExist("main.js") || files->isFileExist("main.jsc")) return;
  char folder[4096];
  const char* here = getcwd(folder, sizeof folder) ? folder : ".";
  cocos2d::log("The game folder %s has no main.js: nothing runs (the program runs the main.js of the folder it is "
               "started in)",
               cocos2d::logName(here).c_str());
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
  warnOfMissingMainScript();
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
