// The library's structures made with their memory checked.
//
// The library's constructors (cpXxxNew) hand what their allocation gave to
// the initialiser without looking, and the library uses what it allocates
// inside (a space's lists, trees and contact buffers) unchecked: a null
// would be written through. So the bindings allocate the structure
// themselves and look, and before a call that makes the library allocate
// they make sure that the room is there; when it is not, std::bad_alloc,
// which the natives' guard turns into "<native> : out of memory".
#include <chipmunk/chipmunk_structs.h>

#include <algorithm>
#include <cstdlib>
#include <new>

#include "jsb_cp_registry.h"

namespace {

template <class T>
T* allocated(T* structure) {
  if (!structure) throw std::bad_alloc();
  return structure;
}

// What a space may allocate in one call besides arrays that double: a block
// of its pools (bodies' contacts, arbiters, tree nodes) for each of two
// pools.
constexpr size_t kPoolBlocks = 2 * CP_BUFFER_BYTES;

// What a step may allocate for one moving shape's new contacts, and for how
// many shapes at most it is made sure of (a space larger than that relies on
// the contacts it keeps from one step to the next).
constexpr size_t kContactBytesPerShape = 2048;
constexpr size_t kSteppedShapes = 4096;

size_t arrayGrowth(const cpArray* array) {
  return array && array->num >= array->max ? 2 * static_cast<size_t>(array->max) * sizeof(void*) : 0;
}

// A shape of the library's allocation, initialised, its body recorded.
template <class T>
cpShape* madeShape(T* shape) {
  return jsb_cp_shape_made(reinterpret_cast<cpShape*>(shape));
}

// A joint of the library's allocation, initialised with `args`, its bodies
// recorded.
template <class T, class... P, class... A>
auto madeJoint(T* (*alloc)(), T* (*init)(T*, P...), A... args) {
  return jsb_cp_constraint_made(reinterpret_cast<cpConstraint*>(init(allocated(alloc()), args...)));
}

}  // namespace

void jsb_cp_need_room(size_t bytes) {
  void* room = std::malloc(bytes);
  if (!room) throw std::bad_alloc();
  // (Used, as far as the compiler knows: the pair is not optimised away.)
  asm volatile("" : : "r"(room) : "memory");
  std::free(room);
}

void jsb_cp_need_space_room(cpSpace* space, bool stepping) {
  size_t bytes = kPoolBlocks;
  if (space) {
    // A new member grows these lists, and the tables of shapes and contacts,
    // which hold about as many entries.
    size_t shapes = static_cast<size_t>(cpSpatialIndexCount(space->dynamicShapes));
    size_t entries = static_cast<size_t>(space->arbiters->num) + static_cast<size_t>(space->dynamicBodies->num) + shapes;
    bytes += arrayGrowth(space->dynamicBodies) + arrayGrowth(space->staticBodies) +
             arrayGrowth(space->constraints) + arrayGrowth(space->arbiters) + 2 * entries * sizeof(void*);
    // A step finds each moving shape's new contacts: an arbiter and its
    // contacts for each of a few neighbours (shapes packed together touch
    // about three each), for at most as many shapes as kSteppedShapes.
    if (stepping) bytes += std::min(shapes, kSteppedShapes) * kContactBytesPerShape;
  }
  jsb_cp_need_room(bytes);
}

cpSpace* jsb_cp_space_made() {
  jsb_cp_need_space_room(nullptr, false);
  return cpSpaceInit(allocated(cpSpaceAlloc()));
}

cpBody* jsb_cp_body_made(cpFloat mass, cpFloat moment) { return cpBodyInit(allocated(cpBodyAlloc()), mass, moment); }

cpBody* jsb_cp_body_new_kinematic() {
  cpBody* body = jsb_cp_body_made(0, 0);
  cpBodySetType(body, CP_BODY_TYPE_KINEMATIC);
  return body;
}

