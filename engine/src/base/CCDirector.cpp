#include "base/CCDirector.h"
#include "base/CCEngineRoots.h"

#include <algorithm>
#include <cmath>

#include "2d/CCActionManager.h"
#include "2d/CCScene.h"
#include "2d/CCTransition.h"
#include "base/CCAutoreleasePool.h"
#include "base/CCConfiguration.h"
#include "base/CCEventDispatcher.h"
#include "base/CCHeldLoops.h"
#include "base/CCScheduler.h"
#include "network/HttpClient.h"
#include "base/CCScriptSupport.h"
#include "platform/CCFileUtils.h"
#include "platform/CCGLView.h"
#include "2d/CCSpriteFrame.h"
#include "renderer/CCRenderer.h"
#include "renderer/CCTexture2D.h"
#include "base/CCExceptionText.h"
#include "storage/LocalStorage.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <cmath>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

NS_CC_BEGIN

namespace {
Director* s_sharedDirector = nullptr;
Director::InstanceMaker s_instanceMaker = nullptr;

// A scene's nodes are made and let go by the thousand. glibc hands the top
// of its heap back to the system as soon as more than 128 KB of it is free
// (until a large block has come and gone and it raises that bound), so a
// tree that is dropped and built again, say a list of 8,000 items refilled,
// finds its pages gone each time and pays a page fault every three or four
// nodes: several times the cost of making them. The heap keeps up to 64 MB
// of freed memory for the next nodes instead, and blocks below 32 MB come
// from it (the bounds glibc's own adaptation reaches at most, set once
// before the first scene).
void keepFreedHeapForNodes() {
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
  static const bool done = [] {
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
    return true;
  }();
  (void)done;
#endif
}
}  // namespace

Director* Director::getInstance() {
  if (!s_sharedDirector) s_sharedDirector = s_instanceMaker ? s_instanceMaker() : new Director();
  return s_sharedDirector;
}

void Director::setInstanceMaker(InstanceMaker maker) { s_instanceMaker = maker; }

void Director::destroyInstance() {
  if (!s_sharedDirector) return;
  Director* director = s_sharedDirector;
  // Responses come back through this director's scheduler: the client goes first.
  network::HttpClient::destroyInstance();
  director->reset();
  // Loops of holds that script objects kept until the script engine went.
  releaseUnkeptHeldLoops();
  if (director->_openGLView) rootRelease(EngineRoot::kDirector, director->_openGLView);
  director->_openGLView = nullptr;
  s_sharedDirector = nullptr;
  director->release();
}

Director::Director() {
  keepFreedHeapForNodes();
  _scheduler = new Scheduler();
  _eventDispatcher = new EventDispatcher();
  _actionManager = new ActionManager();
  _scheduler->scheduleUpdate(_actionManager, Scheduler::PRIORITY_SYSTEM, false);
  _textureCache = new TextureCache();
  _renderer = new Renderer();
  resetMatrixStack();
}

Director::~Director() {
  if (_notificationNode) rootRelease(EngineRoot::kDirector, _notificationNode);
  if (_openGLView) rootRelease(EngineRoot::kDirector, _openGLView);
  if (_scheduler) rootRelease(EngineRoot::kDirector, _scheduler);
  if (_eventDispatcher) rootRelease(EngineRoot::kDirector, _eventDispatcher);
  if (_actionManager) rootRelease(EngineRoot::kDirector, _actionManager);
  // Pending loads keep the cache alive; its worker stops here all the same.
  if (_textureCache) _textureCache->waitForQuit();
  if (_textureCache) rootRelease(EngineRoot::kDirector, _textureCache);
  delete _renderer;
}

void Director::setOpenGLView(GLView* view) {
  if (view == _openGLView) return;
  if (view) rootRetain(EngineRoot::kDirector, view);
  if (_openGLView) rootRelease(EngineRoot::kDirector, _openGLView);
  _openGLView = view;
  if (_openGLView) {
    _ended = false;
    startAnimation();
  }
}

