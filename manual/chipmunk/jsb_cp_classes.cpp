// Hand-written natives of the `cp` classes: the constructors that do more
// than call one library function, handles, space membership, arbiter and
// shape queries.
#include <chipmunk/chipmunk_structs.h>

#include <cmath>
#include <unordered_map>
#include <vector>

#include "jsb_callback_wrapper.h"
#include "jsb_chipmunk_auto.h"
#include "jsb_cp_handle_api.h"
#include "jsb_cp_natives.h"
#include "jsb_cstruct_class.h"
#include "jsb_host_state.h"
#include "jsb_report.h"

// These three read the type through the shape's class record, so the shape must be non-null and
// still alive.
bool jsb_cp_is_circle(const cpShape* shape) { return shape->klass->type == CP_CIRCLE_SHAPE; }
bool jsb_cp_is_segment(const cpShape* shape) { return shape->klass->type == CP_SEGMENT_SHAPE; }
bool jsb_cp_is_poly(const cpShape* shape) { return shape->klass->type == CP_POLY_SHAPE; }

namespace {

// Classes whose objects stand for one kind of structure.
struct ClassKind {
  const JSClass* cls;
  JsbCpKind kind;
};
// cp.Base has no row on purpose: a class that matches none of these yields JsbCpKind::None, which
// classAccepts takes as "any structure". Classes for one shape or joint type need no row of their
// own, as they are matched through cp.Shape or cp.Constraint.
const ClassKind kClassKinds[] = {
    {&jsb_cstruct_class_cp_Space, JsbCpKind::Space},
    {&jsb_cstruct_class_cp_Body, JsbCpKind::Body},
    {&jsb_cstruct_class_cp_Shape, JsbCpKind::Shape},
    {&jsb_cstruct_class_cp_Constraint, JsbCpKind::Constraint},
    {&jsb_cstruct_class_cp_Arbiter, JsbCpKind::Arbiter},
};

// None is also the answer for a class that has nothing to do with `cp`, so a caller that may be
// handed such an object has to tell the two apart itself, as setHandle does.
JsbCpKind kindOfClass(const JSClass* cls) {
  for (const ClassKind& ck : kClassKinds) {
    if (jsb_gen_cstruct_is(cls, ck.cls)) return ck.kind;
  }
  return JsbCpKind::None;  // cp.Base
}

// Whether an object of `cls` may stand for `structure` of `kind`: cp.Base for
// anything, the others for their own kind (the shape and joint classes for
// their own shape or joint type).
bool classAccepts(const JSClass* cls, void* structure, JsbCpKind kind) {
  // The kind is compared first because the casts below are valid only for a structure of that
  // kind. For example, cp.CircleShape offered a segment passes the kind test (Shape and Shape) and
  // is then refused by jsb_cp_is_circle, while plain cp.Shape matches none of the three classes
  // and accepts the segment at the end.
  JsbCpKind expected = kindOfClass(cls);
  if (expected == JsbCpKind::None) return true;
  if (expected != kind) return false;
  if (kind == JsbCpKind::Shape) {
    auto* shape = static_cast<cpShape*>(structure);
    if (cls == &jsb_cstruct_class_cp_CircleShape) return jsb_cp_is_circle(shape);
    if (cls == &jsb_cstruct_class_cp_SegmentShape) return jsb_cp_is_segment(shape);
    if (cls == &jsb_cstruct_class_cp_PolyShape) return jsb_cp_is_poly(shape);
  }
  if (kind == JsbCpKind::Constraint) {
    auto* c = static_cast<cpConstraint*>(structure);
    // One row per joint class, paired with the library's own type test. cp.Constraint itself is
    // not listed, so it falls out of the loop and accepts a joint of any type.
    static const std::pair<const JSClass*, cpBool (*)(const cpConstraint*)> joints[] = {
        {&jsb_cstruct_class_cp_GrooveJoint, cpConstraintIsGrooveJoint},
        {&jsb_cstruct_class_cp_SimpleMotor, cpConstraintIsSimpleMotor},
        {&jsb_cstruct_class_cp_PivotJoint, cpConstraintIsPivotJoint},
        {&jsb_cstruct_class_cp_PinJoint, cpConstraintIsPinJoint},
        {&jsb_cstruct_class_cp_SlideJoint, cpConstraintIsSlideJoint},
        {&jsb_cstruct_class_cp_GearJoint, cpConstraintIsGearJoint},
        {&jsb_cstruct_class_cp_DampedRotarySpring, cpConstraintIsDampedRotarySpring},
        {&jsb_cstruct_class_cp_DampedSpring, cpConstraintIsDampedSpring},
        {&jsb_cstruct_class_cp_RatchetJoint, cpConstraintIsRatchetJoint},
        {&jsb_cstruct_class_cp_RotaryLimitJoint, cpConstraintIsRotaryLimitJoint},
    };
    for (const auto& joint : joints) {
      if (cls == joint.first) return joint.second(c);
    }
  }
  return true;
}

// cp.Base as a view: its structure may be the receiver of the methods of the
// class that stands for the structure's kind (and shape or joint type).
bool baseViewAccepts(void* structure, const JSClass* expected) {
  // The test against None comes first because an expected class outside the table would otherwise
  // equal a structure whose recorded kind is None, and classAccepts would then let it through.
  JsbCpKind want = kindOfClass(expected);
  return want != JsbCpKind::None && jsb_cp_kind_of(structure) == want && classAccepts(expected, structure, want);
}

bool construct(JSContext* cx, const JS::CallArgs& args, const JSClass* cls, JsbPrototypeGlobal& proto,
               void* structure, JsbCpKind kind) {
  // Ownership is recorded before the script object is made and taken back if making it fails, so
  // no ownership record is left for a structure that has no object.
  jsb_cp_record_owned(structure, kind);
  JSObject* obj = jsb_gen_cstruct_new(cx, structure, cls, proto, JSB_CSTRUCT_OWNED);
  if (!obj) {
    jsb_cp_disown(structure);
    return false;
  }
  args.rval().setObject(*obj);
  return true;
}

// Space membership: the objects added to a space are kept alive while they
// are in it: as native references of the object that owns the space while
// there is one (so that a member whose object reaches the space does not
// keep a dropped space for ever), else here, traced.
std::unordered_map<const cpSpace*, std::vector<JS::Heap<JSObject*>>>& members() {
  // The lists hold JS::Heap pointers, which keep the collector informed when a vector moves its
  // elements, but they keep an object alive only through jsb_cp_trace_members. The key is the bare
  // address of the space.
  static std::unordered_map<const cpSpace*, std::vector<JS::Heap<JSObject*>>> m;
  return m;
}

}  // namespace

