/*
 * Wraps Bullet's joints in reference counted engine objects that tie one body to the world or two
 * bodies to each other. A create function checks its bodies, builds the Bullet joint inside
 * makeJoint and passes it to adopt, which stores it together with the bodies; from then on the
 * wrapper owns it. Each subclass stores only its own Bullet type, and the static casts behind the
 * accessors rely on that. A wrapper that has no Bullet joint can still be called: its setters do
 * nothing and its getters give zero, false or an identity matrix. Setters ignore a call that
 * carries a NaN scalar or vector, so the joint keeps its former values.
 */
#include "physics3d/CCPhysics3DConstraint.h"

#include <algorithm>
#include <new>

#include "CCPhysics3DBullet.h"
#include "physics3d/CCPhysics3DObject.h"

NS_CC_BEGIN

using physics3d::finite;
using physics3d::fromBt;
using physics3d::toBt;

namespace {

// A body a joint can use: one that is set up.
bool usable(Physics3DRigidBody* body) { return body && body->getRigidBody(); }

// Builds a joint of type T and lets make fill it in. The result is autoreleased, so a caller that
// keeps it must retain it; null means that make refused its arguments or the wrapper had no
// memory. An exception from Bullet's allocation passes on to the caller.
template <class T, class Make>
T* makeJoint(Make make) {
  auto* joint = new (std::nothrow) T();
  // Declared outside the try block because the choice between keeping and deleting the joint is
  // made after it.
  bool made = false;
  try {
    // The test for null comes first, as make uses the joint without checking it.
    made = joint && make(joint);
  } catch (...) {
    delete joint;  // Bullet had no memory for it: the caller reports that
    throw;
  }
  // Only a finished joint goes to the autorelease pool. One that failed is in no pool yet and has
  // no other holder, so it is deleted directly below.
  if (made) {
    joint->autorelease();
    return joint;
  }
  delete joint;
  return nullptr;
}

}  // namespace

// Bodies keep plain pointers to their joints, so each body in _listedBy has to drop this one
// before the memory goes.
Physics3DConstraint::~Physics3DConstraint() {
  // A world retains its joints: none holds this one now. Bodies that list
  // it forget it.
  for (Physics3DRigidBody* body : _listedBy) {
    auto& list = body->_constraintList;
    // Takes out every entry for this joint and keeps the order of the others: a list of this, x,
    // this becomes just x.
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
  }
  // The Bullet joint refers to the Bullet bodies, so it is deleted before the wrapper lets go of
  // the body objects that own them.
  delete _constraint;
  _bodyA.reset();
  _bodyB.reset();
}

// Takes over the Bullet joint, which the destructor deletes. It overwrites _constraint without
// freeing it, so it may only be called on a wrapper that has none: init tests for that, and the
// create functions pass a new wrapper. bodyB is null for a joint with a single body.
void Physics3DConstraint::adopt(btTypedConstraint* constraint, Physics3DRigidBody* bodyA, Physics3DRigidBody* bodyB) {
  _constraint = constraint;
  _bodyA = bodyA;
  _bodyB = bodyB;
}

float Physics3DConstraint::getBreakingImpulse() const {
  return _constraint ? _constraint->getBreakingImpulseThreshold() : 0.0f;
}
// Only NaN is refused here, while the other float setters refuse infinity too: an infinite
// threshold is a meaningful value, a joint that no finite impulse breaks.
void Physics3DConstraint::setBreakingImpulse(float impulse) {
  if (_constraint && !std::isnan(impulse)) _constraint->setBreakingImpulseThreshold(impulse);
}
bool Physics3DConstraint::isEnabled() const { return _constraint && _constraint->isEnabled(); }
void Physics3DConstraint::setEnabled(bool enabled) {
  if (_constraint) _constraint->setEnabled(enabled);
}
// Bullet's own default is -1, which means the solver's usual count, so 0 here can come from a
// wrapper without a joint.
int Physics3DConstraint::getOverrideNumSolverIterations() const {
  return _constraint ? _constraint->getOverrideNumSolverIterations() : 0;
}
// Clamps the count to the range -1 to 1024: 5000 becomes 1024 and -7 becomes -1, which hands the
// choice back to the solver.
void Physics3DConstraint::setOverrideNumSolverIterations(int overideNumIterations) {
  // Each step would run the solver that many times.
  if (_constraint) _constraint->setOverrideNumSolverIterations(std::min(std::max(overideNumIterations, -1), 1024));
}