// The director always has a scheduler, an event dispatcher and an action
// manager: null does not replace them.
void Director::setScheduler(Scheduler* scheduler) {
  if (!scheduler || scheduler == _scheduler) return;
  if (scheduler) rootRetain(EngineRoot::kDirector, scheduler);
  if (_scheduler) rootRelease(EngineRoot::kDirector, _scheduler);
  _scheduler = scheduler;
}

void Director::setEventDispatcher(EventDispatcher* dispatcher) {
  if (!dispatcher || dispatcher == _eventDispatcher) return;
  if (dispatcher) rootRetain(EngineRoot::kDirector, dispatcher);
  if (_eventDispatcher) rootRelease(EngineRoot::kDirector, _eventDispatcher);
  _eventDispatcher = dispatcher;
}

void Director::setActionManager(ActionManager* actionManager) {
  if (!actionManager || actionManager == _actionManager) return;
  if (actionManager) rootRetain(EngineRoot::kDirector, actionManager);
  if (_actionManager) rootRelease(EngineRoot::kDirector, _actionManager);
  _actionManager = actionManager;
}

void Director::runWithScene(Scene* scene) {
  if (!scene || _resetting || _runningScene) return;
  pushScene(scene);
  startAnimation();
}

void Director::pushScene(Scene* scene) {
  if (!scene || _resetting) return;
  settleTopTransition();
  _sendCleanupToScene = false;
  _scenesStack.pushBack(scene);
  _nextScene = scene;
  syncScriptRoots();
}

void Director::popScene() {
  if (_scenesStack.empty() || _resetting) return;
  settleTopTransition();
  Vector<Scene*> leaving = popStackTo(_scenesStack.size() - 1);
  if (_scenesStack.empty()) {
    // The running scene leaves when the director ends.
    end();
  } else {
    _sendCleanupToScene = true;
    _nextScene = _scenesStack.back();
  }
  syncScriptRoots();
  dropScenes(leaving);
}

void Director::popToRootScene() { popToSceneStackLevel(1); }

void Director::replaceScene(Scene* scene) {
  if (!scene || _resetting || scene == _leavingScene) return;
  if (!_runningScene) {
    runWithScene(scene);
    return;
  }
  settleTopTransition();
  if (scene == _nextScene) return;
  // The scene that was to come next is dropped (kept alive until then).
  Vector<Scene*> leaving;
  if (_nextScene) leaving.pushBack(_nextScene);
  _sendCleanupToScene = true;
  if (_scenesStack.empty())
    _scenesStack.pushBack(scene);
  else
    _scenesStack.replace(_scenesStack.size() - 1, scene);
  _nextScene = scene;
  syncScriptRoots();
  dropScenes(leaving);
}

void Director::setNextScene() {
  Scene* next = _nextScene;
  // Asked for the scene that runs (a scene pushed and popped before it was
  // shown): it stays on as it is.
  if (next == _runningScene) {
    _nextScene = nullptr;
    syncScriptRoots();
    return;
  }
  // A transition that shows the running scene (the one it leaves, or the
  // one it goes to when that is running already) takes it over: it stays on.
  auto* nextTransition = dynamic_cast<TransitionScene*>(next);
  const bool takenOver = nextTransition && _runningScene &&
                         (nextTransition->getOutScene() == _runningScene || nextTransition->getInScene() == _runningScene);
  const bool runningIsTransition = dynamic_cast<TransitionScene*>(_runningScene) != nullptr;
  Scene* leaving = takenOver ? nullptr : _runningScene;
  const bool leavingIsTransition = leaving && runningIsTransition;
  Scene* const outerLeaving = _leavingScene;
  if (leaving) _leavingScene = leaving;
  if (leaving) {
    leaving->onExitTransitionDidStart();
    leaving->onExit();
    if (leavingIsTransition) static_cast<TransitionScene*>(leaving)->leaveScenes();
    // The scene's handlers may have asked for a scene change of their own
    // (the scene they asked for, or the scene below a pop, has taken the
    // place of the one that was to come, which was dropped); the newest
    // request is the one that comes. A pop that emptied the stack leaves no
    // scene: the director ends at the next frame.
    next = _nextScene;
  }
  Scene* previous = _runningScene;
  _runningScene = next;
  _nextScene = nullptr;
  if (next) rootRetain(EngineRoot::kDirector, next);
  Node::sceneGraphChanged();
  // From here on a scene change asked for by a handler comes at the next frame.
  if (leaving) {
    // A scene that a leaving transition kept on (the one it went to, or a
    // scene it showed that is asked for again) has finished entering.
    if (leavingIsTransition && next && next->isRunning()) next->onEnterTransitionDidFinish();
    // A scene that has left the stack goes for good (so does a transition
    // that a pushed scene took over from); one the stack holds comes back.
    if (leaving != next && !isSceneStacked(leaving)) leaving->cleanup();
  }
  _leavingScene = outerLeaving;
  if (previous) rootRelease(EngineRoot::kDirector, previous);
  // A transition that handed over has entered its incoming scene already;
  // any other scene (also one replacing a transition early) enters here.
  if (next && (!runningIsTransition || !next->isRunning())) {
    next->onEnter();
    next->onEnterTransitionDidFinish();
  }
  syncScriptRoots();
}

