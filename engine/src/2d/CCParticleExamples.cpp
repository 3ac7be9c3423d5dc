// The ready-made emitters and the particle data record.
#include "2d/CCParticleExamples.h"

#include "2d/CCParticleData.h"
#include "base/CCDirector.h"
#include "platform/CCCommon.h"

// Builds the stock particle emitters and manages the arrays of the particle data record. A
// preset's create runs init, which passes a default count to the class's own
// initWithTotalParticles; that fills a PresetLook and hands it to applyLook, which resets the base
// system and then sets its fields. Explosion, snow and rain replace the emission rate afterwards,
// because applyLook derives one from count and life. ParticleData stands apart: init and release
// keep its arrays, maxCount and the global record counter in step.
NS_CC_BEGIN

namespace {

template <typename T>
T* makePreset(int count, bool withCount) {
  auto* system = new T();
  bool ok = withCount ? system->initWithTotalParticles(count) : system->init();
  if (!ok) {
    delete system;
    return nullptr;
  }
  system->autorelease();
  return system;
}

Color4F rgba(float r, float g, float b, float a) {
  Color4F c;
  c.r = r;
  c.g = g;
  c.b = b;
  c.a = a;
  return c;
}

// The screen's centre, where most presets start.
Vec2 centre() {
  Size size = Director::getInstance()->getWinSize();
  return Vec2(size.width / 2, size.height / 2);
}

}  // namespace

// Each preset gets two ways in: ParticleFire::create() ends in initWithTotalParticles(250), while
// createWithTotalParticles(80) passes 80 straight on.
#define CC_PARTICLE_PRESET_BODY(Name, count)                                                         \
  Name* Name::create() { return makePreset<Name>(0, false); }                                        \
  Name* Name::createWithTotalParticles(int n) { return makePreset<Name>(n, true); }                  \
  bool Name::init() { return initWithTotalParticles(count); }

CC_PARTICLE_PRESET_BODY(ParticleFire, 250)
CC_PARTICLE_PRESET_BODY(ParticleFireworks, 1500)
CC_PARTICLE_PRESET_BODY(ParticleSun, 350)
CC_PARTICLE_PRESET_BODY(ParticleGalaxy, 200)
CC_PARTICLE_PRESET_BODY(ParticleFlower, 250)
CC_PARTICLE_PRESET_BODY(ParticleMeteor, 150)
CC_PARTICLE_PRESET_BODY(ParticleSpiral, 500)
CC_PARTICLE_PRESET_BODY(ParticleExplosion, 700)
CC_PARTICLE_PRESET_BODY(ParticleSmoke, 200)
CC_PARTICLE_PRESET_BODY(ParticleSnow, 700)
CC_PARTICLE_PRESET_BODY(ParticleRain, 1000)

#undef CC_PARTICLE_PRESET_BODY

// Fields every preset sets; the rest stay at the system's defaults.
struct PresetLook {
  // The presets fill this struct by position, so adding or moving a field means changing every
  // brace list below to match.
  int mode;
  float duration;
  Vec2 gravity;
  float speed, speedVar, radialAccel, radialAccelVar, tangentialAccel, tangentialAccelVar;
  float startRadius, startRadiusVar, endRadius, rotatePerSecond, rotatePerSecondVar;
  float angle, angleVar;
  Vec2 posVar;
  float life, lifeVar;
  float startSize, startSizeVar, endSize;
  Color4F startColor, startColorVar, endColor, endColorVar;
  bool additive;
  bool atCentre;
  Vec2 position;  // when not at the centre, relative to the centre
};

static bool applyLook(ParticleSystem* system, int count, const PresetLook& look) {
  // The qualified name fixes the call on the base version; a virtual call would land in the
  // preset's own method, which calls back here. It must run first, because it resets emitter mode,
  // duration and blend function.
  if (!system->ParticleSystem::initWithTotalParticles(count)) return false;
  system->setEmitterMode(look.mode);
  system->setDuration(look.duration);
  system->setGravity(look.gravity);
  system->setSpeed(look.speed);
  system->setSpeedVar(look.speedVar);
  system->setRadialAccel(look.radialAccel);
  system->setRadialAccelVar(look.radialAccelVar);
  system->setTangentialAccel(look.tangentialAccel);
  system->setTangentialAccelVar(look.tangentialAccelVar);
  system->setStartRadius(look.startRadius);
  system->setStartRadiusVar(look.startRadiusVar);
  system->setEndRadius(look.endRadius);
  system->setRotatePerSecond(look.rotatePerSecond);
  system->setRotatePerSecondVar(look.rotatePerSecondVar);
  system->setAngle(look.angle);
  system->setAngleVar(look.angleVar);
  Vec2 c = centre();
  // The position is worked out once, from the window size at this moment. In a 480 by 320 window,
  // fire's (0, -110) gives (240, 50).
  system->setPosition(look.atCentre ? c : Vec2(c.x + look.position.x, c.y + look.position.y));
  system->setPosVar(look.posVar);
  system->setLife(look.life);
  system->setLifeVar(look.lifeVar);
  system->setStartSize(look.startSize);
  system->setStartSizeVar(look.startSizeVar);
  system->setEndSize(look.endSize);
  system->setStartColor(look.startColor);
  system->setStartColorVar(look.startColorVar);
  system->setEndColor(look.endColor);
  system->setEndColorVar(look.endColorVar);
  // At this rate births balance deaths near the full count: 250 particles living 3 seconds need
  // about 83 a second. A life of 0 gives rate 0, and update then emits nothing.
  system->setEmissionRate(look.life > 0 ? static_cast<float>(count) / look.life : 0.0f);
  system->setBlendAdditive(look.additive);
  return true;
}

