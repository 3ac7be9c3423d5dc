/*
 * Wraps Bullet rigid bodies as engine objects that are counted by reference. A body is built in
 * two stages: create allocates the wrapper and init fills it from a description. After that the
 * setters and getters forward to the one Bullet body, converting with toBt and fromBt on the way.
 * The base class part answers who holds an object and passes changes of world or mask on to the
 * world. Bodies and constraints list each other, and both lists have to change together so that
 * neither side keeps a pointer to a deleted one.
 */
#include "physics3d/CCPhysics3DObject.h"

#include <algorithm>
#include <new>

#include "CCPhysics3DBullet.h"
#include "2d/CCScene.h"
#include "base/CCRefHolder.h"
#include "physics3d/CCPhysics3DComponent.h"
#include "physics3d/CCPhysics3DConstraint.h"
#include "physics3d/CCPhysics3DShape.h"
#include "physics3d/CCPhysics3DWorld.h"

NS_CC_BEGIN

using physics3d::finite;
using physics3d::fromBt;
using physics3d::toBt;

Physics3DObject::~Physics3DObject() = default;

// A holding component takes precedence over the world, even while the object is in one.
Ref* Physics3DObject::structuralHolder() const {
  if (Physics3DComponent* component = getHoldingComponent()) return component;
  return getPhysicsWorld();
}

// The script object of the scene that made its world keeps it (the world's
// own when no scene made it).
Ref* Physics3DObject::structuralScriptHolder() const {
  if (Physics3DComponent* component = getHoldingComponent()) return component;
  Physics3DWorld* world = getPhysicsWorld();
  if (Scene* scene = sceneOfPhysics3DWorld(world)) return scene;
  return world;
}

// A component's object: the world's reference too while the object is in
// the world the component put it into.
unsigned Physics3DObject::structuralReferences() const {
  // The component's own reference counts 1, and the world's adds another once the component has
  // placed the object, which makes 2. Without a component the base class decides.
  if (Physics3DComponent* component = getHoldingComponent()) return 1 + (component->placedItsObject() ? 1 : 0);
  return Ref::structuralReferences();
}

// Setting the current world again returns early, so the object isn't added twice. Null means
// leaving the present world. _physicsWorld isn't written here: both branches leave the bookkeeping
// to the world's own methods.
void Physics3DObject::setPhysicsWorld(Physics3DWorld* world) {
  if (world == _physicsWorld) return;
  if (world) {
    world->addPhysics3DObject(this);
  } else if (_physicsWorld) {
    _physicsWorld->removePhysics3DObject(this);
  }
}

// The new mask is stored even outside a world. Only an object that is in a world and has a Bullet
// object needs to be taken out and put back.
void Physics3DObject::setMask(unsigned int mask) {
  if (mask == _mask) return;
  _mask = mask;
  // Bullet reads the filter when an object enters its world.
  if (_physicsWorld && getCollisionObject()) {
    // The world is kept in a local so that the second call doesn't depend on what the first does
    // to the member.
    Physics3DWorld* world = _physicsWorld;
    world->removeFromBullet(this);
    world->addToBullet(this);
  }
}

// ---------------------------------------------------------------------------

Physics3DRigidBody* Physics3DRigidBody::create(Physics3DRigidBodyDes* info) {
  // There are three outcomes: an autoreleased body, null when the wrapper can't be allocated or
  // init refuses the description, and an exception when Bullet runs out of memory.
  auto* body = new (std::nothrow) Physics3DRigidBody();
  bool made = false;
  try {
    made = body && body->init(info);
  } catch (...) {
    delete body;  // Bullet had no memory for it: the caller reports that
    throw;
  }
  if (made) {
    body->autorelease();
    return body;
  }
  delete body;
  return nullptr;
}

Physics3DRigidBody::Physics3DRigidBody() = default;

Physics3DRigidBody::~Physics3DRigidBody() {
  // A world retains its objects and a joint its bodies: neither holds this
  // body any more. Joints that this body listed forget it.
  for (Physics3DConstraint* constraint : _constraintList) {
    // _listedBy is the constraint's side of the list. Leaving this body in it would give the
    // constraint a dangling pointer.
    auto& listed = constraint->_listedBy;
    listed.erase(std::remove(listed.begin(), listed.end(), this), listed.end());
  }
  // The Bullet body points at the shape without owning it, so it goes before the shape is let go.
  delete _btRigidBody;
  _physics3DShape.reset();
}

