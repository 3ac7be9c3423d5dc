// Particle simulation, the quad system's drawing and the particle batch node.
#include "2d/CCParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "base/ZipUtils.h"

#include "2d/CCSpriteFrame.h"
#include "base/CCDirector.h"
#include "platform/CCCommon.h"
#include "platform/CCFileUtils.h"
#include "platform/CCImage.h"
#include "renderer/CCRenderer.h"
#include "renderer/CCTexture2D.h"
#include "CCCreateSupport.h"
#include "renderer/CCTextureAtlas.h"

// Simulates particles on the CPU and hands them to the renderer as textured quads. An init method
// sizes _particles and sets the emitter's fields; update, scheduled by onEnter, emits, moves and
// retires particles, keeping the live ones packed in the first _particleCount slots. It then calls
// updateParticleQuads, where ParticleSystemQuad turns each live particle into a quad for draw.
// Under a ParticleBatchNode the system's own draw submits nothing, and the batch node sends its
// children's quads with its own texture and blend function.
NS_CC_BEGIN

namespace {

constexpr float kParticlePi = 3.14159265358979323846f;
float toRadians(float degrees) { return degrees * kParticlePi / 180.0f; }
float toDegrees(float radians) { return radians * 180.0f / kParticlePi; }
// NaN comes out as 0, because max keeps its first argument when the comparison fails; the colour
// casts in makeQuad therefore get a number in range.
float clamp01(float v) { return std::min(1.0f, std::max(0.0f, v)); }


float readFloat(const ValueMap& map, const char* key, float fallback = 0) {
  auto it = map.find(key);
  return it == map.end() ? fallback : it->second.asFloat();
}

int readInt(const ValueMap& map, const char* key, int fallback = 0) {
  auto it = map.find(key);
  return it == map.end() ? fallback : it->second.asInt();
}

// The texture embedded in a particle file (base64 of a gzipped or plain image).
Texture2D* embeddedTexture(const std::string& data, const std::string& key) {
  // 64 MiB, handed to inflateData as the limit, so that a small packed string cannot unpack into
  // an unbounded amount of memory.
  constexpr size_t kMaxImageBytes = 64u << 20;
  std::string bytes, image;
  if (!decodeBase64(data, bytes)) return nullptr;
  // A gzip stream starts with 1f 8b, and 0x78 is the usual first byte of a zlib stream. PNG and
  // JPEG data start otherwise and pass through as they are.
  bool zipped = bytes.size() > 2 && ((static_cast<unsigned char>(bytes[0]) == 0x1f &&
                                      static_cast<unsigned char>(bytes[1]) == 0x8b) ||
                                     static_cast<unsigned char>(bytes[0]) == 0x78);
  if (zipped) {
    if (!inflateData(bytes, image, kMaxImageBytes)) return nullptr;
  } else {
    image.swap(bytes);
  }
  auto* img = new Image();
  Texture2D* texture = nullptr;
  if (img->initWithImageData(reinterpret_cast<const unsigned char*>(image.data()), static_cast<ssize_t>(image.size())))
    texture = Director::getInstance()->getTextureCache()->addImage(img, key);
  // The image came from new, so this reference has to be given back whether or not the decoding
  // worked.
  img->release();
  return texture;
}

}  // namespace

// --- ParticleSystem ----------------------------------------------------------------------------

ParticleSystem* ParticleSystem::create(const std::string& plistFile) {
  auto* system = new ParticleSystem();
  return finishCreate(system, system->initWithFile(plistFile));
}

ParticleSystem* ParticleSystem::createWithTotalParticles(int numberOfParticles) {
  auto* system = new ParticleSystem();
  return finishCreate(system, system->initWithTotalParticles(numberOfParticles));
}

ParticleSystem::ParticleSystem() = default;

ParticleSystem::~ParticleSystem() = default;

bool ParticleSystem::init() { return initWithTotalParticles(150); }

