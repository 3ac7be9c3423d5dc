#include "2d/CCTransition.h"

#include <GL/glew.h>

#include <cmath>

#include "2d/CCActionCamera.h"
#include "2d/CCActionEase.h"
#include "2d/CCActionGrid.h"
#include "2d/CCActionInstant.h"
#include "2d/CCGrid.h"
#include "2d/CCLayer.h"
#include "2d/CCProgressTimer.h"
#include "2d/CCRenderTexture.h"
#include "2d/CCSprite.h"
#include "base/CCDirector.h"
#include "base/CCEventDispatcher.h"

NS_CC_BEGIN

namespace {

template <class T, class Init>
T* makeTransition(Init init) {
  auto* transition = new (std::nothrow) T();
  if (transition && init(transition)) {
    transition->autorelease();
    return transition;
  }
  if (transition) transition->release();
  return nullptr;
}

// A tween of 0..1 over `duration` handed to `apply`. Run on the transition, so
// it never outlives the scenes the transition holds.
ActionInterval* tween(float duration, std::function<void(float)> apply) {
  return ActionFloat::create(duration, 0.0f, 1.0f, std::move(apply));
}

Size winSize() { return Director::getInstance()->getWinSize(); }

// The grid size of the tile transitions: square tiles, 12 rows.
Size tileGridSize() {
  const Size win = winSize();
  const float aspect = win.height > 0 ? win.width / win.height : 1.0f;
  return Size(std::max(1.0f, std::floor(12.0f * aspect)), 12.0f);
}

// A render texture of the window's size (with depth and stencil, for the
// clipping nodes of the scenes drawn into it); null for a window no texture
// can hold.
RenderTexture* windowTexture() {
  const Size win = winSize();
  if (win.width < 1 || win.height < 1 || win.width > 16384 || win.height > 16384) return nullptr;
  return RenderTexture::create(static_cast<int>(win.width), static_cast<int>(win.height),
                               Texture2D::PixelFormat::RGBA8888, GL_DEPTH24_STENCIL8);
}

void resetScene(Node* scene) {
  scene->setVisible(true);
  scene->setAdditionalTransform(static_cast<const Mat4*>(nullptr));
  scene->setPosition(0, 0);
  scene->setScale(1.0f);
  scene->setRotation(0.0f);
  scene->setOpacity(255);
}

}  // namespace

// --- TransitionScene ------------------------------------------------------------

TransitionScene* TransitionScene::create(float duration, Scene* scene) {
  return makeTransition<TransitionScene>([&](TransitionScene* t) { return t->initWithDuration(duration, scene); });
}

TransitionScene::~TransitionScene() {
  _inScene.reset();
  _outScene.reset();
  _gridProxy.reset();
}

bool TransitionScene::initWithDuration(float duration, Scene* scene) {
  if (!scene || scene == this) return false;
  Scene* running = Director::getInstance()->getRunningScene();
  if (scene == running) return false;
  // A transition never runs while entered: its scenes would enter twice.
  if (_running) return false;
  if (!Scene::init()) return false;
  _duration = duration;
  _finished = false;
  // A second initialisation replaces the scenes of the first.
  _inScene.reset();
  _outScene.reset();
  _inSceneDropped = false;
  // A scene that holds the transition is refused (the members log it):
  // the transition is left without scenes.
  if (!_inScene.reset(scene) || !_outScene.reset(running ? running : Scene::create())) {
    _inScene.reset();
    _outScene.reset();
    return false;
  }
  sceneOrder();
  return true;
}

void TransitionScene::sceneOrder() { _isInSceneOnTop = true; }

// The script's handler comes first, as for every node; when it calls the
// transition's own (or there is none) the walk runs, once.
bool TransitionScene::beginWalk(Walk walk, int scriptEvent) {
  if (_walks & walk) return false;
  if (scriptEvent >= 0 && sendNodeEventToScript(scriptEvent)) return false;
  _walks |= walk;
  return true;
}

void TransitionScene::onEnter() {
  if (!beginWalk(kEntering, kNodeOnEnter)) return;
  enterScenes();
  endWalk(kEntering);
}