// Works once per body: a second call, or a description without a usable shape, returns false and
// changes nothing.
bool Physics3DRigidBody::init(Physics3DRigidBodyDes* info) {
  if (_btRigidBody || !info || !info->shape || !info->shape->getbtShape()) return false;
  // A mass that is negative, NaN or infinite becomes 0, which Bullet treats as a static body: -2
  // gives 0, while 5 stays 5.
  const float mass = finite(info->mass) && info->mass > 0.0f ? info->mass : 0.0f;
  // An inertia that isn't finite counts as not given. A sphere of radius 1 and mass 5 then gets
  // 0.4 * 5 * 1 * 1 = 2 on each axis from its shape.
  btVector3 inertia = finite(info->localInertia) ? toBt(info->localInertia) : btVector3(0, 0, 0);
  btCollisionShape* shape = info->shape->getbtShape();
  // A dynamic body given no inertia takes its shape's.
  if (mass > 0.0f && inertia.isZero()) shape->calculateLocalInertia(mass, inertia);
  // With no motion state (nullptr), poses are read from and written to the body itself.
  btRigidBody::btRigidBodyConstructionInfo ci(mass, nullptr, shape, inertia);
  ci.m_startWorldTransform = toBt(info->originalTransform);
  // If this throws, _btRigidBody is still null, so create can delete the wrapper without touching
  // a half-made body.
  _btRigidBody = new btRigidBody(ci);
  if (!_btRigidBody) return false;
  // The cast fixes which type the untyped pointer stands for: code that reads it back must cast to
  // Physics3DObject, since the derived address may differ.
  _btRigidBody->setUserPointer(static_cast<Physics3DObject*>(this));
  if (info->disableSleep) _btRigidBody->setActivationState(DISABLE_DEACTIVATION);
  _physics3DShape = info->shape;
  return true;
}

btCollisionObject* Physics3DRigidBody::getCollisionObject() const { return _btRigidBody; }

Mat4 Physics3DRigidBody::getWorldTransform() const {
  return _btRigidBody ? fromBt(_btRigidBody->getWorldTransform()) : Mat4::IDENTITY;
}

// The interpolation pose is set too, otherwise Bullet would go on interpolating from the old
// place. Velocity and sleep state stay as they were.
void Physics3DRigidBody::setWorldTransform(const Mat4& transform) {
  if (!_btRigidBody || !finite(transform)) return;
  const btTransform t = toBt(transform);
  _btRigidBody->setWorldTransform(t);
  _btRigidBody->setInterpolationWorldTransform(t);
}

// An empty body answers zeros and ignores setters; inputs that are not
// finite are ignored.
#define BODY_SET(cond, ...)                  \
  do {                                       \
    if (_btRigidBody && (cond)) __VA_ARGS__; \
  } while (0)
// The return is part of the macro, and expr is evaluated only when the body exists, so it may
// dereference _btRigidBody.
#define BODY_GET(expr, empty) return _btRigidBody ? (expr) : (empty)

