#pragma once
// Helpers of the action classes' sources.
#include <new>

#include "base/CCRef.h"

NS_CC_BEGIN

// A new action initialised by `init`: autoreleased when init succeeds, else
// freed (null).
template <class T, class Init>
T* makeAction(Init init) {
  T* action = new (std::nothrow) T();
  if (action && init(action)) {
    action->autorelease();
    return action;
  }
  delete action;
  return nullptr;
}

// Holds references for a scope: an action and what it works on stay alive
// while a script callback inside it may drop them elsewhere.
struct ActionHold {
  explicit ActionHold(Ref* a, Ref* b = nullptr) : first(a), second(b) {
    if (first) first->retain();
    if (second) second->retain();
  }
  ~ActionHold() {
    if (second) second->release();
    if (first) first->release();
  }
  ActionHold(const ActionHold&) = delete;
  ActionHold& operator=(const ActionHold&) = delete;
  Ref* first;
  Ref* second;
};

NS_CC_END