void TransitionScene::enterScenes() {
  enterNode();
  // Shown again: it plays again and hands over again.
  _finished = false;
  // An uninitialised transition (made by a script's constructor) has no scenes.
  if (!_inScene || !_outScene) return;
  // No input while the scenes change.
  if (_eventDispatcher) _eventDispatcher->setEnabled(false);
  // The scenes may have moved on since the transition was made (the
  // outgoing one no longer running, the incoming one already running): none
  // is entered or left twice.
  _outSceneTaken = _outScene->isRunning();
  if (_outSceneTaken) _outScene->onExitTransitionDidStart();
  if (!_inScene->isRunning() && !_inSceneDropped) _inScene->onEnter();
  startTransition();
}

void TransitionScene::startTransition() { runThenFinish(DelayTime::create(_duration)); }

void TransitionScene::runThenFinish(FiniteTimeAction* action) {
  auto* done = CallFunc::create([this] { finish(); });
  auto* all = action ? Sequence::createWithTwoActions(action, done) : nullptr;
  runAction(all ? static_cast<Action*>(all) : done);
}

NodeGrid* TransitionScene::gridProxy(Node* target) {
  if (!_gridProxy) {
    _gridProxy = NodeGrid::create();
    if (!_gridProxy) return nullptr;
  }
  _gridProxy->setTarget(target);
  if (_running && !_gridProxy->isRunning()) _gridProxy->onEnter();
  return _gridProxy;
}

void TransitionScene::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
  // Hidden, as the outgoing scene of a transition that took over from it.
  if (!_visible) return;
  if (!beginWalk(kVisiting)) return;
  // The scenes under the transition's own children, moved, turned and
  // scaled with it (by a transition that took over from it); a scene drawn
  // through the grid proxy is drawn by it.
  const uint32_t flags = processParentFlags(parentTransform, parentFlags);
  const Mat4 transform = _modelViewTransform;
  auto draw = [&](Scene* scene) {
    if (!scene) return;
    if (_gridProxy && _gridProxy->getTarget() == scene && _gridProxy->isRunning())
      _gridProxy->visit(renderer, transform, flags);
    else
      scene->visit(renderer, transform, flags);
  };
  if (_finished) {
    // Done, and waiting to be taken off the stage: the incoming scene alone.
    draw(_inScene);
    endWalk(kVisiting);
    return;
  }
  if (_isInSceneOnTop) {
    draw(_outScene);
    draw(_inScene);
  } else {
    draw(_inScene);
    draw(_outScene);
  }
  Scene::visit(renderer, parentTransform, parentFlags);
  endWalk(kVisiting);
}

void TransitionScene::finish() {
  if (_finished || !_inScene || !_outScene) return;
  _finished = true;
  resetScene(_inScene);
  resetScene(_outScene);
  if (_gridProxy) {
    if (GridBase* grid = _gridProxy->getGrid()) grid->setActive(false);
    _gridProxy->setTarget(nullptr);
  }
  // Only the transition on top of the director's stack hands over: a scene
  // change asked for since then has taken its place, and the newest request wins.
  Director* director = Director::getInstance();
  if (director->getTopScene() != this) return;
  if (_eventDispatcher) _eventDispatcher->setEnabled(true);
  // The director switches scenes before the frame is drawn.
  director->replaceScene(_inScene);
}

void TransitionScene::hideOutShowIn() {
  if (_inScene) _inScene->setVisible(true);
  if (_outScene) _outScene->setVisible(false);
}

void TransitionScene::onExit() {
  if (!beginWalk(kExiting, kNodeOnExit)) return;
  exitScenes();
  endWalk(kExiting);
}

void TransitionScene::exitScenes() {
  exitNode();
  if (_gridProxy && _gridProxy->isRunning()) _gridProxy->onExit();
  if (!_inScene || !_outScene) return;
  if (_eventDispatcher) _eventDispatcher->setEnabled(true);
  leaveScenes();
}

void TransitionScene::leaveScenes() {
  if (_running || !_inScene || !_outScene) return;
  // The scene the director shows next stays on (the director finishes its
  // entrance); the others leave with the transition: the outgoing scene,
  // and the incoming one when a later scene change took over. A leaving
  // scene's handlers may ask for another scene change, and a scene kept on
  // for the one asked for before leaves then: asked again until no scene
  // that is to leave is left on.
  Director* director = Director::getInstance();
  for (;;) {
    if (_outSceneTaken && !_outSceneLeft && _outScene->isRunning() && _outScene != director->getNextScene()) {
      _outSceneLeft = true;
      _outScene->onExit();
      continue;
    }
    if (!_inSceneLeft && _inScene->isRunning() && _inScene != director->getNextScene()) {
      _inSceneLeft = true;
      _inScene->onExitTransitionDidStart();
      _inScene->onExit();
      continue;
    }
    break;
  }
}

