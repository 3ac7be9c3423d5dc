#pragma once
// The particle presets. Stand-ins: each class grows the methods its bindings call.
#include "2d/CCParticleSystem.h"

NS_CC_BEGIN

class ParticleExplosion : public ParticleSystemQuad {
 public:
  ParticleExplosion() = default;
};

class ParticleFire : public ParticleSystemQuad {
 public:
  ParticleFire() = default;
};

class ParticleFireworks : public ParticleSystemQuad {
 public:
  ParticleFireworks() = default;
};

class ParticleFlower : public ParticleSystemQuad {
 public:
  ParticleFlower() = default;
};

class ParticleGalaxy : public ParticleSystemQuad {
 public:
  ParticleGalaxy() = default;
};

class ParticleMeteor : public ParticleSystemQuad {
 public:
  ParticleMeteor() = default;
};

class ParticleRain : public ParticleSystemQuad {
 public:
  ParticleRain() = default;
};

class ParticleSmoke : public ParticleSystemQuad {
 public:
  ParticleSmoke() = default;
};

class ParticleSnow : public ParticleSystemQuad {
 public:
  ParticleSnow() = default;
};

class ParticleSpiral : public ParticleSystemQuad {
 public:
  ParticleSpiral() = default;
};

class ParticleSun : public ParticleSystemQuad {
 public:
  ParticleSun() = default;
};

NS_CC_END
