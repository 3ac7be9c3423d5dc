// Bookkeeping around the library calls of the handle API.
#include "jsb_cp_handle_api.h"

#include "jsb_cp_guards.h"
#include "jsb_cp_registry.h"

bool jsb_cp_guard_body_new(cpFloat mass, cpFloat moment) { return mass >= 0 && mass < INFINITY && moment >= 0; }

bool jsb_cp_guard_body_free(cpBody* body) { return jsb_cp_may_free(body); }
bool jsb_cp_guard_shape_free(cpShape* shape) { return jsb_cp_may_free(shape); }
bool jsb_cp_guard_constraint_free(cpConstraint* constraint) { return jsb_cp_may_free(constraint); }
bool jsb_cp_guard_space_free(cpSpace* space) { return jsb_cp_may_free(space); }
void jsb_cp_handle_body_free(cpBody* body) { jsb_cp_free(body); }
void jsb_cp_handle_shape_free(cpShape* shape) { jsb_cp_free(shape); }
void jsb_cp_handle_constraint_free(cpConstraint* constraint) { jsb_cp_free(constraint); }
void jsb_cp_handle_space_free(cpSpace* space) { jsb_cp_free(space); }

// Membership keeps every body with its parts (see jsb_cp_body_may_serve): a
// body joins the space its parts are in, parts join the space of their
// bodies, and a moving body leaves its space with its parts.
// (An addition that may be made throws std::bad_alloc when the space has no
// room for what the library allocates for it.)
bool jsb_cp_guard_space_add_body(cpSpace* space, cpBody* body) {
  if (cpSpaceIsLocked(space) || cpBodyGetSpace(body) || !jsb_cp_body_parts_only_in(body, space)) return false;
  jsb_cp_need_space_room(space, false);
  return true;
}
bool jsb_cp_guard_space_add_shape(cpSpace* space, cpShape* shape) {
  cpBody* body = cpShapeGetBody(shape);
  if (cpSpaceIsLocked(space) || cpShapeGetSpace(shape) || !body || !jsb_cp_body_may_serve(body, space)) return false;
  jsb_cp_need_space_room(space, false);
  return true;
}
bool jsb_cp_guard_space_add_constraint(cpSpace* space, cpConstraint* constraint) {
  if (cpSpaceIsLocked(space) || cpConstraintGetSpace(constraint) ||
      !jsb_cp_body_may_serve(cpConstraintGetBodyA(constraint), space) ||
      !jsb_cp_body_may_serve(cpConstraintGetBodyB(constraint), space)) {
    return false;
  }
  jsb_cp_need_space_room(space, false);
  return true;
}
bool jsb_cp_guard_space_remove_body(cpSpace* space, cpBody* body) {
  return !cpSpaceIsLocked(space) && cpSpaceContainsBody(space, body) && body != cpSpaceGetStaticBody(space);
}
bool jsb_cp_guard_space_remove_shape(cpSpace* space, cpShape* shape) {
  return !cpSpaceIsLocked(space) && cpSpaceContainsShape(space, shape);
}
bool jsb_cp_guard_space_remove_constraint(cpSpace* space, cpConstraint* constraint) {
  return !cpSpaceIsLocked(space) && cpSpaceContainsConstraint(space, constraint);
}
void jsb_cp_handle_space_remove_body(cpSpace* space, cpBody* body) {
  jsb_cp_space_remove_body(space, body);
  jsb_cp_collect(body);
}
void jsb_cp_handle_space_remove_shape(cpSpace* space, cpShape* shape) {
  cpSpaceRemoveShape(space, shape);
  jsb_cp_collect(shape);
}
void jsb_cp_handle_space_remove_constraint(cpSpace* space, cpConstraint* constraint) {
  cpSpaceRemoveConstraint(space, constraint);
  jsb_cp_collect(constraint);
}

void jsb_cp_message(const std::string& condition, const std::string& file, int line, int isError, int isHardError,
                    const std::string& message) {
  cpMessage(condition.c_str(), file.c_str(), line, isError, isHardError, "%s", message.c_str());
}

void jsb_cp_destroy_body(cpBody*) {}
void jsb_cp_destroy_shape(cpShape*) {}
void jsb_cp_destroy_constraint(cpConstraint*) {}
void jsb_cp_destroy_space(cpSpace*) {}

bool jsb_cp_guard_body_init(cpBody* body, cpFloat mass, cpFloat moment) {
  // The library sets the mass before the type: only a dynamic body takes it.
  return cpBodyGetType(body) == CP_BODY_TYPE_DYNAMIC && !cpBodyGetSpace(body) && !jsb_cp_body_in_use(body) &&
         jsb_cp_guard_body_new(mass, moment);
}

// The library initialises a space's own static body as a dynamic one with a
// mass, which it refuses for the static body already there: re-initialising
// a space always ends the process, and is always refused.
bool jsb_cp_guard_space_init(cpSpace*) { return false; }

bool jsb_cp_guard_shape_set_body(cpShape* shape, cpBody*) { return !cpShapeGetSpace(shape); }

void jsb_cp_shape_set_body(cpShape* shape, cpBody* body) { jsb_cp_rebind_shape(shape, body); }

cpShapeFilter jsb_cp_shape_filter_new(cpShape* shape, cpBitmask categories, cpBitmask mask) {
  return cpShapeFilterNew(static_cast<cpGroup>(static_cast<uint32_t>(jsb_cp_id(shape, JsbCpKind::Shape))), categories,
                          mask);
}
