// Preconditions of the Chipmunk library, checked before the call.
#include "jsb_cp_guards.h"

#include <cmath>

#include "jsb_cp_registry.h"

namespace {

// NaN and both infinities fail isfinite, and the limit itself is excluded: -1e99 passes, 1e100
// does not. With a double cpFloat, the product of two accepted values stays below 1e200 and so
// remains finite.
bool bounded(cpFloat f) { return std::isfinite(f) && std::fabs(f) < 1e100; }
bool finiteVect(cpVect v) { return bounded(v.x) && bounded(v.y); }
// A space is locked while it steps or runs a query. A body in no space has no lock to respect and
// counts as unlocked.
bool unlocked(cpBody* body) {
  cpSpace* space = cpBodyGetSpace(body);
  return !space || !cpSpaceIsLocked(space);
}
bool dynamic(cpBody* body) { return cpBodyGetType(body) == CP_BODY_TYPE_DYNAMIC; }

// Carries the wanted space and the verdict through the void* argument of the library's iterators,
// whose C callbacks cannot capture. `only` starts true and can only be turned false.
struct PartsCheck {
  cpSpace* space;
  bool only;
};

}  // namespace

// A dynamic body in no space is refused, so script must add a moving body before its shapes and
// joints. A loose static or kinematic body can serve more than one space.
bool jsb_cp_body_may_serve(cpBody* body, cpSpace* space) {
  cpSpace* own = cpBodyGetSpace(body);
  return own ? own == space : !dynamic(body);
}

bool jsb_cp_body_parts_only_in(cpBody* body, cpSpace* space) {
  PartsCheck check{space, true};
  // The library lists a shape or joint on its body only while that part is in a space, so loose
  // parts are not visited. A body with no listed parts passes for whatever space is asked about,
  // null included.
  cpBodyEachShape(
      body,
      [](cpBody*, cpShape* shape, void* data) {
        auto* c = static_cast<PartsCheck*>(data);
        if (cpShapeGetSpace(shape) != c->space) c->only = false;
      },
      &check);
  cpBodyEachConstraint(
      body,
      [](cpBody*, cpConstraint* constraint, void* data) {
        auto* c = static_cast<PartsCheck*>(data);
        if (cpConstraintGetSpace(constraint) != c->space) c->only = false;
      },
      &check);
  return check.only;
}

