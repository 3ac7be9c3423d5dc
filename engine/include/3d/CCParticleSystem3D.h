#pragma once
// 3D particle systems. ParticleSystem3D keeps the particles, their quota,
// state (running, paused, stopped) and blend function; PUParticleSystem3D
// reads its definition from a JSON particle file (emitters, affectors and
// child systems) and its look from a JSON material file, and steps every
// frame of a running scene while it runs (or at once through forceUpdate).
// Particles draw as quads facing the camera.
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "2d/CCNode.h"
#include "base/CCHeld.h"
#include "base/CCProtocols.h"
#include "base/ccNativeMemory.h"
#include "math/Quaternion.h"
#include "math/Vec4.h"

NS_CC_BEGIN

class Texture2D;
class ParticleSystem3D;

// How a system's particles are drawn; the system owns it.
class Particle3DRender : public Ref {
 public:
  Particle3DRender() = default;
};

struct Particle3D {
  Vec3 position;  // world space, or node space for a system that keeps them local
  Vec3 velocity;
  Vec4 color = Vec4(1, 1, 1, 1);
  float width = 0, height = 0, depth = 0;
  float age = 0;
  float life = 0;  // <= 0: endless
};

class ParticleSystem3D : public Node, public BlendProtocol {
 public:
  enum class State { RUNNING = 0, PAUSE = 1, STOP = 2 };

  ParticleSystem3D();
  ~ParticleSystem3D() override;

  virtual void startParticleSystem();
  // Removes the particles and resets the time.
  virtual void stopParticleSystem();
  virtual void pauseParticleSystem();
  virtual void resumeParticleSystem();
  State getState() const { return _state; }
  void setEnabled(bool enabled) { _isEnabled = enabled; }
  bool isEnabled() const { return _isEnabled; }
  Particle3DRender* getRender() const { return _render; }
  void setKeepLocal(bool keepLocal) { _keepLocal = keepLocal; }
  bool isKeepLocal() const { return _keepLocal; }
  void setParticleQuota(unsigned int quota);
  unsigned int getParticleQuota() const { return _particleQuota; }
  int getAliveParticleCount() const { return static_cast<int>(_particles.size()); }
  const CountedVector<Particle3D>& getParticles() const { return _particles; }
  void setBlendFunc(const BlendFunc& blendFunc) override { _blend = blendFunc; }
  const BlendFunc& getBlendFunc() const override { return _blend; }

 protected:
  State _state = State::STOP;
  bool _isEnabled = true;
  bool _keepLocal = false;
  unsigned int _particleQuota = 500;
  CountedVector<Particle3D> _particles;  // the pool, up to the quota
  BlendFunc _blend = BlendFunc::ALPHA_NON_PREMULTIPLIED;
  Held<Particle3DRender> _render{this};
};

class PUParticleSystem3D : public ParticleSystem3D {
 public:
  struct Emitter {
    enum class Type { POINT, BOX, SPHERE } type = Type::POINT;
    Vec3 position;
    Vec3 size;             // box
    float radius = 0;      // sphere
    float rate = 0;        // particles per second
    float life = 0;        // seconds; <= 0 endless
    float velocity = 0;    // speed
    Vec3 direction = Vec3(0, 1, 0);
    float angle = 0;       // spread, degrees
    Vec4 color = Vec4(1, 1, 1, 1);
    float duration = 0;    // seconds of emission; <= 0 endless
    float carried = 0;     // fraction of a particle owed
  };
  struct Affector {
    enum class Type { FORCE, SCALE, COLOUR } type = Type::FORCE;
    Vec3 force;
    float rate = 0;
    std::vector<std::pair<float, Vec4>> keys;  // by time of life 0..1
  };
  // A parsed definition (also that of each child system).
  struct Definition {
    unsigned int quota = 500;
    std::string material;
    float defaultWidth = 0, defaultHeight = 0, defaultDepth = 0;
    float scaleVelocity = 1;
    float maxVelocity = 0;  // 0: unlimited
    unsigned int emittedEmitterQuota = 0;
    unsigned int emittedSystemQuota = 0;
    bool keepLocal = false;
    std::vector<Emitter> emitters;
    std::vector<Affector> affectors;
    std::vector<Definition> systems;
  };
  struct Material {
    std::string texture;  // full path, empty: untextured
    BlendFunc blend = BlendFunc::ALPHA_NON_PREMULTIPLIED;
  };

