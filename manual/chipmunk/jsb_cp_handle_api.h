#pragma once
// The library calls of the handle API that need bookkeeping around them:
// structures freed (only structures no script object owns and nothing uses)
// and taken out of spaces (an owned structure whose object died goes then).
// Structures are made by jsb_cp_registry.h's checked constructors.
#include <chipmunk/chipmunk.h>

#include <string>

bool jsb_cp_guard_body_new(cpFloat mass, cpFloat moment);

// Freeing through the handle API.
bool jsb_cp_guard_body_free(cpBody* body);
bool jsb_cp_guard_shape_free(cpShape* shape);
bool jsb_cp_guard_constraint_free(cpConstraint* constraint);
bool jsb_cp_guard_space_free(cpSpace* space);
void jsb_cp_handle_body_free(cpBody* body);
void jsb_cp_handle_shape_free(cpShape* shape);
void jsb_cp_handle_constraint_free(cpConstraint* constraint);
void jsb_cp_handle_space_free(cpSpace* space);
// A step; spaces whose objects died while they were busy go after it.
void jsb_cp_space_step(cpSpace* space, cpFloat dt);
// Spaces whose objects died while they were busy go once they are idle.
void jsb_cp_release_dying_spaces();

// Space membership.
bool jsb_cp_guard_space_add_body(cpSpace* space, cpBody* body);
bool jsb_cp_guard_space_add_shape(cpSpace* space, cpShape* shape);
bool jsb_cp_guard_space_add_constraint(cpSpace* space, cpConstraint* constraint);
bool jsb_cp_guard_space_remove_body(cpSpace* space, cpBody* body);
// Takes a body out of its space; a moving body takes its shapes and joints
// there with it (their objects are no longer kept for the space).
void jsb_cp_space_remove_body(cpSpace* space, cpBody* body);
bool jsb_cp_guard_space_remove_shape(cpSpace* space, cpShape* shape);
bool jsb_cp_guard_space_remove_constraint(cpSpace* space, cpConstraint* constraint);
void jsb_cp_handle_space_remove_body(cpSpace* space, cpBody* body);
void jsb_cp_handle_space_remove_shape(cpSpace* space, cpShape* shape);
void jsb_cp_handle_space_remove_constraint(cpSpace* space, cpConstraint* constraint);

// cp.message: the library's report, never ending the process.
void jsb_cp_message(const std::string& condition, const std::string& file, int line, int isError, int isHardError,
                    const std::string& message);

// destroy: the library's in-place release would leave a structure that its
// free (or its owning object) releases again; here it keeps the structure
// whole until it is freed.
void jsb_cp_destroy_body(cpBody* body);
void jsb_cp_destroy_shape(cpShape* shape);
void jsb_cp_destroy_constraint(cpConstraint* constraint);
void jsb_cp_destroy_space(cpSpace* space);
// init: only a dynamic body in no space that no shape or joint uses, with a
// mass and moment the library takes; never a space.
bool jsb_cp_guard_body_init(cpBody* body, cpFloat mass, cpFloat moment);
bool jsb_cp_guard_space_init(cpSpace* space);
// A shape's body: only outside a space; the bodies' uses follow.
bool jsb_cp_guard_shape_set_body(cpShape* shape, cpBody* body);
void jsb_cp_shape_set_body(cpShape* shape, cpBody* body);
// Shape.filterNew: the receiver's id is the group.
cpShapeFilter jsb_cp_shape_filter_new(cpShape* shape, cpBitmask categories, cpBitmask mask);
