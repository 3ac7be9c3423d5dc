/*
 * Simulation and drawing are kept apart: ParticleSystem owns the particle records, the emitter
 * settings and the emission state, and leaves updateParticleQuads and postStep as empty hooks.
 * ParticleSystemQuad fills the first hook, turning live particles into the quads it draws. When a
 * ParticleBatchNode is the parent, it works from the same records, which getParticles,
 * getParticleCount and drawPosition expose without giving write access. Most setters just store a
 * value, so they need no particular order among themselves.
 */
#pragma once
// Particle systems: an emitter that spawns particles at its emission rate and
// moves them in gravity mode (gravity, speed, radial and tangential
// acceleration) or radius mode (start/end radius, rotation per second), each
// particle interpolating size, colour and spin over its life. The quad system
// draws them as textured quads through the renderer; a ParticleBatchNode draws
// the particles of all its child systems with its own texture.
#include <random>
#include <string>
#include <vector>

#include "base/ccNativeMemory.h"
#include "2d/CCNode.h"
#include "base/CCValue.h"
#include "base/ccTypes.h"

NS_CC_BEGIN

class Texture2D;
class TextureAtlas;
class SpriteFrame;
class EventCustom;
class ParticleBatchNode;

// One live particle. Positions are relative to the emitter's start position.
struct Particle {
  Vec2 pos;
  // Kept in the record because drawPosition receives only the particle: whatever it needs to know
  // about the emitter at the moment of birth has to travel with it.
  Vec2 startPos;
  Color4F color;
  // Interpolating over the life needs a rate of change: a channel going from 0.2 to 1.0 in 2
  // seconds has to gain 0.4 per second. The size, rotation and radius deltas pair with their own
  // fields in the same way.
  Color4F deltaColor;
  float size = 0;
  float deltaSize = 0;
  float rotation = 0;
  float deltaRotation = 0;
  float timeToLive = 0;
  int atlasIndex = 0;
  // gravity mode
  Vec2 dir;
  // The gravity and radius fields do not share storage, so a live particle still has defined
  // values for both if setEmitterMode changes under it.
  float radialAccel = 0;
  float tangentialAccel = 0;
  // radius mode
  float angle = 0;
  float degreesPerSecond = 0;
  float radius = 0;
  float deltaRadius = 0;
};

class ParticleSystem : public Node {
 public:
  // The numbers are fixed because the mode is stored and passed as a plain int: setEmitterMode(1)
  // means RADIUS. The setter keeps any int it is given. PositionType is handled the same way.
  enum class Mode { GRAVITY = 0, RADIUS = 1 };
  enum class PositionType { FREE = 0, RELATIVE = 1, GROUPED = 2 };
  // A marker, not a length of time, and the initial value of _duration. -1 converts to float
  // exactly, so comparing the stored duration with it for equality works.
  static constexpr int DURATION_INFINITY = -1;
  // A marker for setEndSize, which stores it untouched: getEndSize then returns -1, not the start
  // size, so code that reads the end size must test for it first. The radius marker below works
  // alike.
  static constexpr int START_SIZE_EQUAL_TO_END_SIZE = -1;
  static constexpr int START_RADIUS_EQUAL_TO_END_RADIUS = -1;
  // The most particles one system may hold (a larger request fails).
  static constexpr int kMaxParticles = 1 << 20;

  static ParticleSystem* create(const std::string& plistFile);
  static ParticleSystem* createWithTotalParticles(int numberOfParticles);

  ParticleSystem();
  ~ParticleSystem() override;

  bool init() override;
  virtual bool initWithFile(const std::string& plistFile);
  // The map is taken by non-const reference, so a temporary cannot be passed and the callee is
  // free to alter the caller's map; pass a copy if the original is needed again.
  virtual bool initWithDictionary(ValueMap& dictionary);
  virtual bool initWithDictionary(ValueMap& dictionary, const std::string& dirname);
  // Virtual so that a preset's version runs even through a base pointer. For the same reason it
  // must not be called from a base constructor, where the override is not yet in effect.
  virtual bool initWithTotalParticles(int numberOfParticles);

