/*
 * Turns JSON particle definitions into simulated particles and draws them as camera-facing quads
 * with fixed-function OpenGL. Loading parses the definition and optional materials into local
 * values first, then apply installs them and builds child nodes for nested systems. While the node
 * is in a running scene, update drives step, which ages, moves and removes particles before
 * emitting new ones into _particles. draw turns that list into vertex data and queues a function
 * that the renderer runs later, so nothing in that function may depend on the node still being the
 * same. Nothing is simulated until startParticleSystem sets _state to RUNNING.
 */
#include "3d/CCParticleSystem3D.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <cctype>
#include <cmath>

#include "2d/CCCamera.h"
#include "base/CCDirector.h"
#include "base/CCEngineRoots.h"
#include "base/ccJson.h"
#include "platform/CCCommon.h"
#include "platform/CCFileUtils.h"
#include "renderer/CCRenderer.h"
#include "renderer/CCTexture2D.h"

NS_CC_BEGIN

namespace {
// Applied in step on top of _particleQuota, because setParticleQuota accepts larger values than
// the loader does.
constexpr size_t kMaxLiveParticles = 1000000;
}  // namespace

// --- ParticleSystem3D ---------------------------------------------------------------------

ParticleSystem3D::ParticleSystem3D() {
  auto* render = new (std::nothrow) Particle3DRender();
  _render = render;
  // Drops the reference that came with new. It must follow the assignment to _render, since
  // releasing first would destroy the object.
  if (render) render->release();
}

ParticleSystem3D::~ParticleSystem3D() = default;

// Also leaves PAUSE, with the living particles and the elapsed time kept, just as resuming does.
void ParticleSystem3D::startParticleSystem() {
  if (_state != State::RUNNING) _state = State::RUNNING;
}

// Unlike a pause, a stop discards the living particles, so a later start begins empty.
void ParticleSystem3D::stopParticleSystem() {
  _state = State::STOP;
  _particles.clear();
}

void ParticleSystem3D::pauseParticleSystem() {
  if (_state == State::RUNNING) _state = State::PAUSE;
}

// A stopped system stays stopped here; it takes startParticleSystem to get it going again.
void ParticleSystem3D::resumeParticleSystem() {
  if (_state == State::PAUSE) _state = State::RUNNING;
}

void ParticleSystem3D::setParticleQuota(unsigned int quota) {
  _particleQuota = quota;
  // Particles are appended at the end and step keeps their order, so the cut removes the newest.
  // With 150 alive, a quota of 100 keeps the 100 oldest.
  if (_particles.size() > quota) _particles.resize(quota);
}

// --- reading definitions -------------------------------------------------------------------

