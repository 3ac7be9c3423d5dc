#pragma once
// Shared pieces of the hand-written `cp` natives.
#include <chipmunk/chipmunk.h>
#include <jsapi.h>

#include "jsb_cp_records.h"
#include "jsb_cp_registry.h"

// Logged report of a bare message from `function` (with the caller's source
// line); returns false.
bool jsb_cp_fail_at(JSContext* cx, const char* file, int line, const char* function, const char* message);
#define jsb_cp_fail(cx, function, message) jsb_cp_fail_at((cx), __FILE__, __LINE__, (function), (message))

// Polygons: the library needs at least one vertex and keeps its hull on the
// stack.
constexpr size_t kJsbCpMaxPolyVerts = 4096;
inline bool jsb_cp_poly_count_ok(size_t count) { return count >= 1 && count <= kJsbCpMaxPolyVerts; }

// Objects kept alive while they are members of a space.
void jsb_cp_trace_members(JSTracer* trc);
void jsb_cp_forget_members(const cpSpace* space);
void jsb_cp_forget_all_members();

// Collision handlers: the handle API's are traced while installed; those
// installed through a space object are native references of that object and
// are followed weakly (jsb_cp_sweep_handlers after each collection). A space
// that goes drops its handlers first (its handlers do nothing from then on),
// a space object that is finalized drops the handlers installed through it,
// and the context's teardown drops them all.
struct CStructProxy;
void jsb_cp_trace_handlers(JSTracer* trc);
void jsb_cp_sweep_handlers(JSTracer* trc);
void jsb_cp_drop_handlers(cpSpace* space);
void jsb_cp_drop_handlers_of(const CStructProxy* owner);
void jsb_cp_drop_all_handlers();
// Installed handlers (tests).
size_t jsb_cp_handler_count();

// Functions queued to run after a space's step, until they run: native
// references of the object that owns the space while there is one (followed
// weakly: jsb_cp_sweep_post_steps after each collection), else traced. A
// space that goes drops its own (null: all of them).
void jsb_cp_trace_post_steps(JSTracer* trc);
void jsb_cp_sweep_post_steps(JSTracer* trc);
void jsb_cp_drop_post_steps(const cpSpace* space);
// Whether the space is running its queued functions now.
bool jsb_cp_space_running_post_steps(const cpSpace* space);

// Lets a cp.Base object be the receiver of the methods of its structure's
// kind (called once the classes are registered).
void jsb_cp_register_base_view();

// cc.PhysicsSprite and cc.PhysicsDebugNode, registered on `cc` after `cp`.
void jsb_chipmunk_physics_sprite_init(JSContext* cx, JS::HandleObject global);
void jsb_chipmunk_physics_debug_node_init(JSContext* cx, JS::HandleObject global);