  void onEnter() override;
  void onExit() override;
  void update(float dt) override;
  void updateWithNoTime();
  // Empty here, so a plain ParticleSystem simulates without building geometry. ParticleSystemQuad
  // overrides this one but not postStep, which remains free for further subclasses.
  virtual void updateParticleQuads() {}
  virtual void postStep() {}

  bool addParticle();
  void addParticles(int count);
  void stopSystem();
  void resetSystem();
  void start();
  void stop();
  // Tests equality, so the live count must never pass the total: 120 live with a total of 100
  // would read as not full. Before init both are 0, and the system counts as full.
  bool isFull() const { return _particleCount == static_cast<unsigned>(_totalParticles); }
  bool isActive() const { return _isActive; }

  // The live particles (the first getParticleCount() entries).
  const CountedVector<Particle>& getParticles() const { return _particles; }
  unsigned int getParticleCount() const { return _particleCount; }
  int getTotalParticles() const { return _totalParticles; }
  virtual void setTotalParticles(int total);

  // gravity mode
  const Vec2& getGravity() const { return _gravity; }
  // Particle has no copy of gravity, so a change also concerns particles already in flight. Radial
  // and tangential acceleration are stored per particle, so their setters leave existing particles
  // as they are.
  void setGravity(const Vec2& g) { _gravity = g; }
  float getSpeed() const { return _speed; }
  void setSpeed(float v) { _speed = v; }
  float getSpeedVar() const { return _speedVar; }
  void setSpeedVar(float v) { _speedVar = v; }
  float getTangentialAccel() const { return _tangentialAccel; }
  void setTangentialAccel(float v) { _tangentialAccel = v; }
  float getTangentialAccelVar() const { return _tangentialAccelVar; }
  void setTangentialAccelVar(float v) { _tangentialAccelVar = v; }
  float getRadialAccel() const { return _radialAccel; }
  void setRadialAccel(float v) { _radialAccel = v; }
  float getRadialAccelVar() const { return _radialAccelVar; }
  void setRadialAccelVar(float v) { _radialAccelVar = v; }
  bool getRotationIsDir() const { return _rotationIsDir; }
  void setRotationIsDir(bool v) { _rotationIsDir = v; }
  // radius mode
  float getStartRadius() const { return _startRadius; }
  void setStartRadius(float v) { _startRadius = v; }
  float getStartRadiusVar() const { return _startRadiusVar; }
  void setStartRadiusVar(float v) { _startRadiusVar = v; }
  float getEndRadius() const { return _endRadius; }
  void setEndRadius(float v) { _endRadius = v; }
  float getEndRadiusVar() const { return _endRadiusVar; }
  void setEndRadiusVar(float v) { _endRadiusVar = v; }
  float getRotatePerSecond() const { return _rotatePerSecond; }
  // In degrees, like degreesPerSecond in Particle: at 90 a particle makes a full turn in 4
  // seconds.
  void setRotatePerSecond(float v) { _rotatePerSecond = v; }
  float getRotatePerSecondVar() const { return _rotatePerSecondVar; }
  void setRotatePerSecondVar(float v) { _rotatePerSecondVar = v; }

  // common
  float getDuration() const { return _duration; }
  void setDuration(float v) { _duration = v; }
  const Vec2& getSourcePosition() const { return _sourcePosition; }
  void setSourcePosition(const Vec2& v) { _sourcePosition = v; }
  const Vec2& getPosVar() const { return _posVar; }
  void setPosVar(const Vec2& v) { _posVar = v; }
  float getLife() const { return _life; }
  void setLife(float v) { _life = v; }
  float getLifeVar() const { return _lifeVar; }
  void setLifeVar(float v) { _lifeVar = v; }
  float getAngle() const { return _angle; }
  void setAngle(float v) { _angle = v; }
  float getAngleVar() const { return _angleVar; }
  void setAngleVar(float v) { _angleVar = v; }
  float getStartSize() const { return _startSize; }
  void setStartSize(float v) { _startSize = v; }
  float getStartSizeVar() const { return _startSizeVar; }
  void setStartSizeVar(float v) { _startSizeVar = v; }
  float getEndSize() const { return _endSize; }
  void setEndSize(float v) { _endSize = v; }
  float getEndSizeVar() const { return _endSizeVar; }
  void setEndSizeVar(float v) { _endSizeVar = v; }
  const Color4F& getStartColor() const { return _startColor; }
  void setStartColor(const Color4F& c) { _startColor = c; }
  const Color4F& getStartColorVar() const { return _startColorVar; }
  void setStartColorVar(const Color4F& c) { _startColorVar = c; }
  const Color4F& getEndColor() const { return _endColor; }
  void setEndColor(const Color4F& c) { _endColor = c; }
  const Color4F& getEndColorVar() const { return _endColorVar; }
  void setEndColorVar(const Color4F& c) { _endColorVar = c; }
  float getStartSpin() const { return _startSpin; }
  void setStartSpin(float v) { _startSpin = v; }
  float getStartSpinVar() const { return _startSpinVar; }
  void setStartSpinVar(float v) { _startSpinVar = v; }
  float getEndSpin() const { return _endSpin; }
  void setEndSpin(float v) { _endSpin = v; }
  float getEndSpinVar() const { return _endSpinVar; }
  void setEndSpinVar(float v) { _endSpinVar = v; }
  float getEmissionRate() const { return _emissionRate; }
  void setEmissionRate(float v) { _emissionRate = v; }

