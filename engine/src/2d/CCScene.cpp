#include "2d/CCScene.h"

#include <cstdio>
#include <new>

#include "2d/CCCamera.h"
#include "base/CCDirector.h"
#include "navmesh/CCNavMesh.h"
#include "physics3d/CCPhysics3DWorld.h"

NS_CC_BEGIN

Scene::Scene() {
  _ignoreAnchorPointForPosition = true;
  setAnchorPoint(Vec2(0.5f, 0.5f));
  // Held by the scene as well as by the child list: a script may remove
  // every child and still ask for the camera.
  _defaultCamera = new (std::nothrow) Camera();
  if (_defaultCamera) addChild(_defaultCamera);
}

Scene::~Scene() {
  CC_SAFE_RELEASE_NULL(_defaultCamera);
  CC_SAFE_RELEASE_NULL(_physics3DWorld);
  CC_SAFE_RELEASE_NULL(_physics3dDebugCamera);
  CC_SAFE_RELEASE_NULL(_navMesh);
  CC_SAFE_RELEASE_NULL(_navMeshDebugCamera);
}

Scene* Scene::create() {
  auto* scene = new (std::nothrow) Scene();
  if (scene && scene->init()) {
    scene->autorelease();
    return scene;
  }
  delete scene;
  return nullptr;
}

Scene* Scene::createWithSize(const Size& size) {
  auto* scene = new (std::nothrow) Scene();
  if (scene && scene->initWithSize(size)) {
    scene->autorelease();
    return scene;
  }
  delete scene;
  return nullptr;
}

Scene* Scene::createWithPhysics() {
  auto* scene = new (std::nothrow) Scene();
  if (scene && scene->initWithPhysics()) {
    scene->autorelease();
    return scene;
  }
  delete scene;
  return nullptr;
}

bool Scene::init() { return initWithSize(Director::getInstance()->getWinSize()); }

bool Scene::initWithSize(const Size& size) {
  setContentSize(size);
  return true;
}

bool Scene::initWithPhysics() {
  if (!_physics3DWorld) _physics3DWorld = new (std::nothrow) Physics3DWorld();
  return _physics3DWorld && init();
}

std::string Scene::getDescription() const {
  char text[64];
  std::snprintf(text, sizeof(text), "<Scene | tag = %d>", _tag);
  return text;
}

void Scene::render(Renderer* renderer) { visit(renderer, Mat4::IDENTITY, 0); }

void Scene::stepPhysicsAndNavigation(float deltaTime) {
  if (_physics3DWorld) _physics3DWorld->stepSimulate(deltaTime);
  if (_navMesh) _navMesh->update(deltaTime);
}

void Scene::onProjectionChanged(EventCustom* event) { setCameraOrderDirty(); }

void Scene::setPhysics3DDebugCamera(Camera* camera) {
  if (camera == _physics3dDebugCamera) return;
  CC_SAFE_RETAIN(camera);
  CC_SAFE_RELEASE(_physics3dDebugCamera);
  _physics3dDebugCamera = camera;
}

void Scene::setNavMesh(NavMesh* navMesh) {
  if (navMesh == _navMesh) return;
  CC_SAFE_RETAIN(navMesh);
  CC_SAFE_RELEASE(_navMesh);
  _navMesh = navMesh;
}

void Scene::setNavMeshDebugCamera(Camera* camera) {
  if (camera == _navMeshDebugCamera) return;
  CC_SAFE_RETAIN(camera);
  CC_SAFE_RELEASE(_navMeshDebugCamera);
  _navMeshDebugCamera = camera;
}

NS_CC_END
