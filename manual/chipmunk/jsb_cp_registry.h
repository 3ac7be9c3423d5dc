#pragma once
// Chipmunk structures seen from script: their integer handles and the life
// of the structures that script objects own.
//
// Handles are ids, not addresses: a process-wide registry gives each
// structure a stable int32 id (0 is none; the same structure always gives the
// same id) and remembers its kind, so a handle can only ever name a live
// structure of the kind a function expects.
//
// Owned structures are freed when their object has died and nothing in the
// library still uses them: a body is kept while it is in a space or a shape
// or constraint made through the bindings still refers to it; a shape or
// constraint while it is in a space. A space whose object dies takes its
// members out first (freeing those whose objects died) and then goes. Freeing
// a structure forgets its id and leaves every script object that named it
// without a structure ("Invalid private object" from then on). When the
// runtime ends, what its script made by handle and never freed goes the same
// way; a structure a node still holds goes when the node lets go.
#include <chipmunk/chipmunk.h>
#include <jsapi.h>

#include <cstddef>
#include <cstdint>

enum class JsbCpKind : uint8_t { None, Space, Body, Shape, Constraint, Arbiter };

// The id of a structure, issued on first use; 0 for null.
int32_t jsb_cp_id(void* structure, JsbCpKind kind);
// The id already issued for a structure, or 0.
int32_t jsb_cp_existing_id(const void* structure);
// The structure of an id, or null (never issued, or the structure is gone);
// `kind` receives its kind when not null.
void* jsb_cp_structure(int32_t id, JsbCpKind* kind = nullptr);
// The kind of a structure the registry knows, or None.
JsbCpKind jsb_cp_kind_of(const void* structure);
// Arbiters live inside their space: their ids go with it.
int32_t jsb_cp_arbiter_id(cpArbiter* arbiter);
// An arbiter handed to script is reused by the library: its id and objects
// (`made`: the one made for the callback, or null) stop standing for it.
void jsb_cp_forget_arbiter(cpArbiter* arbiter, JSObject* made);

// Structures of the library's allocation, with their memory checked
// (jsb_cp_made.cpp): the library's constructors initialise a null from a
// failed allocation, and it writes through what it allocates inside
// unchecked. These throw std::bad_alloc instead (the natives' guard makes it
// "<native> : out of memory"). Shapes and joints come with the bodies they
// use recorded (jsb_cp_shape_made, jsb_cp_constraint_made): the handle API
// hands them out as they are, the constructors make them owned.
cpSpace* jsb_cp_space_made();
cpBody* jsb_cp_body_made(cpFloat mass, cpFloat moment);
cpBody* jsb_cp_body_new_kinematic();
cpShape* jsb_cp_circle_shape_new(cpBody* body, cpFloat radius, cpVect offset);
cpShape* jsb_cp_segment_shape_new(cpBody* body, cpVect a, cpVect b, cpFloat radius);
cpShape* jsb_cp_poly_shape_new(cpBody* body, int count, const cpVect* verts, cpTransform transform, cpFloat radius);
cpShape* jsb_cp_box_shape_new(cpBody* body, cpFloat width, cpFloat height, cpFloat radius);
cpShape* jsb_cp_box_shape_new2(cpBody* body, cpBB box, cpFloat radius);
cpConstraint* jsb_cp_damped_rotary_spring_new(cpBody* a, cpBody* b, cpFloat restAngle, cpFloat stiffness,
                                              cpFloat damping);
cpConstraint* jsb_cp_damped_spring_new(cpBody* a, cpBody* b, cpVect anchorA, cpVect anchorB, cpFloat restLength,
                                       cpFloat stiffness, cpFloat damping);