// Puts the system back to an empty, active state. It also resets blend function, position type,
// emitter mode, duration and auto-removal, so callers set those afterwards; life, colours, sizes
// and texture are left alone. A count of 0 is allowed and gives a system that never emits.
bool ParticleSystem::initWithTotalParticles(int numberOfParticles) {
  if (numberOfParticles < 0 || numberOfParticles > kMaxParticles) {
    log("ParticleSystem: particle count %d refused", numberOfParticles);
    return false;
  }
  _totalParticles = numberOfParticles;
  _particles.assign(static_cast<size_t>(numberOfParticles), Particle());
  _particleCount = 0;
  _isActive = true;
  _elapsed = 0;
  _emitCounter = 0;
  _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
  _positionType = static_cast<int>(PositionType::FREE);
  _emitterMode = static_cast<int>(Mode::GRAVITY);
  _duration = DURATION_INFINITY;
  _isAutoRemoveOnFinish = false;
  return true;
}

void ParticleSystem::setTotalParticles(int total) {
  if (total < 0 || total > kMaxParticles) {
    log("ParticleSystem: particle count %d refused", total);
    return;
  }
  _totalParticles = total;
  _particles.resize(static_cast<size_t>(total));
  // Shrinking from 200 to 100 with 150 alive leaves 100 alive; without this cut update would run
  // past the end of the array.
  _particleCount = std::min(_particleCount, static_cast<unsigned>(total));
}

bool ParticleSystem::initWithFile(const std::string& plistFile) {
  auto* files = FileUtils::getInstance();
  std::string fullPath = files->fullPathForFilename(plistFile);
  if (fullPath.empty() || !files->isFileExist(fullPath)) {
    log("ParticleSystem: particle file \"%s\" not found", logName(plistFile).c_str());
    return false;
  }
  ValueMap dict = files->getValueMapFromFile(fullPath);
  if (dict.empty()) {
    log("ParticleSystem: particle file \"%s\" is empty or malformed", logName(plistFile).c_str());
    return false;
  }
  // Stored before the dictionary is read, because that step uses the path in its log line and in
  // the cache key of an embedded texture.
  _plistFile = fullPath;
  std::string dirname;
  size_t slash = plistFile.rfind('/');
  // The slash is kept, so "fx/fire.plist" gives "fx/" and a texture name can be appended directly.
  // A name without a slash leaves dirname empty, which skips the lookup beside the file.
  if (slash != std::string::npos) dirname = plistFile.substr(0, slash + 1);
  return initWithDictionary(dict, dirname);
}

bool ParticleSystem::initWithDictionary(ValueMap& dictionary) { return initWithDictionary(dictionary, ""); }

