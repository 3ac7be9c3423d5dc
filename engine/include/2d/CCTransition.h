#pragma once
// Scene transitions: a scene that shows the incoming scene over `duration`
// seconds and then hands over to it.
#include "2d/CCScene.h"

NS_CC_BEGIN

class TransitionScene : public Scene {
 public:
  static TransitionScene* create(float duration, Scene* scene);
  virtual bool initWithDuration(float duration, Scene* scene);
  void onEnter() override;
  void onExit() override;
  void cleanup() override;
  // Ends the transition: the incoming scene replaces it.
  virtual void finish();
  Scene* getInScene() const { return _inScene; }
  float getDuration() const { return _duration; }

 protected:
  TransitionScene() = default;
  ~TransitionScene() override;
  Scene* _inScene = nullptr;
  Scene* _outScene = nullptr;
  float _duration = 0.0f;
};

#define LORVENHALL_TRANSITION(Name)                                     \
  class Name : public TransitionScene {                                 \
   public:                                                              \
    static Name* create(float duration, Scene* scene) {                 \
      auto* transition = new Name();                                    \
      if (transition->initWithDuration(duration, scene)) {              \
        transition->autorelease();                                      \
        return transition;                                              \
      }                                                                 \
      delete transition;                                                \
      return nullptr;                                                   \
    }                                                                   \
                                                                        \
   protected:                                                           \
    Name() = default;                                                   \
  };

LORVENHALL_TRANSITION(TransitionFlipX)
LORVENHALL_TRANSITION(TransitionSlideInL)
LORVENHALL_TRANSITION(TransitionFade)

#undef LORVENHALL_TRANSITION

NS_CC_END