// ---------------------------------------------------------------------------
// Point to point.

#define JOINT(T) static_cast<T*>(_constraint)

// Ties a single body to the world. All checks are in init, so a null or unprepared body or a
// non-finite pivot makes this return null.
Physics3DPointToPointConstraint* Physics3DPointToPointConstraint::create(Physics3DRigidBody* rbA,
                                                                         const Vec3& pivotPointInA) {
  return makeJoint<Physics3DPointToPointConstraint>(
      [&](Physics3DPointToPointConstraint* j) { return j->init(rbA, pivotPointInA); });
}

Physics3DPointToPointConstraint* Physics3DPointToPointConstraint::create(Physics3DRigidBody* rbA,
                                                                         Physics3DRigidBody* rbB,
                                                                         const Vec3& pivotPointInA,
                                                                         const Vec3& pivotPointInB) {
  return makeJoint<Physics3DPointToPointConstraint>(
      [&](Physics3DPointToPointConstraint* j) { return j->init(rbA, rbB, pivotPointInA, pivotPointInB); });
}

// The pivot is in the body's own space. Bullet takes the world point where it lies at this moment
// as the fixed end, so the body must be in place first: an unrotated body at (0, 5, 0) with pivot
// (0, 1, 0) hangs from (0, 6, 0).
bool Physics3DPointToPointConstraint::init(Physics3DRigidBody* rbA, const Vec3& pivotPointInA) {
  // A second init fails and leaves the first joint as it was; without this test adopt would lose
  // the old Bullet joint.
  if (_constraint || !usable(rbA) || !finite(pivotPointInA)) return false;
  auto* joint = new btPoint2PointConstraint(*rbA->getRigidBody(), toBt(pivotPointInA));
  if (!joint) return false;
  adopt(joint, rbA, nullptr);
  return true;
}

// Each pivot is in the space of its own body. The solver pulls the two points together, so pivots
// that lie apart in the world at creation make the bodies move towards each other.
bool Physics3DPointToPointConstraint::init(Physics3DRigidBody* rbA, Physics3DRigidBody* rbB, const Vec3& pivotPointInA,
                                           const Vec3& pivotPointInB) {
  if (_constraint || !usable(rbA) || !usable(rbB) || !finite(pivotPointInA) || !finite(pivotPointInB)) return false;
  auto* joint = new
      btPoint2PointConstraint(*rbA->getRigidBody(), *rbB->getRigidBody(), toBt(pivotPointInA), toBt(pivotPointInB));
  if (!joint) return false;
  adopt(joint, rbA, rbB);
  return true;
}

void Physics3DPointToPointConstraint::setPivotPointInA(const Vec3& pivotA) {
  if (_constraint && finite(pivotA)) JOINT(btPoint2PointConstraint)->setPivotA(toBt(pivotA));
}
// For a joint with one body this pivot is a point in world space, because Bullet's fixed body
// takes the place of B.
void Physics3DPointToPointConstraint::setPivotPointInB(const Vec3& pivotB) {
  if (_constraint && finite(pivotB)) JOINT(btPoint2PointConstraint)->setPivotB(toBt(pivotB));
}
Vec3 Physics3DPointToPointConstraint::getPivotPointInA() const {
  return _constraint ? fromBt(JOINT(btPoint2PointConstraint)->getPivotInA()) : Vec3::ZERO;
}
// With one body this gives the world point that was worked out at creation, or the last one set.
Vec3 Physics3DPointToPointConstraint::getPivotPointInB() const {
  return _constraint ? fromBt(JOINT(btPoint2PointConstraint)->getPivotInB()) : Vec3::ZERO;
}

// ---------------------------------------------------------------------------
// Hinge: turns about its frame's z.