void TransitionScene::cleanup() {
  if (!beginWalk(kCleaning, kNodeOnCleanup)) return;
  cleanupNode();
  if (_gridProxy) _gridProxy->cleanup();
  // A scene the stack holds comes back later (the transition was pushed
  // over it, or a scene was pushed over the one it went to): it keeps its
  // actions and schedules.
  Director* director = Director::getInstance();
  if (_outScene && _outSceneLeft && !director->isSceneStacked(_outScene)) _outScene->cleanup();
  if (_inScene && (_inSceneLeft || _inSceneDropped) && !_inScene->isRunning() && !director->isSceneStacked(_inScene))
    _inScene->cleanup();
  _outSceneLeft = _inSceneLeft = _inSceneDropped = false;
  endWalk(kCleaning);
}

// --- TransitionSceneOriented ----------------------------------------------------

TransitionSceneOriented* TransitionSceneOriented::create(float duration, Scene* scene, Orientation orientation) {
  return makeTransition<TransitionSceneOriented>(
      [&](TransitionSceneOriented* t) { return t->initWithDuration(duration, scene, orientation); });
}

bool TransitionSceneOriented::initWithDuration(float duration, Scene* scene, Orientation orientation) {
  if (!TransitionScene::initWithDuration(duration, scene)) return false;
  _orientation = orientation;
  return true;
}

// --- transitions that tween the scenes -------------------------------------------

TransitionCrossFade::~TransitionCrossFade() = default;

void TransitionCrossFade::startTransition() {
  _isInSceneOnTop = false;
  RenderTexture* texture = windowTexture();
  Sprite* sprite = texture ? texture->getSprite() : nullptr;
  if (!sprite) {
    TransitionScene::startTransition();
    return;
  }
  _outTexture = texture;
  // The texture's sprite is centred on it; the texture is a child of the
  // transition, drawn over the incoming scene.
  const Size win = winSize();
  texture->setPosition(win.width / 2, win.height / 2);
  addChild(texture);
  // The texture holds a whole opaque frame, its colours premultiplied: the
  // opacity scales them, and what shows through is the incoming scene.
  sprite->setBlendFunc(BlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA});
  sprite->setOpacityModifyRGB(true);
  runThenFinish(tween(_duration, [sprite](float t) { sprite->setOpacity(static_cast<GLubyte>(255 * (1 - t) + 0.5f)); }));
}

void TransitionCrossFade::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
  if (!_outTexture || _finished || !_inScene || !_outScene || !renderer) {
    TransitionScene::visit(renderer, parentTransform, parentFlags);
    return;
  }
  if (!_visible || !beginWalk(kVisiting)) return;
  // The incoming scene as it is (with the transition's transform); the
  // outgoing one into the texture, on the window's clear colour (so that
  // the blend is of the two frames as each would show alone), which the
  // texture's sprite, a child, then shows over it.
  const uint32_t flags = processParentFlags(parentTransform, parentFlags);
  const Mat4 transform = _modelViewTransform;
  _inScene->visit(renderer, transform, flags);
  const Color4F clear = Director::getInstance()->getClearColor();
  _outTexture->beginWithClear(clear.r, clear.g, clear.b, 1.0f, 1.0f, 0);
  _outScene->visit(renderer, parentTransform, parentFlags);
  _outTexture->end();
  Scene::visit(renderer, parentTransform, parentFlags);
  endWalk(kVisiting);
}

void TransitionJumpZoom::startTransition() {
  // Out: shrinks to half and leaves to the left; in: comes from the right at
  // half size and grows.
  const float width = winSize().width;
  Scene* in = _inScene;
  Scene* out = _outScene;
  in->setScale(0.5f);
  in->setPosition(width, 0);
  runThenFinish(tween(_duration, [in, out, width](float t) {
    const float a = std::min(1.0f, t * 2), b = std::max(0.0f, t * 2 - 1);
    out->setScale(1.0f - 0.5f * a);
    out->setPosition(-width * b, 0);
    in->setPosition(width * (1 - a), 0);
    in->setScale(0.5f + 0.5f * b);
  }));
}

