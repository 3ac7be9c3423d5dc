#pragma once
// What a camera clears its background with. Stand-ins: each class grows the methods its bindings call.
#include "base/CCRef.h"

NS_CC_BEGIN

class CameraBackgroundBrush : public Ref {
 public:
  CameraBackgroundBrush() = default;
};

class CameraBackgroundDepthBrush : public CameraBackgroundBrush {
 public:
  CameraBackgroundDepthBrush() = default;
};

class CameraBackgroundColorBrush : public CameraBackgroundDepthBrush {
 public:
  CameraBackgroundColorBrush() = default;
};

class CameraBackgroundSkyBoxBrush : public CameraBackgroundBrush {
 public:
  CameraBackgroundSkyBoxBrush() = default;
};

NS_CC_END