cpConstraint* jsb_cp_gear_joint_new(cpBody* a, cpBody* b, cpFloat phase, cpFloat ratio);
cpConstraint* jsb_cp_groove_joint_new(cpBody* a, cpBody* b, cpVect grooveA, cpVect grooveB, cpVect anchorB);
cpConstraint* jsb_cp_pin_joint_new(cpBody* a, cpBody* b, cpVect anchorA, cpVect anchorB);
cpConstraint* jsb_cp_pivot_joint_new(cpBody* a, cpBody* b, cpVect pivot);
cpConstraint* jsb_cp_pivot_joint_new2(cpBody* a, cpBody* b, cpVect anchorA, cpVect anchorB);
cpConstraint* jsb_cp_ratchet_joint_new(cpBody* a, cpBody* b, cpFloat phase, cpFloat ratchet);
cpConstraint* jsb_cp_rotary_limit_joint_new(cpBody* a, cpBody* b, cpFloat min, cpFloat max);
cpConstraint* jsb_cp_simple_motor_new(cpBody* a, cpBody* b, cpFloat rate);
cpConstraint* jsb_cp_slide_joint_new(cpBody* a, cpBody* b, cpVect anchorA, cpVect anchorB, cpFloat min, cpFloat max);
// Before a call that makes the library allocate: throws std::bad_alloc
// unless `bytes` can be had (and given back for the library to take), or
// what a step of the space (`stepping`) or a new member of it may allocate.
void jsb_cp_need_room(size_t bytes);
void jsb_cp_need_space_room(cpSpace* space, bool stepping);

// Structures made through the bindings (constructors and the handle API).
cpSpace* jsb_cp_space_new();
cpBody* jsb_cp_body_new(cpFloat mass, cpFloat moment);  // null for a mass or moment the library refuses
cpBody* jsb_cp_body_new_static();
cpShape* jsb_cp_shape_made(cpShape* shape);
cpConstraint* jsb_cp_constraint_made(cpConstraint* constraint);

// The end of the generated constructors: the new structure gets its id and
// is owned by the object being made.
cpSpace* jsb_cp_owned_space(cpSpace* space);
cpShape* jsb_cp_owned_shape(cpShape* shape);
cpConstraint* jsb_cp_owned_constraint(cpConstraint* constraint);
// Gives a new structure its id and makes it owned by the object being made;
// without the memory for that, frees it (and what it recorded) and throws.
void jsb_cp_record_owned(void* structure, JsbCpKind kind);

// Ownership by a script object: `jsb_cp_own` when a constructor made the
// structure for its object, `jsb_cp_disown` when that object died or gave the
// structure up.
void jsb_cp_own(void* structure, JsbCpKind kind);
void jsb_cp_disown(void* structure);
// The owning object let go of the structure while alive (`setHandle`): the
// structure stays as it is and is the script's, by its handle, from then on
// (the handle API's free functions take it).
void jsb_cp_hand_over(void* structure);
// After a structure left a space: frees it when nothing keeps it any more.
void jsb_cp_collect(void* structure);

// The handle API's free functions: only structures that no script object
// owns, that are in no space, that nothing made through the bindings uses
// (bodies of shapes and joints) and, for spaces, that are not being stepped.
// Freeing a space takes its members out first.
bool jsb_cp_may_free(void* structure);
void jsb_cp_free(void* structure);

// Whether shapes or joints made through the bindings use the body.
bool jsb_cp_body_in_use(const cpBody* body);
// Gives a shape another body; the old body goes if nothing keeps it.
void jsb_cp_rebind_shape(cpShape* shape, cpBody* body);

// Finalizer of every `cp` class.
void jsb_cp_finalize(JS::GCContext* gcx, JSObject* obj);

// Structures that engine nodes refer to (a physics sprite's body, a debug
// node's space): while held, a structure is never freed (a held space whose
// owning object dies goes when the last hold ends), and its script object is
// kept with the holding node's script object, so the node keeps drawing from
// it and hands out the same object for as long as script or the engine
// keeps the node.
namespace cocos2d { class Ref; }
void jsb_cp_hold(void* structure, cocos2d::Ref* holder);
void jsb_cp_unhold(void* structure, cocos2d::Ref* holder);
// Keeps the structure's object (`obj`, or the one registered for it) for the
// holder, once the holder has a script object (a node made with its
// structure gets one afterwards).
void jsb_cp_keep_held_object(const void* structure, cocos2d::Ref* holder, JSObject* obj);

// Body user data: the object is kept alive while it is the body's user data
// and the body's script object (its space's, for a space's own static body)
// lives; a body without one keeps it while it is set.
void jsb_cp_set_user_data(cpBody* body, JSObject* obj);
JSObject* jsb_cp_user_data(cpBody* body);

// Guards: whether the library accepts these arguments without aborting.
bool jsb_cp_body_is_sane(const cpBody* body);
bool jsb_cp_space_can_step(cpSpace* space, cpFloat dt);
bool jsb_cp_finite_vect(cpBody* body, cpVect v);

// Tests: structures currently owned, and freed so far.
size_t jsb_cp_owned_count();
size_t jsb_cp_freed_count();
size_t jsb_cp_id_count();