void Director::startAnimation() {
  _invalid = false;
  _hasLastUpdate = false;
}

void Director::stopAnimation() { _invalid = true; }

// The frame loop sleeps for the interval: an infinite or negative one is
// refused (the interval stays as it was).
void Director::setAnimationInterval(float interval) {
  if (!std::isfinite(interval) || interval < 0.0f) return;
  _animationInterval = interval;
}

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

float Director::measureDeltaTime() {
  auto now = std::chrono::steady_clock::now();
  float dt = 0.0f;
  if (_hasLastUpdate) dt = _fixedFrameTime > 0.0f ? _fixedFrameTime : std::chrono::duration<float>(now - _lastUpdate).count();
  _lastUpdate = now;
  _hasLastUpdate = true;
  return dt;
}

void Director::mainLoop() { mainLoop(measureDeltaTime()); }

void Director::setFixedFrameTime(float seconds) {
  _fixedFrameTime = seconds > 0.0f && std::isfinite(seconds) ? seconds : 0.0f;
}

uint64_t Director::s_noFrame = 0;

// A frame started from inside a frame, or from a script handler of a node's
// cleanup or destruction, would drain the autorelease pool and free what the
// code below it still uses.
__attribute__((noinline, cold)) void Director::refuseNestedFrame(const char* what) {
  const uint64_t cleanups = static_cast<uint64_t>(NoFrameReason::kNodeDestruction) -
                            static_cast<uint64_t>(NoFrameReason::kNodeCleanup);  // their bits
  const char* running = (s_noFrame & (kInMainLoop | kInDrawScene)) ? "a frame"
                        : (s_noFrame & cleanups)                   ? "a node's cleanup"
                                                                   : "a node's destruction";
  log("%s: %s is running; a frame does not start inside it", what, running);
}

// One frame of mainLoop, which may run.
inline __attribute__((always_inline)) void Director::mainLoopFrame(float dt) {
  s_noFrame = kInMainLoop;
  try {
    runFrame(dt);
  } catch (...) {
    // What a frame's callbacks did not stop ends the frame, not the program.
    // (the director reached as the one there is: nothing keeps `this` for
    // the catch)
    if (s_sharedDirector) s_sharedDirector->_inDrawScene = false;
    logCaughtException("Director: the frame failed");
  }
  PoolManager::getInstance()->getCurrentPool()->clear();
  lookForHeldLoopsAtFrameEnd();
  localStorageFlush();
  s_noFrame &= ~kInMainLoop;
}

// mainLoop when the frame is refused, or the held loops have work at its
// beginning (heldLoopFrameBegins).
__attribute__((noinline)) void Director::mainLoopSlow(float dt) {
  if (s_noFrame) {
    refuseNestedFrame("Director::mainLoop");
    return;
  }
  heldLoopFrameBegins();
  mainLoopFrame(dt);
}

void Director::mainLoop(float dt) {
  // (one test for both)
  if (__builtin_expect(s_noFrame | g_callHoldsSpanLook, 0)) return mainLoopSlow(dt);
  mainLoopFrame(dt);
}

