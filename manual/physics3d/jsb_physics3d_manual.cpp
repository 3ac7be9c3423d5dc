// The 3D physics module's hand-written natives and its second start-up:
// rigid bodies from descriptors, triangle meshes and height fields from
// script arrays, ray casts and their hit records, collision callbacks and
// their records, the component's and the physics sprite's factories.
#include "jsb_physics3d_manual.h"

#include <memory>
#include <string>
#include <vector>

#include "ScriptingCore.h"
#include "jsb_conversions_internal.h"
#include "jsb_cocos2dx_physics3d_auto.h"
#include "jsb_cocos2dx_physics3d_manual_auto.h"
#include "jsb_function_wrapper.h"
#include "jsb_generated_support.h"
#include "jsb_modules.h"

using cocos2d::Mat4;
using cocos2d::Physics3DCollisionInfo;
using cocos2d::Physics3DComponent;
using cocos2d::Physics3DObject;
using cocos2d::Physics3DRigidBody;
using cocos2d::Physics3DShape;
using cocos2d::Physics3DWorld;
using cocos2d::PhysicsSprite3D;
using cocos2d::Quaternion;
using cocos2d::Vec3;

namespace {

// One property of a descriptor: false (its exception cleared) when the get
// throws, so the member keeps its default.
bool getDescriptorProperty(JSContext* cx, JS::HandleObject obj, const char* name, JS::MutableHandleValue out) {
  // A missing property is a success that yields undefined; only a throwing getter or proxy ends in
  // false. Callers therefore still have to deal with undefined themselves, each in its own way.
  if (JS_GetProperty(cx, obj, name, out)) return true;
  JS_ClearPendingException(cx);
  return false;
}

// The records' keys, pinned once per runtime (no atomizing per record).
const char* const kHitKeys[] = {"hitPosition", "hitNormal", "hitObj"};
// Position in these arrays is the whole link between key and value: makeRecord puts values[i]
// under names[i], so reordering keys here means reordering the values[] assignments in the
// converters. For example, objB is index 1 and collision_info_to_jsval fills values[1] with
// info.objB.
const char* const kCollisionKeys[] = {"objA", "objB", "collisionPointList"};
const char* const kPointKeys[] = {"localPositionOnA", "localPositionOnB", "worldPositionOnA", "worldPositionOnB",
                                  "worldNormalOnB"};

// A new plain record with the values under the keys, in order (enumerable
// and permanent); null when it cannot be made. Records of a kind take their
// shape from a kept template (see jsbconv::newFilledRecord).
template <size_t N>
JS::Value makeRecord(JSContext* cx, const char* const (&names)[N], const JS::RootedValueArray<N>& values) {
  // N is deduced from both the key array and the value array, so a key added without its value
  // does not compile.
  JSObject* record = jsbconv::newFilledRecord(cx, names, N, values);
  // A record that cannot be made turns into a script null, which the converters hand on as their
  // result instead of a failure flag.
  return record ? JS::ObjectValue(*record) : JS::NullValue();
}

// A script array of {x, y, z} records; elements that are not records
// become (0, 0, 0). False when the value is no object or has no length.
bool jsval_to_vec3_list(JSContext* cx, JS::HandleValue v, std::vector<Vec3>* out) {
  // All refusals come before out is touched, so on false the caller's vector still has its old
  // contents.
  if (!v.isObject()) return false;
  JS::RootedObject array(cx, &v.toObject());
  uint32_t length = 0;
  if (!JS::GetArrayLength(cx, array, &length)) return false;
  // Never materialise a sparse giant: a list longer than any the engine
  // could take is refused like one without a length.
  if (length > kJsbMaxSequenceLength) return false;
  out->clear();
  // Reserving is held back until the length has passed the limit, so a huge claimed length cannot
  // drive the allocation.
  out->reserve(length);
  JS::RootedValue element(cx);
  for (uint32_t i = 0; i < length; ++i) {
    // Reading an element can run script, through a getter or a proxy, and so can throw. The
    // exception is dropped here and one bad element does not end the whole list.
    if (!JS_GetElement(cx, array, i, &element)) {
      JS_ClearPendingException(cx);
      // The same rooted value serves every iteration; without the reset, a failed get could leave
      // the previous element's record in it and repeat that point.
      element.setUndefined();
    }
    Vec3 point;
    if (!jsb_read_vec3(cx, element, &point)) {
      JS_ClearPendingException(cx);
      // A zero point is stored instead of skipping the element, so indexes and the final size stay
      // equal to the script array's. For example, [{x:1,y:2,z:3}, 5, {x:4,y:5,z:6}] gives three
      // points with (0, 0, 0) in the middle.
      point = Vec3::ZERO;
    }
    out->push_back(point);
  }
  return true;
}

// The arguments of the height-field natives, read in order (all of them).
struct HeightfieldArgs {
  // Both must be at least 2, and their product may not exceed the number of heights: 3 x 4 needs
  // 12, so 11 heights are refused and 13 are accepted. The product is taken in 64 bits, since
  // 65536 x 65536 would wrap to 0 in 32 bits and pass the test.
  int32_t width = 0, length = 0;
  std::vector<float> heights;
  float heightScale = 0, minHeight = 0, maxHeight = 0;
  bool flipQuadEdges = false, useFloatData = false, diamond = false;

