/*
 * Wraps five of Bullet's joint types in reference-counted objects. The base class keeps the Bullet
 * joint, the bodies it ties and the record of who refers to it; each subclass adds the frames,
 * limits and motors of one joint type. A joint starts empty and becomes usable when adopt hands
 * the base a Bullet joint with its bodies. Physics3DRigidBody and Physics3DWorld are friends and
 * share the private bookkeeping, so a change to the lists or to the world fields has to be made on
 * both sides.
 */
#pragma once
// Joints of the 3D physics over Bullet's constraints. A joint made by a
// create function retains its bodies for its whole life; one-body forms tie
// the body to Bullet's fixed body (getBodyB is null). A joint made with the
// default constructor is empty: getters answer zeros, the identity, false or
// null, setters do nothing, worlds ignore it.
#include <vector>

#include "base/CCHeld.h"
#include "base/CCRef.h"
#include "math/Mat4.h"
#include "math/Quaternion.h"
#include "math/Vec3.h"

// Bullet's types are only declared, which is enough while they appear as pointers, references and
// in a member pointer type; includers need no Bullet header.
class btGeneric6DofConstraint;
class btVector3;
class btTypedConstraint;

NS_CC_BEGIN

class Physics3DRigidBody;
class Physics3DWorld;

class Physics3DConstraint : public Ref {
 public:
  // Each subclass's default constructor passes its own value, so even an empty joint reports its
  // type.
  enum class ConstraintType { UNKNOWN = 0, POINT_TO_POINT, HINGE, SLIDER, CONE_TWIST, SIX_DOF };

  // Bullet disables a joint when the impulse applied in a solve reaches this threshold, so
  // isEnabled can turn false without a call to setEnabled.
  float getBreakingImpulse() const;
  void setBreakingImpulse(float impulse);
  bool isEnabled() const;
  void setEnabled(bool enabled);
  Physics3DRigidBody* getBodyA() const { return _bodyA; }
  Physics3DRigidBody* getBodyB() const { return _bodyB; }
  ConstraintType getConstraintType() const { return _type; }
  // Kept in the wrapper, not in Bullet's joint, so unlike the other setters it also works on an
  // empty joint. There is one slot: a second call replaces the first pointer.
  void setUserData(void* userData) { _userData = userData; }
  void* getUserData() const { return _userData; }
  int getOverrideNumSolverIterations() const;
  // Taken between -1 (the world's count) and 1024 iterations.
  void setOverrideNumSolverIterations(int overideNumIterations);
  btTypedConstraint* getbtContraint() const { return _constraint; }

  // The world that holds the joint (weak), and whether Bullet's world has it.
  Physics3DWorld* getPhysicsWorld() const { return _world; }

 protected:
  explicit Physics3DConstraint(ConstraintType type) : _type(type) {}
  // Protected here, so outside code cannot delete a joint through a base pointer; references are
  // dropped with release.
  ~Physics3DConstraint() override;
  // Takes over a Bullet joint and retains the bodies (B may be null).
  void adopt(btTypedConstraint* constraint, Physics3DRigidBody* bodyA, Physics3DRigidBody* bodyB);

  // Null marks the joint as empty, so code must check it before calling into Bullet.
  btTypedConstraint* _constraint = nullptr;
  // Bullet's joint refers to its rigid bodies without owning them, so both are retained here.
  // Members are destroyed after the destructor's body has run, which leaves that body time to deal
  // with the Bullet joint while the bodies still exist.
  Held<Physics3DRigidBody> _bodyA{this};
  Held<Physics3DRigidBody> _bodyB{this};
  ConstraintType _type;
  void* _userData = nullptr;

 private:
  friend class Physics3DRigidBody;
  friend class Physics3DWorld;
  Physics3DWorld* _world = nullptr;
  // Separate from _world, so a joint can be recorded as held by a world while Bullet's world does
  // not have it.
  bool _inBullet = false;
  // Starts true, whereas Bullet's addConstraint lets the joined bodies collide unless told
  // otherwise. No method declared in this class changes it.
  bool _disableCollisions = true;
  // The reverse of Physics3DRigidBody's _constraintList; both are raw pointers, so an entry left
  // on one side would dangle. It is not derived from _bodyA and _bodyB, because a body's
  // addConstraint accepts any joint.
  std::vector<Physics3DRigidBody*> _listedBy;  // bodies whose lists hold this joint
};

