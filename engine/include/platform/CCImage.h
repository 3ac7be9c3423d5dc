#pragma once
// Images. Stand-ins: each class grows the methods its bindings call.
#include "base/CCRef.h"

NS_CC_BEGIN

class Image : public Ref {
 public:
  Image() = default;
};

NS_CC_END