  // Needs at least 8 arguments, because args[0] to args[7] are indexed without a check; both
  // callers turn away other counts than 8 and 9 first. False covers a failed conversion as well as
  // sizes that the heights cannot back.
  bool read(JSContext* cx, const JS::CallArgs& args) {
    bool ok = jsb_read_int32(cx, args[0], &width);
    // The read stands left of && so that it runs even when an earlier one failed. With the
    // operands swapped, the first failure would skip the remaining conversions.
    ok = jsb_read_int32(cx, args[1], &length) && ok;
    ok = jsb_read_float_vector(cx, args[2], &heights) && ok;
    // jsb_gen_read returns a status that is zero on success, the opposite sense of the jsb_read_
    // functions above, hence the negation.
    ok = !jsb_gen_read<float>(cx, args[3], heightScale) && ok;
    ok = !jsb_gen_read<float>(cx, args[4], minHeight) && ok;
    ok = !jsb_gen_read<float>(cx, args[5], maxHeight) && ok;
    // ToBoolean cannot fail, so the flags take no part in ok. Script passes useFloatData before
    // flipQuadEdges, which is not the order in which the fields are declared.
    useFloatData = JS::ToBoolean(args[6]);
    flipQuadEdges = JS::ToBoolean(args[7]);
    // The length test guards the index: in the 8-argument form there is no args[8], and diamond
    // stays false.
    diamond = args.length() == 9 && JS::ToBoolean(args[8]);
    // The engine reads width x length heights: the counts must fit the data.
    return ok && width >= 2 && length >= 2 &&
           static_cast<uint64_t>(width) * static_cast<uint64_t>(length) <= heights.size();
  }
};

// Points and a count that the points can back.
bool readMeshArgs(JSContext* cx, const JS::CallArgs& args, std::vector<Vec3>* points, int32_t* count) {
  bool ok = jsval_to_vec3_list(cx, args[0], points);
  ok = jsb_read_int32(cx, args[1], count) && ok;
  return ok && *count >= 0 && static_cast<size_t>(*count) <= points->size();
}

// The relay of a collision callback.
void js_physics3d_collision_forward(const std::shared_ptr<JSFunctionWrapper>& wrapper,
                                    const Physics3DCollisionInfo& info) {
  ScriptingCore* core = ScriptingCore::shared();
  JSContext* cx = wrapper->context();
  // A callback that outlived its runtime has no one to call.
  if (!cx || cx != core->getGlobalContext() || !core->getGlobalObject()) return;
  // The realm has to be entered before the record is built, since the conversion below already
  // creates script objects.
  JSAutoRealm realm(cx, core->getGlobalObject());
  JS::RootedValueArray<1> argv(cx);
  argv[0].set(collision_info_to_jsval(cx, info));
  JS::RootedValue ignored(cx);
  // No script caller waits above this relay, so an exception is reported here instead of being
  // returned. The callback's own result is dropped.
  if (!wrapper->callWithThis(JS::HandleValueArray(argv), &ignored) && JS_IsExceptionPending(cx))
    ScriptingCore::reportPendingException(cx);
}

}  // namespace

