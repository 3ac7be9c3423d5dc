#pragma once
// The per-particle arrays of a particle system, a plain record: init
// allocates room for a number of particles, release frees it.
#include <memory>

#include "base/ccNativeMemory.h"
#include "platform/CCPlatformMacros.h"

NS_CC_BEGIN

struct ParticleData {
  float* posx = nullptr;
  float* posy = nullptr;
  float* size = nullptr;
  float* timeToLive = nullptr;
  unsigned int maxCount = 0;
  CountedBytes heldBytes;  // the four arrays

  ParticleData() = default;
  ~ParticleData() { release(); }
  ParticleData(const ParticleData&) = delete;
  ParticleData& operator=(const ParticleData&) = delete;

  // Room for `count` particles (0 to 1 << 20); a refused count leaves the record empty.
  bool init(int count);
  void release();
  unsigned int getMaxCount() const { return maxCount; }
  // Copies particle `from` over particle `to`; indices out of range are ignored.
  void copyParticle(int to, int from);
};

NS_CC_END
