// Hand-written free functions on `cp`: polygon helpers, body user data and
// arbiter accessors of the handle API.
#include <vector>

#include "jsb_cp_natives.h"
#include "jsb_report.h"

namespace {

// A handle argument naming a live structure of `kind`, or null.
void* handleArg(JSContext* cx, JS::HandleValue v, JsbCpKind kind, bool* readable) {
  int32_t id = 0;
  *readable = jsb_read_int32_copy(cx, v, &id);
  // When the id cannot be read, the null result comes with *readable false and callers return
  // false with no message of their own. A readable id of the wrong kind also gives null, but with
  // *readable true, and gets the caller's message.
  if (!*readable) return nullptr;
  JsbCpKind found = JsbCpKind::None;
  void* structure = jsb_cp_structure(id, &found);
  // The kind test is what makes the callers' static_cast valid: a shape's id given where a body is
  // wanted yields null, not a cpShape treated as a cpBody.
  return found == kind ? structure : nullptr;
}

bool numberResult(const JS::CallArgs& args, cpFloat value) {
  args.rval().set(jsb_cp_make_float(value));
  return true;
}

// `get` writes the arbiter's two bodies or shapes, and the script receives their ids as a
// two-element array in the same order, so ids 7 and 9 become [7, 9]. `kind` must match T, because
// the ids are looked up by that kind and the compiler cannot check the pairing.
template <class T>
bool arbiterHandles(JSContext* cx, unsigned argc, JS::Value* vp, const char* fn,
                    void (*get)(const cpArbiter*, T**, T**), JsbCpKind kind) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  if (argc != 1) return jsb_cp_fail(cx, fn, "Invalid number of arguments");
  bool readable = false;
  auto* arbiter = static_cast<cpArbiter*>(handleArg(cx, args[0], JsbCpKind::Arbiter, &readable));
  if (!readable) return false;
  if (!arbiter) return jsb_cp_fail(cx, fn, "Error processing arguments");
  T *a = nullptr, *b = nullptr;
  get(arbiter, &a, &b);
  // The values stay rooted because creating the array can trigger a garbage collection.
  JS::RootedValueArray<2> items(cx);
  items[0].setInt32(jsb_cp_id(a, kind));
  items[1].setInt32(jsb_cp_id(b, kind));
  JSObject* array = JS::NewArrayObject(cx, items);
  if (!array) return false;
  args.rval().setObject(*array);
  return true;
}

}  // namespace

bool JSB_cpArbiterGetBodies(JSContext* cx, unsigned argc, JS::Value* vp) {
  return arbiterHandles<cpBody>(cx, argc, vp, "JSB_cpArbiterGetBodies", cpArbiterGetBodies, JsbCpKind::Body);
}

bool JSB_cpArbiterGetShapes(JSContext* cx, unsigned argc, JS::Value* vp) {
  return arbiterHandles<cpShape>(cx, argc, vp, "JSB_cpArbiterGetShapes", cpArbiterGetShapes, JsbCpKind::Shape);
}

bool JSB_cpBodyGetUserData(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  if (argc != 1) return jsb_cp_fail(cx, "JSB_cpBodyGetUserData", "Invalid number of arguments");
  bool readable = false;
  auto* body = static_cast<cpBody*>(handleArg(cx, args[0], JsbCpKind::Body, &readable));
  if (!readable) return false;
  if (!body) return jsb_cp_fail(cx, "JSB_cpBodyGetUserData", "Error processing arguments");
  // A body without user data gives script null, not undefined.
  args.rval().setObjectOrNull(jsb_cp_user_data(body));
  return true;
}

bool JSB_cpBodySetUserData(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  if (argc != 2) return jsb_cp_fail(cx, "JSB_cpBodySetUserData", "Invalid number of arguments");
  bool readable = false;
  auto* body = static_cast<cpBody*>(handleArg(cx, args[0], JsbCpKind::Body, &readable));
  JS::RootedObject data(cx);
  // JS_ValueToObject succeeds for null and undefined and leaves `data` null, so both pass a null
  // object on. A primitive is wrapped: 5 is passed on as a Number object.
  bool ok = JS_ValueToObject(cx, args[1], &data);
  // Both arguments have been converted by now, and a bad body is reported before bad data.
  // *readable is not consulted, so an unreadable handle and one of the wrong kind get the same
  // message here, unlike in the getter.
  if (!body) return jsb_cp_fail(cx, "JSB_cpBodySetUserData", "Error parsing arguments");
  if (!ok) return jsb_cp_fail(cx, "__jsb_cpBody_setUserData", "Error parsing arguments");
  jsb_cp_set_user_data(body, data);
  args.rval().setUndefined();
  return true;
}