// --- kept objects -----------------------------------------------------------------

void jsb_cp_trace_members(JSTracer* trc) {
  // Both loops go by reference because tracing may rewrite a pointer when the collector moves the
  // object; a copy would leave the old address in the list.
  for (auto& space : members()) {
    for (auto& obj : space.second) JS::TraceEdge(trc, &obj, "cp space member");
  }
}

// An entry that outlived its space could be taken for the list of a later space allocated at the
// same address, so the list has to go with the space.
void jsb_cp_forget_members(const cpSpace* space) { members().erase(space); }

void jsb_cp_forget_all_members() { members().clear(); }

namespace {

// Adds without looking for duplicates, and creates the list on the first object of a space. When
// called from membership, the room has already been reserved.
void keep(cpSpace* space, JSObject* obj) { members()[space].emplace_back(obj); }

// Removes one occurrence by moving the last element into its place, so the order of the list is
// not kept: taking A out of [A, B, C] leaves [C, B]. An unknown space or object changes nothing.
void unkeep(cpSpace* space, JSObject* obj) {
  auto it = members().find(space);
  if (it == members().end()) return;
  auto& list = it->second;
  for (size_t i = 0; i < list.size(); ++i) {
    // The pointer is only compared, not handed on, so the read barrier is not needed.
    if (list[i].unbarrieredGet() == obj) {
      list[i] = list.back();
      list.pop_back();
      break;
    }
  }
  // This must stay the last step, since erasing the entry invalidates both `it` and `list`.
  if (list.empty()) members().erase(it);
}

}  // namespace

// --- constructors ------------------------------------------------------------------

void jsb_cp_register_base_view() { jsb_gen_cstruct_set_view(&jsb_cstruct_class_cp_Base, baseViewAccepts); }

