#pragma once
#include "base/CCDirector.h"

#define KV_EXPORT __attribute__((visibility("default")))

// The director with one more scene operation: pop the current scene and show
// the one below it through a transition.
class KV_EXPORT KvDirector : public cocos2d::Director {
 public:
  static KvDirector* getInstance();
  // type 1: flip on X, 2: slide in from the left, anything else: fade.
  static void popSceneWithTransition(float duration, int type);

 protected:
  void _popSceneWithTransition(float duration, int type);
};