bool ParticleSystem::initWithDictionary(ValueMap& dict, const std::string& dirname) {
  // A number that is not finite or beyond kMaxFileNumber refuses the file
  // (the first one is named in the log line).
  constexpr float kMaxFileNumber = 1e7f;
  std::string bad;
  auto number = [&](const char* key, float fallback = 0) {
    const float v = readFloat(dict, key, fallback);
    // Written as a negated range test so that NaN, which fails both comparisons, is refused too.
    // The 0 returned only lets reading go on; the remembered text makes the method fail further
    // down.
    if (!(v >= -kMaxFileNumber && v <= kMaxFileNumber)) {
      if (bad.empty()) bad = std::string(key) + " = " + std::to_string(v);
      return 0.0f;
    }
    return v;
  };
  auto color = [&](const std::string& prefix) {
    return Color4F(number((prefix + "Red").c_str()), number((prefix + "Green").c_str()),
                   number((prefix + "Blue").c_str()), number((prefix + "Alpha").c_str()));
  };
  int maxParticles = readInt(dict, "maxParticles");
  // This comes before the other fields because it resets several of them, and because the blend
  // values it sets serve as fallbacks below. A missing maxParticles reads as 0.
  if (!initWithTotalParticles(maxParticles)) return false;
  _angle = number("angle");
  _angleVar = number("angleVariance");
  _duration = number("duration", DURATION_INFINITY);
  _blendFunc.src = static_cast<GLenum>(readInt(dict, "blendFuncSource", static_cast<int>(_blendFunc.src)));
  _blendFunc.dst = static_cast<GLenum>(readInt(dict, "blendFuncDestination", static_cast<int>(_blendFunc.dst)));
  _startColor = color("startColor");
  _startColorVar = color("startColorVariance");
  _endColor = color("finishColor");
  _endColorVar = color("finishColorVariance");
  _startSize = number("startParticleSize");
  _startSizeVar = number("startParticleSizeVariance");
  _endSize = number("finishParticleSize");
  _endSizeVar = number("finishParticleSizeVariance");
  setPosition(number("sourcePositionx"), number("sourcePositiony"));
  _posVar = Vec2(number("sourcePositionVariancex"), number("sourcePositionVariancey"));
  _startSpin = number("rotationStart");
  _startSpinVar = number("rotationStartVariance");
  _endSpin = number("rotationEnd");
  _endSpinVar = number("rotationEndVariance");
  _emitterMode = readInt(dict, "emitterType");
  // Only the fields of the chosen mode are read from the dictionary; initParticle likewise uses
  // just that mode's set.
  if (_emitterMode == static_cast<int>(Mode::GRAVITY)) {
    _gravity = Vec2(number("gravityx"), number("gravityy"));
    _speed = number("speed");
    _speedVar = number("speedVariance");
    _radialAccel = number("radialAcceleration");
    _radialAccelVar = number("radialAccelVariance");
    _tangentialAccel = number("tangentialAcceleration");
    _tangentialAccelVar = number("tangentialAccelVariance");
    auto it = dict.find("rotationIsDir");
    _rotationIsDir = it != dict.end() && it->second.asBool();
  } else if (_emitterMode == static_cast<int>(Mode::RADIUS)) {
    // In the file the starting radius is called maxRadius and the final one minRadius; nothing
    // here requires the first to be larger.
    _startRadius = number("maxRadius");
    _startRadiusVar = number("maxRadiusVariance");
    _endRadius = number("minRadius");
    _endRadiusVar = number("minRadiusVariance");
    _rotatePerSecond = number("rotatePerSecond");
    _rotatePerSecondVar = number("rotatePerSecondVariance");
  } else {
    log("ParticleSystem: unknown emitter type %d", _emitterMode);
    return false;
  }
  _life = number("particleLifespan");
  _lifeVar = number("particleLifespanVariance");
  // 300 particles with a life of 2 seconds give 150 a second, which keeps the system close to
  // full. A life of 0 or less gives 0, and nothing is emitted.
  _emissionRate = _life > 0 ? static_cast<float>(_totalParticles) / _life : 0.0f;
  // The check waits until all numbers are read, so the fields have been overwritten by now and a
  // system that returns false is not fit for use.
  if (!bad.empty()) {
    log("ParticleSystem: %s has a number out of range (%s; at most %g, and finite)",
        logName(_plistFile.empty() ? "a particle dictionary" : _plistFile).c_str(), bad.c_str(), kMaxFileNumber);
    return false;
  }

  std::string textureName;
  auto tex = dict.find("textureFileName");
  if (tex != dict.end()) textureName = tex->second.asString();
  if (!textureName.empty()) {
    auto* files = FileUtils::getInstance();
    auto* cache = Director::getInstance()->getTextureCache();
    Texture2D* texture = nullptr;
    // A relative name is looked up beside the property list first.
    if (!dirname.empty() && textureName[0] != '/' && files->isFileExist(dirname + textureName))
      texture = cache->addImage(dirname + textureName);
    // Reached when there is no directory, the name is absolute, or the neighbouring file is
    // missing or fails to load; the cache then gets the bare name.
    if (!texture) texture = cache->addImage(textureName);
    if (texture) setTexture(texture);
  }
  auto embedded = dict.find("textureImageData");
  // The embedded image is only a substitute: a texture loaded by name, or one set earlier, takes
  // precedence.
  if (!_texture && embedded != dict.end() && embedded->second.getType() == Value::Type::STRING) {
    // The path in front keeps equal texture names from different particle files apart in the
    // cache, as in "/res/fire.plist#fire.png".
    std::string key = (_plistFile.empty() ? std::string("particle") : _plistFile) + "#" + textureName;
    Texture2D* texture = embeddedTexture(embedded->second.asString(), key);
    if (texture) {
      setTexture(texture);
    } else {
      log("ParticleSystem: the embedded texture \"%s\" cannot be read", logName(textureName).c_str());
    }
  } else if (!_texture && !textureName.empty()) {
    log("ParticleSystem: texture \"%s\" not found", logName(textureName).c_str());
  }
  // A texture that cannot be found is logged but is no failure: the simulation still runs, and
  // draw submits nothing until a texture is set.
  return true;
}

void ParticleSystem::setTexture(Texture2D* texture) {
  if (texture == _texture) return;
  _texture = texture;
}

