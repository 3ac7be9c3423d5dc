// The 3D module's hand-written natives and its second start-up: the async
// sprite load, the bounding box and vertex-attribute records, the cube
// texture's parameters, the triangle list, animation loading, and the safe
// ends of the bundle and of the model cache.
#include "jsb_3d_manual.h"

#include <js/Exception.h>

#include <memory>
#include <vector>

#include "3d/CC3D.h"
#include "ScriptingCore.h"
#include "jsb_callback_wrapper.h"
#include "jsb_conversions_internal.h"
#include "jsb_cocos2dx_3d_auto.h"
#include "jsb_cocos2dx_3d_manual_auto.h"
#include "jsb_function_wrapper.h"
#include "jsb_made_native.h"
#include "jsb_generated_support.h"
#include "jsb_kept_values.h"
#include "jsb_modules.h"
#include "jsb_native_refs.h"
#include "jsb_script_entry.h"

using cocos2d::Animation3D;
using cocos2d::Bundle3D;
using cocos2d::Mesh;
using cocos2d::Sprite3D;
using cocos2d::Sprite3DCache;
using cocos2d::TextureCube;
using cocos2d::Vec3;

namespace {

// Carries the script's param argument through an async load: held for the
// native side (any value, traced; dropped when the runtime goes) and
// referenced from jsb._root from bind on, so a fresh object nothing else
// holds lives. Owned by the load's callback: a load dropped without calling
// back withdraws it as well.
struct Sprite3DAsyncLoadParam {
  JSContext* context = nullptr;
  JSBKeptValues kept;
  bool bound = false;

  explicit Sprite3DAsyncLoadParam(JSContext* cx) : context(cx), kept(cx) {}
  ~Sprite3DAsyncLoadParam() {
    if (!JS::RuntimeHeapIsBusy()) unbind();
  }
  Sprite3DAsyncLoadParam(const Sprite3DAsyncLoadParam&) = delete;
  Sprite3DAsyncLoadParam& operator=(const Sprite3DAsyncLoadParam&) = delete;
  JS::Value value() const { return kept.get(0); }

  void bind(JSContext* cx, JS::HandleValue v) {
    context = cx;
    kept.set(0, v);
    jsb_register_root_ref(v);
    bound = true;
  }
  // Withdraws the param from jsb._root, also a plain object (which the
  // generic unregistration leaves, having no native).
  void unbind() {
    if (!bound) return;
    bound = false;
    JSContext* cx = kept.context();
    ScriptingCore* core = ScriptingCore::shared();
    if (!cx || cx != core->getGlobalContext() || !core->getGlobalObject()) return;
    JS::RootedValue v(cx, value());
    if (!v.isObject()) return;
    JS::RootedObject global(cx, core->getGlobalObject());
    // Also from a load dropped outside any call: in the global's realm, with
    // the exception state of whatever runs now kept.
    JSAutoRealm realm(cx, global);
    JS::AutoSaveExceptionState saved(cx);
    JS::RootedValue jsbValue(cx), rootValue(cx);
    if (!JS_GetProperty(cx, global, "jsb", &jsbValue) || !jsbValue.isObject()) {
      JS_ClearPendingException(cx);
      return;
    }
    JS::RootedObject jsbObject(cx, &jsbValue.toObject());
    if (!JS_GetProperty(cx, jsbObject, "_root", &rootValue) || !rootValue.isObject()) {
      JS_ClearPendingException(cx);
      return;
    }
    JS::RootedObject root(cx, &rootValue.toObject());
    if (!jsb_native_refs_remove(cx, root, v)) JS_ClearPendingException(cx);
  }
};

// The completion: the new sprite (or null) and the param, with the target as this.
void js_sprite3d_async_loaded(JSContext* cx, const std::shared_ptr<JSFunctionWrapper>& wrapper, Sprite3D* sprite,
                              Sprite3DAsyncLoadParam& param) {
  ScriptingCore* core = ScriptingCore::shared();
  JSContext* live = core->getGlobalContext();
  // A load that outlived its runtime has no one to call.
  if (!live || !core->getGlobalObject() || live != cx || !param.kept.attached()) return;
  JSAutoRealm realm(cx, core->getGlobalObject());
  JS::RootedValueArray<2> argv(cx);
  argv[0].set(sprite ? jsb_wrap_native_value<Sprite3D>(cx, sprite) : JS::NullValue());
  argv[1].set(param.value());
  JS::RootedValue ignored(cx);
  if (!wrapper->callWithThis(JS::HandleValueArray(argv), &ignored) && JS_IsExceptionPending(cx))
    ScriptingCore::reportPendingException(cx);
  param.unbind();
}

}  // namespace