void Director::runFrame(float dt) {
  if (_nextDeltaTimeZero) {
    dt = 0.0f;
    _nextDeltaTimeZero = false;
  }
  if (_purgeDirectorInNextLoop) {
    if (_frameCaptureHook && !_closingFrameDrawn && !_inDrawScene) {
      _inDrawScene = true;
      renderFrame();
      _inDrawScene = false;
    }
    _purgeDirectorInNextLoop = false;
    _closingFrameDrawn = false;
    purgeDirector();
  } else if (_restartDirectorInNextLoop) {
    _restartDirectorInNextLoop = false;
    restartDirector();
  } else if (!_invalid) {
    drawScene(dt);
  }
}

void Director::drawScene(float dt) {
  if (_inDrawScene) return;
  _inDrawScene = true;
  _deltaTime = dt < 0.0f ? 0.0f : dt;
  if (!_paused) _scheduler->update(_deltaTime);
  if (_nextScene) setNextScene();
  // The running scene's 3D physics world steps once per frame.
  if (_runningScene && !_paused) _runningScene->stepPhysicsAndNavigation(_deltaTime);
  if (ScriptEngineProtocol* engine = ScriptEngineManager::currentScriptEngine()) engine->frameWillDraw();
  renderFrame();
  ++_totalFrames;
  updateFrameRate(_deltaTime);
  _inDrawScene = false;
}

void Director::renderFrame() {
  if (auto* window = dynamic_cast<GLViewImpl*>(_openGLView); window && window->isOpenGLReady()) {
    glClearColor(_clearColor.r, _clearColor.g, _clearColor.b, _clearColor.a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  }
  // The scene graph in tree order, then the notification node above it;
  // the renderer draws what the walk collected.
  if (_runningScene) _runningScene->render(_renderer);
  if (_notificationNode) _notificationNode->visit(_renderer, Mat4::IDENTITY, 0);
  Size winSize = getWinSize();
  _renderer->render(winSize.width, winSize.height);
  if (_frameCaptureHook) _frameCaptureHook();
  _closingFrameDrawn = _purgeDirectorInNextLoop;
  if (_openGLView) _openGLView->swapBuffers();
}

void Director::drawScene() {
  if (s_noFrame) {
    refuseNestedFrame("Director::drawScene");
    return;
  }
  float dt = measureDeltaTime();
  if (_nextDeltaTimeZero) {
    dt = 0.0f;
    _nextDeltaTimeZero = false;
  }
  // (a frame drawn by mainLoop is barred by kInMainLoop)
  struct Drawing {
    Drawing() { s_noFrame |= kInDrawScene; }
    ~Drawing() { s_noFrame &= ~kInDrawScene; }
  } drawing;
  drawScene(dt);
}

void Director::updateFrameRate(float dt) {
  _accumDt += dt;
  ++_accumFrames;
  if (_accumDt >= 0.1f) {
    _frameRate = static_cast<float>(_accumFrames / _accumDt);
    _secondsPerFrame = _accumDt / static_cast<float>(_accumFrames);
    _accumDt = 0.0f;
    _accumFrames = 0;
  }
}

// --- settings ---------------------------------------------------------------

bool Director::init() {
  _contentScaleFactor = 1.0f;
  _clearColor = Color4F(0.0f, 0.0f, 0.0f, 1.0f);
  _nextDeltaTimeZero = false;
  _frameRate = _secondsPerFrame = _accumDt = 0.0f;
  _accumFrames = 0;
  resetMatrixStack();
  setDefaultValues();
  return true;
}

void Director::setDefaultValues() {
  Configuration* conf = Configuration::getInstance();
  double fps = conf->getValue("cocos2d.x.fps", Value(60)).asDouble();
  if (fps > 0.0) setAnimationInterval(static_cast<float>(1.0 / fps));
  _displayStats = conf->getValue("cocos2d.x.display_fps", Value(false)).asBool();
  std::string projection = conf->getValue("cocos2d.x.gl.projection", Value("3d")).asString();
  if (projection == "2d") {
    _projection = Projection::_2D;
  } else if (projection == "custom") {
    _projection = Projection::CUSTOM;
  } else {
    _projection = Projection::_3D;
  }
}

void Director::setGLDefaultValues() {
  setAlphaBlending(true);
  setDepthTest(false);
  setProjection(_projection);
}

void Director::setAlphaBlending(bool on) {
  _alphaBlending = on;
  if (glfwGetCurrentContext() == nullptr) return;
  if (on) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  } else {
    glDisable(GL_BLEND);
  }
}