namespace {

using Json = cocos2d::json::Value;
// A particle file may hold no more than this many particles per system, nor
// in all of its systems together.
constexpr unsigned int kMaxQuota = 1000000;
// The root is at depth 0, so nine levels of systems are accepted. This bounds the recursion in
// readDefinition and later in apply.
constexpr int kMaxDepth = 8;

// A missing key gives the fallback and is no error. ok is cleared on a bad value but not set on a
// good one, so a caller can read several fields and test it once.
float number(const Json& obj, const char* key, float fallback, bool& ok) {
  if (!obj.HasMember(key)) return fallback;
  const Json& v = obj[key];
  if (!v.IsNumber() || !std::isfinite(v.GetDouble())) {
    ok = false;
    return fallback;
  }
  return v.GetFloat();
}

// A missing key succeeds and leaves out untouched, so the caller's default stands. Both [1, 2, 3]
// and an object with x, y and z are accepted.
bool vec3(const Json& obj, const char* key, Vec3& out) {
  if (!obj.HasMember(key)) return true;
  const Json& v = obj[key];
  if (v.IsArray() && v.Size() == 3 && v[0].IsNumber() && v[1].IsNumber() && v[2].IsNumber()) {
    out = Vec3(v[0].GetFloat(), v[1].GetFloat(), v[2].GetFloat());
  } else if (v.IsObject() && v.HasMember("x") && v.HasMember("y") && v.HasMember("z") && v["x"].IsNumber() &&
             v["y"].IsNumber() && v["z"].IsNumber()) {
    out = Vec3(v["x"].GetFloat(), v["y"].GetFloat(), v["z"].GetFloat());
  } else {
    return false;
  }
  // Tested after the conversion to float, which catches values such as 1e300 that are finite as a
  // double but not as a float. By now out has been overwritten, so a caller must drop it on
  // failure.
  return std::isfinite(out.x) && std::isfinite(out.y) && std::isfinite(out.z);
}

// Takes three or four components and leaves alpha at 1 when it is absent. Components are clamped,
// so [2, 0.5, -1] becomes (1, 0.5, 0, 1). out is written only on success.
bool color(const Json& v, Vec4& out) {
  if (!v.IsArray() || (v.Size() != 3 && v.Size() != 4)) return false;
  float c[4] = {1, 1, 1, 1};
  for (rapidjson::SizeType i = 0; i < v.Size(); ++i) {
    if (!v[i].IsNumber()) return false;
    c[i] = std::max(0.0f, std::min(1.0f, v[i].GetFloat()));
  }
  out = Vec4(c[0], c[1], c[2], c[3]);
  return true;
}

// `total` adds up the quotas of the systems read so far.
bool readDefinition(const Json& obj, PUParticleSystem3D::Definition& def, int depth, double& total,
                    std::string& error) {
  // On failure def may be half filled and error holds the reason; load and the recursive call both
  // discard def in that case.
  if (!obj.IsObject()) {
    error = "a system is not an object";
    return false;
  }
  if (depth > kMaxDepth) {
    error = "child systems nested too deep";
    return false;
  }
  bool ok = true;
  const float quota = number(obj, "quota", 500, ok);
  // The range is tested before the cast, because converting a negative or oversized float to an
  // unsigned integer is undefined. A fraction is cut off, so 10.7 becomes 10.
  if (!ok || quota < 0 || quota > kMaxQuota) {
    error = "bad quota";
    return false;
  }
  def.quota = static_cast<unsigned int>(quota);
  total += def.quota;
  // total is shared by reference through the recursion, so nesting cannot get round the limit.
  // With a root quota of 0 and three children of 400000, the third brings the sum to 1200000 and
  // the file is refused.
  if (total > kMaxQuota) {
    error = "the quotas of its systems add up to more than " + std::to_string(kMaxQuota);
    return false;
  }
  if (obj.HasMember("material")) {
    if (!obj["material"].IsString()) {
      error = "bad material";
      return false;
    }
    def.material = obj["material"].GetString();
  }
  def.defaultWidth = number(obj, "defaultWidth", 0, ok);
  def.defaultHeight = number(obj, "defaultHeight", 0, ok);
  def.defaultDepth = number(obj, "defaultDepth", 0, ok);
  def.scaleVelocity = number(obj, "scaleVelocity", 1, ok);
  def.maxVelocity = number(obj, "maxVelocity", 0, ok);
  const float emitterQuota = number(obj, "emittedEmitterQuota", 0, ok);
  const float systemQuota = number(obj, "emittedSystemQuota", 0, ok);
  // One test of ok covers the seven reads above it, and the two quotas are range-checked before
  // their casts.
  if (!ok || emitterQuota < 0 || systemQuota < 0 || emitterQuota > kMaxQuota || systemQuota > kMaxQuota) {
    error = "bad number";
    return false;
  }
  def.emittedEmitterQuota = static_cast<unsigned int>(emitterQuota);
  def.emittedSystemQuota = static_cast<unsigned int>(systemQuota);
  // A value other than JSON true, such as 1 or "true", counts as false without an error.
  if (obj.HasMember("keepLocal")) def.keepLocal = obj["keepLocal"].IsTrue();
  if (obj.HasMember("emitters")) {
    if (!obj["emitters"].IsArray()) {
      error = "emitters is not an array";
      return false;
    }
    for (const Json& e : obj["emitters"].GetArray()) {
      PUParticleSystem3D::Emitter emitter;
      if (!e.IsObject()) {
        error = "an emitter is not an object";
        return false;
      }
      const std::string type = e.HasMember("type") && e["type"].IsString() ? e["type"].GetString() : "";
      if (type == "point") emitter.type = PUParticleSystem3D::Emitter::Type::POINT;
      else if (type == "box") emitter.type = PUParticleSystem3D::Emitter::Type::BOX;
      else if (type == "sphere") emitter.type = PUParticleSystem3D::Emitter::Type::SPHERE;
      else {
        error = "unknown emitter type \"" + logName(type) + "\"";
        return false;
      }
      emitter.radius = number(e, "radius", 0, ok);
      emitter.rate = number(e, "rate", 0, ok);
      emitter.life = number(e, "life", 0, ok);
      emitter.velocity = number(e, "velocity", 0, ok);
      emitter.angle = number(e, "angle", 0, ok);
      emitter.duration = number(e, "duration", 0, ok);
      // ok gathers the six number reads above. When both spellings of the colour are present,
      // "color" is read last and wins. The ceiling on rate bounds how much one step can owe.
      if (!ok || emitter.rate < 0 || emitter.rate > 1e7f || !vec3(e, "position", emitter.position) ||
          !vec3(e, "size", emitter.size) || !vec3(e, "direction", emitter.direction) ||
          (e.HasMember("colour") && !color(e["colour"], emitter.color)) ||
          (e.HasMember("color") && !color(e["color"], emitter.color))) {
        error = "bad emitter";
        return false;
      }
      // emit needs a unit vector for its cone and lets velocity alone set the speed. A zero
      // direction can't be normalised and is kept, which gives particles with no starting
      // velocity.
      if (emitter.direction.lengthSquared() > 0) emitter.direction.normalize();
      def.emitters.push_back(emitter);
    }
  }
  if (obj.HasMember("affectors")) {
    if (!obj["affectors"].IsArray()) {
      error = "affectors is not an array";
      return false;
    }
    for (const Json& a : obj["affectors"].GetArray()) {
      PUParticleSystem3D::Affector affector;
      const std::string type = a.IsObject() && a.HasMember("type") && a["type"].IsString() ? a["type"].GetString() : "";
      if (type == "force") {
        affector.type = PUParticleSystem3D::Affector::Type::FORCE;
        // A force affector without a "force" key is accepted and keeps the default force.
        if (!vec3(a, "force", affector.force)) ok = false;
      } else if (type == "scale") {
        affector.type = PUParticleSystem3D::Affector::Type::SCALE;
        affector.rate = number(a, "rate", 0, ok);
      } else if (type == "colour" || type == "color") {
        affector.type = PUParticleSystem3D::Affector::Type::COLOUR;
        if (!a.HasMember("keys") || !a["keys"].IsArray()) ok = false;
        else
          for (const Json& k : a["keys"].GetArray()) {
            Vec4 c;
            if (!k.IsArray() || k.Size() != 2 || !k[0].IsNumber() || !color(k[1], c)) {
              ok = false;
              break;
            }
            affector.keys.emplace_back(k[0].GetFloat(), c);
          }
        // step looks for the pair of keys around a particle's age by walking forward, so they must
        // be in ascending order whatever order the file has.
        std::sort(affector.keys.begin(), affector.keys.end(),
                  [](const std::pair<float, Vec4>& x, const std::pair<float, Vec4>& y) { return x.first < y.first; });
      } else {
        error = "unknown affector type \"" + logName(type) + "\"";
        return false;
      }
      if (!ok) {
        error = "bad affector";
        return false;
      }
      def.affectors.push_back(affector);
    }
  }
  if (obj.HasMember("systems")) {
    if (!obj["systems"].IsArray()) {
      error = "systems is not an array";
      return false;
    }
    for (const Json& s : obj["systems"].GetArray()) {
      PUParticleSystem3D::Definition child;
      // The child gets the same running total and one more level of depth. An error at any level
      // fails the whole definition.
      if (!readDefinition(s, child, depth + 1, total, error)) return false;
      def.systems.push_back(child);
    }
  }
  return true;
}

// Accepts an unsigned integer as the GL constant itself, or a name in any letter case with or
// without the prefix: "GL_SRC_ALPHA" is reduced to "src_alpha" and looked up. Failure clears ok,
// and the returned GL_ONE is then just a filler.
GLenum blendFactor(const Json& v, bool& ok) {
  if (v.IsUint()) return v.GetUint();
  if (!v.IsString()) {
    ok = false;
    return GL_ONE;
  }
  static const std::pair<const char*, GLenum> names[] = {
      {"zero", GL_ZERO}, {"one", GL_ONE}, {"src_color", GL_SRC_COLOR}, {"one_minus_src_color", GL_ONE_MINUS_SRC_COLOR},
      {"src_alpha", GL_SRC_ALPHA}, {"one_minus_src_alpha", GL_ONE_MINUS_SRC_ALPHA}, {"dst_alpha", GL_DST_ALPHA},
      {"one_minus_dst_alpha", GL_ONE_MINUS_DST_ALPHA}, {"dst_color", GL_DST_COLOR},
      {"one_minus_dst_color", GL_ONE_MINUS_DST_COLOR}};
  std::string name = v.GetString();
  // The lambda takes unsigned char because tolower is undefined for negative char values.
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  // rfind with position 0 can match only at the start, so this is a prefix test.
  if (name.rfind("gl_", 0) == 0) name = name.substr(3);
  for (const auto& n : names)
    if (name == n.first) return n.second;
  ok = false;
  return GL_ONE;
}

// Appends one entry per member of the top-level object, in file order. A bad entry fails the call
// with the earlier ones already in out, so load passes a local list.
bool readMaterials(const std::string& path, std::vector<std::pair<std::string, PUParticleSystem3D::Material>>& out,
                   std::string& error) {
  FileUtils* files = FileUtils::getInstance();
  const std::string full = files->fullPathForFilename(path);
  const std::string text = full.empty() ? "" : files->getStringFromFile(full);
  if (text.empty()) {
    error = "cannot read the material file \"" + logName(path) + "\"";
    return false;
  }
  cocos2d::json::Document doc;
  std::string reason;
  if (!json::parse(doc, text, &reason) || !doc.IsObject()) {
    error = "the material file \"" + logName(path) + "\" is not a JSON object" + (reason.empty() ? "" : ": " + reason);
    return false;
  }
  // Texture names are relative to the folder of the material file: "res/fx/a.json" gives
  // "res/fx/". Without a slash, npos + 1 wraps to 0 and dir is empty.
  const std::string dir = full.substr(0, full.find_last_of('/') + 1);
  for (auto it = doc.MemberBegin(); it != doc.MemberEnd(); ++it) {
    PUParticleSystem3D::Material material;
    const Json& m = it->value;
    bool ok = m.IsObject();
    if (ok && m.HasMember("texture")) {
      if (!m["texture"].IsString()) ok = false;
      else if (m["texture"].GetStringLength() > 0) material.texture = dir + m["texture"].GetString();
    }
    if (ok && m.HasMember("blend")) {
      const Json& b = m["blend"];
      // A blend entry must name both factors; a material without one keeps the default blend of
      // Material.
      if (!b.IsObject() || !b.HasMember("src") || !b.HasMember("dst")) ok = false;
      else {
        material.blend.src = blendFactor(b["src"], ok);
        material.blend.dst = blendFactor(b["dst"], ok);
      }
    }
    if (!ok) {
      error = "bad material \"" + logName(it->name.GetString()) + "\"";
      return false;
    }
    out.emplace_back(it->name.GetString(), material);
  }
  return true;
}

}  // namespace

