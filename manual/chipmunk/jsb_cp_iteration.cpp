// Walking a space's or a body's items from script, the space's nearest-point
// and first-along-a-segment queries, and functions queued to run after a
// space's step.
//
// The walks collect the script objects of the items first and call the
// function afterwards, so a function that removes or frees items never
// leaves the library walking a changed list. Items without a script object
// are skipped. A failure inside a walked or queued function is reported and
// cleared; the walk or step goes on.
#include <map>
#include <memory>
#include <vector>

#include "ScriptingCore.h"
#include "jsb_callback_wrapper.h"
#include "jsb_chipmunk_auto.h"
#include "jsb_cp_handle_api.h"
#include "jsb_cp_natives.h"
#include "jsb_cstruct_class.h"
#include "jsb_relay.h"
#include "jsb_script_entry.h"

namespace {

// Calls `fn` with `this` null; a failure is reported and cleared.
void callQuietly(JSContext* cx, JS::HandleValue fn, const JS::HandleValueArray& argv) {
  JS::RootedValue rval(cx);
  if (!jsb_call_script(cx, JS::NullHandleValue, fn, argv, &rval) && JS_IsExceptionPending(cx)) {
    ScriptingCore::reportPendingException(cx);
  }
}

template <class Owner, class Item>
using EachFunc = void (*)(Owner*, void (*)(Item*, void*), void*);

void collectObject(void* item, std::vector<JSObject*>* out) {
  if (JSObject* obj = jsb_object_for_handle(item)) out->push_back(obj);
}

template <class Owner>
bool walk(JSContext* cx, unsigned argc, JS::Value* vp, const char* fn, const JSClass* cls,
          void (*collect)(Owner*, std::vector<JSObject*>*)) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  if (argc != 1) return jsb_cp_fail(cx, fn, "Invalid number of arguments");
  auto* owner = jsb_gen_cstruct_this<Owner>(args, cls);
  if (!owner) return jsb_gen_bare_invalid_this(cx, args, JSB_GEN_SITE(fn));
  std::vector<JSObject*> found;
  collect(owner, &found);  // nothing collects while the list is read
  JS::RootedVector<JSObject*> items(cx);
  if (!items.append(found.data(), found.size())) return false;
  JS::RootedValueArray<1> argv(cx);
  for (JSObject* obj : items) {
    argv[0].setObject(*obj);
    callQuietly(cx, args[0], argv);
  }
  args.rval().setUndefined();
  return true;
}

void bodyShapes(cpBody* body, std::vector<JSObject*>* out) {
  cpBodyEachShape(body, [](cpBody*, cpShape* s, void* d) { collectObject(s, static_cast<std::vector<JSObject*>*>(d)); }, out);
}
void bodyArbiters(cpBody* body, std::vector<JSObject*>* out) {
  cpBodyEachArbiter(body, [](cpBody*, cpArbiter* a, void* d) { collectObject(a, static_cast<std::vector<JSObject*>*>(d)); }, out);
}
void bodyConstraints(cpBody* body, std::vector<JSObject*>* out) {
  cpBodyEachConstraint(body, [](cpBody*, cpConstraint* c, void* d) { collectObject(c, static_cast<std::vector<JSObject*>*>(d)); }, out);
}
void spaceBodies(cpSpace* space, std::vector<JSObject*>* out) {
  cpSpaceEachBody(space, [](cpBody* b, void* d) { collectObject(b, static_cast<std::vector<JSObject*>*>(d)); }, out);
}
void spaceShapes(cpSpace* space, std::vector<JSObject*>* out) {
  cpSpaceEachShape(space, [](cpShape* s, void* d) { collectObject(s, static_cast<std::vector<JSObject*>*>(d)); }, out);
}
void spaceConstraints(cpSpace* space, std::vector<JSObject*>* out) {
  cpSpaceEachConstraint(space, [](cpConstraint* c, void* d) { collectObject(c, static_cast<std::vector<JSObject*>*>(d)); }, out);
}

