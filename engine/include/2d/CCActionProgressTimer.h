#pragma once
// Actions that drive a progress timer. Stand-ins: each class grows the methods its bindings call.
#include "2d/CCActionInterval.h"

NS_CC_BEGIN

class ProgressTo : public ActionInterval {
 public:
  ProgressTo() = default;
};

class ProgressFromTo : public ActionInterval {
 public:
  ProgressFromTo() = default;
};

NS_CC_END