// --- PUParticleSystem3D ---------------------------------------------------------------------

PUParticleSystem3D* PUParticleSystem3D::create() {
  auto* system = new (std::nothrow) PUParticleSystem3D();
  if (!system) return nullptr;
  // The pool now owns the creating reference, so a caller who wants to keep the system must retain
  // it or add it to a parent.
  system->autorelease();
  return system;
}

PUParticleSystem3D* PUParticleSystem3D::create(const std::string& filePath) {
  auto* system = new (std::nothrow) PUParticleSystem3D();
  if (!system) return nullptr;
  if (!system->initWithFilePath(filePath)) {
    // The object is not in the autorelease pool yet, so it has to be deleted directly.
    delete system;
    return nullptr;
  }
  system->autorelease();
  return system;
}

PUParticleSystem3D* PUParticleSystem3D::create(const std::string& filePath, const std::string& materialPath) {
  auto* system = new (std::nothrow) PUParticleSystem3D();
  if (!system) return nullptr;
  if (!system->initWithFilePathAndMaterialPath(filePath, materialPath)) {
    delete system;
    return nullptr;
  }
  system->autorelease();
  return system;
}

PUParticleSystem3D::PUParticleSystem3D() = default;

PUParticleSystem3D::~PUParticleSystem3D() = default;