// Makes a view of an existing structure from its numeric handle. The object is a REFERENCE, so
// unlike those built by construct it does not own the structure; an id that names no structure
// throws.
bool JSB_cpBase_constructor(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  if (argc != 1) return jsb_cp_fail(cx, "JSB_cpBase_constructor", "Invalid arguments. Expecting 1");
  int32_t id = 0;
  if (!jsb_read_int32_copy(cx, args[0], &id)) {
    return jsb_cp_fail(cx, "JSB_cpBase_constructor", "Error converting arguments for JSB_cpBase_constructor");
  }
  void* structure = jsb_cp_structure(id);
  if (!structure) return jsb_cp_fail(cx, "JSB_cpBase_constructor", "Error processing arguments");
  JSObject* obj = jsb_gen_cstruct_new(cx, structure, &jsb_cstruct_class_cp_Base, jsb_cstruct_proto_cp_Base,
                                      JSB_CSTRUCT_REFERENCE);
  if (!obj) return false;
  args.rval().setObject(*obj);
  return true;
}

bool JSB_cpBody_constructor(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  if (argc != 2) return jsb_cp_fail(cx, "JSB_cpBody_constructor", "Invalid number of arguments");
  double mass = 0, moment = 0;
  // ToNumber can run script and throw, so the second argument is converted only if the first one
  // succeeded.
  bool ok = JS::ToNumber(cx, args[0], &mass);
  ok = ok && JS::ToNumber(cx, args[1], &moment);
  if (!ok) return jsb_cp_fail(cx, "JSB_cpBody_constructor", "Error processing arguments");
  // Only two infinities ask for a static body. A mass of 1 with an infinite moment still goes to
  // jsb_cp_body_new and gives a body that moves but does not turn. The comparison is made on the
  // doubles, before they are narrowed.
  cpBody* body = (mass == INFINITY && moment == INFINITY)
                     ? jsb_cp_body_new_static()
                     : jsb_cp_body_new(jsb_cp_narrow(mass), jsb_cp_narrow(moment));
  if (!body) return jsb_cp_fail(cx, "JSB_cpBody_constructor", "Error processing arguments");
  return construct(cx, args, &jsb_cstruct_class_cp_Body, jsb_cstruct_proto_cp_Body, body, JsbCpKind::Body);
}

bool JSB_cpPolyShape_constructor(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  const char* fn = "JSB_cpPolyShape_constructor";
  if (argc != 3 && argc != 4) return jsb_cp_fail(cx, fn, "Invalid number of arguments");
  // Two forms are accepted: (body, vertices, offset) and (body, vertices, transform, radius).
  // Conversion errors gather in `st` and are thrown once below, so `body` and `verts` must not be
  // used before that test.
  int st = 0;
  cpBody* body = nullptr;
  st |= jsb_gen_bare_cstruct_arg(cx, args[0], body, &jsb_cstruct_class_cp_Body, JSB_GEN_SITE(fn));
  std::vector<cpVect> verts;
  st |= jsval_to_array_of_cpvect(cx, args[1], &verts) ? 0 : JSB_GEN_BAD;
  cpTransform transform = cpTransformIdentity;
  cpFloat radius = 0;
  if (argc == 4) {
    st |= jsval_to_cpTransform(cx, args[2], &transform) ? 0 : JSB_GEN_BAD;
    st |= jsb_cp_read_float(cx, args[3], &radius) ? 0 : JSB_GEN_BAD;
  } else {
    cpVect offset;
    if (jsval_to_cpVect(cx, args[2], &offset)) {
      // The offset becomes a pure translation and the radius stays 0: with an offset of (10, 0)
      // the vertex (1, 2) ends up at (11, 2).
      transform = cpTransformTranslate(offset);
    } else {
      st |= JSB_GEN_BAD;
    }
  }
  // The library reads past an empty list and keeps its hull on the stack.
  if (st || !jsb_cp_poly_count_ok(verts.size())) return jsb_cp_fail(cx, fn, "Error processing arguments");
  cpShape* shape = jsb_cp_poly_shape_new(body, static_cast<int>(verts.size()), verts.data(), transform, radius);
  return construct(cx, args, &jsb_cstruct_class_cp_PolyShape, jsb_cstruct_proto_cp_PolyShape, shape,
                   JsbCpKind::Shape);
}