Physics3DHingeConstraint* Physics3DHingeConstraint::create(Physics3DRigidBody* rbA, const Mat4& rbAFrame,
                                                           bool useReferenceFrameA) {
  // The body is tested before makeJoint because the lambda dereferences its Bullet body at once.
  // The frame needs no test: toBt drops its scale and turns a non-finite matrix into the identity.
  if (!usable(rbA)) return nullptr;
  return makeJoint<Physics3DHingeConstraint>([&](Physics3DHingeConstraint* j) {
    auto* bt = new btHingeConstraint(*rbA->getRigidBody(), toBt(rbAFrame), useReferenceFrameA);
    // The wrapper is new here, so adopt cannot overwrite another joint.
    if (bt) j->adopt(bt, rbA, nullptr);
    return bt != nullptr;
  });
}

Physics3DHingeConstraint* Physics3DHingeConstraint::create(Physics3DRigidBody* rbA, const Vec3& pivotInA,
                                                           const Vec3& axisInA, bool useReferenceFrameA) {
  // Unlike a matrix, a vector goes through toBt unchanged, so non-finite values have to be stopped
  // here.
  if (!usable(rbA) || !finite(pivotInA) || !finite(axisInA)) return nullptr;
  return makeJoint<Physics3DHingeConstraint>([&](Physics3DHingeConstraint* j) {
    auto* bt = new
        btHingeConstraint(*rbA->getRigidBody(), toBt(pivotInA), toBt(axisInA), useReferenceFrameA);
    if (bt) j->adopt(bt, rbA, nullptr);
    return bt != nullptr;
  });
}

Physics3DHingeConstraint* Physics3DHingeConstraint::create(Physics3DRigidBody* rbA, Physics3DRigidBody* rbB,
                                                           const Vec3& pivotInA, const Vec3& pivotInB,
                                                           const Vec3& axisInA, const Vec3& axisInB,
                                                           bool useReferenceFrameA) {
  // Both pivots and both axes are given in the space of their own body, and one bad value among
  // them refuses the whole joint.
  if (!usable(rbA) || !usable(rbB) || !finite(pivotInA) || !finite(pivotInB) || !finite(axisInA) || !finite(axisInB))
    return nullptr;
  return makeJoint<Physics3DHingeConstraint>([&](Physics3DHingeConstraint* j) {
    btVector3 axisA = toBt(axisInA), axisB = toBt(axisInB);
    auto* bt = new btHingeConstraint(*rbA->getRigidBody(), *rbB->getRigidBody(), toBt(pivotInA),
                                                    toBt(pivotInB), axisA, axisB, useReferenceFrameA);
    if (bt) j->adopt(bt, rbA, rbB);
    return bt != nullptr;
  });
}

Physics3DHingeConstraint* Physics3DHingeConstraint::create(Physics3DRigidBody* rbA, Physics3DRigidBody* rbB,
                                                           const Mat4& rbAFrame, const Mat4& rbBFrame,
                                                           bool useReferenceFrameA) {
  // The frames are in the space of their own bodies. A frame with scale 2 gives the same hinge as
  // one without, since toBt keeps only rotation and translation.
  if (!usable(rbA) || !usable(rbB)) return nullptr;
  return makeJoint<Physics3DHingeConstraint>([&](Physics3DHingeConstraint* j) {
    auto* bt = new btHingeConstraint(*rbA->getRigidBody(), *rbB->getRigidBody(), toBt(rbAFrame),
                                                    toBt(rbBFrame), useReferenceFrameA);
    if (bt) j->adopt(bt, rbA, rbB);
    return bt != nullptr;
  });
}

#define HINGE JOINT(btHingeConstraint)
// Forms the whole body of a getter, the return included. The expression is evaluated only if there
// is a Bullet joint, so it may dereference HINGE freely.
#define HINGE_GET(expr, empty) return _constraint ? (expr) : (empty)