// With no material path, load leaves _materials empty, so the definition's material name finds no
// texture.
bool PUParticleSystem3D::initWithFilePath(const std::string& path) { return load(path, ""); }

bool PUParticleSystem3D::initWithFilePathAndMaterialPath(const std::string& path, const std::string& materialPath) {
  return load(path, materialPath);
}

// Does the same as initWithFilePath, and can be called on a system in use to replace its
// definition.
bool PUParticleSystem3D::initSystem(const std::string& filePath) { return load(filePath, ""); }

// Everything is read into locals and members are assigned only after all checks have passed, so a
// failed load leaves the system as it was.
bool PUParticleSystem3D::load(const std::string& path, const std::string& materialPath) {
  FileUtils* files = FileUtils::getInstance();
  const std::string text = path.empty() ? "" : files->getStringFromFile(path);
  if (text.empty()) {
    log("PUParticleSystem3D: cannot read \"%s\"", logName(path).c_str());
    return false;
  }
  cocos2d::json::Document doc;
  Definition def;
  std::string error;
  double total = 0;
  if (!json::parse(doc, text, &error) || !readDefinition(doc, def, 0, total, error)) {
    log("PUParticleSystem3D: \"%s\" is malformed: %s", logName(path).c_str(), error.c_str());
    return false;
  }
  std::vector<std::pair<std::string, Material>> materials;
  if (!materialPath.empty() && !readMaterials(materialPath, materials, error)) {
    log("PUParticleSystem3D: %s", error.c_str());
    return false;
  }
  // These come before apply, which looks up the material in _materials and hands the list and the
  // file path on to the children.
  _filePath = path;
  _materialPath = materialPath;
  _materials = materials;
  apply(def);
  return true;
}

