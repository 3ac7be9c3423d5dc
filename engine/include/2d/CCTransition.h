#pragma once
// Scene transitions: a scene that shows the incoming scene over `duration`
// seconds and then hands over to it. The concrete transitions differ only in
// what they show; here they all hand over the same way.
#include "2d/CCActionInterval.h"
#include "2d/CCScene.h"
#include "base/ccTypes.h"

#include <new>

NS_CC_BEGIN

class TransitionScene : public Scene {
 public:
  enum class Orientation { LEFT_OVER = 0, RIGHT_OVER = 1, UP_OVER = 0, DOWN_OVER = 1 };

  static TransitionScene* create(float duration, Scene* scene);
  virtual bool initWithDuration(float duration, Scene* scene);
  void onEnter() override;
  void onExit() override;
  void cleanup() override;
  // Ends the transition: the incoming scene replaces it.
  virtual void finish();
  virtual void hideOutShowIn();
  Scene* getInScene() const { return _inScene; }
  float getDuration() const { return _duration; }

  // Made uninitialised (no scenes) by scripts' constructors; it then does
  // nothing until initWithDuration.
  TransitionScene() = default;

 protected:
  ~TransitionScene() override;
  Scene* _inScene = nullptr;
  Scene* _outScene = nullptr;
  float _duration = 0.0f;
};

class TransitionSceneOriented : public TransitionScene {
 public:
  static TransitionSceneOriented* create(float duration, Scene* scene, Orientation orientation);
  virtual bool initWithDuration(float duration, Scene* scene, Orientation orientation);
  using TransitionScene::initWithDuration;
  Orientation getOrientation() const { return _orientation; }

  TransitionSceneOriented() = default;

 protected:
  Orientation _orientation = Orientation::LEFT_OVER;
};

// The interface of transitions that ease their own actions.
class TransitionEaseScene {
 public:
  virtual ~TransitionEaseScene() = default;
  virtual ActionInterval* easeActionWithAction(ActionInterval* action) = 0;
};

// A transition with `create(duration, scene)`.
#define LORVENHALL_TRANSITION_CREATE(Name)                                \
  static Name* create(float duration, Scene* scene) {                     \
    auto* transition = new (std::nothrow) Name();                         \
    if (transition && transition->initWithDuration(duration, scene)) {    \
      transition->autorelease();                                          \
      return transition;                                                  \
    }                                                                     \
    delete transition;                                                    \
    return nullptr;                                                       \
  }

#define LORVENHALL_TRANSITION(Name, Base)   \
  class Name : public Base {                \
   public:                                  \
    LORVENHALL_TRANSITION_CREATE(Name)      \
    Name() = default;                       \
  };

#define LORVENHALL_EASE_TRANSITION(Name, Base)                                               \
  class Name : public Base, public TransitionEaseScene {                                     \
   public:                                                                                   \
    LORVENHALL_TRANSITION_CREATE(Name)                                                       \
    ActionInterval* easeActionWithAction(ActionInterval* action) override { return action; } \
    Name() = default;                                                                        \
  };

// Oriented transitions: create(duration, scene) and create(duration, scene, orientation).
#define LORVENHALL_ORIENTED_TRANSITION(Name)                                                  \
  class Name : public TransitionSceneOriented {                                              \
   public:                                                                                   \
    LORVENHALL_TRANSITION_CREATE(Name)                                                       \
    static Name* create(float duration, Scene* scene, Orientation orientation) {             \
      auto* transition = new (std::nothrow) Name();                                          \
      if (transition && transition->initWithDuration(duration, scene, orientation)) {       \
        transition->autorelease();                                                           \
        return transition;                                                                   \
      }                                                                                      \
      delete transition;                                                                     \
      return nullptr;                                                                        \
    }                                                                                        \
    Name() = default;                                                                        \
  };

LORVENHALL_TRANSITION(TransitionCrossFade, TransitionScene)
LORVENHALL_TRANSITION(TransitionJumpZoom, TransitionScene)
LORVENHALL_TRANSITION(TransitionRotoZoom, TransitionScene)
LORVENHALL_TRANSITION(TransitionProgress, TransitionScene)
LORVENHALL_TRANSITION(TransitionProgressHorizontal, TransitionProgress)
LORVENHALL_TRANSITION(TransitionProgressInOut, TransitionProgress)
LORVENHALL_TRANSITION(TransitionProgressOutIn, TransitionProgress)
LORVENHALL_TRANSITION(TransitionProgressRadialCCW, TransitionProgress)
LORVENHALL_TRANSITION(TransitionProgressRadialCW, TransitionProgress)
LORVENHALL_TRANSITION(TransitionProgressVertical, TransitionProgress)
LORVENHALL_EASE_TRANSITION(TransitionFadeTR, TransitionScene)
LORVENHALL_TRANSITION(TransitionFadeBL, TransitionFadeTR)
LORVENHALL_TRANSITION(TransitionFadeDown, TransitionFadeTR)
LORVENHALL_TRANSITION(TransitionFadeUp, TransitionFadeTR)
LORVENHALL_EASE_TRANSITION(TransitionMoveInL, TransitionScene)
LORVENHALL_TRANSITION(TransitionMoveInB, TransitionMoveInL)
LORVENHALL_TRANSITION(TransitionMoveInR, TransitionMoveInL)
LORVENHALL_TRANSITION(TransitionMoveInT, TransitionMoveInL)
LORVENHALL_EASE_TRANSITION(TransitionSlideInL, TransitionScene)
LORVENHALL_TRANSITION(TransitionSlideInB, TransitionSlideInL)
LORVENHALL_TRANSITION(TransitionSlideInR, TransitionSlideInL)
LORVENHALL_TRANSITION(TransitionSlideInT, TransitionSlideInL)
LORVENHALL_EASE_TRANSITION(TransitionSplitCols, TransitionScene)
LORVENHALL_TRANSITION(TransitionSplitRows, TransitionSplitCols)
LORVENHALL_EASE_TRANSITION(TransitionShrinkGrow, TransitionScene)
LORVENHALL_EASE_TRANSITION(TransitionTurnOffTiles, TransitionScene)
LORVENHALL_ORIENTED_TRANSITION(TransitionFlipAngular)
LORVENHALL_ORIENTED_TRANSITION(TransitionFlipX)
LORVENHALL_ORIENTED_TRANSITION(TransitionFlipY)
LORVENHALL_ORIENTED_TRANSITION(TransitionZoomFlipAngular)
LORVENHALL_ORIENTED_TRANSITION(TransitionZoomFlipX)
LORVENHALL_ORIENTED_TRANSITION(TransitionZoomFlipY)

class TransitionFade : public TransitionScene {
 public:
  LORVENHALL_TRANSITION_CREATE(TransitionFade)
  static TransitionFade* create(float duration, Scene* scene, const Color3B& color);
  virtual bool initWithDuration(float duration, Scene* scene, const Color3B& color);
  using TransitionScene::initWithDuration;
  const Color3B& getColor() const { return _color; }
  TransitionFade() = default;

 protected:
  Color3B _color;
};

class TransitionPageTurn : public TransitionScene {
 public:
  static TransitionPageTurn* create(float duration, Scene* scene, bool backwards);
  virtual bool initWithDuration(float duration, Scene* scene, bool backwards);
  using TransitionScene::initWithDuration;
  bool isBackwards() const { return _back; }
  TransitionPageTurn() = default;

 protected:
  bool _back = false;
};

#undef LORVENHALL_TRANSITION
#undef LORVENHALL_EASE_TRANSITION
#undef LORVENHALL_ORIENTED_TRANSITION

NS_CC_END