// Queued post-step functions, until they have run or their space goes:
// native references of the object that owns the space (followed weakly
// here), so that a function reaching the scene that keeps the space, queued
// on a space that is not stepped again, does not keep them both for ever;
// traced when no object owns the space.
struct PostStep {
  cpSpace* space;
  JS::Heap<JSObject*> fn;
  JS::Heap<JSObject*> owner;  // the object `fn` is registered with, or null
};
std::map<PostStep*, std::unique_ptr<PostStep>>& queued() {
  static std::map<PostStep*, std::unique_ptr<PostStep>> m;
  return m;
}
// Spaces running their queued functions.
std::map<const cpSpace*, int>& running() {
  static std::map<const cpSpace*, int> m;
  return m;
}

void postStepInvoke(cpSpace* space, void*, void* data) {
  auto it = queued().find(static_cast<PostStep*>(data));
  if (it == queued().end()) return;
  std::unique_ptr<PostStep> record = std::move(it->second);
  queued().erase(it);
  JSContext* cx = ScriptingCore::shared()->getGlobalContext();
  JSObject* main = jsb_relay_global(cx);
  if (!main) return;
  JS::RootedObject global(cx, main);
  JSAutoRealm realm(cx, global);
  if (!record->fn.get()) return;  // its space's object died with it
  JS::RootedValue fn(cx, JS::ObjectValue(*record->fn));
  JS::RootedValue owner(cx, JS::ObjectOrNullValue(record->owner.get()));
  record.reset();
  if (owner.isObject()) jsb_unregister_native_ref(owner, fn);
  ++running()[space];
  callQuietly(cx, fn, JS::HandleValueArray::empty());
  if (--running()[space] == 0) running().erase(space);
}

}  // namespace

void jsb_cp_trace_post_steps(JSTracer* trc) {
  for (auto& item : queued()) {
    if (!item.second->owner.unbarrieredGet()) JS::TraceEdge(trc, &item.second->fn, "cp post-step function");
  }
}

void jsb_cp_sweep_post_steps(JSTracer* trc) {
  for (auto& item : queued()) {
    PostStep& record = *item.second;
    if (!record.owner.unbarrieredGet()) continue;
    bool ownerLives = JS_UpdateWeakPointerAfterGC(trc, &record.owner);
    bool fnLives = record.fn.unbarrieredGet() && JS_UpdateWeakPointerAfterGC(trc, &record.fn);
    // The registration went with the owner: nothing is left to withdraw.
    if (!ownerLives || !fnLives) {
      record.owner = nullptr;
      record.fn = nullptr;
    }
  }
}

void jsb_cp_drop_post_steps(const cpSpace* space) {
  for (auto it = queued().begin(); it != queued().end();) {
    it = (space == nullptr || it->second->space == space) ? queued().erase(it) : std::next(it);
  }
}

bool jsb_cp_space_running_post_steps(const cpSpace* space) { return running().count(space) != 0; }

bool JSB_cpBody_eachShape(JSContext* cx, unsigned argc, JS::Value* vp) {
  return walk<cpBody>(cx, argc, vp, "JSB_cpBody_eachShape", &jsb_cstruct_class_cp_Body, bodyShapes);
}
bool JSB_cpBody_eachArbiter(JSContext* cx, unsigned argc, JS::Value* vp) {
  return walk<cpBody>(cx, argc, vp, "JSB_cpBody_eachArbiter", &jsb_cstruct_class_cp_Body, bodyArbiters);
}
bool JSB_cpBody_eachConstraint(JSContext* cx, unsigned argc, JS::Value* vp) {
  return walk<cpBody>(cx, argc, vp, "JSB_cpBody_eachConstraint", &jsb_cstruct_class_cp_Body, bodyConstraints);
}
bool JSB_cpSpace_eachBody(JSContext* cx, unsigned argc, JS::Value* vp) {
  return walk<cpSpace>(cx, argc, vp, "JSB_cpSpace_eachBody", &jsb_cstruct_class_cp_Space, spaceBodies);
}
bool JSB_cpSpace_eachShape(JSContext* cx, unsigned argc, JS::Value* vp) {
  return walk<cpSpace>(cx, argc, vp, "JSB_cpSpace_eachShape", &jsb_cstruct_class_cp_Space, spaceShapes);
}
bool JSB_cpSpace_eachConstraint(JSContext* cx, unsigned argc, JS::Value* vp) {
  return walk<cpSpace>(cx, argc, vp, "JSB_cpSpace_eachConstraint", &jsb_cstruct_class_cp_Space, spaceConstraints);
}

