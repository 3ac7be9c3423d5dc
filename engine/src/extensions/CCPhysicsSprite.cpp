/*
 * Ties a sprite to a Chipmunk body, which then decides where the sprite stands and, unless
 * _ignoreBodyRotation is set, how it is turned. Setters write to the body and the sprite, getters
 * read the body, and each visit copies the body's state into the sprite before drawing. The hold
 * and release functions pass a body or space to replaceable callbacks, so its owner can keep it
 * alive while a node uses it.
 */
#include "extensions/physics-nodes/CCPhysicsSprite.h"

#include <cmath>

#include "../2d/CCCreateSupport.h"

NS_CC_BEGIN
namespace extension {

namespace {

// A static inside the function is built on first use, so the keeper can be set or asked for while
// other globals are still being constructed.
PhysicsStructureKeeper& keeper() {
  static PhysicsStructureKeeper k;
  return k;
}

constexpr float kDegreesPerRadian = 57.29577951308232f;

}  // namespace

// A release goes to the keeper installed at that moment. Install it before anything is held, or
// the new one is asked to release what the old one held.
void setPhysicsStructureKeeper(const PhysicsStructureKeeper& k) { keeper() = k; }

// A null structure or an unset callback makes this a no-op, so callers need no test of their own;
// releasePhysicsStructure works alike.
void holdPhysicsStructure(void* structure, Ref* holder) {
  if (structure && keeper().hold) keeper().hold(structure, holder);
}

void releasePhysicsStructure(void* structure, Ref* holder) {
  if (structure && keeper().release) keeper().release(structure, holder);
}

PhysicsSprite::~PhysicsSprite() { releasePhysicsStructure(_body, this); }

PhysicsSprite* PhysicsSprite::create() {
  auto* sprite = new PhysicsSprite();
  return finishCreate(sprite, sprite->init());
}

PhysicsSprite* PhysicsSprite::create(const std::string& filename) {
  auto* sprite = new PhysicsSprite();
  return finishCreate(sprite, sprite->initWithFile(filename));
}

PhysicsSprite* PhysicsSprite::create(const std::string& filename, const Rect& rect) {
  auto* sprite = new PhysicsSprite();
  return finishCreate(sprite, sprite->initWithFile(filename, rect));
}

PhysicsSprite* PhysicsSprite::createWithSpriteFrame(SpriteFrame* spriteFrame) {
  auto* sprite = new PhysicsSprite();
  // A null frame still gives a sprite, without an image, instead of a failed create.
  return finishCreate(sprite, spriteFrame ? sprite->initWithSpriteFrame(spriteFrame) : sprite->init());
}

PhysicsSprite* PhysicsSprite::createWithSpriteFrameName(const std::string& spriteFrameName) {
  auto* sprite = new PhysicsSprite();
  return finishCreate(sprite, sprite->initWithSpriteFrameName(spriteFrameName));
}

void PhysicsSprite::setCPBody(cpBody* body) {
  if (body == _body) return;
  // Holds the new body before releasing the old one, then moves the sprite to it at once. With a
  // null body the sprite stays where it last was.
  holdPhysicsStructure(body, this);
  cpBody* old = _body;
  _body = body;
  releasePhysicsStructure(old, this);
  syncFromBody();
}

const Vec2& PhysicsSprite::getPosition() const {
  if (!_body) return Sprite::getPosition();
  cpVect p = cpBodyGetPosition(_body);
  // The method returns a reference, so the converted position needs a member to live in. The next
  // call overwrites it; copy the result to keep it.
  _bodyPosition = Vec2(static_cast<float>(p.x), static_cast<float>(p.y));
  return _bodyPosition;
}

void PhysicsSprite::getPosition(float* x, float* y) const {
  const Vec2& p = getPosition();
  if (x) *x = p.x;
  if (y) *y = p.y;
}

void PhysicsSprite::setPosition(float x, float y) {
  if (_body) {
    cpBodySetPosition(_body, cpv(x, y));
    // A static body's shapes must learn where it went.
    if (cpBodyGetType(_body) == CP_BODY_TYPE_STATIC && cpBodyGetSpace(_body)) {
      cpSpaceReindexShapesForBody(cpBodyGetSpace(_body), _body);
    }
  }
  Sprite::setPosition(x, y);
}

float PhysicsSprite::getRotation() const {
  // Chipmunk angles are radians counter-clockwise, node rotation is degrees clockwise, hence the
  // minus: a body at pi/2 reads as -90.
  if (!_body || _ignoreBodyRotation) return Sprite::getRotation();
  return -static_cast<float>(cpBodyGetAngle(_body)) * kDegreesPerRadian;
}

void PhysicsSprite::setRotation(float rotation) {
  if (_body && !_ignoreBodyRotation) {
    // The reverse conversion: a rotation of 90 sets the body's angle to about -1.57.
    cpBodySetAngle(_body, -rotation / kDegreesPerRadian);
    if (cpBodyGetType(_body) == CP_BODY_TYPE_STATIC && cpBodyGetSpace(_body)) {
      cpSpaceReindexShapesForBody(cpBodyGetSpace(_body), _body);
    }
  }
  Sprite::setRotation(rotation);
}

// Writes through Sprite's own setters; the overrides here would send the values straight back to
// the body.
void PhysicsSprite::syncFromBody() {
  if (!_body) return;
  cpVect p = cpBodyGetPosition(_body);
  // A body the library was given nonsense for keeps the node where it was.
  if (std::isfinite(p.x) && std::isfinite(p.y)) Sprite::setPosition(static_cast<float>(p.x), static_cast<float>(p.y));
  // Checked apart from the position, so a bad value in one does not stop the other from being
  // copied.
  if (!_ignoreBodyRotation) {
    float degrees = -static_cast<float>(cpBodyGetAngle(_body)) * kDegreesPerRadian;
    if (std::isfinite(degrees)) Sprite::setRotation(degrees);
  }
}

void PhysicsSprite::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
  // Must come before Sprite::visit, which works out the transform; otherwise the sprite would be
  // drawn where the body was a frame ago.
  syncFromBody();
  Sprite::visit(renderer, parentTransform, parentFlags);
}

}  // namespace extension
NS_CC_END
