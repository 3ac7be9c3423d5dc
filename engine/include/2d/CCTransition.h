#pragma once
// Scene transitions: a scene that shows the change from the running scene
// (captured when the transition is initialised) to its incoming scene over
// `duration` seconds and then hands over to the incoming scene through the
// director (CCTransition.cpp). While it runs, both scenes are drawn through
// it; its actions run on the transition itself (or on node grids it owns),
// so none outlives it.
#include "2d/CCActionInterval.h"
#include "2d/CCGrid.h"
#include "2d/CCProgressTimer.h"
#include "2d/CCRenderTexture.h"
#include "2d/CCScene.h"
#include "base/ccTypes.h"

#include <new>

NS_CC_BEGIN

class TransitionScene : public Scene {
 public:
  enum class Orientation { LEFT_OVER = 0, RIGHT_OVER = 1, UP_OVER = 0, DOWN_OVER = 1 };

  static TransitionScene* create(float duration, Scene* scene);
  // Refuses a null incoming scene, the transition itself and the scene that
  // is running (it would enter twice).
  virtual bool initWithDuration(float duration, Scene* scene);
  void onEnter() override;
  void onExit() override;
  void cleanup() override;
  void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
  // Ends the transition: both scenes get back their place, scale, rotation
  // and visibility, and the director replaces the transition with the
  // incoming scene. Once only. A transition that a later scene change took
  // over from (it is no longer on top of the director's stack) hands over
  // nothing: it shows its incoming scene until it is taken off the stage.
  virtual void finish();
  // The incoming scene shows and the outgoing one hides.
  virtual void hideOutShowIn();
  Scene* getInScene() const { return _inScene; }
  Scene* getOutScene() const { return _outScene; }
  float getDuration() const { return _duration; }
  // Once the transition has left the stage: its scenes that are still on it
  // and are not the director's next scene leave (each once). The director
  // asks again after the transition's own exit handlers, which may have
  // asked for another scene than the one it kept on for.
  void leaveScenes();
  bool isFinished() const { return _finished; }
  // The director dropped the incoming scene while it was not on the stage
  // (before the transition entered it, or from the scene's own entrance):
  // the transition does not enter it, and cleans it up with itself once it
  // is off the stage.
  void dropInScene() { _inSceneDropped = true; }

  // Made uninitialised (no scenes) by scripts' constructors; it then does
  // nothing until initWithDuration.
  TransitionScene() = default;

 protected:
  ~TransitionScene() override;
  // Runs the transition's actions; the default waits for the duration and
  // finishes.
  virtual void startTransition();
  // Runs `action` on the transition and then finishes.
  void runThenFinish(FiniteTimeAction* action);
  // A node grid owned by the transition, drawing `target` through a grid
  // (made on first use; drawn with the scenes).
  NodeGrid* gridProxy(Node* target);
  void sceneOrder();
  void enterScenes();
  void exitScenes();
  Held<Scene> _inScene{this, "inScene"};
  Held<Scene> _outScene{this, "outScene"};
  Held<NodeGrid> _gridProxy{this, "gridProxy"};
  float _duration = 0.0f;
  bool _isInSceneOnTop = true;
  bool _finished = false;
  // Whether the outgoing scene was running when the transition entered (it
  // is then the transition's to leave).
  bool _outSceneTaken = false;
  // The scenes the transition took off the stage as it left: they go with
  // it when it is cleaned up, unless the director's stack holds them.
  bool _outSceneLeft = false;
  bool _inSceneLeft = false;
  // The walks under way. A transition placed inside one of its own scenes
  // is reached again through that scene: a walk already under way ends there.
  enum Walk : uint8_t { kVisiting = 1, kEntering = 2, kExiting = 4, kCleaning = 8 };
  // False when the walk is under way, or when the script's handler of
  // `scriptEvent` (if one is given) took the event.
  bool beginWalk(Walk walk, int scriptEvent = -1);
  void endWalk(Walk walk) { _walks &= static_cast<uint8_t>(~walk); }
  uint8_t _walks = 0;
  bool _inSceneDropped = false;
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

// A transition whose actions are made by `startTransition`.
#define LORVENHALL_TRANSITION(Name, Base)           \
  class Name : public Base {                        \
   public:                                          \
    LORVENHALL_TRANSITION_CREATE(Name)              \
    Name() = default;                               \
                                                    \
   protected:                                       \
    void startTransition() override;                \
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
                                                                                             \
   protected:                                                                                \
    void startTransition() override;                                                         \
  };

// The two scenes blend over the duration: each frame the incoming scene is
// drawn, then the outgoing one, drawn into a render texture of the window's
// size, over it with an opacity going from full to none. (Fading the
// outgoing scene node itself would not reach its children.)
class TransitionCrossFade : public TransitionScene {
 public:
  LORVENHALL_TRANSITION_CREATE(TransitionCrossFade)
  TransitionCrossFade() = default;
  void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;