// ---------------------------------------------------------------------------
// Records.

bool jsval_to_rigid_body_descriptor(JSContext* cx, JS::HandleValue v, JsbRigidBodyDes* out) {
  if (!v.isObject()) return false;
  JS::RootedObject obj(cx, &v.toObject());
  JS::RootedValue value(cx);
  // Undefined has to be filtered out before the conversion: ToNumber(undefined) is NaN, which
  // would replace the default mass. So {} keeps the default, {mass: "5"} gives 5 and {mass: null}
  // gives 0.
  if (getDescriptorProperty(cx, obj, "mass", &value) && !value.isUndefined()) {
    double mass = 0;
    // The conversion throws for a symbol or for an object whose valueOf throws; the error is
    // cleared and the default mass stays.
    if (JS::ToNumber(cx, value, &mass)) {
      out->des.mass = static_cast<float>(mass);
    } else {
      JS_ClearPendingException(cx);
    }
  }
  if (getDescriptorProperty(cx, obj, "shape", &value)) {
    // An absent shape, a primitive, or an object that does not yield a Physics3DShape all end as
    // null, and no error is raised.
    Physics3DShape* shape = value.isObject() ? jsb_gen_native_as<Physics3DShape>(&value.toObject()) : nullptr;
    // Retain comes before release so that a shape already held here, found again, cannot drop to
    // zero references in between. The reference taken is given back by the destructor of
    // JsbRigidBodyDes.
    CC_SAFE_RETAIN(shape);
    CC_SAFE_RELEASE(out->des.shape);
    out->des.shape = shape;
  }
  // Unlike mass, an absent localInertia does not keep the default: undefined comes through, fails
  // to read as a vector and sets zero. Only a getter that throws leaves the member as it was.
  if (getDescriptorProperty(cx, obj, "localInertia", &value)) {
    Vec3 inertia;
    if (jsb_read_vec3(cx, value, &inertia)) {
      out->des.localInertia = inertia;
    } else {
      JS_ClearPendingException(cx);
      out->des.localInertia = Vec3::ZERO;
    }
  }
  if (getDescriptorProperty(cx, obj, "originalTransform", &value)) {
    // A transform that cannot be read leaves the identity, silently.
    Mat4 transform;
    if (jsb_read_matrix(cx, value, &transform)) {
      out->des.originalTransform = transform;
    } else {
      JS_ClearPendingException(cx);
      out->des.originalTransform = Mat4::IDENTITY;
    }
  }
  // An absent property arrives as undefined and so sets false.
  if (getDescriptorProperty(cx, obj, "disableSleep", &value)) out->des.disableSleep = JS::ToBoolean(value);
  return true;
}

JS::Value hit_result_to_jsval(JSContext* cx, const Physics3DWorld::HitResult& hit) {
  // The array keeps each value rooted while the next ones are created, because every conversion
  // may allocate and trigger a collection.
  JS::RootedValueArray<3> values(cx);
  values[0].set(jsb_make_vec3(cx, hit.hitPosition));
  values[1].set(jsb_make_vec3(cx, hit.hitNormal));
  // Slots of a rooted value array start as undefined, so without an object the record still has
  // the hitObj key, holding undefined.
  if (hit.hitObj) values[2].set(jsb_wrap_native_value<Physics3DObject>(cx, hit.hitObj));
  return makeRecord(cx, kHitKeys, values);
}