// Bullet returns the same frame here as for getAFrame; the B side likewise matches getBFrame.
Mat4 Physics3DHingeConstraint::getFrameOffsetA() const { HINGE_GET(fromBt(HINGE->getFrameOffsetA()), Mat4::IDENTITY); }
Mat4 Physics3DHingeConstraint::getFrameOffsetB() const { HINGE_GET(fromBt(HINGE->getFrameOffsetB()), Mat4::IDENTITY); }
// A non-finite matrix is not ignored as a bad vector would be: toBt turns it into the identity,
// which then replaces the old frame.
void Physics3DHingeConstraint::setFrames(const Mat4& frameA, const Mat4& frameB) {
  if (_constraint) HINGE->setFrames(toBt(frameA), toBt(frameB));
}
void Physics3DHingeConstraint::setAngularOnly(bool angularOnly) {
  if (_constraint) HINGE->setAngularOnly(angularOnly);
}
// One non-finite number drops the whole call, the on or off switch included. enableMotor changes
// the switch alone and keeps the stored velocity and impulse.
void Physics3DHingeConstraint::enableAngularMotor(bool enableMotor, float targetVelocity, float maxMotorImpulse) {
  if (_constraint && finite(targetVelocity) && finite(maxMotorImpulse))
    HINGE->enableAngularMotor(enableMotor, targetVelocity, maxMotorImpulse);
}
void Physics3DHingeConstraint::enableMotor(bool enableMotor) {
  if (_constraint) HINGE->enableMotor(enableMotor);
}
void Physics3DHingeConstraint::setMaxMotorImpulse(float maxMotorImpulse) {
  if (_constraint && finite(maxMotorImpulse)) HINGE->setMaxMotorImpulse(maxMotorImpulse);
}
// The target is the rotation of A as seen from B. It is normalized first, so (0, 0, 0, 2) counts
// as (0, 0, 0, 1), and a zero or non-finite quaternion aims at the identity.
void Physics3DHingeConstraint::setMotorTarget(const Quaternion& qAinB, float dt) {
  if (!_constraint || !finite(dt) || dt <= 0.0f) return;
  const Quaternion q = physics3d::unitRotation(qAinB);
  HINGE->setMotorTarget(btQuaternion(q.x, q.y, q.z, q.w), dt);
}
// Sets the motor's velocity once, from the angle at the time of the call: at 0.2 rad with a target
// of 0.5 and dt 0.1 it becomes 3 rad/s. To follow a target, call it again before each step. The
// motor itself must be enabled separately.
void Physics3DHingeConstraint::setMotorTarget(float targetAngle, float dt) {
  // Bullet divides by the time step.
  if (_constraint && finite(targetAngle) && finite(dt) && dt > 0.0f) HINGE->setMotorTarget(targetAngle, dt);
}
// Angles are in radians. A low above the high, such as 1 and -1, leaves the hinge free, and equal
// values hold it at that angle, so the order of the two is not checked.
void Physics3DHingeConstraint::setLimit(float low, float high, float _softness, float _biasFactor,
                                        float _relaxationFactor) {
  if (_constraint && finite(low) && finite(high) && finite(_softness) && finite(_biasFactor) &&
      finite(_relaxationFactor))
    HINGE->setLimit(low, high, _softness, _biasFactor, _relaxationFactor);
}
void Physics3DHingeConstraint::setAxis(const Vec3& axisInA) {
  // Bullet normalizes the axis: a zero one has no direction.
  if (!_constraint || !finite(axisInA) || axisInA.length() < 1e-6f) return;
  // Bullet takes the axis by non-const reference, so it needs a named copy and not a temporary.
  btVector3 axis = toBt(axisInA);
  HINGE->setAxis(axis);
}
float Physics3DHingeConstraint::getLowerLimit() const { HINGE_GET(HINGE->getLowerLimit(), 0.0f); }
float Physics3DHingeConstraint::getUpperLimit() const { HINGE_GET(HINGE->getUpperLimit(), 0.0f); }
float Physics3DHingeConstraint::getHingeAngle() const { HINGE_GET(HINGE->getHingeAngle(), 0.0f); }
// Gives the angle the hinge would have with the bodies at these world transforms; the version
// without arguments uses where the bodies are now.
float Physics3DHingeConstraint::getHingeAngle(const Mat4& transA, const Mat4& transB) {
  HINGE_GET(HINGE->getHingeAngle(toBt(transA), toBt(transB)), 0.0f);
}
Mat4 Physics3DHingeConstraint::getAFrame() const { HINGE_GET(fromBt(HINGE->getAFrame()), Mat4::IDENTITY); }
Mat4 Physics3DHingeConstraint::getBFrame() const { HINGE_GET(fromBt(HINGE->getBFrame()), Mat4::IDENTITY); }
bool Physics3DHingeConstraint::getAngularOnly() const { HINGE_GET(HINGE->getAngularOnly(), false); }
bool Physics3DHingeConstraint::getEnableAngularMotor() const { HINGE_GET(HINGE->getEnableAngularMotor(), false); }
float Physics3DHingeConstraint::getMotorTargetVelosity() const { HINGE_GET(HINGE->getMotorTargetVelocity(), 0.0f); }
float Physics3DHingeConstraint::getMaxMotorImpulse() const { HINGE_GET(HINGE->getMaxMotorImpulse(), 0.0f); }
bool Physics3DHingeConstraint::getUseFrameOffset() const { HINGE_GET(HINGE->getUseFrameOffset(), false); }
void Physics3DHingeConstraint::setUseFrameOffset(bool frameOffsetOnOff) {
  if (_constraint) HINGE->setUseFrameOffset(frameOffsetOnOff);
}