bool ParticleSystem::isBlendAdditive() const { return _blendFunc == BlendFunc::ADDITIVE; }

// Turning additive blending off does not bring back an earlier custom function; it picks one from
// the alpha format of the current texture. A texture set later does not change that choice.
void ParticleSystem::setBlendAdditive(bool additive) {
  if (additive) {
    _blendFunc = BlendFunc::ADDITIVE;
  } else if (_texture && !_texture->hasPremultipliedAlpha()) {
    _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
  } else {
    _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
  }
}

// ParticleBatchNode sets this when it adopts the system and clears it on removal and in its
// destructor. While it is set, ParticleSystemQuad::draw submits nothing.
void ParticleSystem::setBatchNode(ParticleBatchNode* batchNode) { _batchNode = batchNode; }

void ParticleSystem::onEnter() {
  Node::onEnter();
  // Lower priorities run first, so a node that moves the emitter at the default priority 0 has
  // done so before new particles take their start position.
  scheduleUpdateWithPriority(1);
}

void ParticleSystem::onExit() {
  // Particles are kept while the node is off the stage; they stand still until onEnter schedules
  // update again.
  unscheduleUpdate();
  Node::onExit();
}

// Callers multiply this by a variance and add the base value, so an angle of 90 with variance 10
// falls between 80 and 100.
float ParticleSystem::randomMinus1To1() {
  return std::uniform_real_distribution<float>(-1.0f, 1.0f)(_random);
}

// The reference point that particles are drawn against: the node's world position for FREE, its
// position in the parent for RELATIVE, and zero for the remaining type, where particles move with
// the emitter.
Vec2 ParticleSystem::currentStartPosition() const {
  if (_positionType == static_cast<int>(PositionType::FREE)) return convertToWorldSpace(Vec2(0, 0));
  if (_positionType == static_cast<int>(PositionType::RELATIVE)) return getPosition();
  return Vec2(0, 0);
}

bool ParticleSystem::addParticle() {
  if (isFull()) return false;
  // The slot at _particleCount is the first one after the live particles, so filling it and then
  // raising the count keeps them packed.
  initParticle(_particles[_particleCount]);
  ++_particleCount;
  return true;
}

void ParticleSystem::addParticles(int count) {
  for (int i = 0; i < count && addParticle(); ++i) {
  }
}

void ParticleSystem::initParticle(Particle& p) {
  p = Particle();
  // A variance larger than the life could give a negative time; it is raised to 0, and the next
  // update removes such a particle.
  p.timeToLive = std::max(0.0f, _life + _lifeVar * randomMinus1To1());
  p.pos.x = _sourcePosition.x + _posVar.x * randomMinus1To1();
  p.pos.y = _sourcePosition.y + _posVar.y * randomMinus1To1();

  auto vary = [this](const Color4F& base, const Color4F& var) {
    Color4F c;
    c.r = clamp01(base.r + var.r * randomMinus1To1());
    c.g = clamp01(base.g + var.g * randomMinus1To1());
    c.b = clamp01(base.b + var.b * randomMinus1To1());
    c.a = clamp01(base.a + var.a * randomMinus1To1());
    return c;
  };
  Color4F start = vary(_startColor, _startColorVar);
  Color4F end = vary(_endColor, _endColorVar);
  // Stands in for a zero life so that the divisions below stay finite.
  float life = p.timeToLive > 0 ? p.timeToLive : 1.0f;
  p.color = start;
  // Changes are stored per second: red going from 1 to 0 over 4 seconds gives -0.25.
  p.deltaColor.r = (end.r - start.r) / life;
  p.deltaColor.g = (end.g - start.g) / life;
  p.deltaColor.b = (end.b - start.b) / life;
  p.deltaColor.a = (end.a - start.a) / life;

  p.size = std::max(0.0f, _startSize + _startSizeVar * randomMinus1To1());
  if (_endSize != START_SIZE_EQUAL_TO_END_SIZE) {
    float endSize = std::max(0.0f, _endSize + _endSizeVar * randomMinus1To1());
    p.deltaSize = (endSize - p.size) / life;
  }
  float startSpin = _startSpin + _startSpinVar * randomMinus1To1();
  float endSpin = _endSpin + _endSpinVar * randomMinus1To1();
  p.rotation = startSpin;
  p.deltaRotation = (endSpin - startSpin) / life;
  // Remembered so that drawPosition can take out whatever distance the emitter travels after this
  // particle's birth.
  p.startPos = currentStartPosition();

  float a = toRadians(_angle + _angleVar * randomMinus1To1());
  if (_emitterMode == static_cast<int>(Mode::RADIUS)) {
    p.radius = _startRadius + _startRadiusVar * randomMinus1To1();
    if (_endRadius != START_RADIUS_EQUAL_TO_END_RADIUS) {
      float endRadius = _endRadius + _endRadiusVar * randomMinus1To1();
      p.deltaRadius = (endRadius - p.radius) / life;
    }
    p.angle = a;
    // Despite the field's name the value is in radians per second, matching p.angle, to which
    // update adds it.
    p.degreesPerSecond = toRadians(_rotatePerSecond + _rotatePerSecondVar * randomMinus1To1());
  } else {
    float s = _speed + _speedVar * randomMinus1To1();
    // An angle of 90 degrees and a speed of 60 give a velocity of (0, 60), straight up.
    p.dir = Vec2(std::cos(a) * s, std::sin(a) * s);
    p.radialAccel = _radialAccel + _radialAccelVar * randomMinus1To1();
    p.tangentialAccel = _tangentialAccel + _tangentialAccelVar * randomMinus1To1();
    // Rotation counts clockwise and atan2 counter-clockwise, hence the minus sign: a particle
    // flying at 45 degrees gets -45. This replaces the starting spin chosen above.
    if (_rotationIsDir) p.rotation = -toDegrees(std::atan2(p.dir.y, p.dir.x));
  }
}

