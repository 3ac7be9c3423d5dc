#include "2d/CCTransition.h"

#include "base/CCDirector.h"
#include "base/CCScheduler.h"

NS_CC_BEGIN

TransitionScene* TransitionScene::create(float duration, Scene* scene) {
  auto* transition = new TransitionScene();
  if (transition->initWithDuration(duration, scene)) {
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
  _inScene = scene;
  _inScene->retain();
  _outScene = Director::getInstance()->getRunningScene();
  if (!_outScene) _outScene = Scene::create();
  _outScene->retain();
  return true;
}

void TransitionScene::onEnter() {
  Scene::onEnter();
  _outScene->onExitTransitionDidStart();
  _inScene->onEnter();
  _scheduler->schedule([this](float) { finish(); }, this, 0.0f, 0, _duration, !_running, "TransitionScene::finish");
  _scheduler->resumeTarget(this);
}

void TransitionScene::finish() {
  _scheduler->unschedule("TransitionScene::finish", this);
  Director::getInstance()->replaceScene(_inScene);
}

void TransitionScene::onExit() {
  Scene::onExit();
  _outScene->onExit();
  _inScene->onEnterTransitionDidFinish();
}

void TransitionScene::cleanup() {
  Scene::cleanup();
  _outScene->cleanup();
}

NS_CC_END