// Removes every direct child that is a PUParticleSystem3D, including any added by hand, and leaves
// other nodes alone. The child list is copied first because removeFromParent changes it during the
// walk. _state is not touched, and new children do not take it over; startParticleSystem called
// afterwards reaches both.
void PUParticleSystem3D::apply(const Definition& def) {
  // Child systems of an earlier definition go.
  for (Node* child : std::vector<Node*>(getChildren().begin(), getChildren().end()))
    if (dynamic_cast<PUParticleSystem3D*>(child)) child->removeFromParent();
  _def = def;
  _particleQuota = def.quota;
  _keepLocal = def.keepLocal;
  _particles.clear();
  _timeElapsedSinceStart = 0;
  setMaterialName(def.material);
  for (const Definition& childDef : def.systems) {
    auto* child = PUParticleSystem3D::create();
    if (!child) continue;
    // Must be set before the child's apply, which resolves its own material name at once.
    child->_materials = _materials;
    child->_filePath = _filePath;
    child->apply(childDef);
    addChild(child);
  }
}

// The first entry with a matching name wins. Without a match the texture is dropped but _blend
// keeps its previous value.
void PUParticleSystem3D::setMaterialName(const std::string& name) {
  _materialName = name;
  _texture.reset();
  for (const auto& entry : _materials) {
    if (entry.first != name) continue;
    _blend = entry.second.blend;
    if (!entry.second.texture.empty()) {
      TextureCache* cache = Director::getInstance()->getTextureCache();
      _texture = cache ? cache->addImage(entry.second.texture) : nullptr;
      if (!_texture) log("PUParticleSystem3D: cannot read the texture \"%s\"", logName(entry.second.texture).c_str());
    }
    return;
  }
}

// Null for a system at the top, including one whose parent is some other kind of node.
PUParticleSystem3D* PUParticleSystem3D::getParentParticleSystem() const {
  return dynamic_cast<PUParticleSystem3D*>(getParent());
}

// Start, stop, pause and resume each act on this system first and then pass down through children
// that are particle systems.
void PUParticleSystem3D::startParticleSystem() {
  ParticleSystem3D::startParticleSystem();
  for (Node* child : getChildren())
    if (auto* system = dynamic_cast<PUParticleSystem3D*>(child)) system->startParticleSystem();
}

void PUParticleSystem3D::stopParticleSystem() {
  ParticleSystem3D::stopParticleSystem();
  // Resetting the clock and the carried fractions lets emitters with a duration run in full again
  // after the next start.
  _timeElapsedSinceStart = 0;
  for (Emitter& e : _def.emitters) e.carried = 0;
  for (Node* child : getChildren())
    if (auto* system = dynamic_cast<PUParticleSystem3D*>(child)) system->stopParticleSystem();
}

void PUParticleSystem3D::pauseParticleSystem() {
  ParticleSystem3D::pauseParticleSystem();
  for (Node* child : getChildren())
    if (auto* system = dynamic_cast<PUParticleSystem3D*>(child)) system->pauseParticleSystem();
}

void PUParticleSystem3D::resumeParticleSystem() {
  ParticleSystem3D::resumeParticleSystem();
  for (Node* child : getChildren())
    if (auto* system = dynamic_cast<PUParticleSystem3D*>(child)) system->resumeParticleSystem();
}

// Keeps the state, the clock and the carried fractions, so a running system goes on emitting.
// Child systems are not cleared.
void PUParticleSystem3D::clearAllParticles() { _particles.clear(); }

// Living particles carry on until their life ends. The emitters are gone from _def itself, so a
// clone made afterwards lacks them too.
void PUParticleSystem3D::removeAllEmitter() { _def.emitters.clear(); }

void PUParticleSystem3D::onEnter() {
  ParticleSystem3D::onEnter();
  scheduleUpdate();
}

void PUParticleSystem3D::onExit() {
  unscheduleUpdate();
  ParticleSystem3D::onExit();
}

// Does not descend into children, because each one schedules its own update in onEnter; descending
// would step them twice.
void PUParticleSystem3D::update(float delta) {
  ParticleSystem3D::update(delta);
  step(delta);
}

// A manual step has no scheduler behind it for the children, so it walks down to them itself.
void PUParticleSystem3D::forceUpdate(float delta) {
  step(delta);
  for (Node* child : getChildren())
    if (auto* system = dynamic_cast<PUParticleSystem3D*>(child)) system->forceUpdate(delta);
}