// The strict counterpart of the descriptor reader: a missing or malformed vector ends in a report,
// not a default. Only hitObj is lenient, and becomes null when it is no object.
bool jsval_to_Physics3DWorld_HitResult(JSContext* cx, JS::HandleValue v, Physics3DWorld::HitResult* out) {
  static const char* const kNative = "jsval_to_Physics3DWorld_HitResult";
  JS::RootedObject obj(cx);
  JS::RootedValue position(cx), normal(cx), hitObj(cx);
  bool ok = v.isObject();
  if (ok) obj = &v.toObject();
  ok = ok && JS_GetProperty(cx, obj, "hitPosition", &position) && JS_GetProperty(cx, obj, "hitNormal", &normal) &&
       JS_GetProperty(cx, obj, "hitObj", &hitObj);
  // The vectors are written straight into out, so after a false return hitPosition may already be
  // replaced while hitNormal is not.
  ok = ok && jsb_read_vec3(cx, position, &out->hitPosition) && jsb_read_vec3(cx, normal, &out->hitNormal);
  if (!ok) return jsb_gen_bad_args(cx, JSB_GEN_SITE(kNative));
  // The pointer is stored without a retain, unlike the descriptor's shape, so out does not keep
  // the object alive.
  out->hitObj = hitObj.isObject() ? jsb_gen_native_as<Physics3DObject>(&hitObj.toObject()) : nullptr;
  return true;
}

JS::Value collision_point_to_jsval(JSContext* cx, const Physics3DCollisionInfo::CollisionPoint& point) {
  JS::RootedValueArray<5> values(cx);
  // The order has to follow kPointKeys, since the loop below fills values by index alone.
  const Vec3* vectors[] = {&point.localPositionOnA, &point.localPositionOnB, &point.worldPositionOnA,
                           &point.worldPositionOnB, &point.worldNormalOnB};
  for (size_t i = 0; i < 5; ++i) values[i].set(jsb_make_vec3(cx, *vectors[i]));
  return makeRecord(cx, kPointKeys, values);
}

JS::Value collision_info_to_jsval(JSContext* cx, const Physics3DCollisionInfo& info) {
  JS::RootedValueArray<3> values(cx);
  values[0].set(jsb_wrap_native_value<Physics3DObject>(cx, info.objA));
  values[1].set(jsb_wrap_native_value<Physics3DObject>(cx, info.objB));
  // The points' records, then the array made from them at once.
  const size_t count = info.collisionPointList.size();
  JS::RootedValueVector points(cx);
  // This single reservation is what permits infallibleAppend in the loop, which must not exceed
  // reserved capacity; the loop walks the same list that gave count.
  if (!points.reserve(count)) {
    JS_ClearPendingException(cx);
    return JS::NullValue();
  }
  for (const Physics3DCollisionInfo::CollisionPoint& point : info.collisionPointList)
    points.infallibleAppend(collision_point_to_jsval(cx, point));
  // No contact points give an empty array, not null. A point whose record could not be made stays
  // in the array as null, so positions still match the native list.
  JSObject* list = JS::NewArrayObject(cx, points);
  if (!list) return JS::NullValue();
  values[2].setObject(*list);
  return makeRecord(cx, kCollisionKeys, values);
}

// ---------------------------------------------------------------------------
// Natives.