bool js_sprite3d_create_async(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  if (argc != 4 && argc != 5) return jsb_gen_no_match_plain(cx);
  const unsigned base = argc == 4 ? 1 : 2;
  std::string modelPath, texturePath;
  if (!jsb_read_std_string(cx, args[0], &modelPath)) JS_ClearPendingException(cx);
  if (argc == 5 && !jsb_read_std_string(cx, args[1], &texturePath)) JS_ClearPendingException(cx);
  // A target that is not an object is taken as null.
  JS::RootedObject target(cx, args[base + 1].isObject() ? &args[base + 1].toObject() : nullptr);
  auto wrapper = std::make_shared<JSFunctionWrapper>(cx, target, args[base]);
  auto param = std::make_shared<Sprite3DAsyncLoadParam>(cx);
  param->bind(cx, args[base + 2]);
  std::function<void(Sprite3D*, void*)> done = [cx, wrapper, param](Sprite3D* sprite, void*) {
    js_sprite3d_async_loaded(cx, wrapper, sprite, *param);
  };
  if (argc == 4) {
    Sprite3D::createAsync(modelPath, done, param.get());
  } else {
    Sprite3D::createAsync(modelPath, texturePath, done, param.get());
  }
  args.rval().setUndefined();
  return true;
}

bool js_cocos2dx_Sprite3D_getAABB(JSContext* cx, unsigned argc, JS::Value* vp) {
  static const char* const kNative = "js_cocos2dx_Sprite3D_getAABB";
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JsbCallHolds holds;
  auto* cobj = jsb_gen_this<Sprite3D>(args, holds);
  if (!cobj) return jsb_gen_invalid_this(cx, JSB_GEN_SITE(kNative));
  if (argc != 0) return jsb_gen_no_match_plain(cx);
  const cocos2d::AABB box = cobj->getAABB();
  // A new record each call ({min, max}, enumerable and permanent), made from
  // its kind's template like the two corners.
  JS::RootedValueArray<2> corners(cx);
  corners[0].set(jsb_make_vec3(cx, box._min));
  corners[1].set(jsb_make_vec3(cx, box._max));
  static const char* const kMinMax[] = {"min", "max"};
  JSObject* record = jsbconv::newFilledRecord(cx, kMinMax, 2, corners);
  if (!record) return jsb_gen_bad_args(cx, JSB_GEN_SITE(kNative));
  args.rval().setObject(*record);
  return true;
}

bool js_cocos2dx_3d_Mesh_getMeshVertexAttribute(JSContext* cx, unsigned argc, JS::Value* vp) {
  static const char* const kShown = "js_cocos2dx_3d_Mesh_getMeshVertexAttribute";
  static const char* const kLogged = "js_cocos2dx_Mesh_getMeshVertexAttribute";
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JsbCallHolds holds;
  auto* cobj = jsb_gen_this<Mesh>(args, holds);
  if (!cobj) return jsb_gen_invalid_this_as(cx, JSB_GEN_SITE(kLogged), kShown);
  if (argc != 1) return jsb_gen_argc_report(cx, argc, 1, kShown);
  int32_t index = 0;
  // An index that names no attribute is refused like an unreadable one.
  if (!jsb_read_int32(cx, args[0], &index) || index < 0 || index >= cobj->getMeshVertexAttribCount())
    return jsb_gen_bad_args_as(cx, JSB_GEN_SITE(kLogged), kShown);
  const cocos2d::MeshVertexAttrib attrib = cobj->getMeshVertexAttribute(index);
  JS::RootedValue record(cx, jsb_make_mesh_vertex_attrib(cx, attrib));
  args.rval().set(record);
  return true;
}

bool js_cocos2dx_CCTextureCube_setTexParameters(JSContext* cx, unsigned argc, JS::Value* vp) {
  static const char* const kNative = "js_cocos2dx_CCTextureCube_setTexParameters";
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JsbCallHolds holds;
  auto* cobj = jsb_gen_this<TextureCube>(args, holds);
  if (!cobj) return jsb_gen_invalid_plain(cx);
  if (argc != 4) return jsb_gen_argc_plain(cx, argc, 4);
  uint32_t values[4] = {0, 0, 0, 0};
  bool ok = true;
  for (unsigned i = 0; i < 4; ++i) ok = jsb_read_uint32(cx, args[i], &values[i]) && ok;
  if (!ok) return jsb_gen_bad_args_bare(cx, JSB_GEN_SITE(kNative));
  cocos2d::Texture2D::TexParams params{values[0], values[1], values[2], values[3]};
  cobj->setTexParameters(params);
  args.rval().setUndefined();
  return true;
}

// The points of a list as an array of {x, y, z} records, in order.
static JS::Value vec3_list_to_jsval(JSContext* cx, const std::vector<Vec3>& points) {
  JS::RootedObject array(cx, JS::NewArrayObject(cx, points.size()));
  if (!array) return JS::NullValue();
  JS::RootedValue element(cx);
  for (size_t i = 0; i < points.size(); ++i) {
    element = jsb_make_vec3(cx, points[i]);
    if (!JS_SetElement(cx, array, static_cast<uint32_t>(i), element)) JS_ClearPendingException(cx);
  }
  return JS::ObjectValue(*array);
}

