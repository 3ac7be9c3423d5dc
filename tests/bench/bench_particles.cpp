// Particle systems.
//   BM_ParticleUpdate10k: one frame's update of a quad system holding 10,000
//     live particles in gravity mode (motion, colour, size and spin, then the
//     quads rebuilt); items are particles, so the report's rate gives the
//     time per particle.
//   BM_ParticleUpdate10kRadius: the same in radius mode.
#include <benchmark/benchmark.h>

#include "2d/CCParticleSystem.h"
#include "test_host.h"

namespace {

using namespace cocos2d;

constexpr int kParticles = 10000;

void runUpdate(benchmark::State& state, ParticleSystem::Mode mode) {
  if (!testhost::start()) {
    state.SkipWithError("the host did not start");
    return;
  }
  ParticleSystemQuad* system = ParticleSystemQuad::createWithTotalParticles(kParticles);
  system->retain();
  system->setEmitterMode(static_cast<int>(mode));
  system->setLife(1.0e9f);
  system->setSpeed(50);
  system->setSpeedVar(20);
  system->setAngleVar(180);
  system->setGravity(Vec2(0, -10));
  system->setRadialAccel(5);
  system->setTangentialAccel(3);
  system->setStartRadius(100);
  system->setEndRadius(10);
  system->setRotatePerSecond(45);
  system->setStartSize(8);
  system->setEndSize(2);
  system->setEndSpin(90);
  system->addParticles(kParticles);
  if (system->getParticleCount() != static_cast<unsigned>(kParticles)) state.SkipWithError("particles not added");
  for (auto _ : state) {
    system->update(1.0f / 60.0f);
    benchmark::DoNotOptimize(system->getQuads().data());
  }
  state.SetItemsProcessed(state.iterations() * kParticles);
  system->release();
}

void BM_ParticleUpdate10k(benchmark::State& state) { runUpdate(state, ParticleSystem::Mode::GRAVITY); }
void BM_ParticleUpdate10kRadius(benchmark::State& state) { runUpdate(state, ParticleSystem::Mode::RADIUS); }

}  // namespace

BENCHMARK(BM_ParticleUpdate10k);
BENCHMARK(BM_ParticleUpdate10kRadius);