  int getEmitterMode() const { return _emitterMode; }
  void setEmitterMode(int mode) { _emitterMode = mode; }
  int getPositionType() const { return _positionType; }
  void setPositionType(int type) { _positionType = type; }
  bool isAutoRemoveOnFinish() const { return _isAutoRemoveOnFinish; }
  void setAutoRemoveOnFinish(bool v) { _isAutoRemoveOnFinish = v; }
  int getAtlasIndex() const { return _atlasIndex; }
  void setAtlasIndex(int index) { _atlasIndex = index; }
  const std::string& getResourceFile() const { return _plistFile; }

  Texture2D* getTexture() const { return _texture; }
  virtual void setTexture(Texture2D* texture);
  const BlendFunc& getBlendFunc() const { return _blendFunc; }
  void setBlendFunc(const BlendFunc& blendFunc) { _blendFunc = blendFunc; }
  // There is no stored flag for this; the answer comes from the blend function, so a later
  // setBlendFunc can change it.
  bool isBlendAdditive() const;
  void setBlendAdditive(bool additive);

  ParticleBatchNode* getBatchNode() const { return _batchNode; }
  virtual void setBatchNode(ParticleBatchNode* batchNode);

  // Where a particle is drawn, in the system's own space.
  Vec2 drawPosition(const Particle& p) const;

 protected:
  void initParticle(Particle& particle);
  // Not const, since drawing a number advances _random. The range suits the base and variance
  // pairs: 60 + 20 * r stays between 40 and 80.
  float randomMinus1To1();
  Vec2 currentStartPosition() const;

  // Live particles are packed at the front. When one dies in the middle, another must take its
  // slot before the count drops, and a loop over the array must not then skip that slot.
  CountedVector<Particle> _particles;
  unsigned int _particleCount = 0;
  int _totalParticles = 0;
  bool _isActive = true;
  float _elapsed = 0;
  // Has to persist between updates because one frame may earn less than a whole particle: at 30
  // per second, a step of 1/60 s earns half of one, which would otherwise be lost.
  float _emitCounter = 0;
  // Each system starts its own generator from the same seed, so two systems with equal settings
  // and equal steps draw the same numbers.
  std::minstd_rand _random{12345};

  Vec2 _gravity;
  float _speed = 0, _speedVar = 0;
  float _tangentialAccel = 0, _tangentialAccelVar = 0;
  float _radialAccel = 0, _radialAccelVar = 0;
  bool _rotationIsDir = false;
  float _startRadius = 0, _startRadiusVar = 0;
  float _endRadius = 0, _endRadiusVar = 0;
  float _rotatePerSecond = 0, _rotatePerSecondVar = 0;

  float _duration = DURATION_INFINITY;
  Vec2 _sourcePosition;
  Vec2 _posVar;
  float _life = 0, _lifeVar = 0;
  float _angle = 0, _angleVar = 0;
  float _startSize = 0, _startSizeVar = 0;
  float _endSize = 0, _endSizeVar = 0;
  Color4F _startColor, _startColorVar, _endColor, _endColorVar;
  float _startSpin = 0, _startSpinVar = 0;
  float _endSpin = 0, _endSpinVar = 0;
  float _emissionRate = 0;
  int _emitterMode = static_cast<int>(Mode::GRAVITY);
  int _positionType = static_cast<int>(PositionType::FREE);
  bool _isAutoRemoveOnFinish = false;
  int _atlasIndex = 0;
  std::string _plistFile;

