/*
 * Draws the shapes and constraints of a Chipmunk space as coloured outlines and fills for
 * debugging. On each draw the node empties its recorded geometry, has Chipmunk call drawShape and
 * drawConstraint for what the space holds, and then lets DrawNode render the result. The space is
 * held through the hold and release functions shared with PhysicsSprite, from setSpace until it is
 * replaced or the node is destroyed.
 */
#include "extensions/physics-nodes/CCPhysicsDebugNode.h"

#include <chipmunk/chipmunk_structs.h>

#include <algorithm>
#include <vector>

#include "../2d/CCCreateSupport.h"
#include "extensions/physics-nodes/CCPhysicsSprite.h"

NS_CC_BEGIN
namespace extension {

PhysicsDebugNode::~PhysicsDebugNode() { releasePhysicsStructure(_space, this); }

PhysicsDebugNode* PhysicsDebugNode::create(cpSpace* space) {
  auto* node = new PhysicsDebugNode();
  node->setSpace(space);
  return finishCreate(node, node->init());
}

void PhysicsDebugNode::setSpace(cpSpace* space) {
  if (space == _space) return;
  // The new space is held before the old one is let go, and _space already points to the new one
  // when the release runs. Setting the same space again returns early, so holds and releases stay
  // balanced.
  holdPhysicsStructure(space, this);
  cpSpace* old = _space;
  _space = space;
  releasePhysicsStructure(old, this);
}

namespace {

const Color4F kStaticFill(0.5f, 0.5f, 0.5f, 0.5f);
const Color4F kDynamicFill(1.0f, 0.0f, 0.0f, 0.5f);
const Color4F kSleepingFill(0.3f, 0.3f, 0.9f, 0.5f);
const Color4F kOutline(1.0f, 1.0f, 1.0f, 0.8f);
const Color4F kJoint(0.5f, 1.0f, 0.5f, 1.0f);

inline Vec2 toVec2(cpVect v) { return Vec2(static_cast<float>(v.x), static_cast<float>(v.y)); }

const Color4F& fillOf(cpBody* body) {
  // Static is tested first. Kinematic bodies have no colour of their own and share the dynamic
  // one.
  if (cpBodyGetType(body) == CP_BODY_TYPE_STATIC) return kStaticFill;
  return cpBodyIsSleeping(body) ? kSleepingFill : kDynamicFill;
}

// Called by Chipmunk for each shape. Offsets and vertices are stored relative to the body, so they
// go through cpBodyLocalToWorld before drawing.
void drawShape(cpShape* shape, void* data) {
  auto* node = static_cast<DrawNode*>(data);
  cpBody* body = cpShapeGetBody(shape);
  if (!body) return;
  const Color4F& fill = fillOf(body);
  switch (shape->klass->type) {
    case CP_CIRCLE_SHAPE: {
      Vec2 centre = toVec2(cpBodyLocalToWorld(body, cpCircleShapeGetOffset(shape)));
      auto radius = static_cast<float>(cpCircleShapeGetRadius(shape));
      node->drawDot(centre, radius, fill);
      // A line to the rim shows the body's rotation.
      cpVect rim = cpvrotate(cpBodyGetRotation(body), cpv(radius, 0));
      // For radius 10 and a body turned by 90 degrees the rim point is (0, 10) from the centre.
      node->drawSegment(centre, centre + toVec2(rim), 1.0f, kOutline);
      break;
    }
    case CP_SEGMENT_SHAPE: {
      Vec2 a = toVec2(cpBodyLocalToWorld(body, cpSegmentShapeGetA(shape)));
      Vec2 b = toVec2(cpBodyLocalToWorld(body, cpSegmentShapeGetB(shape)));
      // A segment may have radius 0; at least 1 keeps it visible.
      node->drawSegment(a, b, std::max(1.0f, static_cast<float>(cpSegmentShapeGetRadius(shape))), fill);
      break;
    }
    case CP_POLY_SHAPE: {
      int count = cpPolyShapeGetCount(shape);
      if (count < 1) return;
      std::vector<Vec2> verts(static_cast<size_t>(count));
      for (int i = 0; i < count; ++i) verts[i] = toVec2(cpBodyLocalToWorld(body, cpPolyShapeGetVert(shape, i)));
      node->drawPolygon(verts.data(), count, fill, 1.0f, kOutline);
      break;
    }
    default:
      break;
  }
}

void drawConstraint(cpConstraint* constraint, void* data) {
  auto* node = static_cast<DrawNode*>(data);
  cpBody* a = cpConstraintGetBodyA(constraint);
  cpBody* b = cpConstraintGetBodyB(constraint);
  // The anchor getters each accept only their own kind of joint, hence the chain of tests. Other
  // kinds keep zero anchors, so their line joins the positions of the two bodies.
  cpVect anchorA = cpvzero, anchorB = cpvzero;
  if (cpConstraintIsPinJoint(constraint)) {
    anchorA = cpPinJointGetAnchorA(constraint);
    anchorB = cpPinJointGetAnchorB(constraint);
  } else if (cpConstraintIsSlideJoint(constraint)) {
    anchorA = cpSlideJointGetAnchorA(constraint);
    anchorB = cpSlideJointGetAnchorB(constraint);
  } else if (cpConstraintIsPivotJoint(constraint)) {
    anchorA = cpPivotJointGetAnchorA(constraint);
    anchorB = cpPivotJointGetAnchorB(constraint);
  } else if (cpConstraintIsDampedSpring(constraint)) {
    anchorA = cpDampedSpringGetAnchorA(constraint);
    anchorB = cpDampedSpringGetAnchorB(constraint);
  }
  Vec2 pa = toVec2(cpBodyLocalToWorld(a, anchorA));
  Vec2 pb = toVec2(cpBodyLocalToWorld(b, anchorB));
  node->drawDot(pa, 2.0f, kJoint);
  node->drawDot(pb, 2.0f, kJoint);
  node->drawSegment(pa, pb, 1.0f, kJoint);
}

}  // namespace

// Constraints are recorded after the shapes so that joints lie over the fills. The callbacks only
// read: the space must not gain or lose objects while it is being walked.
void PhysicsDebugNode::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
  // The space is drawn as it is now: what was recorded last frame goes.
  clear();
  if (_space) {
    // The cast matters: the callbacks turn the void pointer back into a DrawNode, so exactly that
    // type must go in.
    cpSpaceEachShape(_space, drawShape, static_cast<DrawNode*>(this));
    cpSpaceEachConstraint(_space, drawConstraint, static_cast<DrawNode*>(this));
  }
  DrawNode::draw(renderer, transform, flags);
}

}  // namespace extension
NS_CC_END
