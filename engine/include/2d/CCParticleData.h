#pragma once
// The per-particle arrays of a particle system, a plain record. Stand-in:
// the particle bindings grow it.
#include "platform/CCPlatformMacros.h"

NS_CC_BEGIN

struct ParticleData {
  unsigned int maxCount = 0;
};

NS_CC_END