 protected:
  ~TransitionCrossFade() override;
  void startTransition() override;
  Held<RenderTexture> _outTexture{this, "outTexture"};
};
LORVENHALL_TRANSITION(TransitionJumpZoom, TransitionScene)
LORVENHALL_TRANSITION(TransitionRotoZoom, TransitionScene)
// The progress family: one scene is drawn each frame into a render texture
// of the window's size and shown through a progress timer over the other,
// its percentage going from `_from` to `_to` over the duration (the
// outgoing scene shrinks away from 100 to 0, or the incoming one grows from
// 0 to 100). The plain TransitionProgress has no timer: it waits and hands over.
class TransitionProgress : public TransitionScene {
 public:
  LORVENHALL_TRANSITION_CREATE(TransitionProgress)
  TransitionProgress() = default;
  void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;

 protected:
  ~TransitionProgress() override;
  void startTransition() override;
  // Sets the timer's kind and direction and the transition's `_from`, `_to`
  // and `_modifiesInScene`; false for no timer.
  virtual bool setUpTimer(ProgressTimer* timer);
  float _from = 100.0f;
  float _to = 0.0f;
  bool _modifiesInScene = false;
  Held<RenderTexture> _progressTexture{this, "progressTexture"};
  Held<ProgressTimer> _progressTimer{this, "progressTimer"};
};

#define LORVENHALL_PROGRESS_TRANSITION(Name)      \
  class Name : public TransitionProgress {        \
   public:                                        \
    LORVENHALL_TRANSITION_CREATE(Name)            \
    Name() = default;                             \
                                                  \
   protected:                                     \
    bool setUpTimer(ProgressTimer* timer) override; \
  };
LORVENHALL_PROGRESS_TRANSITION(TransitionProgressHorizontal)
LORVENHALL_PROGRESS_TRANSITION(TransitionProgressInOut)
LORVENHALL_PROGRESS_TRANSITION(TransitionProgressOutIn)
LORVENHALL_PROGRESS_TRANSITION(TransitionProgressRadialCCW)
LORVENHALL_PROGRESS_TRANSITION(TransitionProgressRadialCW)
LORVENHALL_PROGRESS_TRANSITION(TransitionProgressVertical)
#undef LORVENHALL_PROGRESS_TRANSITION

// Fades the outgoing scene's tiles out from the bottom-left corner towards
// the top-right (the subclasses: other corners and directions).
class TransitionFadeTR : public TransitionScene, public TransitionEaseScene {
 public:
  LORVENHALL_TRANSITION_CREATE(TransitionFadeTR)
  TransitionFadeTR() = default;
  ActionInterval* easeActionWithAction(ActionInterval* action) override;
  // The tile action for a grid of `size` (a FadeOutTRTiles over the duration).
  virtual ActionInterval* actionWithSize(const Size& size);

 protected:
  void startTransition() override;
};

#define LORVENHALL_FADE_TILES_TRANSITION(Name)                  \
  class Name : public TransitionFadeTR {                         \
   public:                                                       \
    LORVENHALL_TRANSITION_CREATE(Name)                           \
    Name() = default;                                            \
    ActionInterval* actionWithSize(const Size& size) override;   \
  };
LORVENHALL_FADE_TILES_TRANSITION(TransitionFadeBL)
LORVENHALL_FADE_TILES_TRANSITION(TransitionFadeUp)
LORVENHALL_FADE_TILES_TRANSITION(TransitionFadeDown)

// The incoming scene moves in from the left over the outgoing one (the
// subclasses: from the other sides).
class TransitionMoveInL : public TransitionScene, public TransitionEaseScene {
 public:
  LORVENHALL_TRANSITION_CREATE(TransitionMoveInL)
  TransitionMoveInL() = default;
  ActionInterval* easeActionWithAction(ActionInterval* action) override;
  // The incoming scene's move (a MoveTo to the origin over the duration).
  virtual ActionInterval* action();

 protected:
  void startTransition() override;
  // Where the incoming scene starts.
  virtual Vec2 startPosition() const;
};

#define LORVENHALL_MOVE_IN_TRANSITION(Name)          \
  class Name : public TransitionMoveInL {             \
   public:                                            \
    LORVENHALL_TRANSITION_CREATE(Name)                \
    Name() = default;                                 \
                                                      \
   protected:                                         \
    Vec2 startPosition() const override;              \
  };
LORVENHALL_MOVE_IN_TRANSITION(TransitionMoveInR)
LORVENHALL_MOVE_IN_TRANSITION(TransitionMoveInT)
LORVENHALL_MOVE_IN_TRANSITION(TransitionMoveInB)

// Both scenes slide right by a window's width, the incoming one from the
// left (the subclasses: the other directions).
class TransitionSlideInL : public TransitionScene, public TransitionEaseScene {
 public:
  LORVENHALL_TRANSITION_CREATE(TransitionSlideInL)
  TransitionSlideInL() = default;
  ActionInterval* easeActionWithAction(ActionInterval* action) override;
  // The slide of both scenes (a MoveBy over the duration).
  virtual ActionInterval* action();