bool JSB_cpSpace_addPostStepCallback(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  const char* fn = "JSB_cpSpace_addPostStepCallback";
  if (argc != 1) return jsb_cp_fail(cx, fn, "Invalid number of arguments");
  auto* space = jsb_gen_cstruct_this<cpSpace>(args, &jsb_cstruct_class_cp_Space);
  if (!space) return jsb_gen_bare_invalid_this(cx, args, JSB_GEN_SITE(fn));
  // Only a function can run later (anything else would fail then, silently).
  if (!args[0].isObject() || !JS::IsCallable(&args[0].toObject())) {
    return jsb_cp_fail(cx, fn, "Error processing arguments");
  }
  auto record = std::make_unique<PostStep>();
  record->space = space;
  record->fn = &args[0].toObject();
  JSObject* owner = jsb_cstruct_owner_of(space);
  record->owner = owner;
  PostStep* key = record.get();
  queued()[key] = std::move(record);
  if (owner) {
    JS::RootedValue ownerValue(cx, JS::ObjectValue(*owner));
    jsb_register_native_ref(ownerValue, args[0]);
  }
  cpSpaceAddPostStepCallback(space, postStepInvoke, key, key);
  args.rval().setUndefined();
  return true;
}

bool JSB_cpSpace_pointQueryNearest(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  const char* fn = "JSB_cpSpace_pointQueryNearest";
  auto* space = jsb_gen_cstruct_this<cpSpace>(args, &jsb_cstruct_class_cp_Space);
  if (!space) return jsb_gen_bare_invalid_this(cx, args, JSB_GEN_SITE(fn));
  cpVect point;
  cpFloat maxDistance = 0;
  cpShapeFilter filter;
  bool ok = jsval_to_cpVect(cx, args.get(0), &point);
  ok = ok && jsb_cp_read_float(cx, args.get(1), &maxDistance);
  ok = ok && jsval_to_cpShapeFilter(cx, args.get(2), &filter);
  if (!ok) return jsb_cp_fail(cx, fn, "Error processing arguments");
  cpPointQueryInfo info;
  cpShape* hit = cpSpacePointQueryNearest(space, point, maxDistance, filter, &info);
  if (hit) {
    args.rval().set(jsb_make_cpPointQueryInfo(cx, info));
  } else {
    args.rval().setNull();
  }
  // (queued functions run by the query may have let the space's object die)
  jsb_cp_release_dying_spaces();
  return true;
}

bool JSB_cpSpace_segmentQueryFirst(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  const char* fn = "JSB_cpSpace_segmentQueryFirst";
  auto* space = jsb_gen_cstruct_this<cpSpace>(args, &jsb_cstruct_class_cp_Space);
  if (!space) return jsb_gen_bare_invalid_this(cx, args, JSB_GEN_SITE(fn));
  cpVect start, end;
  cpFloat radius = 0;
  cpShapeFilter filter;
  bool ok = jsval_to_cpVect(cx, args.get(0), &start);
  ok = ok && jsval_to_cpVect(cx, args.get(1), &end);
  ok = ok && jsb_cp_read_float(cx, args.get(2), &radius);
  ok = ok && jsval_to_cpShapeFilter(cx, args.get(3), &filter);
  if (!ok) return jsb_cp_fail(cx, fn, "Error processing arguments");
  cpSegmentQueryInfo info;
  cpShape* hit = cpSpaceSegmentQueryFirst(space, start, end, radius, filter, &info);
  if (hit) {
    args.rval().set(jsb_make_cpSegmentQueryInfo(cx, info));
  } else {
    args.rval().setNull();
  }
  // (queued functions run by the query may have let the space's object die)
  jsb_cp_release_dying_spaces();
  return true;
}