// Appends one particle without looking at the quota; step has already limited the count.
void PUParticleSystem3D::emit(Emitter& e, const Mat4& world) {
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  Particle3D p;
  Vec3 at = e.position;
  if (e.type == Emitter::Type::BOX) {
    // The box is centred on the position: a size.x of 4 gives offsets from -2 to 2.
    at += Vec3((unit(_random) - 0.5f) * e.size.x, (unit(_random) - 0.5f) * e.size.y, (unit(_random) - 0.5f) * e.size.z);
  } else if (e.type == Emitter::Type::SPHERE && e.radius > 0) {
    // An even z and an even angle spread points evenly over the sphere. They lie on its surface,
    // at distance radius, not inside it.
    const float z = unit(_random) * 2 - 1, a = unit(_random) * 6.2831853f, r = std::sqrt(1 - z * z);
    at += Vec3(r * std::cos(a), z, r * std::sin(a)) * e.radius;
  }
  Vec3 direction = e.direction;
  if (e.angle > 0 && direction.lengthSquared() > 0) {
    // A direction within the spread cone around the emitter's direction.
    const float spread = std::min(e.angle, 180.0f) * 3.14159265f / 180.0f;
    // angle is measured from the axis, so 90 covers a half sphere and 180 the full one. Picking
    // the cosine evenly between cos(spread) and 1 keeps the directions from crowding around the
    // axis.
    const float cosTheta = 1 - unit(_random) * (1 - std::cos(spread)), phi = unit(_random) * 6.2831853f;
    // Rounding could push the difference slightly below zero, and the square root would then give
    // NaN.
    const float sinTheta = std::sqrt(std::max(0.0f, 1 - cosTheta * cosTheta));
    // The helper axis must not be parallel to the direction, or the cross product would be zero
    // and side could not be normalised.
    Vec3 u = std::fabs(direction.y) < 0.99f ? Vec3(0, 1, 0) : Vec3(1, 0, 0);
    Vec3 side;
    Vec3::cross(direction, u, &side);
    side.normalize();
    Vec3 up;
    Vec3::cross(side, direction, &up);
    direction = direction * cosTheta + side * (sinTheta * std::cos(phi)) + up * (sinTheta * std::sin(phi));
  }
  p.position = at;
  p.velocity = direction * e.velocity;
  // Without keepLocal, particles are placed in world space at birth and stay behind when the node
  // moves. With it they stay in node space and draw transforms them. Force affectors act along the
  // axes of whichever space this is.
  if (!_keepLocal) {
    world.transformPoint(&p.position);
    world.transformVector(&p.velocity);
  }
  p.color = e.color;
  p.width = _def.defaultWidth;
  p.height = _def.defaultHeight;
  p.depth = _def.defaultDepth;
  p.life = e.life;
  _particles.push_back(p);
}