// ---------------------------------------------------------------------------
// Slider: slides along its frame's x.

Physics3DSliderConstraint* Physics3DSliderConstraint::create(Physics3DRigidBody* rbA, Physics3DRigidBody* rbB,
                                                             const Mat4& frameInA, const Mat4& frameInB,
                                                             bool useLinearReferenceFrameA) {
  // A slider needs two bodies here; to slide against the world, the other one can be a static
  // body.
  if (!usable(rbA) || !usable(rbB)) return nullptr;
  return makeJoint<Physics3DSliderConstraint>([&](Physics3DSliderConstraint* j) {
    auto* bt = new btSliderConstraint(*rbA->getRigidBody(), *rbB->getRigidBody(), toBt(frameInA),
                                                     toBt(frameInB), useLinearReferenceFrameA);
    if (bt) j->adopt(bt, rbA, rbB);
    return bt != nullptr;
  });
}

#define SLIDER JOINT(btSliderConstraint)
// Writes a getter and a setter that forward to Bullet's methods of the same name.
// SLIDER_FLOAT(LowerLinLimit) defines getLowerLinLimit and setLowerLinLimit, so the name must
// match Bullet's spelling exactly or the build fails.
#define SLIDER_FLOAT(Name)                                                                             \
  float Physics3DSliderConstraint::get##Name() const { return _constraint ? SLIDER->get##Name() : 0.0f; } \
  void Physics3DSliderConstraint::set##Name(float value) {                                             \
    if (_constraint && finite(value)) SLIDER->set##Name(value);                                        \
  }
// The same pair for a switch; a bool has no non-finite value to refuse.
#define SLIDER_BOOL(Name)                                                                               \
  bool Physics3DSliderConstraint::get##Name() const { return _constraint && SLIDER->get##Name(); }      \
  void Physics3DSliderConstraint::set##Name(bool value) {                                               \
    if (_constraint) SLIDER->set##Name(value);                                                          \
  }