bool js_cocos2dx_physics3d_Physics3DWorld_rayCast(JSContext* cx, unsigned argc, JS::Value* vp) {
  static const char* const kNative = "js_cocos2dx_physics3d_Physics3DWorld_rayCast";
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  // Keeps the receiver held for the whole call, because reading the arguments can run script
  // getters.
  JsbCallHolds holds;
  auto* world = jsb_gen_this<Physics3DWorld>(args, holds);
  if (!world) return jsb_gen_invalid_this(cx, JSB_GEN_SITE(kNative));
  // Only a minimum: further arguments are ignored, whereas sweepShape insists on exactly four.
  if (argc < 2) return jsb_gen_argc_report(cx, argc, 2, kNative);
  Vec3 start, end;
  bool ok = !jsb_gen_read<Vec3>(cx, args[0], start);
  ok = !jsb_gen_read<Vec3>(cx, args[1], end) && ok;
  if (!ok) return jsb_gen_bad_args(cx, JSB_GEN_SITE(kNative));
  Physics3DWorld::HitResult hit;
  // Script sees a record for a hit and false for a miss; null appears only when there was a hit
  // but its record could not be made.
  if (world->rayCast(start, end, &hit)) {
    args.rval().set(hit_result_to_jsval(cx, hit));
  } else {
    args.rval().setBoolean(false);
  }
  return true;
}

bool js_cocos2dx_physics3d_Physics3DWorld_sweepShape(JSContext* cx, unsigned argc, JS::Value* vp) {
  static const char* const kNative = "js_cocos2dx_physics3d_Physics3DWorld_sweepShape";
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JsbCallHolds holds;
  auto* world = jsb_gen_this<Physics3DWorld>(args, holds);
  if (!world) return jsb_gen_invalid_this(cx, JSB_GEN_SITE(kNative));
  if (!jsb_gen_argc(cx, argc, 4, 4, kNative)) return false;
  // Only an object of the wrong kind gets this report. Null or a number as the first argument
  // passes on to the general report at the end, which every otherwise acceptable call reaches too.
  if (args[0].isObject() && !jsb_gen_native_as<Physics3DShape>(&args[0].toObject()))
    return jsb_gen_invalid_object(cx, JSB_GEN_SITE(kNative));
  // The matrices are read for their reports only (a report stands over the
  // native's own).
  Mat4 start, end;
  jsb_read_matrix(cx, args[1], &start);
  jsb_read_matrix(cx, args[2], &end);
  // The engine's result record has no script form.
  return jsb_gen_bad_args(cx, JSB_GEN_SITE(kNative));
}

bool jsb_cocos2d_Physics3DObject_setCollisionCallback(JSContext* cx, unsigned argc, JS::Value* vp) {
  static const char* const kNative = "jsb_cocos2d_Physics3DObject_setCollisionCallback";
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  // The count is tested before the receiver, so a wrong count on an invalid receiver is reported
  // as a mismatch of arguments.
  if (argc != 2) return jsb_gen_no_match(cx, kNative);
  JsbCallHolds holds;
  auto* object = jsb_gen_this<Physics3DObject>(args, holds);
  if (!object) return jsb_gen_invalid_this(cx, JSB_GEN_SITE(kNative));
  // Any target that is not an object, undefined and null included, becomes a null target.
  JS::RootedObject target(cx, args[1].isObject() ? &args[1].toObject() : nullptr);
  // Kept with the object: a world that only script keeps goes with its
  // objects even when their callbacks close over it.
  auto wrapper = std::make_shared<JSFunctionWrapper>(cx, target, args[0], args.thisv());
  // The lambda captures the shared pointer by value, so the wrapper lives as long as the stored
  // callback, and copies of the callback share one wrapper.
  object->setCollisionCallback(
      [wrapper](const Physics3DCollisionInfo& info) { js_physics3d_collision_forward(wrapper, info); });
  args.rval().setUndefined();
  return true;
}

bool js_cocos2dx_physics3d_Physics3DRigidBody_create(JSContext* cx, unsigned argc, JS::Value* vp) {
  static const char* const kNative = "js_cocos2dx_physics3d_Physics3DRigidBody_create";
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  if (argc != 1) return jsb_gen_no_match(cx, kNative);
  // The descriptor owns a reference to its shape until this function returns, which covers the
  // whole create call below.
  JsbRigidBodyDes descriptor;
  if (!jsval_to_rigid_body_descriptor(cx, args[0], &descriptor)) return jsb_gen_bad_args(cx, JSB_GEN_SITE(kNative));
  jsb_gen_ret_wrap(cx, args.rval(), Physics3DRigidBody::create(&descriptor.des));
  return true;
}