// --- handles ----------------------------------------------------------------------------

bool JSB_cpBase_getHandle(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  const char* fn = "JSB_cpBase_getHandle";
  if (!args.thisv().isObject()) return jsb_cp_fail(cx, fn, "Invalid jsthis object");
  if (argc != 0) return jsb_cp_fail(cx, fn, "Invalid number of arguments");
  JSObject* self = &args.thisv().toObject();
  CStructProxy* proxy = jsb_cstruct_proxy_of(self);
  if (!proxy || !proxy->handle) return jsb_cp_fail(cx, fn, "Invalid private object");
  JsbCpKind kind = kindOfClass(JS::GetClass(self));
  // A cp.Base object does not tell what its structure is, so its id is looked up without a kind;
  // the other classes supply the kind along with the structure.
  int32_t id = kind == JsbCpKind::None ? jsb_cp_existing_id(proxy->handle) : jsb_cp_id(proxy->handle, kind);
  args.rval().setInt32(id);
  return true;
}

bool JSB_cpBase_setHandle(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  const char* fn = "JSB_cpBase_setHandle";
  if (!args.thisv().isObject()) return jsb_cp_fail(cx, fn, "Invalid jsthis object");
  if (argc != 1) return jsb_cp_fail(cx, fn, "Invalid number of arguments");
  int32_t id = 0;
  if (!jsb_read_int32_copy(cx, args[0], &id)) return jsb_cp_fail(cx, fn, "Invalid parsing arguments");
  JS::RootedObject self(cx, &args.thisv().toObject());
  JsbCpKind kind = JsbCpKind::None;
  // Besides the structure this yields its recorded kind, which is what the receiver's class is
  // checked against.
  void* structure = jsb_cp_structure(id, &kind);
  const JSClass* cls = JS::GetClass(self);
  // classAccepts says yes to any class outside the kind table, so this separate test is what keeps
  // objects that are not of a `cp` class out.
  bool cpClass = kindOfClass(cls) != JsbCpKind::None || jsb_gen_cstruct_is(cls, &jsb_cstruct_class_cp_Base);
  // A structure of another kind than the receiver's class would reach the
  // wrong library functions.
  if (!structure || !cpClass || !classAccepts(cls, structure, kind)) {
    return jsb_cp_fail(cx, fn, "Error processing arguments");
  }
  if (CStructProxy* proxy = jsb_cstruct_proxy_of(self)) {
    // The record is re-pointed; a structure it owned is left alone, to be
    // freed through its handle.
    if (proxy->handle) jsb_unregister_handle_object_of(proxy->handle, self);
    // This and the unregistering above need the old handle, so both have to run before
    // jsb_cstruct_set_handle overwrites it. Only an owned structure is handed over; a referenced
    // one was not this object's to give.
    if (proxy->handle && proxy->flags == JSB_CSTRUCT_OWNED) jsb_cp_hand_over(proxy->handle);
    jsb_cstruct_set_handle(proxy, structure);
    proxy->flags = JSB_CSTRUCT_REFERENCE;
  } else {
    jsb_attach_cstruct_proxy(cx, self, structure, JSB_CSTRUCT_REFERENCE);
  }
  // Runs for both branches, so that a later lookup by the new structure can find this object.
  jsb_register_handle_object(cx, self, structure);
  args.rval().setUndefined();
  return true;
}

// --- space membership --------------------------------------------------------------------

