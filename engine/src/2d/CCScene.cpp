#include "2d/CCScene.h"

#include "base/CCDirector.h"

NS_CC_BEGIN

// --- Scene ---------------------------------------------------------------

Scene* Scene::create() {
  auto* scene = new Scene();
  if (scene->init()) {
    scene->autorelease();
    return scene;
  }
  delete scene;
  return nullptr;
}

Scene* Scene::createWithSize(const Size& size) {
  auto* scene = new Scene();
  if (scene->initWithSize(size)) {
    scene->autorelease();
    return scene;
  }
  delete scene;
  return nullptr;
}

bool Scene::init() {
  setContentSize(Director::getInstance()->getWinSize());
  return true;
}

bool Scene::initWithSize(const Size& size) {
  setContentSize(size);
  return true;
}

NS_CC_END