// Only emission ends here; live particles go on moving in update until their time runs out.
void ParticleSystem::stopSystem() {
  _isActive = false;
  _elapsed = _duration;
  _emitCounter = 0;
}

void ParticleSystem::resetSystem() {
  _isActive = true;
  _elapsed = 0;
  _emitCounter = 0;
  // The particles are only marked as expired. They keep their slots until the next update takes
  // them out and corrects _particleCount.
  for (unsigned i = 0; i < _particleCount; ++i) _particles[i].timeToLive = 0;
}

void ParticleSystem::start() { resetSystem(); }

void ParticleSystem::stop() { stopSystem(); }

void ParticleSystem::update(float dt) {
  // The negated test turns NaN as well as a negative step into 0.
  if (!(dt >= 0)) dt = 0;
  if (_isActive && _emissionRate > 0) {
    // Despite its name this is the number of seconds between two particles. At 100 a second it is
    // 0.01, so a step of 0.035 emits three and carries about 0.005 over to the next frame.
    float rate = 1.0f / _emissionRate;
    // Time is not saved up while the system is full; otherwise a burst would follow as soon as
    // slots came free.
    if (_particleCount < static_cast<unsigned>(_totalParticles)) _emitCounter += dt;
    while (_particleCount < static_cast<unsigned>(_totalParticles) && _emitCounter > rate) {
      addParticle();
      _emitCounter -= rate;
    }
    _elapsed += dt;
    if (_duration != DURATION_INFINITY && _duration < _elapsed) stopSystem();
  }

  const bool radiusMode = _emitterMode == static_cast<int>(Mode::RADIUS);
  unsigned i = 0;
  while (i < _particleCount) {
    Particle& p = _particles[i];
    p.timeToLive -= dt;
    if (p.timeToLive > 0) {
      if (radiusMode) {
        p.angle += p.degreesPerSecond * dt;
        p.radius += p.deltaRadius * dt;
        // The position is computed afresh from angle and radius, so the random source offset given
        // by initParticle has no effect in this mode.
        p.pos.x = -std::cos(p.angle) * p.radius;
        p.pos.y = -std::sin(p.angle) * p.radius;
      } else {
        Vec2 radial;
        float length = std::sqrt(p.pos.x * p.pos.x + p.pos.y * p.pos.y);
        // A particle exactly at the origin has no outward direction; radial stays zero, which
        // avoids a division by zero and leaves gravity alone to act.
        if (length > 0) radial = Vec2(p.pos.x / length, p.pos.y / length);
        // The outward direction turned a quarter counter-clockwise: (1, 0) becomes (0, 1), scaled
        // by the tangential acceleration.
        Vec2 tangential(-radial.y * p.tangentialAccel, radial.x * p.tangentialAccel);
        radial = Vec2(radial.x * p.radialAccel, radial.y * p.radialAccel);
        // The velocity is changed first and the position then uses the new value, so this step's
        // acceleration already shows in the movement.
        p.dir.x += (radial.x + tangential.x + _gravity.x) * dt;
        p.dir.y += (radial.y + tangential.y + _gravity.y) * dt;
        p.pos.x += p.dir.x * dt;
        p.pos.y += p.dir.y * dt;
      }
      p.color.r += p.deltaColor.r * dt;
      p.color.g += p.deltaColor.g * dt;
      p.color.b += p.deltaColor.b * dt;
      p.color.a += p.deltaColor.a * dt;
      p.size = std::max(0.0f, p.size + p.deltaSize * dt);
      p.rotation += p.deltaRotation * dt;
      ++i;
    } else {
      // The last live particle takes the dead one's place.
      if (i != _particleCount - 1) p = _particles[_particleCount - 1];
      // The index stays where it is, so the particle just moved in gets its own step on the next
      // pass. With five alive and slot 1 expired, slot 4 moves to slot 1 and four remain.
      --_particleCount;
    }
  }
  // Runs after all moves and removals, so the quads match the live particles of this frame.
  updateParticleQuads();
  postStep();

  // An emitter of infinite duration gets here only after stopSystem, since its own clock never
  // ends it.
  if (_particleCount == 0 && !_isActive && _isAutoRemoveOnFinish && getParent()) {
    unscheduleUpdate();
    Node* parent = getParent();
    // The parent may own the last reference, and this method is still running on the object. The
    // extra reference keeps it alive, and autorelease gives it back later.
    retain();
    parent->removeChild(this, true);
    autorelease();
  }
}