// One bad vector drops the whole call. The force methods don't wake the body, unlike the impulse
// methods below.
void Physics3DRigidBody::applyForce(const Vec3& force, const Vec3& rel_pos) {
  BODY_SET(finite(force) && finite(rel_pos), _btRigidBody->applyForce(toBt(force), toBt(rel_pos)));
}
void Physics3DRigidBody::setLinearVelocity(const Vec3& lin_vel) {
  BODY_SET(finite(lin_vel), _btRigidBody->setLinearVelocity(toBt(lin_vel)));
}
void Physics3DRigidBody::applyCentralForce(const Vec3& force) {
  BODY_SET(finite(force), _btRigidBody->applyCentralForce(toBt(force)));
}
// Bullet doesn't move a sleeping body, so it is woken before its velocity changes. The comma
// expression keeps both calls under the macro's single if. activate() without an argument leaves
// static and kinematic bodies alone.
void Physics3DRigidBody::applyCentralImpulse(const Vec3& impulse) {
  BODY_SET(finite(impulse), (_btRigidBody->activate(), _btRigidBody->applyCentralImpulse(toBt(impulse))));
}
void Physics3DRigidBody::applyTorque(const Vec3& torque) {
  BODY_SET(finite(torque), _btRigidBody->applyTorque(toBt(torque)));
}
void Physics3DRigidBody::applyTorqueImpulse(const Vec3& torque) {
  BODY_SET(finite(torque), (_btRigidBody->activate(), _btRigidBody->applyTorqueImpulse(toBt(torque))));
}
void Physics3DRigidBody::applyImpulse(const Vec3& impulse, const Vec3& rel_pos) {
  BODY_SET(finite(impulse) && finite(rel_pos),
           (_btRigidBody->activate(), _btRigidBody->applyImpulse(toBt(impulse), toBt(rel_pos))));
}
// Bullet scales the velocity by (1 - damping) to the power of timeStep: a damping of 0.5 over 2
// seconds leaves a quarter.
void Physics3DRigidBody::applyDamping(float timeStep) { BODY_SET(finite(timeStep), _btRigidBody->applyDamping(timeStep)); }
void Physics3DRigidBody::setGravity(const Vec3& acceleration) {
  BODY_SET(finite(acceleration), _btRigidBody->setGravity(toBt(acceleration)));
}
Vec3 Physics3DRigidBody::getGravity() const { BODY_GET(fromBt(_btRigidBody->getGravity()), Vec3::ZERO); }
// Bullet clamps both values to 0..1, so 1.5 reads back as 1.
void Physics3DRigidBody::setDamping(float lin_damping, float ang_damping) {
  BODY_SET(finite(lin_damping) && finite(ang_damping), _btRigidBody->setDamping(lin_damping, ang_damping));
}
float Physics3DRigidBody::getLinearDamping() const { BODY_GET(_btRigidBody->getLinearDamping(), 0.0f); }
float Physics3DRigidBody::getAngularDamping() const { BODY_GET(_btRigidBody->getAngularDamping(), 0.0f); }
// Unlike init, this derives no inertia from the shape. A zero component gives a zero inverse,
// which means no turning about that axis.
void Physics3DRigidBody::setMassProps(float mass, const Vec3& inertia) {
  BODY_SET(finite(mass) && finite(inertia), _btRigidBody->setMassProps(mass, toBt(inertia)));
}
// A mass of 4 answers 0.25; a static body answers 0, the same as an empty one.
float Physics3DRigidBody::getInvMass() const { BODY_GET(_btRigidBody->getInvMass(), 0.0f); }
Vec3 Physics3DRigidBody::getInvInertiaDiagLocal() const {
  BODY_GET(fromBt(_btRigidBody->getInvInertiaDiagLocal()), Vec3::ZERO);
}
void Physics3DRigidBody::setInvInertiaDiagLocal(const Vec3& diagInvInertia) {
  BODY_SET(finite(diagInvInertia), _btRigidBody->setInvInertiaDiagLocal(toBt(diagInvInertia)));
}
// Scales the effect of forces per axis: (1, 0, 1) keeps them from moving the body along y.
void Physics3DRigidBody::setLinearFactor(const Vec3& linearFactor) {
  BODY_SET(finite(linearFactor), _btRigidBody->setLinearFactor(toBt(linearFactor)));
}
Vec3 Physics3DRigidBody::getLinearFactor() const { BODY_GET(fromBt(_btRigidBody->getLinearFactor()), Vec3::ZERO); }
void Physics3DRigidBody::setAngularFactor(const Vec3& angFac) {
  BODY_SET(finite(angFac), _btRigidBody->setAngularFactor(toBt(angFac)));
}
void Physics3DRigidBody::setAngularFactor(float angFac) {
  BODY_SET(finite(angFac), _btRigidBody->setAngularFactor(angFac));
}
Vec3 Physics3DRigidBody::getAngularFactor() const { BODY_GET(fromBt(_btRigidBody->getAngularFactor()), Vec3::ZERO); }
Vec3 Physics3DRigidBody::getLinearVelocity() const {
  BODY_GET(fromBt(_btRigidBody->getLinearVelocity()), Vec3::ZERO);
}
void Physics3DRigidBody::setAngularVelocity(const Vec3& ang_vel) {
  BODY_SET(finite(ang_vel), _btRigidBody->setAngularVelocity(toBt(ang_vel)));
}
Vec3 Physics3DRigidBody::getAngularVelocity() const {
  BODY_GET(fromBt(_btRigidBody->getAngularVelocity()), Vec3::ZERO);
}
Vec3 Physics3DRigidBody::getTotalForce() const { BODY_GET(fromBt(_btRigidBody->getTotalForce()), Vec3::ZERO); }
Vec3 Physics3DRigidBody::getTotalTorque() const { BODY_GET(fromBt(_btRigidBody->getTotalTorque()), Vec3::ZERO); }
// Beyond what setWorldTransform does, Bullet also refreshes the world-space inertia tensor here.
void Physics3DRigidBody::setCenterOfMassTransform(const Mat4& xform) {
  BODY_SET(finite(xform), _btRigidBody->setCenterOfMassTransform(toBt(xform)));
}
Mat4 Physics3DRigidBody::getCenterOfMassTransform() const {
  BODY_GET(fromBt(_btRigidBody->getCenterOfMassTransform()), Mat4::IDENTITY);
}
// Activation is forced, so it reaches static and kinematic bodies too. Deactivation is only a
// request: Bullet ignores it on a body whose sleeping is disabled.
void Physics3DRigidBody::setActive(bool active) {
  BODY_SET(true, active ? _btRigidBody->activate(true) : _btRigidBody->setActivationState(WANTS_DEACTIVATION));
}
void Physics3DRigidBody::setKinematic(bool kinematic) {
  if (!_btRigidBody) return;
  int flags = _btRigidBody->getCollisionFlags();
  if (kinematic) {
    _btRigidBody->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
    // The caller moves a kinematic body, and Bullet must not let it fall asleep between those
    // moves.
    _btRigidBody->setActivationState(DISABLE_DEACTIVATION);
  } else {
    _btRigidBody->setCollisionFlags(flags & ~btCollisionObject::CF_KINEMATIC_OBJECT);
    // Has to be the forcing call: plain setActivationState is ignored while the state is
    // DISABLE_DEACTIVATION, which the branch above sets.
    _btRigidBody->forceActivationState(ACTIVE_TAG);
  }
}
bool Physics3DRigidBody::isKinematic() const { BODY_GET(_btRigidBody->isKinematicObject(), false); }
void Physics3DRigidBody::setRestitution(float rest) { BODY_SET(finite(rest), _btRigidBody->setRestitution(rest)); }
float Physics3DRigidBody::getRestitution() const { BODY_GET(_btRigidBody->getRestitution(), 0.0f); }
void Physics3DRigidBody::setFriction(float frict) { BODY_SET(finite(frict), _btRigidBody->setFriction(frict)); }
float Physics3DRigidBody::getFriction() const { BODY_GET(_btRigidBody->getFriction(), 0.0f); }
void Physics3DRigidBody::setRollingFriction(float frict) {
  BODY_SET(finite(frict), _btRigidBody->setRollingFriction(frict));
}
float Physics3DRigidBody::getRollingFriction() const { BODY_GET(_btRigidBody->getRollingFriction(), 0.0f); }
void Physics3DRigidBody::setHitFraction(float hitFraction) {
  BODY_SET(finite(hitFraction), _btRigidBody->setHitFraction(hitFraction));
}
float Physics3DRigidBody::getHitFraction() const { BODY_GET(_btRigidBody->getHitFraction(), 0.0f); }
// Bullet's continuous test applies when the motion in one step exceeds this threshold; 0 turns it
// off.
void Physics3DRigidBody::setCcdMotionThreshold(float ccdMotionThreshold) {
  BODY_SET(finite(ccdMotionThreshold), _btRigidBody->setCcdMotionThreshold(ccdMotionThreshold));
}
float Physics3DRigidBody::getCcdMotionThreshold() const { BODY_GET(_btRigidBody->getCcdMotionThreshold(), 0.0f); }
void Physics3DRigidBody::setCcdSweptSphereRadius(float radius) {
  BODY_SET(finite(radius), _btRigidBody->setCcdSweptSphereRadius(radius));
}
float Physics3DRigidBody::getCcdSweptSphereRadius() const {
  BODY_GET(_btRigidBody->getCcdSweptSphereRadius(), 0.0f);
}

