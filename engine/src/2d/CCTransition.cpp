#include "2d/CCTransition.h"

#include "base/CCDirector.h"
#include "base/CCScheduler.h"

#include <new>

NS_CC_BEGIN

TransitionScene* TransitionScene::create(float duration, Scene* scene) {
  auto* transition = new (std::nothrow) TransitionScene();
  if (transition && transition->initWithDuration(duration, scene)) {
    transition->autorelease();
    return transition;
  }
  delete transition;
  return nullptr;
}

TransitionScene::~TransitionScene() {
  CC_SAFE_RELEASE(_inScene);
  CC_SAFE_RELEASE(_outScene);
}

bool TransitionScene::initWithDuration(float duration, Scene* scene) {
  if (!scene || scene == this) return false;
  if (!Scene::init()) return false;
  _duration = duration;
  // A second initialisation replaces the scenes of the first.
  CC_SAFE_RELEASE_NULL(_inScene);
  CC_SAFE_RELEASE_NULL(_outScene);
  _inScene = scene;
  _inScene->retain();
  _outScene = Director::getInstance()->getRunningScene();
  if (!_outScene) _outScene = Scene::create();
  _outScene->retain();
  return true;
}

void TransitionScene::onEnter() {
  Scene::onEnter();
  // An uninitialised transition (made by a script's constructor) has no scenes.
  if (!_inScene || !_outScene) return;
  _outScene->onExitTransitionDidStart();
  _inScene->onEnter();
  _scheduler->schedule([this](float) { finish(); }, this, 0.0f, 0, _duration, !_running, "TransitionScene::finish");
  _scheduler->resumeTarget(this);
}

void TransitionScene::finish() {
  _scheduler->unschedule("TransitionScene::finish", this);
  if (_inScene) Director::getInstance()->replaceScene(_inScene);
}

void TransitionScene::hideOutShowIn() {}

void TransitionScene::onExit() {
  Scene::onExit();
  if (!_inScene || !_outScene) return;
  _outScene->onExit();
  _inScene->onEnterTransitionDidFinish();
}

void TransitionScene::cleanup() {
  Scene::cleanup();
  if (_outScene) _outScene->cleanup();
}

TransitionSceneOriented* TransitionSceneOriented::create(float duration, Scene* scene, Orientation orientation) {
  auto* transition = new (std::nothrow) TransitionSceneOriented();
  if (transition && transition->initWithDuration(duration, scene, orientation)) {
    transition->autorelease();
    return transition;
  }
  delete transition;
  return nullptr;
}

bool TransitionSceneOriented::initWithDuration(float duration, Scene* scene, Orientation orientation) {
  if (!TransitionScene::initWithDuration(duration, scene)) return false;
  _orientation = orientation;
  return true;
}

TransitionFade* TransitionFade::create(float duration, Scene* scene, const Color3B& color) {
  auto* transition = new (std::nothrow) TransitionFade();
  if (transition && transition->initWithDuration(duration, scene, color)) {
    transition->autorelease();
    return transition;
  }
  delete transition;
  return nullptr;
}

bool TransitionFade::initWithDuration(float duration, Scene* scene, const Color3B& color) {
  if (!TransitionScene::initWithDuration(duration, scene)) return false;
  _color = color;
  return true;
}

TransitionPageTurn* TransitionPageTurn::create(float duration, Scene* scene, bool backwards) {
  auto* transition = new (std::nothrow) TransitionPageTurn();
  if (transition && transition->initWithDuration(duration, scene, backwards)) {
    transition->autorelease();
    return transition;
  }
  delete transition;
  return nullptr;
}

bool TransitionPageTurn::initWithDuration(float duration, Scene* scene, bool backwards) {
  if (!TransitionScene::initWithDuration(duration, scene)) return false;
  _back = backwards;
  return true;
}

NS_CC_END