bool js_cocos2dx_Bundle3D_getTrianglesList(JSContext* cx, unsigned argc, JS::Value* vp) {
  static const char* const kNative = "js_cocos2dx_Bundle3D_getTrianglesList";
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  if (argc != 1) return jsb_gen_no_match_plain(cx);
  std::string path;
  if (!jsb_read_std_string(cx, args[0], &path)) return jsb_gen_bad_args_bare(cx, JSB_GEN_SITE(kNative));
  std::vector<Vec3> points = Bundle3D::getTrianglesList(path);
  args.rval().set(vec3_list_to_jsval(cx, points));
  return true;
}

bool js_cocos2dx_3d_Animation3D_create(JSContext* cx, unsigned argc, JS::Value* vp) {
  static const char* const kNative = "js_cocos2dx_3d_Animation3D_create";
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  if (argc != 1 && argc != 2) return jsb_gen_no_match(cx, kNative);
  std::string file, name;
  bool ok = jsb_read_std_string(cx, args[0], &file);
  if (argc == 2) ok = jsb_read_std_string(cx, args[1], &name) && ok;
  if (!ok) return jsb_gen_bad_args(cx, JSB_GEN_SITE(kNative));
  Animation3D* animation = Animation3D::create(file, name);
  JSObject* obj = animation ? jsb_existing_or_new_retaining_wrapper(cx, animation,
                                                                    jsb_find_type_record<Animation3D>(animation),
                                                                    "cocos2d::Animation3D")
                            : nullptr;
  jsb_gen_set_object(args.rval(), obj);
  return true;
}

bool js_cocos2dx_3d_Sprite3DCache_destroyInstance(JSContext* cx, unsigned argc, JS::Value* vp) {
  static const char* const kNative = "js_cocos2dx_3d_Sprite3DCache_destroyInstance";
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  if (!jsb_gen_argc_static(cx, argc, 0, 0, kNative)) return false;
  // The script object of the cache must not reach the freed instance.
  if (Sprite3DCache* cache = Sprite3DCache::peekInstance()) jsb_unlink_proxy(jsb_find_proxy_by_native(cache));
  Sprite3DCache::destroyInstance();
  args.rval().setUndefined();
  return true;
}

bool js_cocos2dx_3d_Bundle3D_destroyBundle(JSContext* cx, unsigned argc, JS::Value* vp) {
  static const char* const kNative = "js_cocos2dx_3d_Bundle3D_destroyBundle";
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  if (!jsb_gen_argc_static(cx, argc, 1, 1, kNative)) return false;
  Bundle3D* bundle = nullptr;
  int st = jsb_gen_object(cx, args[0], bundle);
  if (st & JSB_GEN_STOP) return jsb_gen_invalid_object(cx, JSB_GEN_SITE(kNative));
  if (st) return jsb_gen_bad_args(cx, JSB_GEN_SITE(kNative));
  // Later calls on the script object fail as "Invalid Native Object", and its
  // finalizer finds nothing to delete.
  if (bundle) {
    ProxyRecord* record = jsb_find_proxy_by_native(bundle);
    // The object that made the bundle no longer frees it when it goes.
    if (record && jsb_made_native(record->_jsobj) == bundle) jsb_remember_made_native(record->_jsobj, nullptr);
    jsb_unlink_proxy(record);
  }
  Bundle3D::destroyBundle(bundle);
  args.rval().setUndefined();
  return true;
}

void jsb_3d_bundle_finalize(JS::GCContext*, JSObject* obj) {
  // The bundle the script constructor made goes with its object, even when a
  // `ctor` of another class relinked the object to an engine object since;
  // else the bundle the object's record holds, when it holds one (not an
  // engine object another class linked it to).
  ProxyRecord* objRecord = jsb_find_proxy_by_jsobject(obj);
  auto* bundle = static_cast<Bundle3D*>(jsb_made_native(obj));
  if (!bundle && objRecord && objRecord->ptr && !(objRecord->flags & ProxyRecord::kRefNative))
    bundle = static_cast<Bundle3D*>(objRecord->ptr);
  if (objRecord && objRecord->ptr == bundle && bundle)
    jsb_unlink_first_proxy(jsb_find_proxy_by_native(bundle), objRecord);
  else if (objRecord && !objRecord->ptr)
    jsb_unlink_proxy(objRecord);
  delete bundle;
}

void jsb_3d_manual_module_init(JSContext* cx, JS::HandleObject global) {
  JS::RootedObject ns(cx);
  jsb_obtain_namespace_object(cx, global, "jsb", &ns);
  jsb_3d_manual_rows(cx, global);
}