void TransitionRotoZoom::startTransition() {
  // Out: shrinks while turning twice over the first half; in: the reverse
  // over the second.
  Scene* in = _inScene;
  Scene* out = _outScene;
  in->setScale(0.001f);
  runThenFinish(tween(_duration, [in, out](float t) {
    const float a = std::min(1.0f, t * 2), b = std::max(0.0f, t * 2 - 1);
    out->setScale(1.0f - 0.999f * a);
    out->setRotation(720.0f * a);
    in->setScale(0.001f + 0.999f * b);
    in->setRotation(720.0f * (1 - b));
  }));
}

// --- progress ---------------------------------------------------------------------

TransitionProgress::~TransitionProgress() {
  _progressTexture.reset();
  _progressTimer.reset();
}

bool TransitionProgress::setUpTimer(ProgressTimer*) { return false; }

void TransitionProgress::startTransition() {
  const Size win = winSize();
  RenderTexture* texture = windowTexture();
  ProgressTimer* timer = texture && texture->getSprite() ? ProgressTimer::create(texture->getSprite()) : nullptr;
  if (!timer || !setUpTimer(timer)) {
    TransitionScene::startTransition();
    return;
  }
  _progressTexture = texture;
  _progressTimer = timer;
  timer->setAnchorPoint(Vec2(0.5f, 0.5f));
  timer->setPosition(win.width / 2, win.height / 2);
  timer->setPercentage(_from);
  addChild(timer);
  const float from = _from, to = _to;
  runThenFinish(tween(_duration, [timer, from, to](float t) { timer->setPercentage(from + (to - from) * t); }));
}

void TransitionProgress::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
  if (!_progressTimer || !_progressTexture || _finished || !_inScene || !_outScene || !renderer) {
    TransitionScene::visit(renderer, parentTransform, parentFlags);
    return;
  }
  if (!_visible || !beginWalk(kVisiting)) return;
  // The other scene as it is (with the transition's transform); the
  // modified one into the texture, which the timer (a child of the
  // transition) then shows over it.
  Scene* modified = _modifiesInScene ? _inScene : _outScene;
  Scene* other = _modifiesInScene ? _outScene : _inScene;
  const uint32_t flags = processParentFlags(parentTransform, parentFlags);
  const Mat4 transform = _modelViewTransform;
  other->visit(renderer, transform, flags);
  _progressTexture->beginWithClear(0, 0, 0, 0);
  modified->visit(renderer, parentTransform, parentFlags);
  _progressTexture->end();
  Scene::visit(renderer, parentTransform, parentFlags);
  endWalk(kVisiting);
}

bool TransitionProgressRadialCCW::setUpTimer(ProgressTimer* timer) {
  timer->setType(ProgressTimer::Type::RADIAL);
  timer->setReverseDirection(false);
  return true;
}

bool TransitionProgressRadialCW::setUpTimer(ProgressTimer* timer) {
  timer->setType(ProgressTimer::Type::RADIAL);
  timer->setReverseDirection(true);
  return true;
}

bool TransitionProgressHorizontal::setUpTimer(ProgressTimer* timer) {
  timer->setType(ProgressTimer::Type::BAR);
  timer->setMidpoint(Vec2(1, 0));
  timer->setBarChangeRate(Vec2(1, 0));
  return true;
}

bool TransitionProgressVertical::setUpTimer(ProgressTimer* timer) {
  timer->setType(ProgressTimer::Type::BAR);
  timer->setMidpoint(Vec2(0, 0));
  timer->setBarChangeRate(Vec2(0, 1));
  return true;
}

bool TransitionProgressInOut::setUpTimer(ProgressTimer* timer) {
  // The incoming scene grows from the centre.
  timer->setType(ProgressTimer::Type::BAR);
  timer->setMidpoint(Vec2(0.5f, 0.5f));
  timer->setBarChangeRate(Vec2(1, 1));
  _from = 0.0f;
  _to = 100.0f;
  _modifiesInScene = true;
  return true;
}

