#pragma once
// The renderer that draw and visit hand their commands to. The stand-in
// engine draws nothing, so it only has to exist; scripts have no class for it.
#include "platform/CCPlatformMacros.h"

NS_CC_BEGIN

class Renderer {
 public:
  Renderer() = default;
  virtual ~Renderer() = default;
};

NS_CC_END