// A step of 0 moves nothing and ages nothing, but it removes expired particles and rebuilds the
// quads.
void ParticleSystem::updateWithNoTime() { update(0.0f); }

Vec2 ParticleSystem::drawPosition(const Particle& p) const {
  if (_positionType == static_cast<int>(PositionType::GROUPED)) return p.pos;
  Vec2 now = currentStartPosition();
  // A particle born while the emitter was at x = 100 is drawn at -30 once the emitter reaches 130,
  // so it appears to stay where it was born.
  return Vec2(p.pos.x + p.startPos.x - now.x, p.pos.y + p.startPos.y - now.y);
}

// --- ParticleSystemQuad ------------------------------------------------------------------------

ParticleSystemQuad* ParticleSystemQuad::create() {
  auto* system = new ParticleSystemQuad();
  return finishCreate(system, system->init());
}

ParticleSystemQuad* ParticleSystemQuad::create(const std::string& plistFile) {
  auto* system = new ParticleSystemQuad();
  return finishCreate(system, system->initWithFile(plistFile));
}

ParticleSystemQuad* ParticleSystemQuad::create(ValueMap& dictionary) {
  auto* system = new ParticleSystemQuad();
  return finishCreate(system, system->initWithDictionary(dictionary, ""));
}

ParticleSystemQuad* ParticleSystemQuad::createWithTotalParticles(int numberOfParticles) {
  auto* system = new ParticleSystemQuad();
  return finishCreate(system, system->initWithTotalParticles(numberOfParticles));
}

void ParticleSystemQuad::setTexture(Texture2D* texture) {
  Rect whole;
  // The rectangle is in pixels and covers the full image. Without a texture it stays empty, and
  // makeQuad falls back to coordinates from 0 to 1.
  if (texture) whole = Rect(0, 0, texture->getPixelsWide(), texture->getPixelsHigh());
  setTextureWithRect(texture, whole);
}

void ParticleSystemQuad::setTextureWithRect(Texture2D* texture, const Rect& rect) {
  // The base version has to be named: this class's own setTexture calls back into this method and
  // the two would never end.
  ParticleSystem::setTexture(texture);
  _textureRect = rect;
}

void ParticleSystemQuad::setDisplayFrame(SpriteFrame* frame) {
  if (!frame) return;
  setTextureWithRect(frame->getTexture(), frame->getRectInPixels());
}

void ParticleSystemQuad::listenRendererRecreated(EventCustom*) {
  // Quads live in memory and are rebuilt every frame; nothing to restore.
}