// Lower and upper limits are set one at a time and never compared. Bullet leaves an axis free
// while its lower limit is above its upper one, for example 1 and -1, so set both before the next
// step.
SLIDER_FLOAT(LowerLinLimit)
SLIDER_FLOAT(UpperLinLimit)
SLIDER_FLOAT(LowerAngLimit)
SLIDER_FLOAT(UpperAngLimit)
SLIDER_FLOAT(SoftnessDirLin)
SLIDER_FLOAT(RestitutionDirLin)
SLIDER_FLOAT(DampingDirLin)
SLIDER_FLOAT(SoftnessDirAng)
SLIDER_FLOAT(RestitutionDirAng)
SLIDER_FLOAT(DampingDirAng)
SLIDER_FLOAT(SoftnessLimLin)
SLIDER_FLOAT(RestitutionLimLin)
SLIDER_FLOAT(DampingLimLin)
SLIDER_FLOAT(SoftnessLimAng)
SLIDER_FLOAT(RestitutionLimAng)
SLIDER_FLOAT(DampingLimAng)
SLIDER_FLOAT(SoftnessOrthoLin)
SLIDER_FLOAT(RestitutionOrthoLin)
SLIDER_FLOAT(DampingOrthoLin)
SLIDER_FLOAT(SoftnessOrthoAng)
SLIDER_FLOAT(RestitutionOrthoAng)
SLIDER_FLOAT(DampingOrthoAng)
SLIDER_FLOAT(TargetLinMotorVelocity)
SLIDER_FLOAT(MaxLinMotorForce)
SLIDER_FLOAT(TargetAngMotorVelocity)
SLIDER_FLOAT(MaxAngMotorForce)
SLIDER_BOOL(PoweredLinMotor)
SLIDER_BOOL(PoweredAngMotor)
SLIDER_BOOL(UseFrameOffset)

Mat4 Physics3DSliderConstraint::getFrameOffsetA() const {
  return _constraint ? fromBt(SLIDER->getFrameOffsetA()) : Mat4::IDENTITY;
}
Mat4 Physics3DSliderConstraint::getFrameOffsetB() const {
  return _constraint ? fromBt(SLIDER->getFrameOffsetB()) : Mat4::IDENTITY;
}
bool Physics3DSliderConstraint::getUseLinearReferenceFrameA() const {
  return _constraint && SLIDER->getUseLinearReferenceFrameA();
}
// Bullet stores this position, and the angular one below, while it prepares a step. After a body
// is moved by hand they show the old value until the world steps again.
float Physics3DSliderConstraint::getLinearPos() const { return _constraint ? SLIDER->getLinearPos() : 0.0f; }
float Physics3DSliderConstraint::getAngularPos() const { return _constraint ? SLIDER->getAngularPos() : 0.0f; }
// Both frames are replaced together; to change one, pass the other back from its getter.
void Physics3DSliderConstraint::setFrames(const Mat4& frameA, const Mat4& frameB) {
  if (_constraint) SLIDER->setFrames(toBt(frameA), toBt(frameB));
}

// ---------------------------------------------------------------------------
// Cone twist.

Physics3DConeTwistConstraint* Physics3DConeTwistConstraint::create(Physics3DRigidBody* rbA, const Mat4& frameA) {
  if (!usable(rbA)) return nullptr;
  return makeJoint<Physics3DConeTwistConstraint>([&](Physics3DConeTwistConstraint* j) {
    auto* bt = new btConeTwistConstraint(*rbA->getRigidBody(), toBt(frameA));
    if (bt) j->adopt(bt, rbA, nullptr);
    return bt != nullptr;
  });
}

Physics3DConeTwistConstraint* Physics3DConeTwistConstraint::create(Physics3DRigidBody* rbA, Physics3DRigidBody* rbB,
                                                                   const Mat4& frameA, const Mat4& frameB) {
  if (!usable(rbA) || !usable(rbB)) return nullptr;
  return makeJoint<Physics3DConeTwistConstraint>([&](Physics3DConeTwistConstraint* j) {
    auto* bt = new
        btConeTwistConstraint(*rbA->getRigidBody(), *rbB->getRigidBody(), toBt(frameA), toBt(frameB));
    if (bt) j->adopt(bt, rbA, rbB);
    return bt != nullptr;
  });
}

#define CONE JOINT(btConeTwistConstraint)

