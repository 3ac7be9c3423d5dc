#pragma once
// Particle systems, the quad system and the particle batch node. Stand-ins: each class grows the methods its bindings call.
#include "2d/CCNode.h"

NS_CC_BEGIN

class ParticleSystem : public Node {
 public:
  ParticleSystem() = default;
};

class ParticleSystemQuad : public ParticleSystem {
 public:
  ParticleSystemQuad() = default;
};

class ParticleBatchNode : public Node {
 public:
  ParticleBatchNode() = default;
};

NS_CC_END