void ParticleSystemQuad::makeQuad(const Particle& p, const Vec2& at, V3F_C4B_T2F_Quad& quad) const {
  // The cast cuts off the fraction, so 0.5 becomes 127. Clamping happens here because update lets
  // colours drift outside 0 to 1.
  Color4B color(static_cast<GLubyte>(clamp01(p.color.r) * 255), static_cast<GLubyte>(clamp01(p.color.g) * 255),
                static_cast<GLubyte>(clamp01(p.color.b) * 255), static_cast<GLubyte>(clamp01(p.color.a) * 255));
  float half = p.size / 2;
  // Rotation is stored in clockwise degrees, while the corner formula turns counter-clockwise in
  // radians.
  float r = -toRadians(p.rotation);
  float c = std::cos(r), s = std::sin(r);
  auto corner = [&](float x, float y) { return Vec3(at.x + x * c - y * s, at.y + x * s + y * c, 0); };
  quad.bl.vertices = corner(-half, -half);
  quad.br.vertices = corner(half, -half);
  quad.tl.vertices = corner(-half, half);
  quad.tr.vertices = corner(half, half);
  float left = 0, right = 1, top = 0, bottom = 1;
  if (_texture && _textureRect.size.width > 0 && _textureRect.size.height > 0) {
    float w = static_cast<float>(_texture->getPixelsWide()), h = static_cast<float>(_texture->getPixelsHigh());
    if (w > 0 && h > 0) {
      // A rectangle 64 pixels wide starting at x = 64 in a 256 pixel texture gives 0.25 to 0.5.
      left = _textureRect.origin.x / w;
      right = (_textureRect.origin.x + _textureRect.size.width) / w;
      top = _textureRect.origin.y / h;
      bottom = (_textureRect.origin.y + _textureRect.size.height) / h;
    }
  }
  // Image rows count down from the top, so the lower corners take the larger vertical coordinate.
  quad.bl.texCoords = Tex2F(left, bottom);
  quad.br.texCoords = Tex2F(right, bottom);
  quad.tl.texCoords = Tex2F(left, top);
  quad.tr.texCoords = Tex2F(right, top);
  quad.bl.colors = quad.br.colors = quad.tl.colors = quad.tr.colors = color;
}

void ParticleSystemQuad::updateParticleQuads() {
  // Matching the size to the live count matters because draw and the batch node submit the whole
  // vector; leftover quads would show expired particles.
  _quads.resize(_particleCount);
  for (unsigned i = 0; i < _particleCount; ++i) makeQuad(_particles[i], drawPosition(_particles[i]), _quads[i]);
}

void ParticleSystemQuad::draw(Renderer* renderer, const Mat4& transform, uint32_t) {
  if (!renderer || _batchNode || !_texture || _quads.empty()) return;
  renderer->addQuads(_texture, _blendFunc, _quads.data(), _quads.size(), transform);
}

// --- ParticleBatchNode -------------------------------------------------------------------------

ParticleBatchNode* ParticleBatchNode::create(const std::string& fileImage, int capacity) {
  auto* batch = new ParticleBatchNode();
  return finishCreate(batch, batch->initWithFile(fileImage, capacity));
}

ParticleBatchNode* ParticleBatchNode::createWithTexture(Texture2D* texture, int capacity) {
  auto* batch = new ParticleBatchNode();
  return finishCreate(batch, batch->initWithTexture(texture, capacity));
}

ParticleBatchNode::~ParticleBatchNode() {
  for (Node* child : getChildren()) {
    // Children can outlive the batch node if someone else holds them; clearing the pointer lets
    // them draw themselves again and leaves none pointing here.
    if (auto* system = dynamic_cast<ParticleSystem*>(child)) system->setBatchNode(nullptr);
  }
  _texture.reset();
  _textureAtlas.reset();
}

bool ParticleBatchNode::initWithTexture(Texture2D* texture, int capacity) {
  if (capacity < 0 || capacity > ParticleSystem::kMaxParticles) {
    log("ParticleBatchNode: capacity %d refused", capacity);
    return false;
  }
  _capacity = capacity;
  setTexture(texture);
  return true;
}