// Spans are in radians and count from the middle to either side: a twistSpan of 0.5 allows twists
// from -0.5 to 0.5. All six numbers must be finite or none is applied.
void Physics3DConeTwistConstraint::setLimit(float swingSpan1, float swingSpan2, float twistSpan, float softness,
                                            float biasFactor, float relaxationFactor) {
  if (_constraint && finite(swingSpan1) && finite(swingSpan2) && finite(twistSpan) && finite(softness) &&
      finite(biasFactor) && finite(relaxationFactor))
    CONE->setLimit(swingSpan1, swingSpan2, twistSpan, softness, biasFactor, relaxationFactor);
}
Mat4 Physics3DConeTwistConstraint::getAFrame() const { return _constraint ? fromBt(CONE->getAFrame()) : Mat4::IDENTITY; }
Mat4 Physics3DConeTwistConstraint::getBFrame() const { return _constraint ? fromBt(CONE->getBFrame()) : Mat4::IDENTITY; }
float Physics3DConeTwistConstraint::getSwingSpan1() const { return _constraint ? CONE->getSwingSpan1() : 0.0f; }
float Physics3DConeTwistConstraint::getSwingSpan2() const { return _constraint ? CONE->getSwingSpan2() : 0.0f; }
float Physics3DConeTwistConstraint::getTwistSpan() const { return _constraint ? CONE->getTwistSpan() : 0.0f; }
// Read from what Bullet last worked out for the joint, not computed from the bodies at the time of
// the call.
float Physics3DConeTwistConstraint::getTwistAngle() const { return _constraint ? CONE->getTwistAngle() : 0.0f; }
void Physics3DConeTwistConstraint::setDamping(float damping) {
  if (_constraint && finite(damping)) CONE->setDamping(damping);
}
void Physics3DConeTwistConstraint::enableMotor(bool b) {
  if (_constraint) CONE->enableMotor(b);
}
void Physics3DConeTwistConstraint::setMaxMotorImpulse(float maxMotorImpulse) {
  if (_constraint && finite(maxMotorImpulse)) CONE->setMaxMotorImpulse(maxMotorImpulse);
}
// Bullet keeps one value for this and setMaxMotorImpulse, along with a flag for how to read it, so
// the later of the two calls decides.
void Physics3DConeTwistConstraint::setMaxMotorImpulseNormalized(float maxMotorImpulse) {
  if (_constraint && finite(maxMotorImpulse)) CONE->setMaxMotorImpulseNormalized(maxMotorImpulse);
}
float Physics3DConeTwistConstraint::getFixThresh() const { return _constraint ? CONE->getFixThresh() : 0.0f; }
// Bullet treats a swing span below this threshold as too small for a cone and holds that axis
// fixed: with a threshold of 0.05, a span of 0.03 does not swing.
void Physics3DConeTwistConstraint::setFixThresh(float fixThresh) {
  if (_constraint && finite(fixThresh)) CONE->setFixThresh(fixThresh);
}
// fAngleInRadians runs around the rim of the swing limit, and fLength is the distance from the
// joint's pivot. The result is in the joint's own space, not the world's.
Vec3 Physics3DConeTwistConstraint::GetPointForAngle(float fAngleInRadians, float fLength) const {
  return _constraint ? fromBt(CONE->GetPointForAngle(fAngleInRadians, fLength)) : Vec3::ZERO;
}
void Physics3DConeTwistConstraint::setFrames(const Mat4& frameA, const Mat4& frameB) {
  if (_constraint) CONE->setFrames(toBt(frameA), toBt(frameB));
}
Mat4 Physics3DConeTwistConstraint::getFrameOffsetA() const {
  return _constraint ? fromBt(CONE->getFrameOffsetA()) : Mat4::IDENTITY;
}
Mat4 Physics3DConeTwistConstraint::getFrameOffsetB() const {
  return _constraint ? fromBt(CONE->getFrameOffsetB()) : Mat4::IDENTITY;
}

// ---------------------------------------------------------------------------
// Six degrees of freedom: linear axes locked and angular ones free until
// limits say otherwise.

Physics3D6DofConstraint* Physics3D6DofConstraint::create(Physics3DRigidBody* rbA, Physics3DRigidBody* rbB,
                                                         const Mat4& frameInA, const Mat4& frameInB,
                                                         bool useLinearReferenceFrameA) {
  if (!usable(rbA) || !usable(rbB)) return nullptr;
  return makeJoint<Physics3D6DofConstraint>([&](Physics3D6DofConstraint* j) {
    auto* bt = new btGeneric6DofConstraint(*rbA->getRigidBody(), *rbB->getRigidBody(), toBt(frameInA),
                                                          toBt(frameInB), useLinearReferenceFrameA);
    if (bt) j->adopt(bt, rbA, rbB);
    return bt != nullptr;
  });
}