void Director::setDepthTest(bool on) {
  _depthTest = on;
  if (glfwGetCurrentContext() == nullptr) return;
  if (on) {
    glClearDepth(1.0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
  } else {
    glDisable(GL_DEPTH_TEST);
  }
}

void Director::setViewport() {
  if (!_openGLView) return;
  Size size = getWinSize();
  _openGLView->setViewPortInPoints(0, 0, size.width, size.height);
}

void Director::setProjection(Projection projection) {
  Size size = getWinSize();
  switch (projection) {
    case Projection::_2D: {
      Mat4 ortho;
      Mat4::createOrthographicOffCenter(0, size.width, 0, size.height, -1024, 1024, &ortho);
      loadMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION, ortho);
      loadIdentityMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
      break;
    }
    case Projection::_3D: {
      float zeye = getZEye();
      Mat4 perspective, lookAt;
      float aspect = size.height > 0 ? size.width / size.height : 1.0f;
      Mat4::createPerspective(60, aspect, 10, zeye + size.height / 2, &perspective);
      Vec3 eye(size.width / 2, size.height / 2, zeye), center(size.width / 2, size.height / 2, 0), up(0, 1, 0);
      Mat4::createLookAt(eye, center, up, &lookAt);
      Mat4 projectionMatrix;
      Mat4::multiply(perspective, lookAt, &projectionMatrix);
      loadMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION, projectionMatrix);
      loadIdentityMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
      break;
    }
    case Projection::CUSTOM:
      break;
    default:
      return;
  }
  _projection = projection;
  setViewport();
}

float Director::getZEye() const {
  // The distance at which a 60 degree field of view spans the window's height.
  return getWinSize().height / (2.0f * std::tan(static_cast<float>(M_PI) / 6.0f));
}

void Director::setContentScaleFactor(float scaleFactor) {
  if (scaleFactor != _contentScaleFactor) _contentScaleFactor = scaleFactor;
}

Size Director::getWinSizeInPixels() const {
  Size size = getWinSize();
  return Size(size.width * _contentScaleFactor, size.height * _contentScaleFactor);
}

void Director::purgeCachedData() {
  SpriteFrameCache::getInstance()->removeUnusedSpriteFrames();
  _textureCache->removeUnusedTextures();
  FileUtils::getInstance()->purgeCachedEntries();
}

void Director::setNotificationNode(Node* node) {
  if (node == _notificationNode) return;
  if (_notificationNode) {
    _notificationNode->onExitTransitionDidStart();
    _notificationNode->onExit();
    _notificationNode->cleanup();
  }
  if (node) rootRetain(EngineRoot::kDirector, node);
  if (_notificationNode) rootRelease(EngineRoot::kDirector, _notificationNode);
  _notificationNode = node;
  if (node) {
    node->onEnter();
    node->onEnterTransitionDidFinish();
  }
}

Vec2 Director::convertToGL(const Vec2& uiPoint) const { return Vec2(uiPoint.x, getWinSize().height - uiPoint.y); }
Vec2 Director::convertToUI(const Vec2& glPoint) const { return Vec2(glPoint.x, getWinSize().height - glPoint.y); }

// --- scene stack --------------------------------------------------------------