bool ParticleBatchNode::initWithFile(const std::string& fileImage, int capacity) {
  Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(fileImage);
  if (!texture) {
    log("ParticleBatchNode: texture \"%s\" not found", logName(fileImage).c_str());
    return false;
  }
  return initWithTexture(texture, capacity);
}

void ParticleBatchNode::setTexture(Texture2D* texture) {
  if (texture == _texture) return;
  _texture = texture;
}

void ParticleBatchNode::setTextureAtlas(TextureAtlas* atlas) {
  if (atlas == _textureAtlas) return;
  _textureAtlas = atlas;
}

// All children are drawn with the batch's single texture, so a different one is refused; if either
// side has no texture yet, the child passes. The type check is also what allows addChild to use
// static_cast.
bool ParticleBatchNode::acceptChild(Node* child) {
  auto* system = dynamic_cast<ParticleSystem*>(child);
  if (!system) {
    log("ParticleBatchNode: only particle systems can be added");
    return false;
  }
  if (system->getTexture() && _texture && system->getTexture() != _texture) {
    log("ParticleBatchNode: the particle system uses another texture");
    return false;
  }
  return true;
}

void ParticleBatchNode::addChild(Node* child, int zOrder, int tag) {
  if (!child || !acceptChild(child)) return;
  Node::addChild(child, zOrder, tag);
  // The node may have refused the child, so the link is made only if the child really ended up
  // here.
  if (child->getParent() == this) static_cast<ParticleSystem*>(child)->setBatchNode(this);
}

void ParticleBatchNode::addChild(Node* child, int zOrder, const std::string& name) {
  if (!child || !acceptChild(child)) return;
  Node::addChild(child, zOrder, name);
  if (child->getParent() == this) static_cast<ParticleSystem*>(child)->setBatchNode(this);
}

void ParticleBatchNode::removeChild(Node* child, bool cleanup) {
  if (child && child->getParent() == this) {
    // Done before the removal, because the child may be gone once the node lets go of it.
    if (auto* system = dynamic_cast<ParticleSystem*>(child)) system->setBatchNode(nullptr);
  }
  Node::removeChild(child, cleanup);
}

void ParticleBatchNode::removeAllChildrenWithCleanup(bool cleanup) {
  for (Node* child : getChildren()) {
    if (auto* system = dynamic_cast<ParticleSystem*>(child)) system->setBatchNode(nullptr);
  }
  Node::removeAllChildrenWithCleanup(cleanup);
}

void ParticleBatchNode::insertChild(ParticleSystem* system, int index) {
  if (!system) return;
  int count = static_cast<int>(getChildrenCount());
  // An index equal to the count is accepted, so with three children 0 to 3 are valid. The index is
  // stored as the atlas index; addChild receives only the z order and tag.
  if (index < 0 || index > count) {
    log("ParticleBatchNode: index %d out of range", index);
    return;
  }
  addChild(system, system->getLocalZOrder(), system->getTag());
  if (system->getParent() == this) system->setAtlasIndex(index);
}

void ParticleBatchNode::removeChildAtIndex(int index, bool cleanup) {
  auto& children = getChildren();
  if (index < 0 || index >= static_cast<int>(children.size())) {
    log("ParticleBatchNode: index %d out of range", index);
    return;
  }
  // Going through removeChild clears the system's link to this batch node as well.
  removeChild(children.at(static_cast<ssize_t>(index)), cleanup);
}

void ParticleBatchNode::disableParticle(int particleIndex) {
  if (particleIndex < 0) return;
  _disabled.push_back(particleIndex);
}

void ParticleBatchNode::draw(Renderer* renderer, const Mat4& transform, uint32_t) {
  // Cleared ahead of the early return, so the list starts empty after each draw even when nothing
  // is submitted.
  _disabled.clear();
  if (!renderer || !_texture) return;
  for (Node* child : getChildren()) {
    // Other particle systems are accepted as children but have no quads to submit, so they are
    // passed over.
    auto* system = dynamic_cast<ParticleSystemQuad*>(child);
    if (!system || !system->isVisible() || system->getQuads().empty()) continue;
    // The quads are in the system's own coordinates, so its transform has to be applied on top of
    // the batch node's.
    Mat4 childTransform = transform * system->getNodeToParentTransform();
    renderer->addQuads(_texture, _blendFunc, system->getQuads().data(), system->getQuads().size(), childTransform);
  }
}

NS_CC_END