void PUParticleSystem3D::step(float delta) {
  // Written as !(delta > 0) so that NaN is turned away along with zero and negative values.
  if (_state != State::RUNNING || !_isEnabled || !(delta > 0) || !std::isfinite(delta)) return;
  _timeElapsedSinceStart += delta;
  // Age, kill, move and affect the living particles.
  size_t alive = 0;
  // Survivors are packed towards the front in the same pass. alive never exceeds i, so a write
  // cannot reach a particle not yet read, and order is kept: if index 1 dies, 2 moves to 1 and 3
  // to 2.
  for (size_t i = 0; i < _particles.size(); ++i) {
    Particle3D p = _particles[i];
    p.age += delta;
    // A life of 0 or less means the particle does not expire by age.
    if (p.life > 0 && p.age >= p.life) continue;
    for (const Affector& a : _def.affectors) {
      switch (a.type) {
        case Affector::Type::FORCE:
          p.velocity += a.force * delta;
          break;
        case Affector::Type::SCALE: {
          // Growth is in units per second, added equally to each dimension and floored at zero:
          // width 0.15 with rate -2 and delta 0.1 ends at 0.
          const float grow = a.rate * delta;
          p.width = std::max(0.0f, p.width + grow);
          p.height = std::max(0.0f, p.height + grow);
          p.depth = std::max(0.0f, p.depth + grow);
          break;
        }
        case Affector::Type::COLOUR: {
          if (a.keys.empty()) break;
          // Key times are fractions of the life. A particle without a life limit stays at 0 and so
          // holds one colour.
          const float t = p.life > 0 ? p.age / p.life : 0.0f;
          if (t <= a.keys.front().first) {
            p.color = a.keys.front().second;
          } else if (t >= a.keys.back().first) {
            p.color = a.keys.back().second;
          } else {
            // Stops at the first key at or after t and blends from the one before it. With keys at
            // 0.2 and 0.6, t = 0.3 gives f = 0.25, a quarter of the way to the second colour.
            for (size_t k = 1; k < a.keys.size(); ++k) {
              if (t > a.keys[k].first) continue;
              const float span = a.keys[k].first - a.keys[k - 1].first;
              const float f = span > 0 ? (t - a.keys[k - 1].first) / span : 1.0f;
              p.color = a.keys[k - 1].second + (a.keys[k].second - a.keys[k - 1].second) * f;
              break;
            }
          }
          break;
        }
      }
    }
    // Zero means no limit. Otherwise the vector is shortened with its direction kept: a speed of
    // 40 under a limit of 10 is multiplied by 0.25.
    if (_def.maxVelocity > 0) {
      const float speed = p.velocity.length();
      if (speed > _def.maxVelocity) p.velocity *= _def.maxVelocity / speed;
    }
    // scaleVelocity stretches the distance covered but not the stored velocity, so it is applied
    // after the speed limit and doesn't build up.
    p.position += p.velocity * (delta * _def.scaleVelocity);
    _particles[alive++] = p;
  }
  _particles.resize(alive);
  // Emit rate x dt per emitter (the fractions carried), up to the quota.
  const Mat4 world = getNodeToWorldTransform();
  for (Emitter& e : _def.emitters) {
    if (e.duration > 0 && _timeElapsedSinceStart - delta >= e.duration) continue;
    // The last step of an emitter counts only up to its duration: with duration 1, elapsed time
    // 1.05 and delta 0.1, the step began at 0.95 and the span is 0.05.
    const float span = e.duration > 0 ? std::min(delta, e.duration - (_timeElapsedSinceStart - delta)) : delta;
    // The carried fraction keeps low rates exact over time. Rate 5 with steps of 0.5 owes 2.5,
    // emits 2 and carries 0.5; the next step owes 3.
    const double owed = static_cast<double>(e.carried) + static_cast<double>(e.rate) * span;
    const double whole = std::floor(owed);
    e.carried = static_cast<float>(owed - whole);
    // Never more than a million particles live, whatever the quota says.
    const size_t limit = std::min<size_t>(_particleQuota, kMaxLiveParticles);
    // The comparison guards the unsigned subtraction, as a lowered quota can be below the number
    // alive.
    const size_t room = limit > _particles.size() ? limit - _particles.size() : 0;
    // Particles that don't fit are dropped rather than owed, since carried holds just the
    // fraction. Emitters earlier in the list take the room first.
    const size_t count = whole < static_cast<double>(room) ? static_cast<size_t>(whole) : room;
    _particles.reserve(_particles.size() + count);
    for (size_t k = 0; k < count; ++k) emit(e, world);
  }
}

PUParticleSystem3D* PUParticleSystem3D::clone() {
  auto* copy = PUParticleSystem3D::create();
  if (!copy) return nullptr;
  copy->_filePath = _filePath;
  copy->_materialPath = _materialPath;
  copy->_materials = _materials;
  // apply resets quota, material and locality to the definition's values, so copyAttributesTo must
  // come after it to restore what was changed at run time. Children are rebuilt from the
  // definition, and living particles are not copied.
  copy->apply(_def);
  copyAttributesTo(copy);
  return copy;
}

void PUParticleSystem3D::copyAttributesTo(PUParticleSystem3D* system) {
  if (!system || system == this) return;
  system->_particleQuota = _particleQuota;
  system->_def.emittedEmitterQuota = _def.emittedEmitterQuota;
  system->_def.emittedSystemQuota = _def.emittedSystemQuota;
  system->_def.defaultWidth = _def.defaultWidth;
  system->_def.defaultHeight = _def.defaultHeight;
  system->_def.defaultDepth = _def.defaultDepth;
  system->_def.scaleVelocity = _def.scaleVelocity;
  system->_def.maxVelocity = _def.maxVelocity;
  system->_materials = _materials;
  system->setMaterialName(_materialName);
  // Comes after setMaterialName, which would overwrite a blend set by hand with the material's
  // own.
  system->_blend = _blend;
  system->_keepLocal = _keepLocal;
  system->_isEnabled = _isEnabled;
  system->_markedForEmission = _markedForEmission;
}

Vec3 PUParticleSystem3D::getDerivedPosition() {
  const Mat4 world = getNodeToWorldTransform();
  // The matrix is stored by columns, so elements 12 to 14 are the translation.
  return Vec3(world.m[12], world.m[13], world.m[14]);
}

Quaternion PUParticleSystem3D::getDerivedOrientation() {
  Quaternion q;
  Vec3 scale, translation;
  getNodeToWorldTransform().decompose(&scale, &q, &translation);
  return q;
}

Vec3 PUParticleSystem3D::getDerivedScale() {
  Vec3 scale;
  getNodeToWorldTransform().getScale(&scale);
  return scale;
}

