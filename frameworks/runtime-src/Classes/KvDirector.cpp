#include "KvDirector.h"

#include "2d/CCTransition.h"

namespace {
// The engine makes its director as a KvDirector from the start, in the program and in anything
// else that links the shell, so the view getInstance() gives is the director's own class.
const bool kDirectorIsKvDirector = [] {
  cocos2d::Director::setInstanceMaker([]() -> cocos2d::Director* { return new KvDirector(); });
  return true;
}();
}  // namespace

KvDirector* KvDirector::getInstance() { return static_cast<KvDirector*>(cocos2d::Director::getInstance()); }

void KvDirector::popSceneWithTransition(float duration, int type) {
  getInstance()->_popSceneWithTransition(duration, type);
}

void KvDirector::_popSceneWithTransition(float duration, int type) {
  if (_scenesStack.empty()) return;
  _scenesStack.popBack();
  if (_scenesStack.empty()) {
    _nextScene = nullptr;
    end();
    return;
  }
  cocos2d::Scene* below = _scenesStack.back();
  cocos2d::Scene* transition = nullptr;
  switch (type) {
    case 1:
      transition = cocos2d::TransitionFlipX::create(duration, below);
      break;
    case 2:
      transition = cocos2d::TransitionSlideInL::create(duration, below);
      break;
    default:
      transition = cocos2d::TransitionFade::create(duration, below);
      break;
  }
  if (!transition) {
    // No transition: straight back to the scene below.
    _sendCleanupToScene = true;
    _nextScene = below;
    syncScriptRoots();
    return;
  }
  // The transition takes the scene's place on the stack.
  _scenesStack.replace(_scenesStack.size() - 1, transition);
  _sendCleanupToScene = true;
  _nextScene = transition;
  syncScriptRoots();
}
