#pragma once
// Helpers of the action classes' sources.
#include <cmath>
#include <new>

#include "math/Vec2.h"
#include "math/Vec3.h"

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
    if (second) second->releaseCallHold();
    if (first) first->releaseCallHold();
  }
  ActionHold(const ActionHold&) = delete;
  ActionHold& operator=(const ActionHold&) = delete;
  Ref* first;
  Ref* second;
};

// Whether values are finite: the actions refuse durations, positions and
// factors that are not, so their interpolation never sees them.
inline bool allFinite(float v) { return std::isfinite(v); }
inline bool allFinite(const Vec2& v) { return std::isfinite(v.x) && std::isfinite(v.y); }
inline bool allFinite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
template <class First, class... Rest>
inline bool allFinite(const First& first, const Rest&... rest) {
  return allFinite(first) && allFinite(rest...);
}

NS_CC_END