cpShape* jsb_cp_circle_shape_new(cpBody* body, cpFloat radius, cpVect offset) {
  return madeShape(cpCircleShapeInit(allocated(cpCircleShapeAlloc()), body, radius, offset));
}
cpShape* jsb_cp_segment_shape_new(cpBody* body, cpVect a, cpVect b, cpFloat radius) {
  return madeShape(cpSegmentShapeInit(allocated(cpSegmentShapeAlloc()), body, a, b, radius));
}
cpShape* jsb_cp_poly_shape_new(cpBody* body, int count, const cpVect* verts, cpTransform transform, cpFloat radius) {
  // Past its inline corners the library allocates their planes.
  if (count > CP_POLY_SHAPE_INLINE_ALLOC) jsb_cp_need_room(2 * static_cast<size_t>(count) * sizeof(cpSplittingPlane));
  return madeShape(cpPolyShapeInit(allocated(cpPolyShapeAlloc()), body, count, verts, transform, radius));
}
cpShape* jsb_cp_box_shape_new(cpBody* body, cpFloat width, cpFloat height, cpFloat radius) {
  return madeShape(cpBoxShapeInit(allocated(cpPolyShapeAlloc()), body, width, height, radius));
}
cpShape* jsb_cp_box_shape_new2(cpBody* body, cpBB box, cpFloat radius) {
  return madeShape(cpBoxShapeInit2(allocated(cpPolyShapeAlloc()), body, box, radius));
}

cpConstraint* jsb_cp_damped_rotary_spring_new(cpBody* a, cpBody* b, cpFloat restAngle, cpFloat stiffness,
                                              cpFloat damping) {
  return madeJoint(cpDampedRotarySpringAlloc, cpDampedRotarySpringInit, a, b, restAngle, stiffness, damping);
}
cpConstraint* jsb_cp_damped_spring_new(cpBody* a, cpBody* b, cpVect anchorA, cpVect anchorB, cpFloat restLength,
                                       cpFloat stiffness, cpFloat damping) {
  return madeJoint(cpDampedSpringAlloc, cpDampedSpringInit, a, b, anchorA, anchorB, restLength, stiffness, damping);
}
cpConstraint* jsb_cp_gear_joint_new(cpBody* a, cpBody* b, cpFloat phase, cpFloat ratio) {
  return madeJoint(cpGearJointAlloc, cpGearJointInit, a, b, phase, ratio);
}
cpConstraint* jsb_cp_groove_joint_new(cpBody* a, cpBody* b, cpVect grooveA, cpVect grooveB, cpVect anchorB) {
  return madeJoint(cpGrooveJointAlloc, cpGrooveJointInit, a, b, grooveA, grooveB, anchorB);
}
cpConstraint* jsb_cp_pin_joint_new(cpBody* a, cpBody* b, cpVect anchorA, cpVect anchorB) {
  return madeJoint(cpPinJointAlloc, cpPinJointInit, a, b, anchorA, anchorB);
}
cpConstraint* jsb_cp_pivot_joint_new2(cpBody* a, cpBody* b, cpVect anchorA, cpVect anchorB) {
  return madeJoint(cpPivotJointAlloc, cpPivotJointInit, a, b, anchorA, anchorB);
}
cpConstraint* jsb_cp_pivot_joint_new(cpBody* a, cpBody* b, cpVect pivot) {
  // The pivot in each body's own coordinates, as the library's one-point form.
  return jsb_cp_pivot_joint_new2(a, b, a ? cpBodyWorldToLocal(a, pivot) : pivot, b ? cpBodyWorldToLocal(b, pivot) : pivot);
}
cpConstraint* jsb_cp_ratchet_joint_new(cpBody* a, cpBody* b, cpFloat phase, cpFloat ratchet) {
  return madeJoint(cpRatchetJointAlloc, cpRatchetJointInit, a, b, phase, ratchet);
}
cpConstraint* jsb_cp_rotary_limit_joint_new(cpBody* a, cpBody* b, cpFloat min, cpFloat max) {
  return madeJoint(cpRotaryLimitJointAlloc, cpRotaryLimitJointInit, a, b, min, max);
}
cpConstraint* jsb_cp_simple_motor_new(cpBody* a, cpBody* b, cpFloat rate) {
  return madeJoint(cpSimpleMotorAlloc, cpSimpleMotorInit, a, b, rate);
}
cpConstraint* jsb_cp_slide_joint_new(cpBody* a, cpBody* b, cpVect anchorA, cpVect anchorB, cpFloat min, cpFloat max) {
  return madeJoint(cpSlideJointAlloc, cpSlideJointInit, a, b, anchorA, anchorB, min, max);
}