// Bullet places the fixed end where the frame lies in the world at this moment, so the joint
// starts with no offset, and the body should be in place before the call.
Physics3D6DofConstraint* Physics3D6DofConstraint::create(Physics3DRigidBody* rbB, const Mat4& frameInB,
                                                         bool useLinearReferenceFrameB) {
  if (!usable(rbB)) return nullptr;
  return makeJoint<Physics3D6DofConstraint>([&](Physics3D6DofConstraint* j) {
    auto* bt =
        new btGeneric6DofConstraint(*rbB->getRigidBody(), toBt(frameInB), useLinearReferenceFrameB);
    // Bullet ties the one body to its fixed body; the joint reports it as its first.
    if (bt) j->adopt(bt, rbB, nullptr);
    return bt != nullptr;
  });
}

#define DOF JOINT(btGeneric6DofConstraint)

// A limit that Bullet hands out through an out parameter.
Vec3 Physics3D6DofConstraint::dofLimit(void (btGeneric6DofConstraint::*getter)(btVector3&) const) const {
  // Serves the four limit getters, which differ only in the Bullet method they pass.
  if (!_constraint) return Vec3::ZERO;
  // Left unset because the getter below writes all of its components.
  btVector3 v;
  (DOF->*getter)(v);
  return fromBt(v);
}

// Each axis is judged by its pair of limits: lower above upper is free, equal is locked, lower
// below upper is a range. Lower (-1, 0, 1) with upper (1, 0, -1) lets x slide between -1 and 1,
// locks y and frees z.
void Physics3D6DofConstraint::setLinearLowerLimit(const Vec3& linearLower) {
  if (_constraint && finite(linearLower)) DOF->setLinearLowerLimit(toBt(linearLower));
}
Vec3 Physics3D6DofConstraint::getLinearLowerLimit() const { return dofLimit(&btGeneric6DofConstraint::getLinearLowerLimit); }
void Physics3D6DofConstraint::setLinearUpperLimit(const Vec3& linearUpper) {
  if (_constraint && finite(linearUpper)) DOF->setLinearUpperLimit(toBt(linearUpper));
}
Vec3 Physics3D6DofConstraint::getLinearUpperLimit() const { return dofLimit(&btGeneric6DofConstraint::getLinearUpperLimit); }
// Angles are in radians, and Bullet wraps them into the range from -pi to pi: 4.0 is stored as
// about -2.283, and the getter returns that value.
void Physics3D6DofConstraint::setAngularLowerLimit(const Vec3& angularLower) {
  if (_constraint && finite(angularLower)) DOF->setAngularLowerLimit(toBt(angularLower));
}
Vec3 Physics3D6DofConstraint::getAngularLowerLimit() const { return dofLimit(&btGeneric6DofConstraint::getAngularLowerLimit); }
void Physics3D6DofConstraint::setAngularUpperLimit(const Vec3& angularUpper) {
  if (_constraint && finite(angularUpper)) DOF->setAngularUpperLimit(toBt(angularUpper));
}
Vec3 Physics3D6DofConstraint::getAngularUpperLimit() const { return dofLimit(&btGeneric6DofConstraint::getAngularUpperLimit); }
// Indices 0 to 2 are the linear axes and 3 to 5 the angular ones. Bullet uses the index to reach
// into its arrays, so others, such as -1 or 6, give false here. A locked axis counts as limited.
bool Physics3D6DofConstraint::isLimited(int limitIndex) const {
  return _constraint && limitIndex >= 0 && limitIndex < 6 && DOF->isLimited(limitIndex);
}
bool Physics3D6DofConstraint::getUseFrameOffset() const { return _constraint && DOF->getUseFrameOffset(); }
void Physics3D6DofConstraint::setUseFrameOffset(bool frameOffsetOnOff) {
  if (_constraint) DOF->setUseFrameOffset(frameOffsetOnOff);
}

NS_CC_END

#undef JOINT
#undef HINGE
#undef HINGE_GET
#undef SLIDER
#undef SLIDER_FLOAT
#undef SLIDER_BOOL
#undef CONE
#undef DOF