void Director::syncScriptRoots() {
  std::vector<Scene*> wanted;
  auto want = [&wanted](Scene* scene) {
    if (scene && std::find(wanted.begin(), wanted.end(), scene) == wanted.end()) wanted.push_back(scene);
  };
  for (Scene* scene : _scenesStack) want(scene);
  want(_runningScene);
  want(_nextScene);
  // A transition draws both its scenes (a transition taken over from is the
  // outgoing scene of the next one).
  for (size_t i = 0; i < wanted.size(); ++i)
    if (auto* transition = dynamic_cast<TransitionScene*>(wanted[i])) {
      want(transition->getInScene());
      want(transition->getOutScene());
    }

  ScriptEngineProtocol* engine = ScriptEngineManager::currentScriptEngine();
  // The rooted list holds a reference, so a scene is alive until unrooted.
  std::vector<Scene*> leaving;
  for (Scene* scene : _scriptRootedScenes)
    if (std::find(wanted.begin(), wanted.end(), scene) == wanted.end()) leaving.push_back(scene);
  for (Scene* scene : leaving) {
    if (engine) engine->unlinkNativeRefFromRoot(scene);
    _scriptRootedScenes.eraseObject(scene);
  }
  for (Scene* scene : wanted) {
    if (_scriptRootedScenes.contains(scene)) continue;
    _scriptRootedScenes.pushBack(scene);
    if (engine) engine->linkNativeRefToRoot(scene);
  }
}

bool Director::isSceneStacked(const Scene* scene) const {
  return scene && std::find(_scenesStack.begin(), _scenesStack.end(), scene) != _scenesStack.end();
}

void Director::settleTopTransition() {
  auto* transition = _scenesStack.empty() ? nullptr : dynamic_cast<TransitionScene*>(_scenesStack.back());
  if (transition && transition->getInScene()) _scenesStack.replace(_scenesStack.size() - 1, transition->getInScene());
}

Vector<Scene*> Director::popStackTo(size_t keep) {
  Vector<Scene*> leaving;
  while (_scenesStack.size() > keep) {
    leaving.pushBack(_scenesStack.back());
    _scenesStack.popBack();
  }
  if (_nextScene) leaving.pushBack(_nextScene);
  _nextScene = nullptr;
  return leaving;
}

void Director::dropScenes(const Vector<Scene*>& leaving) {
  std::vector<Scene*> seen;
  for (Scene* scene : leaving) {
    if (std::find(seen.begin(), seen.end(), scene) != seen.end()) continue;
    seen.push_back(scene);
    // Checked for each scene: a clean-up may ask for scene changes of its own.
    if (isSceneStacked(scene) || scene == _runningScene || scene == _nextScene) continue;
    // On the stage: shown by the running transition, which takes it off when
    // it leaves, or a part of something else.
    if (scene->isRunning()) continue;
    // The incoming scene of the running transition, before it entered or
    // while it enters: the transition keeps it off the stage, or takes it
    // off with itself, and cleans it up then.
    auto* transition = dynamic_cast<TransitionScene*>(_runningScene);
    if (transition && transition->getInScene() == scene) {
      transition->dropInScene();
      continue;
    }
    scene->cleanup();
  }
}

void Director::popToSceneStackLevel(int level) {
  if (_resetting) return;
  if (level == 0) {
    end();
    return;
  }
  // Checked before a transition on top is settled: a request that does
  // nothing leaves the transition to hand over.
  if (level < 0 || static_cast<size_t>(level) >= _scenesStack.size()) return;
  settleTopTransition();
  Vector<Scene*> leaving = popStackTo(static_cast<size_t>(level));
  _nextScene = _scenesStack.back();
  _sendCleanupToScene = true;
  syncScriptRoots();
  dropScenes(leaving);
}

void Director::popSceneWithTransition(float duration, int type) {
  if (_scenesStack.empty() || _resetting) return;
  settleTopTransition();
  Vector<Scene*> leaving = popStackTo(_scenesStack.size() - 1);
  if (_scenesStack.empty()) {
    end();
    syncScriptRoots();
    dropScenes(leaving);
    return;
  }
  Scene* below = _scenesStack.back();
  Scene* transition = nullptr;
  if (type == 1) {
    transition = TransitionFlipX::create(duration, below);
  } else if (type == 2) {
    transition = TransitionSlideInL::create(duration, below);
  } else {
    transition = TransitionFade::create(duration, below);
  }
  // No transition to the scene that runs: it stays on.
  if (transition) _scenesStack.replace(_scenesStack.size() - 1, transition);
  _sendCleanupToScene = true;
  _nextScene = transition ? transition : below;
  syncScriptRoots();
  dropScenes(leaving);
}