constexpr int G = static_cast<int>(ParticleSystem::Mode::GRAVITY);
constexpr int R = static_cast<int>(ParticleSystem::Mode::RADIUS);
constexpr float INF = ParticleSystem::DURATION_INFINITY;
// With this value initParticle computes no size change, so a particle keeps its starting size for
// life.
constexpr float SAME = ParticleSystem::START_SIZE_EQUAL_TO_END_SIZE;

// The colour runs from orange to black, and black adds nothing under additive blending, so the
// flames fade although their alpha stays 1.
bool ParticleFire::initWithTotalParticles(int n) {
  return applyLook(this, n,
                   {G, INF, Vec2(0, 0), 60, 20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 90, 10, Vec2(40, 20), 3, 0.25f, 54, 10, SAME,
                    rgba(0.76f, 0.25f, 0.12f, 1), rgba(0, 0, 0, 0), rgba(0, 0, 0, 1), rgba(0, 0, 0, 0), true, false,
                    Vec2(0, -110)});
}

// A particle shot straight up at 180 against gravity of -90 turns after 2 seconds, within its mean
// life of 3.5.
bool ParticleFireworks::initWithTotalParticles(int n) {
  return applyLook(this, n,
                   {G, INF, Vec2(0, -90), 180, 50, 0, 0, 0, 0, 0, 0, 0, 0, 0, 90, 20, Vec2(0, 0), 3.5f, 1, 8, 2, SAME,
                    rgba(0.5f, 0.5f, 0.5f, 1), rgba(0.5f, 0.5f, 0.5f, 0.1f), rgba(0.1f, 0.1f, 0.1f, 0.2f),
                    rgba(0.1f, 0.1f, 0.1f, 0.2f), false, true, Vec2()});
}

bool ParticleSun::initWithTotalParticles(int n) {
  return applyLook(this, n,
                   {G, INF, Vec2(0, 0), 20, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 90, 360, Vec2(0, 0), 1, 0.5f, 30, 10, SAME,
                    rgba(0.76f, 0.25f, 0.12f, 1), rgba(0, 0, 0, 0), rgba(0, 0, 0, 1), rgba(0, 0, 0, 0), true, true,
                    Vec2()});
}

// The negative radial acceleration pulls particles back towards the emitter while the tangential
// one pushes them sideways, which bends their paths into a swirl.
bool ParticleGalaxy::initWithTotalParticles(int n) {
  return applyLook(this, n,
                   {G, INF, Vec2(0, 0), 60, 10, -80, 0, 80, 0, 0, 0, 0, 0, 0, 90, 360, Vec2(0, 0), 4, 1, 37, 10, SAME,
                    rgba(0.12f, 0.25f, 0.76f, 1), rgba(0, 0, 0, 0), rgba(0, 0, 0, 1), rgba(0, 0, 0, 0), true, true,
                    Vec2()});
}

bool ParticleFlower::initWithTotalParticles(int n) {
  return applyLook(this, n,
                   {G, INF, Vec2(0, 0), 80, 10, -60, 0, 15, 0, 0, 0, 0, 0, 0, 90, 360, Vec2(0, 0), 4, 1, 30, 10, SAME,
                    rgba(0.5f, 0.5f, 0.5f, 1), rgba(0.5f, 0.5f, 0.5f, 0.5f), rgba(0, 0, 0, 1), rgba(0, 0, 0, 0), true,
                    true, Vec2()});
}

bool ParticleMeteor::initWithTotalParticles(int n) {
  return applyLook(this, n,
                   {G, INF, Vec2(-200, 200), 15, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 90, 360, Vec2(0, 0), 2, 1, 60, 10, SAME,
                    rgba(0.2f, 0.4f, 0.7f, 1), rgba(0, 0, 0.2f, 0.1f), rgba(0, 0, 0, 1), rgba(0, 0, 0, 0), true, true,
                    Vec2()});
}

// Angle, speed, life and both accelerations have no variance, so the particles follow one another
// along a single curve.
bool ParticleSpiral::initWithTotalParticles(int n) {
  return applyLook(this, n,
                   {G, INF, Vec2(0, 0), 150, 0, -380, 0, 45, 0, 0, 0, 0, 0, 0, 90, 0, Vec2(0, 0), 12, 0, 20, 0, SAME,
                    rgba(0.5f, 0.5f, 0.5f, 1), rgba(0.5f, 0.5f, 0.5f, 0), rgba(0.5f, 0.5f, 0.5f, 1),
                    rgba(0.5f, 0.5f, 0.5f, 0), false, true, Vec2()});
}

