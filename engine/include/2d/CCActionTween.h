#pragma once
// Tweens a node property by key. Stand-ins: each class grows the methods its bindings call.
#include "2d/CCActionInterval.h"

NS_CC_BEGIN

class ActionTween : public ActionInterval {
 public:
  ActionTween() = default;
};

NS_CC_END