// --- matrix stacks ------------------------------------------------------------

std::vector<Mat4>* Director::matrixStack(MATRIX_STACK_TYPE type) {
  switch (type) {
    case MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW: return &_modelViewStack;
    case MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION: return &_projectionStack;
    case MATRIX_STACK_TYPE::MATRIX_STACK_TEXTURE: return &_textureStack;
  }
  return nullptr;
}

const std::vector<Mat4>* Director::matrixStack(MATRIX_STACK_TYPE type) const {
  return const_cast<Director*>(this)->matrixStack(type);
}

void Director::resetMatrixStack() {
  for (auto* stack : {&_modelViewStack, &_projectionStack, &_textureStack}) stack->assign(1, Mat4::IDENTITY);
}

void Director::pushMatrix(MATRIX_STACK_TYPE type) {
  if (auto* stack = matrixStack(type)) stack->push_back(stack->back());
}

void Director::popMatrix(MATRIX_STACK_TYPE type) {
  if (auto* stack = matrixStack(type); stack && stack->size() > 1) stack->pop_back();
}

void Director::loadIdentityMatrix(MATRIX_STACK_TYPE type) {
  if (auto* stack = matrixStack(type)) stack->back() = Mat4::IDENTITY;
}

void Director::loadMatrix(MATRIX_STACK_TYPE type, const Mat4& mat) {
  if (auto* stack = matrixStack(type)) stack->back() = mat;
}

void Director::multiplyMatrix(MATRIX_STACK_TYPE type, const Mat4& mat) {
  if (auto* stack = matrixStack(type)) {
    Mat4 result;
    Mat4::multiply(stack->back(), mat, &result);
    stack->back() = result;
  }
}

Mat4 Director::getMatrix(MATRIX_STACK_TYPE type) const {
  const auto* stack = matrixStack(type);
  return stack ? stack->back() : Mat4::IDENTITY;
}

size_t Director::getMatrixStackDepth(MATRIX_STACK_TYPE type) const {
  const auto* stack = matrixStack(type);
  return stack ? stack->size() : 0;
}

void Director::reset() {
  // Every scene goes: those below the running one (and one that was to come
  // next) are cleaned up, then the running scene leaves the stage with the
  // scenes a transition shows. The scene changes their handlers ask for
  // meanwhile are refused: nothing is to stay on.
  _resetting = true;
  Vector<Scene*> leaving = popStackTo(0);
  dropScenes(leaving);
  if (_runningScene) {
    _runningScene->onExitTransitionDidStart();
    _runningScene->onExit();
    _runningScene->cleanup();
    rootRelease(EngineRoot::kDirector, _runningScene);
    _runningScene = nullptr;
  }
  _nextScene = nullptr;
  _scenesStack.clear();
  stopAnimation();
  // Nothing of the old game runs on: also the actions of nodes off the stage.
  _actionManager->removeAllActions();
  _scheduler->unscheduleAll();
  _scheduler->removeAllFunctionsToBePerformedInCocosThread();
  _eventDispatcher->removeAllEventListeners();
  _paused = false;
  _resetting = false;
  syncScriptRoots();
}

void Director::startSystemUpdates() {
  _scheduler->scheduleUpdate(_actionManager, Scheduler::PRIORITY_SYSTEM, false);
  _textureCache->scheduleAsyncDelivery();
}

void Director::purgeDirector() {
  reset();
  // The ended director is as a new one: a later run (the game shell's next
  // window, or a script that runs a scene again) has its actions run and
  // its pending textures delivered.
  startSystemUpdates();
  _ended = true;
  if (_openGLView) {
    _openGLView->end();
    rootRelease(EngineRoot::kDirector, _openGLView);
    _openGLView = nullptr;
  }
}

void Director::restartDirector() {
  reset();
  startSystemUpdates();
  // The window is kept; the script engine rebuilds the game.
  if (ScriptEngineProtocol* engine = ScriptEngineManager::getInstance()->getScriptEngine()) {
    ScriptEvent event(kRestartGame, nullptr);
    engine->dispatchScriptEvent(&event);
  }
  startAnimation();
}

NS_CC_END