bool ParticleExplosion::initWithTotalParticles(int n) {
  if (!applyLook(this, n,
                 {G, 0.1f, Vec2(0, 0), 70, 40, 0, 0, 0, 0, 0, 0, 0, 0, 0, 90, 360, Vec2(0, 0), 5, 2, 15, 10, SAME,
                  rgba(0.7f, 0.1f, 0.2f, 1), rgba(0.5f, 0.5f, 0.5f, 0), rgba(0.5f, 0.5f, 0.5f, 0),
                  rgba(0.5f, 0.5f, 0.5f, 0), false, true, Vec2()}))
    return false;
  // Everything at once: the whole count within the short duration.
  setEmissionRate(static_cast<float>(n) / 0.1f);
  return true;
}

bool ParticleSmoke::initWithTotalParticles(int n) {
  return applyLook(this, n,
                   {G, INF, Vec2(0, 0), 25, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 90, 5, Vec2(20, 0), 4, 1, 60, 10, SAME,
                    rgba(0.8f, 0.8f, 0.8f, 1), rgba(0.02f, 0.02f, 0.02f, 0), rgba(0, 0, 0, 1), rgba(0, 0, 0, 0), false,
                    false, Vec2(0, -110)});
}

bool ParticleSnow::initWithTotalParticles(int n) {
  if (!applyLook(this, n,
                 {G, INF, Vec2(0, -1), 5, 1, 0, 1, 0, 1, 0, 0, 0, 0, 0, -90, 5, Vec2(240, 0), 45, 15, 10, 5, SAME,
                  rgba(1, 1, 1, 1), rgba(0, 0, 0, 0), rgba(1, 1, 1, 0), rgba(0, 0, 0, 0), false, false,
                  Vec2(0, 110)}))
    return false;
  // Replaces the derived 700 / 45, about 16 a second. With a mean life of 45 seconds some 450
  // flakes are alive, below the limit of 700.
  setEmissionRate(10);
  return true;
}

bool ParticleRain::initWithTotalParticles(int n) {
  if (!applyLook(this, n,
                 {G, INF, Vec2(10, -10), 130, 30, 0, 1, 0, 1, 0, 0, 0, 0, 0, -90, 5, Vec2(240, 0), 4.5f, 0, 4, 2, SAME,
                  rgba(0.7f, 0.8f, 1, 1), rgba(0, 0, 0, 0), rgba(0.7f, 0.8f, 1, 0.5f), rgba(0, 0, 0, 0), false, false,
                  Vec2(0, 120)}))
    return false;
  // At 20 a second and a fixed life of 4.5 seconds about 90 drops are alive at once, whatever
  // larger count was asked for.
  setEmissionRate(20);
  return true;
}

// --- ParticleData ------------------------------------------------------------------------------

namespace {
size_t g_heldParticleData = 0;  // records holding arrays now
}  // namespace

// For leak checks (tests): how many records hold their arrays now.
size_t particleDataHeldCount() { return g_heldParticleData; }

bool ParticleData::init(int count) {
  // Dropping the old arrays first lets init be called again on a record in use. A count of 0 then
  // succeeds and leaves the record empty.
  release();
  if (count <= 0 || count > ParticleSystem::kMaxParticles) {
    if (count != 0) log("ParticleData: particle count %d refused", count);
    return count == 0;
  }
  size_t n = static_cast<size_t>(count);
  posx = new (std::nothrow) float[n]();
  posy = new (std::nothrow) float[n]();
  size = new (std::nothrow) float[n]();
  timeToLive = new (std::nothrow) float[n]();
  if (!posx || !posy || !size || !timeToLive) {
    // Some of the arrays may exist already; release frees those, and leaves the counter alone
    // because maxCount is still 0.
    release();
    return false;
  }
  // Set only once all four arrays exist, since release takes a positive maxCount to mean that this
  // record was counted.
  maxCount = static_cast<unsigned>(count);
  heldBytes.set(4 * n * sizeof(float));
  ++g_heldParticleData;
  return true;
}

void ParticleData::release() {
  if (maxCount > 0) --g_heldParticleData;
  delete[] posx;
  delete[] posy;
  delete[] size;
  delete[] timeToLive;
  // Null pointers and a zero maxCount make a second release do nothing, and make copyParticle
  // refuse every index.
  posx = posy = size = timeToLive = nullptr;
  maxCount = 0;
  heldBytes.set(0);
}

void ParticleData::copyParticle(int to, int from) {
  if (to < 0 || from < 0 || static_cast<unsigned>(to) >= maxCount || static_cast<unsigned>(from) >= maxCount) return;
  posx[to] = posx[from];
  posy[to] = posy[from];
  size[to] = size[from];
  timeToLive[to] = timeToLive[from];
}

NS_CC_END
