#include "2d/CCScene.h"
#include "base/ccRefHold.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <unordered_map>

#include "2d/CCCamera.h"
#include "base/CCDirector.h"
#include "base/CCRefHolder.h"
#include "navmesh/CCNavMesh.h"
#include "physics3d/CCPhysics3DWorld.h"
#include "renderer/CCRenderer.h"

NS_CC_BEGIN

namespace {

// The worlds that scenes made, by world, while their scenes live.
std::unordered_map<const Physics3DWorld*, Scene*>& worldScenes() {
  static auto* map = new std::unordered_map<const Physics3DWorld*, Scene*>();
  return *map;
}

}  // namespace

Scene* sceneOfPhysics3DWorld(const Physics3DWorld* world) {
  auto& map = worldScenes();
  auto it = map.find(world);
  return it == map.end() ? nullptr : it->second;
}

Scene::Scene() {
  _ignoreAnchorPointForPosition = true;
  setAnchorPoint(Vec2(0.5f, 0.5f));
  // Held by the scene as well as by the child list: a script may remove
  // every child and still ask for the camera.
  // It sees the window as the renderer's own projection does: the
  // orthographic view of the window, from the origin.
  if (auto* camera = new (std::nothrow) Camera()) {
    _defaultCamera = camera;
    camera->release();
    Size win = Director::getInstance()->getWinSize();
    if (win.width <= 0 || win.height <= 0) win = Size(1024, 768);
    _defaultCamera->initOrthographic(win.width, win.height, -1024, 1024);
    _defaultCameraSize = win;
    _defaultCamera->setDepth(0);
    addChild(_defaultCamera);
  }
}

Scene::~Scene() {
  std::vector<Camera*> cameras;
  cameras.swap(_cameras);
  for (Camera* camera : cameras) camera->setScene(nullptr);
  _defaultCamera.reset();
  if (_physics3DWorld) worldScenes().erase(_physics3DWorld);
  CC_SAFE_RELEASE_NULL(_physics3DWorld);
  _physics3dDebugCamera.reset();
  _navMesh.reset();
  _navMeshDebugCamera.reset();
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
  if (!_physics3DWorld) {
    _physics3DWorld = new (std::nothrow) Physics3DWorld();
    if (_physics3DWorld) worldScenes()[_physics3DWorld] = this;
  }
  return _physics3DWorld && init();
}

std::string Scene::getDescription() const {
  char text[64];
  std::snprintf(text, sizeof(text), "<Scene | tag = %d>", _tag);
  return text;
}

void Scene::addCamera(Camera* camera) {
  if (!camera || std::find(_cameras.begin(), _cameras.end(), camera) != _cameras.end()) return;
  _cameras.push_back(camera);
  _cameraOrderDirty = true;
}

void Scene::removeCamera(Camera* camera) {
  auto it = std::find(_cameras.begin(), _cameras.end(), camera);
  if (it != _cameras.end()) _cameras.erase(it);
}

const std::vector<Camera*>& Scene::getCameras() {
  if (_cameraOrderDirty) {
    std::stable_sort(_cameras.begin(), _cameras.end(),
                     [](Camera* a, Camera* b) { return a->getRenderOrder() < b->getRenderOrder(); });
    _cameraOrderDirty = false;
  }
  return _cameras;
}

void Scene::render(Renderer* renderer) {
  if (!renderer) renderer = Director::getInstance()->getRenderer();
  if (!renderer) return;
  // A scene that has not entered (or whose cameras all left) still draws
  // through its default camera while that is its child.
  // Held for the passes: nothing a visit runs can free one of them.
  CallHeldList<Camera> cameras;
  cameras.pushBackAll(getCameras());
  if (cameras.empty() && _defaultCamera && _defaultCamera->getParent() == this) cameras.pushBack(_defaultCamera);
  // The default camera keeps seeing the whole window when its size
  // changes, unless a script gave it another projection.
  Size win = Director::getInstance()->getWinSize();
  if (_defaultCamera && win.width > 0 && win.height > 0 && _defaultCamera->getType() == Camera::Type::ORTHOGRAPHIC &&
      _defaultCamera->getProjectionMatrix() == Renderer::windowProjection(_defaultCameraSize.width, _defaultCameraSize.height) &&
      !win.equals(_defaultCameraSize)) {
    _defaultCamera->initOrthographic(win.width, win.height, -1024, 1024);
    _defaultCameraSize = win;
  }
  Camera* outer = Camera::getVisitingCamera();
  for (Camera* camera : cameras) {
    Mat4 viewProjection = camera->beginPass();
    renderer->addFunction(
        [renderer, camera, viewProjection]() {
          renderer->setProjection(viewProjection);
          camera->clearBackground();
        },
        camera);
    Camera::setVisitingCamera(camera);
    visit(renderer, Mat4::IDENTITY, 0);
    // The physics world's debug lines, over the nodes, in the debug
    // camera's pass (the default camera's when none is set).
    if (_physics3DWorld && _physics3DWorld->isDebugDrawEnabled() &&
        camera == (_physics3dDebugCamera ? _physics3dDebugCamera : _defaultCamera))
      _physics3DWorld->debugDraw(renderer);
    // The navigation mesh's debug drawing, over the nodes, in the debug
    // camera's pass (the default camera's when none is set).
    if (_navMesh && _navMesh->isDebugDrawEnabled() &&
        camera == (_navMeshDebugCamera ? _navMeshDebugCamera : _defaultCamera))
      _navMesh->debugDraw(renderer);
  }
  Camera::setVisitingCamera(outer);
  if (!cameras.empty()) {
    renderer->addFunction([renderer, win]() { renderer->setProjection(Renderer::windowProjection(win.width, win.height)); });
  }
}

void Scene::stepPhysicsAndNavigation(float deltaTime) {
  retain();  // collision callbacks run script
  if (_physics3DWorld) _physics3DWorld->stepSimulate(deltaTime);
  if (_navMesh) _navMesh->update(deltaTime);
  releaseCallHold();
}

void Scene::onProjectionChanged(EventCustom* event) { setCameraOrderDirty(); }

void Scene::setPhysics3DDebugCamera(Camera* camera) {
  _physics3dDebugCamera = camera;
}

void Scene::setNavMesh(NavMesh* navMesh) {
  if (navMesh == _navMesh) return;
  _navMesh = navMesh;
  // The agents and obstacles of a running scene join the new mesh at once.
  if (_navMesh && isRunning()) _navMesh->adoptTree(this);
}

void Scene::setNavMeshDebugCamera(Camera* camera) {
  _navMeshDebugCamera = camera;
}

NS_CC_END