// Holds a point of body A on a point of body B and leaves rotation free.
class Physics3DPointToPointConstraint : public Physics3DConstraint {
 public:
  // The pivot is in the body's local space, and Bullet fixes the anchor where that point is at
  // creation, so place the body first. An unrotated body at (0,5,0) with pivot (0,1,0) hangs from
  // (0,6,0).
  static Physics3DPointToPointConstraint* create(Physics3DRigidBody* rbA, const Vec3& pivotPointInA);
  static Physics3DPointToPointConstraint* create(Physics3DRigidBody* rbA, Physics3DRigidBody* rbB,
                                                 const Vec3& pivotPointInA, const Vec3& pivotPointInB);
  Physics3DPointToPointConstraint() : Physics3DConstraint(ConstraintType::POINT_TO_POINT) {}
  // Sets up an empty joint; false for a null or empty body or a joint set up already.
  bool init(Physics3DRigidBody* rbA, const Vec3& pivotPointInA);
  bool init(Physics3DRigidBody* rbA, Physics3DRigidBody* rbB, const Vec3& pivotPointInA, const Vec3& pivotPointInB);
  void setPivotPointInA(const Vec3& pivotA);
  void setPivotPointInB(const Vec3& pivotB);
  Vec3 getPivotPointInA() const;
  Vec3 getPivotPointInB() const;
};

// Leaves one rotation free, about the z axis of the joint frames. Angles are in radians.
class Physics3DHingeConstraint : public Physics3DConstraint {
 public:
  // With useReferenceFrameA true, Bullet reports the hinge angle with the opposite sign: 0.5
  // becomes -0.5.
  static Physics3DHingeConstraint* create(Physics3DRigidBody* rbA, const Mat4& rbAFrame, bool useReferenceFrameA = false);
  static Physics3DHingeConstraint* create(Physics3DRigidBody* rbA, const Vec3& pivotInA, const Vec3& axisInA,
                                          bool useReferenceFrameA = false);
  static Physics3DHingeConstraint* create(Physics3DRigidBody* rbA, Physics3DRigidBody* rbB, const Vec3& pivotInA,
                                          const Vec3& pivotInB, const Vec3& axisInA, const Vec3& axisInB,
                                          bool useReferenceFrameA = false);
  static Physics3DHingeConstraint* create(Physics3DRigidBody* rbA, Physics3DRigidBody* rbB, const Mat4& rbAFrame,
                                          const Mat4& rbBFrame, bool useReferenceFrameA = false);
  // No init is declared for this type, so a hinge built this way stays empty for outside code; use
  // create.
  Physics3DHingeConstraint() : Physics3DConstraint(ConstraintType::HINGE) {}

  Mat4 getFrameOffsetA() const;
  Mat4 getFrameOffsetB() const;
  void setFrames(const Mat4& frameA, const Mat4& frameB);
  void setAngularOnly(bool angularOnly);
  void enableAngularMotor(bool enableMotor, float targetVelocity, float maxMotorImpulse);
  void enableMotor(bool enableMotor);
  void setMaxMotorImpulse(float maxMotorImpulse);
  void setMotorTarget(const Quaternion& qAinB, float dt);
  // Bullet turns the remaining angle into a motor velocity by dividing by dt, so dt must not be
  // zero: from 0.2 to 0.5 in 0.1 s gives 3 rad/s. The velocity is computed once per call, so
  // repeat the call as the body moves.
  void setMotorTarget(float targetAngle, float dt);
  // Bullet treats low above high as no limit, and equal values lock the angle.
  void setLimit(float low, float high, float _softness = 0.9f, float _biasFactor = 0.3f, float _relaxationFactor = 1.0f);
  void setAxis(const Vec3& axisInA);
  float getLowerLimit() const;
  float getUpperLimit() const;
  float getHingeAngle() const;
  float getHingeAngle(const Mat4& transA, const Mat4& transB);
  Mat4 getAFrame() const;
  Mat4 getBFrame() const;
  bool getAngularOnly() const;
  bool getEnableAngularMotor() const;
  float getMotorTargetVelosity() const;
  float getMaxMotorImpulse() const;
  bool getUseFrameOffset() const;
  void setUseFrameOffset(bool frameOffsetOnOff);
};