void PUParticleSystem3D::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
  if (!renderer || _particles.empty() || !_isEnabled) return;
  Camera* camera = Camera::getVisitingCamera();
  Vec3 right(1, 0, 0), up(0, 1, 0);
  if (camera) {
    const Mat4 cw = camera->getNodeToWorldTransform();
    // The first two columns of the camera's world matrix are its right and up axes, which makes
    // the quads face it. Normalising keeps a scaled camera from resizing the particles.
    right = Vec3(cw.m[0], cw.m[1], cw.m[2]);
    up = Vec3(cw.m[4], cw.m[5], cw.m[6]);
    right.normalize();
    up.normalize();
  }
  // Corners in world space: local particles go through the node's transform first.
  auto quads = std::make_shared<std::vector<float>>();  // x y z r g b a u v, six per particle
  quads->reserve(_particles.size() * 6 * 9);
  for (const Particle3D& p : _particles) {
    Vec3 c = p.position;
    // Only the centre is transformed, so the node's scale moves local particles but does not
    // change their size.
    if (_keepLocal) transform.transformPoint(&c);
    const Vec3 r = right * (p.width * 0.5f), u = up * (p.height * 0.5f);
    const Vec3 corners[4] = {c - r - u, c + r - u, c + r + u, c - r + u};
    const float uv[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    // Two triangles that share the diagonal between corners 0 and 2.
    for (int k : {0, 1, 2, 0, 2, 3})
      quads->insert(quads->end(), {corners[k].x, corners[k].y, corners[k].z, p.color.x, p.color.y, p.color.z,
                                   p.color.w * getDisplayedOpacity() / 255.0f, uv[k][0], uv[k][1]});
  }
  // The renderer is the director's: it keeps the texture until the draw.
  Texture2D* texture = _texture;
  // Balanced by the rootRelease at the end of the queued function.
  if (texture) rootRetain(EngineRoot::kDirector, texture);
  const BlendFunc blend = _blend;
  // The function captures copies and the shared vertex list, not this, so later changes to
  // _particles, _texture or _blend don't affect a draw already queued.
  renderer->addFunction(
      [renderer, quads, texture, blend]() {
        // Without a current context the GL calls are skipped, but the texture is still released
        // below.
        if (glfwGetCurrentContext()) {
          glUseProgram(0);
          glMatrixMode(GL_PROJECTION);
          glLoadMatrixf(renderer->getProjection().m);
          glMatrixMode(GL_MODELVIEW);
          // The vertices are already in world space, so the renderer's projection matrix does the
          // rest of the mapping.
          glLoadIdentity();
          glDisable(GL_LIGHTING);
          glDisable(GL_CULL_FACE);
          glEnable(GL_DEPTH_TEST);
          glDepthFunc(GL_LEQUAL);
          // Particles are hidden by nearer geometry but write no depth, so they don't cut holes in
          // one another.
          glDepthMask(GL_FALSE);
          glEnable(GL_BLEND);
          glBlendFunc(blend.src, blend.dst);
          // Uploading needs a current GL context, so it waits until here. If it fails, the quads
          // are drawn in plain vertex colour.
          const bool textured = texture && texture->ensureUploaded();
          glActiveTexture(GL_TEXTURE0);
          if (textured) {
            glEnable(GL_TEXTURE_2D);
            glBindTexture(GL_TEXTURE_2D, texture->getName());
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
          } else {
            glDisable(GL_TEXTURE_2D);
          }
          // With a buffer bound, the pointers below would be read as offsets into it instead of as
          // addresses.
          glBindBuffer(GL_ARRAY_BUFFER, 0);
          const GLsizei stride = 9 * sizeof(float);
          glEnableClientState(GL_VERTEX_ARRAY);
          glEnableClientState(GL_COLOR_ARRAY);
          glVertexPointer(3, GL_FLOAT, stride, quads->data());
          glColorPointer(4, GL_FLOAT, stride, quads->data() + 3);
          if (textured) {
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            glTexCoordPointer(2, GL_FLOAT, stride, quads->data() + 7);
          }
          glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(quads->size() / 9));
          glDisableClientState(GL_VERTEX_ARRAY);
          glDisableClientState(GL_COLOR_ARRAY);
          glDisableClientState(GL_TEXTURE_COORD_ARRAY);
          if (textured) {
            glBindTexture(GL_TEXTURE_2D, 0);
            glDisable(GL_TEXTURE_2D);
          }
          // Depth writes must be back on, since a masked depth buffer would not be cleared either.
          glDepthMask(GL_TRUE);
          glDisable(GL_DEPTH_TEST);
          glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
          // The current colour is undefined after drawing with a colour array, so it is set back
          // to white.
          glColor4f(1, 1, 1, 1);
        }
        if (texture) rootRelease(EngineRoot::kDirector, texture);
      },
      this);
}

NS_CC_END
