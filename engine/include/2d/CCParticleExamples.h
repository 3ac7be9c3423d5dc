/*
 * One macro stamps out a family of emitter classes that share the same interface and differ here
 * only by name. All derive from ParticleSystemQuad, so they inherit its simulation and its
 * textured quads. The macro declares the factories and init overrides without bodies, so a name
 * added to the list needs its own definitions to link.
 */
#pragma once
// The ready-made emitters. Each sets its own look in initWithTotalParticles;
// init() uses the preset's usual particle count.
#include "2d/CCParticleSystem.h"

NS_CC_BEGIN

#define CC_PARTICLE_PRESET(Name)                                    \
  class Name : public ParticleSystemQuad {                          \
   public:                                                          \
    static Name* create();                                          \
    static Name* createWithTotalParticles(int numberOfParticles);   \
    Name() = default;                                               \
    bool init() override;                                           \
    bool initWithTotalParticles(int numberOfParticles) override;    \
  };

CC_PARTICLE_PRESET(ParticleExplosion)
CC_PARTICLE_PRESET(ParticleFire)
CC_PARTICLE_PRESET(ParticleFireworks)
CC_PARTICLE_PRESET(ParticleFlower)
CC_PARTICLE_PRESET(ParticleGalaxy)
CC_PARTICLE_PRESET(ParticleMeteor)
CC_PARTICLE_PRESET(ParticleRain)
CC_PARTICLE_PRESET(ParticleSmoke)
CC_PARTICLE_PRESET(ParticleSnow)
CC_PARTICLE_PRESET(ParticleSpiral)
CC_PARTICLE_PRESET(ParticleSun)

#undef CC_PARTICLE_PRESET

NS_CC_END
