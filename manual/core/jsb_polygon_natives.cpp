// The hand-written classes jsb.PolygonInfo and jsb.AutoPolygon (class
// definitions among the rows of auto/cocos2dx_manual.bind). Neither native
// is reference counted: a script object owns its native and deletes it when
// it is finalized.
#include <memory>
#include <new>
#include <string>

#include "2d/CCAutoPolygon.h"
#include "js_manual_conversions.h"
#include "jsb_class.h"
#include "jsb_cocos2dx_manual_auto.h"
#include "jsb_generated_support.h"
#include "jsb_report.h"
#include "jsb_native_guard.h"

using cocos2d::AutoPolygon;
using cocos2d::PolygonInfo;

namespace {

JsbPrototypeGlobal jsb_proto_jsb_PolygonInfo;
JsbPrototypeGlobal jsb_proto_jsb_AutoPolygon;

bool polygonTrueGetter(JSContext*, unsigned argc, JS::Value* vp) {
  JS::CallArgsFromVp(argc, vp).rval().setBoolean(true);
  return true;
}

// The native a script object owns is kept in a slot of its own as well as
// in its proxy record: a script can relink the object to another native
// (a class's ctor called on it), and the finalizer must still delete
// exactly what the object made, never what it was relinked to.
constexpr uint32_t kOwnedNativeSlot = 1;
static_assert(kOwnedNativeSlot != JSB_PROXY_SLOT && kOwnedNativeSlot < JSB_BOUND_CLASS_SLOTS);

void ownNative(JSObject* obj, void* native) { JS::SetReservedSlot(obj, kOwnedNativeSlot, JS::PrivateValue(native)); }

// The finalizers run inside the collection: they delete the native and
// call no script; the registry unlinks the record after them.
template <class T>
void deleteNative(JS::GCContext*, JSObject* obj) {
  JS::Value owned = JS::GetReservedSlot(obj, kOwnedNativeSlot);
  if (owned.isUndefined()) return;
  delete static_cast<T*>(owned.toPrivate());
}

// The PolygonInfo of `this` for an accessor, or null after the plain report.
PolygonInfo* accessorThis(JSContext* cx, const JS::CallArgs& args, const char* native) {
  PolygonInfo* info = jsb_gen_this<PolygonInfo>(args);
  if (!info) jsb_report_plain(cx, "%s : Invalid native object.", native);
  return info;
}

// The accessors of a PolygonInfo field. The getter fails without a message
// when the value cannot be made; the setter leaves the field as it was for
// a value that does not convert, but an exception thrown while reading it
// propagates.
template <class V>
bool getField(JSContext* cx, unsigned argc, JS::Value* vp, const char* native, V PolygonInfo::*field,
              JS::Value (*make)(JSContext*, const V&)) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  PolygonInfo* info = accessorThis(cx, args, native);
  if (!info) return false;
  JS::Value value = make(cx, info->*field);
  if (value.isNull()) return false;
  args.rval().set(value);
  return true;
}

template <class V>
bool setField(JSContext* cx, unsigned argc, JS::Value* vp, const char* native, V PolygonInfo::*field,
              bool (*read)(JSContext*, JS::HandleValue, V*)) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  PolygonInfo* info = accessorThis(cx, args, native);
  if (!info) return false;
  V value;
  if (read(cx, args.get(0), &value)) {
    if (!jsb_gen_this_still(args, info)) return false;
    info->*field = std::move(value);
  } else if (JS_IsExceptionPending(cx)) {
    return false;
  }
  args.rval().setUndefined();
  return true;
}

// A PolygonInfo function of no arguments giving `result(info)`.
template <class F>
bool polygonGetter(JSContext* cx, unsigned argc, JS::Value* vp, const JsbGenSite& site, F result) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  PolygonInfo* info = jsb_gen_this<PolygonInfo>(args);
  if (!info) return jsb_gen_invalid_this(cx, site);
  if (!jsb_gen_argc(cx, argc, 0, 0, site.native)) return false;
  args.rval().set(result(info));
  return true;
}

}  // namespace

// --- jsb.PolygonInfo -----------------------------------------------------------------