// Left in the space without their body, the parts of a moving body would
// have the library put the body into the space's sleeping groups and wake it
// into the space's lists while it is in none (or in another space): they
// leave with it, and their objects are no longer kept for the space.
void jsb_cp_space_remove_body(cpSpace* space, cpBody* body) {
  // The parts are gathered first and removed afterwards, because removing a shape or constraint
  // from the space also takes it out of the body's list that is being walked.
  std::vector<cpShape*> shapes;
  std::vector<cpConstraint*> constraints;
  // For static and kinematic bodies both lists stay empty, so their shapes and constraints remain
  // in the space.
  if (cpBodyGetType(body) == CP_BODY_TYPE_DYNAMIC) {
    cpBodyEachShape(
        body, [](cpBody*, cpShape* s, void* d) { static_cast<std::vector<cpShape*>*>(d)->push_back(s); }, &shapes);
    cpBodyEachConstraint(
        body, [](cpBody*, cpConstraint* c, void* d) { static_cast<std::vector<cpConstraint*>*>(d)->push_back(c); },
        &constraints);
  }
  std::vector<void*> parts;
  for (cpConstraint* c : constraints) {
    // A part that is not in this space is skipped, as the library asserts when asked to remove
    // something the space does not contain. Only what was really removed goes into `parts` and has
    // its references dropped below.
    if (cpSpaceContainsConstraint(space, c)) {
      cpSpaceRemoveConstraint(space, c);
      parts.push_back(c);
    }
  }
  for (cpShape* s : shapes) {
    if (cpSpaceContainsShape(space, s)) {
      cpSpaceRemoveShape(space, s);
      parts.push_back(s);
    }
  }
  cpSpaceRemoveBody(space, body);
  JSContext* cx = jsb_host_context();
  for (void* part : parts) {
    // A part may have no script object, in which case only the collect step applies. Without a
    // context the traced list is still cleaned, but the native reference cannot be withdrawn.
    JSObject* obj = jsb_object_for_handle(part);
    if (obj) unkeep(space, obj);
    if (obj && cx) {
      JS::RootedValue owner(cx, JS::ObjectOrNullValue(jsb_cstruct_owner_of(space)));
      JS::RootedValue target(cx, JS::ObjectValue(*obj));
      if (owner.isObject()) jsb_unregister_native_ref(owner, target);
    }
    // Comes last for each part: the pointer is not used again after it.
    jsb_cp_collect(part);
  }
}

namespace {

// One membership native: the receiver space, one object of `cls`, a guard
// and the library call.
template <class T>
bool membership(JSContext* cx, unsigned argc, JS::Value* vp, const char* fn, const JSClass* cls, bool add,
                bool (*allowed)(cpSpace*, T*), void (*apply)(cpSpace*, T*)) {
  // Shared path of the six add and remove natives: check the receiver and the argument, ask the
  // guard, call the library, then update what keeps the object alive. Nothing is changed before
  // the guard agrees. Adding returns the added object, removing returns undefined.
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  if (argc != 1) return jsb_cp_fail(cx, fn, "Invalid number of arguments");
  auto* space = jsb_gen_cstruct_this<cpSpace>(args, &jsb_cstruct_class_cp_Space);
  if (!space) return jsb_gen_bare_invalid_this(cx, args, JSB_GEN_SITE(fn));
  T* item = nullptr;
  // The guard is on the right of the || so that it only sees an item whose conversion succeeded.
  if (jsb_gen_bare_cstruct_arg(cx, args[0], item, cls, JSB_GEN_SITE(fn)) || !allowed(space, item)) {
    return jsb_cp_fail(cx, fn, "Error processing arguments");
  }
  // Decides where an added object is kept: as a native reference if a script object owns the
  // space, otherwise in the traced list.
  JS::RootedValue owner(cx, JS::ObjectOrNullValue(jsb_cstruct_owner_of(space)));
  if (add) {
    // What the library and the list below may allocate, had before the
    // library call (a failure throws: the space as it was).
    jsb_cp_need_space_room(space, false);
    // With room for one more, the append in keep cannot fail after the library has taken the item:
    // a list of 4 is grown to hold 5 here, before apply.
    if (!owner.isObject()) {
      auto& kept = members()[space];
      kept.reserve(kept.size() + 1);
    }
  }
  apply(space, item);
  if (add) {
    if (owner.isObject()) {
      jsb_register_native_ref(owner, args[0]);
    } else {
      keep(space, &args[0].toObject());
    }
    args.rval().set(args[0]);
  } else {
    // Both places are cleared whatever the owner is now, since the object may have been added
    // while the space had no owning object. unkeep does nothing if the object is not in the list.
    unkeep(space, &args[0].toObject());
    jsb_cp_collect(item);
    if (owner.isObject()) jsb_unregister_native_ref(owner, args[0]);
    args.rval().setUndefined();
  }
  return true;
}

}  // namespace

