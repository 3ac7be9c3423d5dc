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

// Where a body's parts (its shapes and joints in a space) may be: the library
// threads a space's contacts, joints and sleeping groups through the bodies
// of its parts and wakes a moving body into the lists of the space that put
// it to sleep. So a body in a space has its parts in that space only, and a
// body in no space that has parts in one never moves (it is static or
// kinematic): no space ever lists a body that is in another space or in none.
// Whether `body` may carry a part into `space`.
bool jsb_cp_body_may_serve(cpBody* body, cpSpace* space);
// Whether the body has no part in a space other than `space` (none at all
// for null).
bool jsb_cp_body_parts_only_in(cpBody* body, cpSpace* space);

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