bool jsb_manual_PolygonInfo_constructor(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  auto* info = new (std::nothrow) PolygonInfo();
  if (!info) return jsb_gen_out_of_memory(cx);
  JSObject* made = jsb_new_unowned_wrapper(cx, info, jsb_find_type_record<PolygonInfo>(info), "cocos2d::PolygonInfo");
  if (!made) {
    delete info;
    return JS_IsExceptionPending(cx) ? false : jsb_gen_out_of_memory(cx);
  }
  ownNative(made, info);
  JS::RootedObject obj(cx, made);
  return jsb_gen_after_construct(cx, args, obj);
}

bool js_get_PolygonInfo_rect(JSContext* cx, unsigned argc, JS::Value* vp) {
  return getField(cx, argc, vp, "js_get_PolygonInfo_rect", &PolygonInfo::rect, jsb_make_rect);
}

bool js_set_PolygonInfo_rect(JSContext* cx, unsigned argc, JS::Value* vp) {
  return setField(cx, argc, vp, "js_set_PolygonInfo_rect", &PolygonInfo::rect, jsb_read_rect);
}

bool js_get_PolygonInfo_filename(JSContext* cx, unsigned argc, JS::Value* vp) {
  return getField(cx, argc, vp, "js_get_PolygonInfo_filename", &PolygonInfo::filename, jsb_make_std_string);
}

bool js_set_PolygonInfo_filename(JSContext* cx, unsigned argc, JS::Value* vp) {
  return setField(cx, argc, vp, "js_set_PolygonInfo_filename", &PolygonInfo::filename, jsb_read_std_string);
}

bool js_cocos2dx_PolygonInfo_getArea(JSContext* cx, unsigned argc, JS::Value* vp) {
  return polygonGetter(cx, argc, vp, JSB_GEN_SITE("js_cocos2dx_PolygonInfo_getArea"),
                       [](PolygonInfo* info) { return jsb_make_double(info->getArea()); });
}

bool js_cocos2dx_PolygonInfo_getTrianglesCount(JSContext* cx, unsigned argc, JS::Value* vp) {
  return polygonGetter(cx, argc, vp, JSB_GEN_SITE("js_cocos2dx_PolygonInfo_getTrianglesCount"),
                       [](PolygonInfo* info) { return jsb_make_uint32(info->getTrianglesCount()); });
}

bool js_cocos2dx_PolygonInfo_getVertCount(JSContext* cx, unsigned argc, JS::Value* vp) {
  return polygonGetter(cx, argc, vp, JSB_GEN_SITE("js_cocos2dx_PolygonInfo_getVertCount"),
                       [](PolygonInfo* info) { return jsb_make_uint32(info->getVertCount()); });
}

void jsb_define_class_jsb_PolygonInfo(JSContext* cx, JS::HandleObject jsb) {
  constexpr unsigned kAttrs = JSPROP_ENUMERATE | JSPROP_PERMANENT;
  static const JSPropertySpec properties[] = {
      JS_PSG("__nativeObj", jsb_guarded<polygonTrueGetter>, kAttrs),
      JS_PSGS("rect", jsb_guarded<js_get_PolygonInfo_rect>, jsb_guarded<js_set_PolygonInfo_rect>, kAttrs),
      JS_PSGS("filename", jsb_guarded<js_get_PolygonInfo_filename>, jsb_guarded<js_set_PolygonInfo_filename>, kAttrs),
      JS_PS_END,
  };
  static const JSFunctionSpec methods[] = {
      JSB_FN("getArea", js_cocos2dx_PolygonInfo_getArea, 0, kAttrs),
      JSB_FN("getTrianglesCount", js_cocos2dx_PolygonInfo_getTrianglesCount, 0, kAttrs),
      // The same native under its older, misspelled name.
      JSB_FN("getTriaglesCount", js_cocos2dx_PolygonInfo_getTrianglesCount, 0, kAttrs),
      JSB_FN("getVertCount", js_cocos2dx_PolygonInfo_getVertCount, 0, kAttrs),
      JS_FS_END,
  };
  JsbClassDef def;
  def.name = "PolygonInfo";
  def.namespacePath = "jsb";
  def.constructor = jsb_guarded<jsb_manual_PolygonInfo_constructor>;
  def.properties = properties;
  def.methods = methods;
  def.isRef = false;
  def.markPrototype = false;
  def.finalize = deleteNative<PolygonInfo>;
  jsb_register_class<PolygonInfo>(cx, jsb, def, nullptr, &jsb_proto_jsb_PolygonInfo);
}