bool JSB_cpSpace_addBody(JSContext* cx, unsigned argc, JS::Value* vp) {
  return membership<cpBody>(
      cx, argc, vp, "JSB_cpSpace_addBody", &jsb_cstruct_class_cp_Body, true,
      jsb_cp_guard_space_add_body,
      [](cpSpace* s, cpBody* b) { cpSpaceAddBody(s, b); });
}
bool JSB_cpSpace_addShape(JSContext* cx, unsigned argc, JS::Value* vp) {
  return membership<cpShape>(
      cx, argc, vp, "JSB_cpSpace_addShape", &jsb_cstruct_class_cp_Shape, true,
      jsb_cp_guard_space_add_shape,
      [](cpSpace* s, cpShape* x) { cpSpaceAddShape(s, x); });
}
bool JSB_cpSpace_addConstraint(JSContext* cx, unsigned argc, JS::Value* vp) {
  return membership<cpConstraint>(
      cx, argc, vp, "JSB_cpSpace_addConstraint", &jsb_cstruct_class_cp_Constraint, true,
      jsb_cp_guard_space_add_constraint,
      [](cpSpace* s, cpConstraint* x) { cpSpaceAddConstraint(s, x); });
}
// Passes jsb_cp_space_remove_body in place of the bare library call, so the parts of a dynamic
// body leave too. That function deals with the references of the parts; those of the body itself
// are dropped by membership.
bool JSB_cpSpace_removeBody(JSContext* cx, unsigned argc, JS::Value* vp) {
  return membership<cpBody>(
      cx, argc, vp, "JSB_cpSpace_removeBody", &jsb_cstruct_class_cp_Body, false,
      jsb_cp_guard_space_remove_body,
      jsb_cp_space_remove_body);
}
// Refused while the space is locked, as it is during a step or a query callback, and for a shape
// that is not in this space. Both would trip the library's assertions.
bool JSB_cpSpace_removeShape(JSContext* cx, unsigned argc, JS::Value* vp) {
  return membership<cpShape>(
      cx, argc, vp, "JSB_cpSpace_removeShape", &jsb_cstruct_class_cp_Shape, false,
      [](cpSpace* s, cpShape* x) { return !cpSpaceIsLocked(s) && cpSpaceContainsShape(s, x); },
      [](cpSpace* s, cpShape* x) { cpSpaceRemoveShape(s, x); });
}
bool JSB_cpSpace_removeConstraint(JSContext* cx, unsigned argc, JS::Value* vp) {
  return membership<cpConstraint>(
      cx, argc, vp, "JSB_cpSpace_removeConstraint", &jsb_cstruct_class_cp_Constraint, false,
      [](cpSpace* s, cpConstraint* x) { return !cpSpaceIsLocked(s) && cpSpaceContainsConstraint(s, x); },
      [](cpSpace* s, cpConstraint* x) { cpSpaceRemoveConstraint(s, x); });
}

// --- arbiters and shape queries ----------------------------------------------------------

namespace {

// Returns a two-element array in the order the library reports, which inside a collision handler
// matches the order of the handler's two collision types.
template <class T>
bool arbiterPair(JSContext* cx, unsigned argc, JS::Value* vp, const char* fn, void (*get)(const cpArbiter*, T**, T**),
                 const JSClass* cls, JsbPrototypeGlobal& proto) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  if (argc != 0) return jsb_cp_fail(cx, fn, "Invalid number of arguments");
  auto* arbiter = jsb_gen_cstruct_this<cpArbiter>(args, &jsb_cstruct_class_cp_Arbiter);
  if (!arbiter) return jsb_gen_bare_invalid_this(cx, args, JSB_GEN_SITE(fn));
  T *a = nullptr, *b = nullptr;
  get(arbiter, &a, &b);
  // The array is rooted because making the second object or the result array may trigger a
  // collection while the first object is held only here. An object that could not be made appears
  // as null in its slot.
  JS::RootedValueArray<2> items(cx);
  items[0].setObjectOrNull(jsb_gen_cstruct_object(cx, a, cls, proto));
  items[1].setObjectOrNull(jsb_gen_cstruct_object(cx, b, cls, proto));
  JSObject* array = JS::NewArrayObject(cx, items);
  if (!array) return false;
  args.rval().setObject(*array);
  return true;
}

}  // namespace

