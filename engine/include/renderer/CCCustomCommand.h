#pragma once
// A render command that runs a function when the renderer reaches it: what
// a node draws itself (with GL calls of its own) at its place in the frame.
#include <functional>

#include "platform/CCPlatformMacros.h"

NS_CC_BEGIN

class CustomCommand {
 public:
  CustomCommand() = default;
  // The order value the command is queued with (the node's global Z order).
  void init(float globalOrder) { _globalOrder = globalOrder; }
  float getGlobalOrder() const { return _globalOrder; }

  std::function<void()> func;

 private:
  float _globalOrder = 0.0f;
};

NS_CC_END