bool js_cocos2dx_physics3d_Physics3dShape_createMesh(JSContext* cx, unsigned argc, JS::Value* vp) {
  static const char* const kNative = "js_cocos2dx_physics3d_Physics3dShape_createMesh";
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  if (argc != 2) return jsb_gen_no_match(cx, kNative);
  std::vector<Vec3> points;
  int32_t count = 0;
  if (!readMeshArgs(cx, args, &points, &count)) return jsb_gen_bad_args(cx, JSB_GEN_SITE(kNative));
  jsb_gen_ret_wrap(cx, args.rval(), Physics3DShape::createMesh(points.data(), count));
  return true;
}

bool js_cocos2dx_physics3d_Physics3dShape_initMesh(JSContext* cx, unsigned argc, JS::Value* vp) {
  // Two spellings are in use, differing in "3d" and "3D": kLogged goes into the report site,
  // kShown is passed as the name for the report. They are not interchangeable.
  static const char* const kLogged = "js_cocos2dx_physics3d_Physics3dShape_initMesh";
  static const char* const kShown = "js_cocos2dx_physics3d_Physics3DShape_initMesh";
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  if (argc != 2) return jsb_gen_no_match(cx, kShown);
  JsbCallHolds holds;
  auto* shape = jsb_gen_this<Physics3DShape>(args, holds);
  if (!shape) return jsb_gen_invalid_this_as(cx, JSB_GEN_SITE(kLogged), kShown);
  std::vector<Vec3> points;
  int32_t count = 0;
  if (!readMeshArgs(cx, args, &points, &count)) return jsb_gen_bad_args_as(cx, JSB_GEN_SITE(kLogged), kShown);
  // A refusal by initMesh reaches script as the value false, not as an exception; exceptions are
  // kept for bad receivers and arguments.
  args.rval().setBoolean(shape->initMesh(points.data(), count));
  return true;
}

bool js_cocos2dx_physics3d_Physics3dShape_createHeightfield(JSContext* cx, unsigned argc, JS::Value* vp) {
  static const char* const kLogged = "js_cocos2dx_physics3d_Physics3dShape_createHeightfield";
  static const char* const kShown = "js_cocos2dx_physics3d_Physics3DShape_createHeightfield";
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  // Must stay ahead of read, which relies on at least 8 arguments being there.
  if (argc != 8 && argc != 9) return jsb_gen_no_match(cx, kShown);
  HeightfieldArgs a;
  if (!a.read(cx, args)) return jsb_gen_bad_args_as(cx, JSB_GEN_SITE(kLogged), kShown);
  jsb_gen_ret_wrap(cx, args.rval(),
                   Physics3DShape::createHeightfield(a.width, a.length, a.heights.data(), a.heightScale, a.minHeight,
                                                     a.maxHeight, a.useFloatData, a.flipQuadEdges, a.diamond));
  return true;
}

bool js_cocos2dx_physics3d_Physics3dShape_initHeightfield(JSContext* cx, unsigned argc, JS::Value* vp) {
  static const char* const kLogged = "js_cocos2dx_physics3d_Physics3dShape_initHeightfield";
  static const char* const kShown = "js_cocos2dx_physics3d_Physics3DShape_initHeightfield";
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  if (argc != 8 && argc != 9) return jsb_gen_no_match(cx, kShown);
  JsbCallHolds holds;
  auto* shape = jsb_gen_this<Physics3DShape>(args, holds);
  if (!shape) return jsb_gen_invalid_this_as(cx, JSB_GEN_SITE(kLogged), kShown);
  HeightfieldArgs a;
  if (!a.read(cx, args)) return jsb_gen_bad_args_as(cx, JSB_GEN_SITE(kLogged), kShown);
  // The flags are passed by position, with useFloatData ahead of flipQuadEdges, as in
  // createHeightfield; both being bool, a swap would compile unnoticed.
  args.rval().setBoolean(shape->initHeightfield(a.width, a.length, a.heights.data(), a.heightScale, a.minHeight,
                                                a.maxHeight, a.useFloatData, a.flipQuadEdges, a.diamond));
  return true;
}