// Slides along and turns about the x axis of the joint frames. A lower limit above the upper one,
// such as 1 and -1, leaves that motion free.
class Physics3DSliderConstraint : public Physics3DConstraint {
 public:
  static Physics3DSliderConstraint* create(Physics3DRigidBody* rbA, Physics3DRigidBody* rbB, const Mat4& frameInA,
                                           const Mat4& frameInB, bool useLinearReferenceFrameA);
  Physics3DSliderConstraint() : Physics3DConstraint(ConstraintType::SLIDER) {}

  Mat4 getFrameOffsetA() const;
  Mat4 getFrameOffsetB() const;
  float getLowerLinLimit() const;
  void setLowerLinLimit(float lowerLimit);
  float getUpperLinLimit() const;
  void setUpperLinLimit(float upperLimit);
  float getLowerAngLimit() const;
  void setLowerAngLimit(float lowerLimit);
  float getUpperAngLimit() const;
  void setUpperAngLimit(float upperLimit);
  bool getUseLinearReferenceFrameA() const;
  // The names combine where the value acts and on what: Dir is motion within the limits, Lim is at
  // a limit, Ortho is across the free axis; Lin is translation, Ang is rotation.
  float getSoftnessDirLin() const;
  float getRestitutionDirLin() const;
  float getDampingDirLin() const;
  float getSoftnessDirAng() const;
  float getRestitutionDirAng() const;
  float getDampingDirAng() const;
  float getSoftnessLimLin() const;
  float getRestitutionLimLin() const;
  float getDampingLimLin() const;
  float getSoftnessLimAng() const;
  float getRestitutionLimAng() const;
  float getDampingLimAng() const;
  float getSoftnessOrthoLin() const;
  float getRestitutionOrthoLin() const;
  float getDampingOrthoLin() const;
  float getSoftnessOrthoAng() const;
  float getRestitutionOrthoAng() const;
  float getDampingOrthoAng() const;
  void setSoftnessDirLin(float softnessDirLin);
  void setRestitutionDirLin(float restitutionDirLin);
  void setDampingDirLin(float dampingDirLin);
  void setSoftnessDirAng(float softnessDirAng);
  void setRestitutionDirAng(float restitutionDirAng);
  void setDampingDirAng(float dampingDirAng);
  void setSoftnessLimLin(float softnessLimLin);
  void setRestitutionLimLin(float restitutionLimLin);
  void setDampingLimLin(float dampingLimLin);
  void setSoftnessLimAng(float softnessLimAng);
  void setRestitutionLimAng(float restitutionLimAng);
  void setDampingLimAng(float dampingLimAng);
  void setSoftnessOrthoLin(float softnessOrthoLin);
  void setRestitutionOrthoLin(float restitutionOrthoLin);
  void setDampingOrthoLin(float dampingOrthoLin);
  void setSoftnessOrthoAng(float softnessOrthoAng);
  void setRestitutionOrthoAng(float restitutionOrthoAng);
  void setDampingOrthoAng(float dampingOrthoAng);
  // The motor needs all three settings: switched on, a target velocity and a maximum force above
  // zero.
  void setPoweredLinMotor(bool onOff);
  bool getPoweredLinMotor() const;
  void setTargetLinMotorVelocity(float targetLinMotorVelocity);
  float getTargetLinMotorVelocity() const;
  void setMaxLinMotorForce(float maxLinMotorForce);
  float getMaxLinMotorForce() const;
  void setPoweredAngMotor(bool onOff);
  bool getPoweredAngMotor() const;
  void setTargetAngMotorVelocity(float targetAngMotorVelocity);
  float getTargetAngMotorVelocity() const;
  void setMaxAngMotorForce(float maxAngMotorForce);
  float getMaxAngMotorForce() const;
  float getLinearPos() const;
  float getAngularPos() const;
  bool getUseFrameOffset() const;
  void setUseFrameOffset(bool frameOffsetOnOff);
  void setFrames(const Mat4& frameA, const Mat4& frameB);
};