bool TransitionProgressOutIn::setUpTimer(ProgressTimer* timer) {
  // The outgoing scene shrinks to the centre.
  timer->setType(ProgressTimer::Type::BAR);
  timer->setMidpoint(Vec2(0.5f, 0.5f));
  timer->setBarChangeRate(Vec2(1, 1));
  return true;
}

// --- fade -----------------------------------------------------------------------

TransitionFade* TransitionFade::create(float duration, Scene* scene, const Color3B& color) {
  return makeTransition<TransitionFade>(
      [&](TransitionFade* t) { return t->initWithDuration(duration, scene, color); });
}

bool TransitionFade::initWithDuration(float duration, Scene* scene, const Color3B& color) {
  if (!TransitionScene::initWithDuration(duration, scene)) return false;
  _color = color;
  return true;
}

void TransitionFade::startTransition() {
  // A layer of the colour over both scenes: opaque at half time, when the
  // incoming scene takes the outgoing one's place.
  auto* layer = LayerColor::create(Color4B(_color.r, _color.g, _color.b, 0));
  if (!layer) {
    TransitionScene::startTransition();
    return;
  }
  addChild(layer, 2, 0x0FADE);
  if (layer->getParent() != this) {
    // Refused (a transition as deep as a tree may be): no layer to fade.
    TransitionScene::startTransition();
    return;
  }
  _inScene->setVisible(false);
  bool shown = false;
  runThenFinish(tween(_duration, [this, layer, shown](float t) mutable {
    if (t < 0.5f) {
      layer->setOpacity(static_cast<GLubyte>(255 * t * 2));
      return;
    }
    if (!shown) {
      shown = true;
      hideOutShowIn();
    }
    layer->setOpacity(static_cast<GLubyte>(255 * (2 - t * 2)));
  }));
}

void TransitionFade::onExit() {
  TransitionScene::onExit();
  removeChildByTag(0x0FADE, false);
}

// --- flips ------------------------------------------------------------------------
//
// The outgoing scene turns edge-on under an orbit camera over the first
// half, then hides; the incoming one shows and turns in from edge-on over
// the second (about Y for the X flips, about X for the Y flips, askew for
// the angular ones). RIGHT_OVER / DOWN_OVER turn the other way; the zoom
// flips also shrink to half size at the middle.

namespace {

ActionInterval* flipActions(Scene* in, Scene* out, float duration, float inAngleX, float outAngleX, bool zoom,
                            bool otherWay) {
  const float half = duration / 2;
  // The cameras turn a scene about its centre: a scene made without a size
  // (a script's `new cc.Scene()`) takes the window's, as its init gives it.
  for (Scene* scene : {in, out})
    if (scene->getContentSize().equals(Size::ZERO)) scene->setContentSize(winSize());
  const float inAngleZ = otherWay ? 270.0f : 90.0f;
  const float deltaZ = otherWay ? 90.0f : -90.0f;
  ActionInterval* inOrbit = OrbitCamera::create(half, 1, 0, inAngleZ, deltaZ, inAngleX, 0);
  ActionInterval* outOrbit = OrbitCamera::create(half, 1, 0, 0, deltaZ, outAngleX, 0);
  if (!inOrbit || !outOrbit) return nullptr;
  FiniteTimeAction* inTurn = inOrbit;
  FiniteTimeAction* outTurn = outOrbit;
  if (zoom) {
    in->setScale(0.5f);
    inTurn = Spawn::createWithTwoActions(inOrbit, ScaleTo::create(half, 1.0f));
    outTurn = Spawn::createWithTwoActions(outOrbit, ScaleTo::create(half, 0.5f));
    if (!inTurn || !outTurn) return nullptr;
  }
  in->setVisible(false);
  auto* inActions =
      Sequence::createWithTwoActions(DelayTime::create(half), Sequence::createWithTwoActions(Show::create(), inTurn));
  auto* outActions =
      Sequence::createWithTwoActions(outTurn, Sequence::createWithTwoActions(Hide::create(), DelayTime::create(half)));
  if (!inActions || !outActions) return nullptr;
  return Spawn::createWithTwoActions(TargetedAction::create(in, inActions), TargetedAction::create(out, outActions));
}

}  // namespace