#undef BODY_SET
#undef BODY_GET

// Adds to both lists or to neither. A constraint already listed is ignored, so one removal is
// enough to undo it.
void Physics3DRigidBody::addConstraint(Physics3DConstraint* constraint) {
  if (!constraint) return;
  if (std::find(_constraintList.begin(), _constraintList.end(), constraint) != _constraintList.end()) return;
  _constraintList.push_back(constraint);
  constraint->_listedBy.push_back(this);
}

// Null and unlisted pointers are not found and so are never dereferenced. Only the lists change
// here, not the joint's place in a world.
void Physics3DRigidBody::removeConstraint(Physics3DConstraint* constraint) {
  auto it = std::find(_constraintList.begin(), _constraintList.end(), constraint);
  if (it == _constraintList.end()) return;
  _constraintList.erase(it);
  auto& listed = constraint->_listedBy;
  listed.erase(std::remove(listed.begin(), listed.end(), this), listed.end());
}

// Later entries move down by one: after removing 0, the old 1 is the new 0. A loop that removes
// all should run from the end or keep removing 0.
void Physics3DRigidBody::removeConstraint(unsigned int idx) {
  if (idx < _constraintList.size()) removeConstraint(_constraintList[idx]);
}

Physics3DConstraint* Physics3DRigidBody::getConstraint(unsigned int idx) const {
  return idx < _constraintList.size() ? _constraintList[idx] : nullptr;
}

NS_CC_END