// --- jsb.AutoPolygon -----------------------------------------------------------------

bool js_cocos2dx_AutoPolygon_constructor(JSContext* cx, unsigned argc, JS::Value* vp) {
  static const char* kName = "js_cocos2dx_AutoPolygon_constructor";
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  std::string filename;
  if (!jsb_read_std_string(cx, args.get(0), &filename)) return jsb_gen_bad_args(cx, JSB_GEN_SITE(kName));
  auto* maker = new (std::nothrow) AutoPolygon(filename);
  if (!maker) return jsb_gen_out_of_memory(cx);
  JSObject* made = jsb_new_unowned_wrapper(cx, maker, jsb_find_type_record<AutoPolygon>(maker), "cocos2d::AutoPolygon");
  if (!made) {
    delete maker;
    return JS_IsExceptionPending(cx) ? false : jsb_gen_out_of_memory(cx);
  }
  ownNative(made, maker);
  JS::RootedObject obj(cx, made);
  return jsb_gen_after_construct(cx, args, obj);
}

// jsb.AutoPolygon.generatePolygon(filename[, rect[, epsilon[, threshold]]]):
// a new jsb.PolygonInfo traced from the image's alpha.
bool js_cocos2dx_AutoPolygon_generatePolygon(JSContext* cx, unsigned argc, JS::Value* vp) {
  static const char* kName = "js_cocos2dx_AutoPolygon_generatePolygon";
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  if (!jsb_gen_argc_static(cx, argc, 1, 4, kName)) return false;
  std::string filename;
  cocos2d::Rect rect = cocos2d::Rect::ZERO;
  float epsilon = 2.0f, threshold = 0.05f;
  int bad = jsb_gen_read(cx, args[0], filename);
  if (argc > 1) bad |= jsb_gen_read(cx, args[1], rect);
  if (argc > 2) bad |= jsb_gen_read(cx, args[2], epsilon);
  if (argc > 3) bad |= jsb_gen_read(cx, args[3], threshold);
  if (bad) return jsb_gen_bad_args(cx, JSB_GEN_SITE(kName));
  std::unique_ptr<PolygonInfo> info(new (std::nothrow)
                                        PolygonInfo(AutoPolygon::generatePolygon(filename, rect, epsilon, threshold)));
  if (!info) return jsb_gen_out_of_memory(cx);
  JSObject* obj = jsb_wrap_native<PolygonInfo>(cx, info.get());
  if (!obj) {
    if (JS_IsExceptionPending(cx)) return false;
    args.rval().setNull();
    return true;
  }
  ownNative(obj, info.release());  // the script object owns it now
  args.rval().setObject(*obj);
  return true;
}

void jsb_define_class_jsb_AutoPolygon(JSContext* cx, JS::HandleObject jsb) {
  static const JSPropertySpec properties[] = {
      JS_PSG("__nativeObj", jsb_guarded<polygonTrueGetter>, JSPROP_ENUMERATE | JSPROP_PERMANENT),
      JS_PS_END,
  };
  static const JSFunctionSpec methods[] = {JS_FS_END};
  static const JSFunctionSpec staticMethods[] = {
      JSB_FN("generatePolygon", js_cocos2dx_AutoPolygon_generatePolygon, 1, JSPROP_ENUMERATE | JSPROP_PERMANENT),
      JS_FS_END,
  };
  JsbClassDef def;
  def.name = "AutoPolygon";
  def.namespacePath = "jsb";
  def.constructor = jsb_guarded<js_cocos2dx_AutoPolygon_constructor>;
  def.properties = properties;
  def.methods = methods;
  def.staticMethods = staticMethods;
  def.isRef = false;
  def.markPrototype = false;
  def.finalize = deleteNative<AutoPolygon>;
  jsb_register_class<AutoPolygon>(cx, jsb, def, nullptr, &jsb_proto_jsb_AutoPolygon);
}