 protected:
  void startTransition() override;
  virtual Vec2 startPosition() const;
};

#define LORVENHALL_SLIDE_IN_TRANSITION(Name)          \
  class Name : public TransitionSlideInL {             \
   public:                                             \
    LORVENHALL_TRANSITION_CREATE(Name)                 \
    Name() = default;                                  \
    ActionInterval* action() override;                 \
                                                       \
   protected:                                          \
    Vec2 startPosition() const override;               \
  };
LORVENHALL_SLIDE_IN_TRANSITION(TransitionSlideInR)
LORVENHALL_SLIDE_IN_TRANSITION(TransitionSlideInB)
LORVENHALL_SLIDE_IN_TRANSITION(TransitionSlideInT)

// The outgoing scene splits into columns that slide away for the first half,
// the incoming one comes together for the second (rows for SplitRows).
class TransitionSplitCols : public TransitionScene, public TransitionEaseScene {
 public:
  LORVENHALL_TRANSITION_CREATE(TransitionSplitCols)
  TransitionSplitCols() = default;
  ActionInterval* easeActionWithAction(ActionInterval* action) override;
  // One half of the split (a SplitCols over half the duration).
  virtual ActionInterval* action();

 protected:
  void startTransition() override;
};

class TransitionSplitRows : public TransitionSplitCols {
 public:
  LORVENHALL_TRANSITION_CREATE(TransitionSplitRows)
  TransitionSplitRows() = default;
  ActionInterval* action() override;
};

// The outgoing scene shrinks while the incoming one grows.
class TransitionShrinkGrow : public TransitionScene, public TransitionEaseScene {
 public:
  LORVENHALL_TRANSITION_CREATE(TransitionShrinkGrow)
  TransitionShrinkGrow() = default;
  ActionInterval* easeActionWithAction(ActionInterval* action) override;

 protected:
  void startTransition() override;
};

// The outgoing scene's tiles turn off in a random order.
class TransitionTurnOffTiles : public TransitionScene, public TransitionEaseScene {
 public:
  LORVENHALL_TRANSITION_CREATE(TransitionTurnOffTiles)
  TransitionTurnOffTiles() = default;
  ActionInterval* easeActionWithAction(ActionInterval* action) override;

 protected:
  void startTransition() override;
};

LORVENHALL_ORIENTED_TRANSITION(TransitionFlipAngular)
LORVENHALL_ORIENTED_TRANSITION(TransitionFlipX)
LORVENHALL_ORIENTED_TRANSITION(TransitionFlipY)
LORVENHALL_ORIENTED_TRANSITION(TransitionZoomFlipAngular)
LORVENHALL_ORIENTED_TRANSITION(TransitionZoomFlipX)
LORVENHALL_ORIENTED_TRANSITION(TransitionZoomFlipY)

// Fades to a colour (black unless given) over the first half, shows the
// incoming scene and fades back over the second.
class TransitionFade : public TransitionScene {
 public:
  LORVENHALL_TRANSITION_CREATE(TransitionFade)
  static TransitionFade* create(float duration, Scene* scene, const Color3B& color);
  virtual bool initWithDuration(float duration, Scene* scene, const Color3B& color);
  using TransitionScene::initWithDuration;
  const Color3B& getColor() const { return _color; }
  TransitionFade() = default;

 protected:
  void startTransition() override;
  void onExit() override;
  Color3B _color;
};

// Turns the outgoing scene away like a page (backwards: the incoming scene
// turns in over it).
class TransitionPageTurn : public TransitionScene {
 public:
  static TransitionPageTurn* create(float duration, Scene* scene, bool backwards);
  virtual bool initWithDuration(float duration, Scene* scene, bool backwards);
  using TransitionScene::initWithDuration;
  bool isBackwards() const { return _back; }
  // The page turn for a grid of `size` (a PageTurn3D, reversed when backwards).
  virtual ActionInterval* actionWithSize(const Size& size);
  TransitionPageTurn() = default;

 protected:
  void startTransition() override;
  bool _back = false;
};

#undef LORVENHALL_TRANSITION
#undef LORVENHALL_ORIENTED_TRANSITION
#undef LORVENHALL_FADE_TILES_TRANSITION
#undef LORVENHALL_MOVE_IN_TRANSITION
#undef LORVENHALL_SLIDE_IN_TRANSITION

NS_CC_END