// The library checks the whole body after most setters: the rest of it must
// be sane too.
bool jsb_cp_guard_body_vect(cpBody* body, cpVect v) { return finiteVect(v) && jsb_cp_body_is_sane(body); }
bool jsb_cp_guard_body_float(cpBody* body, cpFloat f) { return bounded(f) && jsb_cp_body_is_sane(body); }
bool jsb_cp_guard_body_two_vects(cpBody* body, cpVect a, cpVect b) {
  return finiteVect(a) && finiteVect(b) && jsb_cp_body_is_sane(body);
}
// NaN fails `mass >= 0`, since comparisons with it are false. Zero is accepted.
bool jsb_cp_guard_body_mass(cpBody* body, cpFloat mass) {
  return dynamic(body) && mass >= 0 && bounded(mass) && unlocked(body);
}
// Infinity is accepted here, unlike for the mass: it describes a body that does not rotate.
bool jsb_cp_guard_body_moment(cpBody* body, cpFloat moment) {
  return dynamic(body) && moment >= 0 && !std::isnan(moment) && unlocked(body);
}
bool jsb_cp_guard_body_type(cpBody* body, int type) {
  if (type != CP_BODY_TYPE_DYNAMIC && type != CP_BODY_TYPE_KINEMATIC && type != CP_BODY_TYPE_STATIC) return false;
  // A body made static keeps its shapes; a space's own static body stays static.
  cpSpace* space = cpBodyGetSpace(body);
  if (space && body == cpSpaceGetStaticBody(space)) return false;
  // A loose kinematic body with a shape in some space may not become dynamic, as it would then
  // move without belonging to that space. Without such parts the change passes this test.
  if (!space && type == CP_BODY_TYPE_DYNAMIC && !jsb_cp_body_parts_only_in(body, nullptr)) return false;
  return unlocked(body) && jsb_cp_body_is_sane(body);
}
bool jsb_cp_guard_body_activate_static(cpBody* body, cpShape*) {
  return cpBodyGetType(body) == CP_BODY_TYPE_STATIC && unlocked(body);
}
bool jsb_cp_guard_body_sleep(cpBody* body) { return jsb_cp_guard_body_sleep_with_group(body, nullptr); }
bool jsb_cp_guard_body_sleep_with_group(cpBody* body, cpBody* group) {
  cpSpace* space = cpBodyGetSpace(body);
  if (!space || cpSpaceIsLocked(space) || !dynamic(body)) return false;
  // An infinite threshold, the library's default, means sleeping is disabled. The negated
  // comparison refuses NaN as well; 0.5 passes.
  if (!(cpSpaceGetSleepTimeThreshold(space) < INFINITY)) return false;
  if (cpBodyIsSleeping(body)) return false;  // a sleeping body's group cannot change
  // A null group lets the body start a group of its own. Otherwise the group must already be
  // asleep in the same space.
  return !group || (cpBodyIsSleeping(group) && cpBodyGetSpace(group) == space);
}
bool jsb_cp_guard_body_update_position(cpBody* body, cpFloat dt) {
  return bounded(dt) && jsb_cp_body_is_sane(body);
}
// Mass and moment are tested for being above zero because the setters' guards let 0 through, while
// the library's velocity update requires positive values.
bool jsb_cp_guard_body_update_velocity(cpBody* body, cpVect gravity, cpFloat damping, cpFloat dt) {
  return dynamic(body) && finiteVect(gravity) && bounded(damping) && bounded(dt) && cpBodyGetMass(body) > 0 &&
         cpBodyGetMoment(body) > 0 && jsb_cp_body_is_sane(body);
}

// Infinity passes, meaning no limit, while NaN fails the comparison.
bool jsb_cp_guard_constraint_limit(cpConstraint*, cpFloat value) { return value >= 0; }

bool jsb_cp_guard_shape_coefficient(cpShape*, cpFloat value) { return value >= 0 && bounded(value); }

// A shape's mass feeds into the mass of its body, hence the lock test on the body. A shape without
// a body has nothing to update.
bool jsb_cp_guard_shape_mass(cpShape* shape, cpFloat mass) {
  cpBody* body = cpShapeGetBody(shape);
  return mass >= 0 && bounded(mass) && (!body || unlocked(body));
}
// With four vertices, indices 0 to 3 pass and 4 is refused.
bool jsb_cp_guard_poly_index(cpShape* shape, int index) { return index >= 0 && index < cpPolyShapeGetCount(shape); }

// An arbiter with no contacts refuses every index.
bool jsb_cp_guard_arbiter_index(cpArbiter* arbiter, int index) {
  return index >= 0 && index < cpArbiterGetCount(arbiter);
}

bool jsb_cp_guard_space_unlocked(cpSpace* space) { return !cpSpaceIsLocked(space); }
bool jsb_cp_guard_space_damping(cpSpace*, cpFloat damping) { return damping >= 0 && bounded(damping); }
bool jsb_cp_guard_space_iterations(cpSpace* space, int iterations) { return iterations > 0 && iterations <= 1000; }
// The cell size must be above zero because coordinates are divided by it. The count may be 1 to
// 1000000 inclusive, which bounds the size of the table.
bool jsb_cp_guard_space_spatial_hash(cpSpace* space, cpFloat dim, int count) {
  return !cpSpaceIsLocked(space) && dim > 0 && bounded(dim) && count > 0 && count <= 1000000;
}
// A shape in no space reports null and is refused, as is one that belongs to another space.
bool jsb_cp_guard_space_reindex_shape(cpSpace* space, cpShape* shape) {
  return !cpSpaceIsLocked(space) && cpShapeGetSpace(shape) == space;
}
bool jsb_cp_guard_space_reindex_body(cpSpace* space, cpBody* body) {
  return !cpSpaceIsLocked(space) && cpBodyGetSpace(body) == space;
}
