#pragma once
// Preconditions the Chipmunk library checks with assertions that end the
// process. A guarded binding calls its predicate with the arguments of the
// library call first and fails with "Error processing arguments" when it is
// false.
#include <chipmunk/chipmunk.h>

#include <cstdint>

// The library's body types, as script numbers (its enumeration has no fixed
// underlying type, so other numbers are refused before they become one).
template <class T>
struct JsbEnumRange;
template <>
struct JsbEnumRange<cpBodyType> {
  static constexpr int32_t lo = CP_BODY_TYPE_DYNAMIC, hi = CP_BODY_TYPE_STATIC;
};

// Bodies.
bool jsb_cp_guard_body_vect(cpBody* body, cpVect v);
bool jsb_cp_guard_body_float(cpBody* body, cpFloat f);
bool jsb_cp_guard_body_two_vects(cpBody* body, cpVect a, cpVect b);
bool jsb_cp_guard_body_mass(cpBody* body, cpFloat mass);
bool jsb_cp_guard_body_moment(cpBody* body, cpFloat moment);
bool jsb_cp_guard_body_type(cpBody* body, int type);
bool jsb_cp_guard_body_activate_static(cpBody* body, cpShape* filter);
bool jsb_cp_guard_body_sleep(cpBody* body);
bool jsb_cp_guard_body_sleep_with_group(cpBody* body, cpBody* group);
bool jsb_cp_guard_body_update_position(cpBody* body, cpFloat dt);
bool jsb_cp_guard_body_update_velocity(cpBody* body, cpVect gravity, cpFloat damping, cpFloat dt);

// Constraints: the solver's limits are never negative.
bool jsb_cp_guard_constraint_limit(cpConstraint* constraint, cpFloat value);

// Shapes.
bool jsb_cp_guard_shape_coefficient(cpShape* shape, cpFloat value);
bool jsb_cp_guard_shape_mass(cpShape* shape, cpFloat mass);
bool jsb_cp_guard_poly_index(cpShape* shape, int index);

// Arbiters.
bool jsb_cp_guard_arbiter_index(cpArbiter* arbiter, int index);

// Spaces.
bool jsb_cp_guard_space_unlocked(cpSpace* space);
bool jsb_cp_guard_space_damping(cpSpace* space, cpFloat damping);
bool jsb_cp_guard_space_iterations(cpSpace* space, int iterations);
bool jsb_cp_guard_space_spatial_hash(cpSpace* space, cpFloat dim, int count);
bool jsb_cp_guard_space_reindex_shape(cpSpace* space, cpShape* shape);
bool jsb_cp_guard_space_reindex_body(cpSpace* space, cpBody* body);