bool JSB_cpAreaForPoly(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  if (argc != 1 && argc != 2) return jsb_cp_fail(cx, "JSB_cpAreaForPoly", "Invalid number of arguments");
  std::vector<cpVect> verts;
  cpFloat radius = 0;
  bool ok = jsval_to_array_of_cpvect(cx, args[0], &verts);
  // args[1] exists only when two arguments were passed; otherwise the radius stays 0. The read
  // stands left of && so that it runs even after the vertices failed, and one failure is enough to
  // keep `ok` false.
  if (argc == 2) ok = jsb_cp_read_float(cx, args[1], &radius) && ok;
  if (!ok) return jsb_cp_fail(cx, "JSB_cpAreaForPoly", "Error parsing array");
  // With radius 0, a 2 by 3 rectangle listed counterclockwise gives 6.
  return numberResult(args, cpAreaForPoly(static_cast<int>(verts.size()), verts.data(), radius));
}

bool JSB_cpMomentForPoly(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  if (argc != 3 && argc != 4) return jsb_cp_fail(cx, "JSB_cpMomentForPoly", "Invalid number of arguments");
  cpFloat mass = 0, radius = 0;
  std::vector<cpVect> verts;
  // Left unset until the conversion below fills it, so it must not be used before `ok` has been
  // checked.
  cpVect offset;
  bool ok = jsb_cp_read_float(cx, args[0], &mass);
  // Each read comes before `&& ok`, so all the arguments are converted in order whatever failed
  // earlier, and a single error is reported at the end. Swapping the operands would skip the later
  // conversions.
  ok = jsval_to_array_of_cpvect(cx, args[1], &verts) && ok;
  ok = jsval_to_cpVect(cx, args[2], &offset) && ok;
  if (argc == 4) ok = jsb_cp_read_float(cx, args[3], &radius) && ok;
  if (!ok) return jsb_cp_fail(cx, "JSB_cpMomentForPoly", "Error parsing args");
  return numberResult(args, cpMomentForPoly(mass, static_cast<int>(verts.size()), verts.data(), offset, radius));
}

bool JSB_cpCentroidForPoly(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  if (argc != 1) return jsb_cp_fail(cx, "JSB_cpCentroidForPoly", "Invalid number of arguments");
  std::vector<cpVect> verts;
  // A failed conversion ends the call here, so the library never sees a partly filled vertex list.
  if (!jsval_to_array_of_cpvect(cx, args[0], &verts)) return jsb_cp_fail(cx, "JSB_cpCentroidForPoly", "Error parsing args");
  args.rval().set(jsb_make_cpVect(cx, cpCentroidForPoly(static_cast<int>(verts.size()), verts.data())));
  return true;
}

// Not offered: fails at once, without a message.
bool jsb_cp_unsupported_native(JSContext*, unsigned, JS::Value*) { return false; }

bool JSB_cpMomentForSegment(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  if (argc != 3 && argc != 4) return jsb_cp_fail(cx, "JSB_cpMomentForSegment", "Invalid number of arguments");
  int32_t mass = 0;
  cpVect a, b;
  cpFloat radius = 0;
  bool ok = jsb_read_int32_copy(cx, args[0], &mass);
  ok = jsval_to_cpVect(cx, args[1], &a) && ok;
  ok = jsval_to_cpVect(cx, args[2], &b) && ok;
  // Without a fourth argument the radius keeps its initial 0, which describes a segment with no
  // thickness.
  if (argc == 4) ok = jsb_cp_read_float(cx, args[3], &radius) && ok;
  if (!ok) return jsb_cp_fail(cx, "JSB_cpMomentForSegment", "Error processing arguments");
  return numberResult(args, cpMomentForSegment(static_cast<cpFloat>(mass), a, b, radius));
}
