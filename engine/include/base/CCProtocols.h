#pragma once
// Small interfaces that unrelated engine classes share: something that plays
// and stops, something drawn with a blend function.
#include "base/ccTypes.h"

NS_CC_BEGIN

class PlayableProtocol {
 public:
  virtual ~PlayableProtocol() = default;
  virtual void start() = 0;
  virtual void stop() = 0;
};

class BlendProtocol {
 public:
  virtual ~BlendProtocol() = default;
  virtual void setBlendFunc(const BlendFunc& blendFunc) = 0;
  virtual const BlendFunc& getBlendFunc() const = 0;
};

NS_CC_END
