#include "base/CCDirector.h"

#include "2d/CCScene.h"
#include "2d/CCTransition.h"
#include "base/CCAutoreleasePool.h"
#include "base/CCEventDispatcher.h"
#include "base/CCScheduler.h"
#include "base/CCScriptSupport.h"
#include "platform/CCGLView.h"

#include <GL/glew.h>

NS_CC_BEGIN

namespace {
Director* s_sharedDirector = nullptr;
}

Director* Director::getInstance() {
  if (!s_sharedDirector) s_sharedDirector = new Director();
  return s_sharedDirector;
}

void Director::destroyInstance() {
  if (!s_sharedDirector) return;
  Director* director = s_sharedDirector;
  director->reset();
  CC_SAFE_RELEASE_NULL(director->_openGLView);
  s_sharedDirector = nullptr;
  director->release();
}

Director::Director() {
  _scheduler = new Scheduler();
  _eventDispatcher = new EventDispatcher();
}

Director::~Director() {
  CC_SAFE_RELEASE(_openGLView);
  CC_SAFE_RELEASE(_scheduler);
  CC_SAFE_RELEASE(_eventDispatcher);
}

void Director::setOpenGLView(GLView* view) {
  if (view == _openGLView) return;
  CC_SAFE_RETAIN(view);
  CC_SAFE_RELEASE(_openGLView);
  _openGLView = view;
  if (_openGLView) {
    _ended = false;
    startAnimation();
  }
}

void Director::setScheduler(Scheduler* scheduler) {
  if (scheduler == _scheduler) return;
  CC_SAFE_RETAIN(scheduler);
  CC_SAFE_RELEASE(_scheduler);
  _scheduler = scheduler;
}

void Director::setEventDispatcher(EventDispatcher* dispatcher) {
  if (dispatcher == _eventDispatcher) return;
  CC_SAFE_RETAIN(dispatcher);
  CC_SAFE_RELEASE(_eventDispatcher);
  _eventDispatcher = dispatcher;
}

void Director::runWithScene(Scene* scene) {
  if (!scene || _runningScene) return;
  pushScene(scene);
  startAnimation();
}

void Director::pushScene(Scene* scene) {
  if (!scene) return;
  _sendCleanupToScene = false;
  _scenesStack.pushBack(scene);
  _nextScene = scene;
}

void Director::popScene() {
  if (!_runningScene && _scenesStack.empty()) return;
  _scenesStack.popBack();
  if (_scenesStack.empty()) {
    end();
  } else {
    _sendCleanupToScene = true;
    _nextScene = _scenesStack.back();
  }
}

void Director::popToRootScene() {
  while (_scenesStack.size() > 1) {
    Scene* top = _scenesStack.back();
    if (top->isRunning()) {
      top->onExitTransitionDidStart();
      top->onExit();
    }
    top->cleanup();
    _scenesStack.popBack();
  }
  if (!_scenesStack.empty()) {
    _nextScene = _scenesStack.back();
    _sendCleanupToScene = true;
  }
}

void Director::replaceScene(Scene* scene) {
  if (!scene) return;
  if (!_runningScene) {
    runWithScene(scene);
    return;
  }
  if (scene == _nextScene) return;
  if (_nextScene) {
    if (_nextScene->isRunning()) _nextScene->onExit();
    _nextScene->cleanup();
    _nextScene = nullptr;
  }
  _sendCleanupToScene = true;
  if (_scenesStack.empty())
    _scenesStack.pushBack(scene);
  else
    _scenesStack.replace(_scenesStack.size() - 1, scene);
  _nextScene = scene;
}

void Director::setNextScene() {
  bool runningIsTransition = dynamic_cast<TransitionScene*>(_runningScene) != nullptr;
  bool newIsTransition = dynamic_cast<TransitionScene*>(_nextScene) != nullptr;
  if (!newIsTransition && _runningScene) {
    _runningScene->onExitTransitionDidStart();
    _runningScene->onExit();
    if (_sendCleanupToScene) _runningScene->cleanup();
  }
  Scene* previous = _runningScene;
  _runningScene = _nextScene;
  _runningScene->retain();
  _nextScene = nullptr;
  CC_SAFE_RELEASE(previous);
  if (!runningIsTransition && _runningScene) {
    _runningScene->onEnter();
    _runningScene->onEnterTransitionDidFinish();
  }
}

void Director::startAnimation() {
  _invalid = false;
  _hasLastUpdate = false;
}

void Director::stopAnimation() { _invalid = true; }

void Director::setAnimationInterval(float interval) { _animationInterval = interval; }

void Director::pause() { _paused = true; }
void Director::resume() {
  _paused = false;
  _hasLastUpdate = false;
}

void Director::end() { _purgeDirectorInNextLoop = true; }

void Director::restart() { _restartDirectorInNextLoop = true; }

Size Director::getWinSize() const {
  if (!_openGLView) return Size::ZERO;
  Size design = _openGLView->getDesignResolutionSize();
  return design.equals(Size::ZERO) ? _openGLView->getFrameSize() : design;
}

Size Director::getVisibleSize() const { return _openGLView ? _openGLView->getVisibleSize() : Size::ZERO; }
Vec2 Director::getVisibleOrigin() const { return _openGLView ? _openGLView->getVisibleOrigin() : Vec2::ZERO; }

void Director::mainLoop() {
  auto now = std::chrono::steady_clock::now();
  float dt = 0.0f;
  if (_hasLastUpdate) dt = std::chrono::duration<float>(now - _lastUpdate).count();
  _lastUpdate = now;
  _hasLastUpdate = true;
  mainLoop(dt);
}

void Director::mainLoop(float dt) {
  if (_purgeDirectorInNextLoop) {
    _purgeDirectorInNextLoop = false;
    purgeDirector();
  } else if (_restartDirectorInNextLoop) {
    _restartDirectorInNextLoop = false;
    restartDirector();
  } else if (!_invalid) {
    drawScene(dt);
  }
  PoolManager::getInstance()->getCurrentPool()->clear();
}

void Director::drawScene(float dt) {
  _deltaTime = dt < 0.0f ? 0.0f : dt;
  if (!_paused) _scheduler->update(_deltaTime);
  if (_nextScene) setNextScene();
  if (auto* window = dynamic_cast<GLViewImpl*>(_openGLView); window && window->isOpenGLReady()) {
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  }
  if (_runningScene) _runningScene->visit();
  if (_openGLView) _openGLView->swapBuffers();
  ++_totalFrames;
}

void Director::reset() {
  if (_runningScene) {
    _runningScene->onExit();
    _runningScene->cleanup();
    _runningScene->release();
    _runningScene = nullptr;
  }
  _nextScene = nullptr;
  _scenesStack.clear();
  stopAnimation();
  _scheduler->unscheduleAll();
  _scheduler->removeAllFunctionsToBePerformedInCocosThread();
  _eventDispatcher->removeAllEventListeners();
  _paused = false;
}

void Director::purgeDirector() {
  reset();
  _ended = true;
  if (_openGLView) {
    _openGLView->end();
    _openGLView->release();
    _openGLView = nullptr;
  }
}

void Director::restartDirector() {
  reset();
  // The window is kept; the script engine rebuilds the game.
  if (ScriptEngineProtocol* engine = ScriptEngineManager::getInstance()->getScriptEngine()) {
    ScriptEvent event(kRestartGame, nullptr);
    engine->dispatchScriptEvent(&event);
  }
  startAnimation();
}

NS_CC_END
