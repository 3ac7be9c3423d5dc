#pragma once
// A namespace of name-value pairs read from a material file. Stand-in: the
// material bindings grow it.
#include "platform/CCPlatformMacros.h"

NS_CC_BEGIN

class Properties {
 public:
  Properties() = default;
};

NS_CC_END