#define LORVENHALL_FLIP(Name, InAngleX, OutAngleX, Zoom)                                                       \
  void Name::startTransition() {                                                                              \
    ActionInterval* flip = flipActions(_inScene, _outScene, _duration, InAngleX, OutAngleX, Zoom,              \
                                       _orientation == Orientation::RIGHT_OVER);                               \
    if (!flip) {                                                                                              \
      TransitionScene::startTransition();                                                                     \
      return;                                                                                                 \
    }                                                                                                         \
    runThenFinish(flip);                                                                                      \
  }
LORVENHALL_FLIP(TransitionFlipX, 0.0f, 0.0f, false)
LORVENHALL_FLIP(TransitionFlipY, 90.0f, 90.0f, false)
LORVENHALL_FLIP(TransitionFlipAngular, -45.0f, 45.0f, false)
LORVENHALL_FLIP(TransitionZoomFlipX, 0.0f, 0.0f, true)
LORVENHALL_FLIP(TransitionZoomFlipY, 90.0f, 90.0f, true)
LORVENHALL_FLIP(TransitionZoomFlipAngular, -45.0f, 45.0f, true)
#undef LORVENHALL_FLIP

// --- move in / slide in -----------------------------------------------------------

ActionInterval* TransitionMoveInL::easeActionWithAction(ActionInterval* action) { return EaseOut::create(action, 2.0f); }

ActionInterval* TransitionMoveInL::action() { return MoveTo::create(_duration, Vec2::ZERO); }

Vec2 TransitionMoveInL::startPosition() const { return Vec2(-winSize().width, 0); }
Vec2 TransitionMoveInR::startPosition() const { return Vec2(winSize().width, 0); }
Vec2 TransitionMoveInT::startPosition() const { return Vec2(0, winSize().height); }
Vec2 TransitionMoveInB::startPosition() const { return Vec2(0, -winSize().height); }

void TransitionMoveInL::startTransition() {
  _inScene->setPosition(startPosition());
  ActionInterval* move = easeActionWithAction(action());
  runThenFinish(move ? TargetedAction::create(_inScene, move) : nullptr);
}

ActionInterval* TransitionSlideInL::easeActionWithAction(ActionInterval* action) {
  return EaseInOut::create(action, 2.0f);
}

ActionInterval* TransitionSlideInL::action() { return MoveBy::create(_duration, Vec2(winSize().width, 0)); }
ActionInterval* TransitionSlideInR::action() { return MoveBy::create(_duration, Vec2(-winSize().width, 0)); }
ActionInterval* TransitionSlideInT::action() { return MoveBy::create(_duration, Vec2(0, -winSize().height)); }
ActionInterval* TransitionSlideInB::action() { return MoveBy::create(_duration, Vec2(0, winSize().height)); }

Vec2 TransitionSlideInL::startPosition() const { return Vec2(-winSize().width, 0); }
Vec2 TransitionSlideInR::startPosition() const { return Vec2(winSize().width, 0); }
Vec2 TransitionSlideInT::startPosition() const { return Vec2(0, winSize().height); }
Vec2 TransitionSlideInB::startPosition() const { return Vec2(0, -winSize().height); }

void TransitionSlideInL::startTransition() {
  _inScene->setPosition(startPosition());
  ActionInterval* inMove = easeActionWithAction(action());
  ActionInterval* outMove = easeActionWithAction(action());
  if (!inMove || !outMove) {
    TransitionScene::startTransition();
    return;
  }
  runThenFinish(Spawn::createWithTwoActions(TargetedAction::create(_inScene, inMove),
                                            TargetedAction::create(_outScene, outMove)));
}

// --- shrink and grow ----------------------------------------------------------------

ActionInterval* TransitionShrinkGrow::easeActionWithAction(ActionInterval* action) {
  return EaseOut::create(action, 2.0f);
}

void TransitionShrinkGrow::startTransition() {
  Scene* in = _inScene;
  Scene* out = _outScene;
  in->setScale(0.001f);
  in->setAnchorPoint(Vec2(2.0f / 3.0f, 0.5f));
  out->setAnchorPoint(Vec2(1.0f / 3.0f, 0.5f));
  ActionInterval* grow = easeActionWithAction(tween(_duration, [in, out](float t) {
    in->setScale(0.001f + 0.999f * t);
    out->setScale(1.0f - 0.999f * t);
  }));
  runThenFinish(grow);
}

// --- tile transitions ---------------------------------------------------------------

ActionInterval* TransitionFadeTR::easeActionWithAction(ActionInterval* action) { return action; }