bool js_cocos2dx_physics3d_Physics3DComponent_create(JSContext* cx, unsigned argc, JS::Value* vp) {
  static const char* const kNative = "js_cocos2dx_physics3d_Physics3DComponent_create";
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  if (argc == 0) {
    jsb_gen_ret_wrap(cx, args.rval(), Physics3DComponent::create());
    return true;
  }
  if (argc > 3) return jsb_gen_no_match(cx, kNative);
  JsbCallHolds holds;
  Physics3DObject* object = nullptr;
  // The status has two kinds of failure: with the JSB_GEN_STOP bit the object itself is reported
  // as invalid, and any other non-zero value means that the arguments fit no form. The STOP test
  // has to come first, or the second test would swallow it.
  const int st = jsb_gen_object(cx, args[0], object, holds);
  if (st & JSB_GEN_STOP) return jsb_gen_invalid_object(cx, JSB_GEN_SITE(kNative));
  if (st) return jsb_gen_no_match(cx, kNative);
  Vec3 translation = Vec3::ZERO;
  // With one or two arguments this default goes to the engine as it stands: create(object, t)
  // passes t and Quaternion::ZERO, whose four components are all 0.
  Quaternion rotation = Quaternion::ZERO;
  if (argc >= 2 && jsb_gen_read<Vec3>(cx, args[1], translation)) return jsb_gen_no_match(cx, kNative);
  if (argc == 3 && jsb_gen_read<Quaternion>(cx, args[2], rotation)) return jsb_gen_no_match(cx, kNative);
  jsb_gen_ret_wrap(cx, args.rval(), Physics3DComponent::create(object, translation, rotation));
  return true;
}

bool js_cocos2dx_PhysicsSprite3D_create(JSContext* cx, unsigned argc, JS::Value* vp) {
  static const char* const kLogged = "js_cocos2dx_PhysicsSprite3D_create";
  static const char* const kShown = "js_cocos2dx_physics3d_PhysicsSprite3D_create";
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  if (argc < 2 || argc > 4) return jsb_gen_no_match(cx, kShown);
  std::string path;
  JsbRigidBodyDes descriptor;
  Vec3 translation = Vec3::ZERO;
  Quaternion rotation = Quaternion::ZERO;
  bool ok = jsb_read_std_string(cx, args[0], &path);
  // The descriptor is read even when the path failed, so its getters run either way, and one
  // report covers all the arguments.
  ok = jsval_to_rigid_body_descriptor(cx, args[1], &descriptor) && ok;
  if (argc >= 3) ok = !jsb_gen_read<Vec3>(cx, args[2], translation) && ok;
  if (argc == 4) ok = !jsb_gen_read<Quaternion>(cx, args[3], rotation) && ok;
  if (!ok) return jsb_gen_bad_args_as(cx, JSB_GEN_SITE(kLogged), kShown);
  // The engine gets the address of a local descriptor, which stays valid and keeps its shape held
  // until this function returns.
  jsb_gen_ret_wrap(cx, args.rval(), PhysicsSprite3D::create(path, &descriptor.des, translation, rotation));
  return true;
}

void jsb_physics3d_manual_module_init(JSContext* cx, JS::HandleObject global) {
  JS::RootedObject ns(cx);
  jsb_obtain_namespace_object(cx, global, "jsb", &ns);
  jsb_physics3d_manual_rows(cx, global);
}