// Lets body A swing within a cone and twist about the frame's x axis, as for a shoulder.
class Physics3DConeTwistConstraint : public Physics3DConstraint {
 public:
  static Physics3DConeTwistConstraint* create(Physics3DRigidBody* rbA, const Mat4& frameA);
  static Physics3DConeTwistConstraint* create(Physics3DRigidBody* rbA, Physics3DRigidBody* rbB, const Mat4& frameA,
                                              const Mat4& frameB);
  Physics3DConeTwistConstraint() : Physics3DConstraint(ConstraintType::CONE_TWIST) {}

  // The spans are half-angles in radians: a twistSpan of 0.5 allows -0.5 to 0.5.
  void setLimit(float swingSpan1, float swingSpan2, float twistSpan, float softness = 1.f, float biasFactor = 0.3f,
                float relaxationFactor = 1.0f);
  Mat4 getAFrame() const;
  Mat4 getBFrame() const;
  float getSwingSpan1() const;
  float getSwingSpan2() const;
  float getTwistSpan() const;
  float getTwistAngle() const;
  void setDamping(float damping);
  void enableMotor(bool b);
  void setMaxMotorImpulse(float maxMotorImpulse);
  // Writes the same maximum as setMaxMotorImpulse but has Bullet scale it by the effective mass;
  // the later call of the two decides which meaning holds.
  void setMaxMotorImpulseNormalized(float maxMotorImpulse);
  float getFixThresh() const;
  void setFixThresh(float fixThresh);
  Vec3 GetPointForAngle(float fAngleInRadians, float fLength) const;
  virtual void setFrames(const Mat4& frameA, const Mat4& frameB);
  Mat4 getFrameOffsetA() const;
  Mat4 getFrameOffsetB() const;
};

// Limits each of the six axes by its own pair: lower below upper gives a range, equal values lock
// the axis, lower above upper frees it. Linear limits of (0,0,1) and (2,0,-1) allow 0 to 2 on x,
// lock y and free z.
class Physics3D6DofConstraint : public Physics3DConstraint {
 public:
  static Physics3D6DofConstraint* create(Physics3DRigidBody* rbA, Physics3DRigidBody* rbB, const Mat4& frameInA,
                                         const Mat4& frameInB, bool useLinearReferenceFrameA);
  // Bullet puts its fixed body first in this form, hence the B in the parameter names.
  static Physics3D6DofConstraint* create(Physics3DRigidBody* rbB, const Mat4& frameInB, bool useLinearReferenceFrameB);
  Physics3D6DofConstraint() : Physics3DConstraint(ConstraintType::SIX_DOF) {}

  void setLinearLowerLimit(const Vec3& linearLower);
  Vec3 getLinearLowerLimit() const;
  void setLinearUpperLimit(const Vec3& linearUpper);
  Vec3 getLinearUpperLimit() const;
  void setAngularLowerLimit(const Vec3& angularLower);
  Vec3 getAngularLowerLimit() const;
  void setAngularUpperLimit(const Vec3& angularUpper);
  Vec3 getAngularUpperLimit() const;
  // False for an index outside 0..5 (0-2 linear, 3-5 angular).
  bool isLimited(int limitIndex) const;
  bool getUseFrameOffset() const;
  void setUseFrameOffset(bool frameOffsetOnOff);

 private:
  // Bullet's limit getters answer through a reference argument; this takes the one to call and
  // returns its result as a Vec3, a shape that suits the four limit getters above.
  Vec3 dofLimit(void (btGeneric6DofConstraint::*getter)(btVector3&) const) const;
};

NS_CC_END