ActionInterval* TransitionFadeTR::actionWithSize(const Size& size) { return FadeOutTRTiles::create(_duration, size); }
ActionInterval* TransitionFadeBL::actionWithSize(const Size& size) { return FadeOutBLTiles::create(_duration, size); }
ActionInterval* TransitionFadeUp::actionWithSize(const Size& size) { return FadeOutUpTiles::create(_duration, size); }
ActionInterval* TransitionFadeDown::actionWithSize(const Size& size) {
  return FadeOutDownTiles::create(_duration, size);
}

void TransitionFadeTR::startTransition() {
  // The outgoing scene is drawn on top, through a tiled grid whose tiles shrink away.
  _isInSceneOnTop = false;
  NodeGrid* proxy = gridProxy(_outScene);
  ActionInterval* fade = easeActionWithAction(actionWithSize(tileGridSize()));
  if (!proxy || !fade) {
    TransitionScene::startTransition();
    return;
  }
  runThenFinish(TargetedAction::create(proxy, fade));
}

ActionInterval* TransitionTurnOffTiles::easeActionWithAction(ActionInterval* action) { return action; }

void TransitionTurnOffTiles::startTransition() {
  _isInSceneOnTop = false;
  NodeGrid* proxy = gridProxy(_outScene);
  ActionInterval* off = easeActionWithAction(TurnOffTiles::create(_duration, tileGridSize()));
  if (!proxy || !off) {
    TransitionScene::startTransition();
    return;
  }
  runThenFinish(TargetedAction::create(proxy, off));
}

ActionInterval* TransitionSplitCols::easeActionWithAction(ActionInterval* action) {
  return EaseInOut::create(action, 3.0f);
}

ActionInterval* TransitionSplitCols::action() { return SplitCols::create(_duration / 2.0f, 3); }
ActionInterval* TransitionSplitRows::action() { return SplitRows::create(_duration / 2.0f, 3); }

void TransitionSplitCols::startTransition() {
  // First half: the outgoing scene splits away; then the incoming one shows
  // and comes together under the same split played backwards.
  _inScene->setVisible(false);
  NodeGrid* proxy = gridProxy(_outScene);
  ActionInterval* away = easeActionWithAction(action());
  ActionInterval* together = easeActionWithAction(action());
  ActionInterval* back = together ? ReverseTime::create(together) : nullptr;
  if (!proxy || !away || !back) {
    TransitionScene::startTransition();
    return;
  }
  auto* swap = CallFunc::create([this] {
    hideOutShowIn();
    if (_gridProxy) _gridProxy->setTarget(_inScene);
  });
  runThenFinish(Sequence::createWithTwoActions(
      TargetedAction::create(proxy, away),
      Sequence::createWithTwoActions(swap, TargetedAction::create(proxy, back))));
}

// --- page turn ----------------------------------------------------------------------

TransitionPageTurn* TransitionPageTurn::create(float duration, Scene* scene, bool backwards) {
  return makeTransition<TransitionPageTurn>(
      [&](TransitionPageTurn* t) { return t->initWithDuration(duration, scene, backwards); });
}

bool TransitionPageTurn::initWithDuration(float duration, Scene* scene, bool backwards) {
  if (!TransitionScene::initWithDuration(duration, scene)) return false;
  _back = backwards;
  return true;
}

ActionInterval* TransitionPageTurn::actionWithSize(const Size& size) {
  PageTurn3D* turn = PageTurn3D::create(_duration, size);
  if (!turn) return nullptr;
  return _back ? static_cast<ActionInterval*>(ReverseTime::create(turn)) : turn;
}

void TransitionPageTurn::startTransition() {
  // Forwards the outgoing page turns away over the incoming scene;
  // backwards the incoming page turns in over the outgoing one.
  _isInSceneOnTop = _back;
  Scene* page = _back ? _inScene : _outScene;
  NodeGrid* proxy = gridProxy(page);
  const Size win = winSize();
  const float aspect = win.height > 0 ? win.width / win.height : 1.0f;
  ActionInterval* turn = actionWithSize(Size(std::max(1.0f, std::floor(16 * aspect)), 16));
  if (!proxy || !turn) {
    TransitionScene::startTransition();
    return;
  }
  runThenFinish(TargetedAction::create(proxy, turn));
}

NS_CC_END