  Held<Texture2D> _texture{this};
  BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
  // A raw pointer, unlike the texture, because the batch is the parent and holding it would make a
  // cycle. It must be reset through setBatchNode before the batch goes away, or it dangles.
  ParticleBatchNode* _batchNode = nullptr;
};

class ParticleSystemQuad : public ParticleSystem {
 public:
  static ParticleSystemQuad* create();
  static ParticleSystemQuad* create(const std::string& plistFile);
  static ParticleSystemQuad* create(ValueMap& dictionary);
  static ParticleSystemQuad* createWithTotalParticles(int numberOfParticles);

  ParticleSystemQuad() = default;

  void setDisplayFrame(SpriteFrame* frame);
  // Texture and rectangle are given together because the rectangle is in pixels of that texture
  // and means nothing for another.
  void setTextureWithRect(Texture2D* texture, const Rect& rect);
  void setTexture(Texture2D* texture) override;
  void listenRendererRecreated(EventCustom* event);

  // Brings the quads up to date with the live particles.
  void updateParticleQuads() override;
  void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
  const CountedVector<V3F_C4B_T2F_Quad>& getQuads() const { return _quads; }
  const Rect& getTextureRect() const { return _textureRect; }

 protected:
  // The position is a separate argument because p.pos is relative to the start position; the
  // caller converts it first, for example with drawPosition.
  void makeQuad(const Particle& p, const Vec2& at, V3F_C4B_T2F_Quad& quad) const;

  CountedVector<V3F_C4B_T2F_Quad> _quads;
  Rect _textureRect;  // in texture pixels; empty means the whole texture
};

// Draws the particles of its child systems with one texture.
class ParticleBatchNode : public Node {
 public:
  static constexpr int DEFAULT_CAPACITY = 500;
  static ParticleBatchNode* create(const std::string& fileImage, int capacity = DEFAULT_CAPACITY);
  static ParticleBatchNode* createWithTexture(Texture2D* texture, int capacity = DEFAULT_CAPACITY);

  ParticleBatchNode() = default;
  ~ParticleBatchNode() override;

  // The plain init passes no texture, so initWithTexture has to accept null.
  bool init() override { return initWithTexture(nullptr, DEFAULT_CAPACITY); }
  bool initWithTexture(Texture2D* texture, int capacity);
  bool initWithFile(const std::string& fileImage, int capacity);

  void addChild(Node* child, int zOrder, int tag) override;
  void addChild(Node* child, int zOrder, const std::string& name) override;
  void removeChild(Node* child, bool cleanup = true) override;
  void removeAllChildrenWithCleanup(bool cleanup) override;
  void insertChild(ParticleSystem* system, int index);
  void removeChildAtIndex(int index, bool cleanup);
  // Takes a particle's index, not a child's as removeChildAtIndex does. The effect is temporary
  // and lasts until the particle's system next draws.
  void disableParticle(int particleIndex);

  Texture2D* getTexture() const { return _texture; }
  void setTexture(Texture2D* texture);
  TextureAtlas* getTextureAtlas() const { return _textureAtlas; }
  void setTextureAtlas(TextureAtlas* atlas);
  const BlendFunc& getBlendFunc() const { return _blendFunc; }
  void setBlendFunc(const BlendFunc& blendFunc) { _blendFunc = blendFunc; }
  int getCapacity() const { return _capacity; }
  // Particles disabled since their system last drew.
  int getDisabledCount() const { return static_cast<int>(_disabled.size()); }

  void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

 private:
  // Takes a Node because the addChild overrides must keep the base signature, so whether the child
  // is fit for the batch can only be checked at run time.
  bool acceptChild(Node* child);
  Held<Texture2D> _texture{this};
  Held<TextureAtlas> _textureAtlas{this};
  // One value for the whole batch, like the texture, so systems that need different blending
  // belong in separate batches.
  BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
  int _capacity = 0;
  std::vector<int> _disabled;
};

NS_CC_END