bool JSB_cpArbiter_getBodies(JSContext* cx, unsigned argc, JS::Value* vp) {
  return arbiterPair<cpBody>(cx, argc, vp, "JSB_cpArbiter_getBodies", cpArbiterGetBodies,
                             &jsb_cstruct_class_cp_Body, jsb_cstruct_proto_cp_Body);
}
bool JSB_cpArbiter_getShapes(JSContext* cx, unsigned argc, JS::Value* vp) {
  return arbiterPair<cpShape>(cx, argc, vp, "JSB_cpArbiter_getShapes", cpArbiterGetShapes,
                              &jsb_cstruct_class_cp_Shape, jsb_cstruct_proto_cp_Shape);
}

bool JSB_cpShape_pointQuery(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  const char* fn = "JSB_cpShape_pointQuery";
  if (argc != 1) return jsb_cp_fail(cx, fn, "Invalid number of arguments");
  auto* shape = jsb_gen_cstruct_this<cpShape>(args, &jsb_cstruct_class_cp_Shape);
  if (!shape) return jsb_gen_bare_invalid_this(cx, args, JSB_GEN_SITE(fn));
  cpVect point;
  if (!jsval_to_cpVect(cx, args[0], &point)) return jsb_cp_fail(cx, fn, "Error processing arguments");
  cpPointQueryInfo info;
  // The returned distance is ignored because `info` holds it too; it is negative when the point
  // lies inside the shape.
  cpShapePointQuery(shape, point, &info);
  args.rval().set(jsb_make_cpPointQueryInfo(cx, info));
  return true;
}

bool JSB_cpShape_segmentQuery(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  const char* fn = "JSB_cpShape_segmentQuery";
  if (argc != 2 && argc != 3) return jsb_cp_fail(cx, fn, "Invalid number of arguments");
  auto* shape = jsb_gen_cstruct_this<cpShape>(args, &jsb_cstruct_class_cp_Shape);
  if (!shape) return jsb_gen_bare_invalid_this(cx, args, JSB_GEN_SITE(fn));
  cpVect a, b;
  // With two arguments the query sweeps a radius of 10 along the segment. A script that wants a
  // thin line has to pass 0 as the third argument.
  cpFloat radius = 10;
  bool ok = jsval_to_cpVect(cx, args[0], &a);
  // The conversion stands before `&& ok`, so each argument is converted even if an earlier one
  // failed, and a single error is thrown at the end.
  ok = jsval_to_cpVect(cx, args[1], &b) && ok;
  if (argc == 3) ok = jsb_cp_read_float(cx, args[2], &radius) && ok;
  if (!ok) return jsb_cp_fail(cx, fn, "Error processing arguments");
  // These are the values of a miss: no shape, the end point b, a zero normal and alpha 1. A hit a
  // quarter of the way along the segment has alpha 0.25 instead.
  cpSegmentQueryInfo info = {nullptr, b, cpvzero, 1.0f};
  cpShapeSegmentQuery(shape, a, b, radius, &info);
  args.rval().set(jsb_make_cpSegmentQueryInfo(cx, info));
  return true;
}

bool JSB_cpPolyShape_vertexList(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  const char* fn = "JSB_cpPolyShape_vertexList";
  auto* shape = jsb_gen_cstruct_this<cpShape>(args, &jsb_cstruct_class_cp_PolyShape);
  if (!shape) return jsb_gen_bare_invalid_this(cx, args, JSB_GEN_SITE(fn));
  // The vertices are those of the hull the library keeps, with the constructor's transform
  // applied, so their number and order can differ from the list the script passed in.
  int count = cpPolyShapeGetCount(shape);
  JS::RootedObject array(cx, JS::NewArrayObject(cx, 0));
  if (!array) return false;
  // The result is flat, with vertex i at 2i and 2i + 1: three vertices give six numbers, and
  // vertex 2 is at indexes 4 and 5. A failed store ends the call and the partial array is dropped.
  for (int i = 0; i < count; ++i) {
    cpVect v = cpPolyShapeGetVert(shape, i);
    if (!JS_SetElement(cx, array, 2 * i, jsb_cp_narrow(v.x)) || !JS_SetElement(cx, array, 2 * i + 1, jsb_cp_narrow(v.y))) {
      return false;
    }
  }
  args.rval().setObject(*array);
  return true;
}