  static PUParticleSystem3D* create();
  // Null for a missing or malformed file.
  static PUParticleSystem3D* create(const std::string& filePath);
  static PUParticleSystem3D* create(const std::string& filePath, const std::string& materialPath);

  PUParticleSystem3D();
  ~PUParticleSystem3D() override;

  bool initWithFilePath(const std::string& path);
  bool initWithFilePathAndMaterialPath(const std::string& path, const std::string& materialPath);
  // Reads the definition (without a material file).
  bool initSystem(const std::string& filePath);

  void startParticleSystem() override;
  void stopParticleSystem() override;
  void pauseParticleSystem() override;
  void resumeParticleSystem() override;
  // Steps this system and its child systems by `delta` at once.
  void forceUpdate(float delta);
  void update(float delta) override;
  void onEnter() override;
  void onExit() override;
  void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

  float getParticleSystemScaleVelocity() const { return _def.scaleVelocity; }
  void setParticleSystemScaleVelocity(float scale) { _def.scaleVelocity = scale; }
  float getDefaultWidth() const { return _def.defaultWidth; }
  void setDefaultWidth(float width) { _def.defaultWidth = width; }
  float getDefaultHeight() const { return _def.defaultHeight; }
  void setDefaultHeight(float height) { _def.defaultHeight = height; }
  float getDefaultDepth() const { return _def.defaultDepth; }
  void setDefaultDepth(float depth) { _def.defaultDepth = depth; }
  float getMaxVelocity() const { return _def.maxVelocity; }
  void setMaxVelocity(float maxVelocity) { _def.maxVelocity = maxVelocity; }
  unsigned int getEmittedEmitterQuota() const { return _def.emittedEmitterQuota; }
  void setEmittedEmitterQuota(unsigned int quota) { _def.emittedEmitterQuota = quota; }
  unsigned int getEmittedSystemQuota() const { return _def.emittedSystemQuota; }
  void setEmittedSystemQuota(unsigned int quota) { _def.emittedSystemQuota = quota; }
  bool isMarkedForEmission() const { return _markedForEmission; }
  void setMarkedForEmission(bool isMarked) { _markedForEmission = isMarked; }
  const std::string& getMaterialName() const { return _materialName; }
  // Takes the named material of the material file (untextured when unknown).
  void setMaterialName(const std::string& name);
  float getTimeElapsedSinceStart() const { return _timeElapsedSinceStart; }
  void clearAllParticles();
  void removeAllEmitter();
  void removeAllListener() {}
  void calulateRotationOffset() {}
  void rotationOffset(Vec3& pos) {}
  // The parent system when this one is a child system.
  PUParticleSystem3D* getParentParticleSystem() const;
  // A new system of the same definition and material.
  PUParticleSystem3D* clone();
  // Quotas, sizes, velocities, material and flags (null does nothing).
  void copyAttributesTo(PUParticleSystem3D* system);
  Vec3 getDerivedPosition();
  Quaternion getDerivedOrientation();
  Vec3 getDerivedScale();
  Texture2D* getTexture() const { return _texture; }
  const std::vector<Emitter>& getEmitters() const { return _def.emitters; }

 private:
  bool load(const std::string& path, const std::string& materialPath);
  void apply(const Definition& def);
  void step(float delta);
  void emit(Emitter& e, const Mat4& world);

  Definition _def;
  std::string _filePath;
  std::string _materialPath;
  std::vector<std::pair<std::string, Material>> _materials;
  std::string _materialName;
  Held<Texture2D> _texture{this};
  bool _markedForEmission = false;
  float _timeElapsedSinceStart = 0;
  std::mt19937 _random{12345};
};

NS_CC_END
