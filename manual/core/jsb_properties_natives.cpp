// cc.Properties natives that are not plain calls.
//
// Ownership: createNonRefCounted's tree belongs to its script object (slot
// kOwnedTreeSlot), which frees it when collected. Every object made for a
// namespace inside a tree holds the tree's own object in kTreeObjectSlot, so
// the tree outlives every script object that can reach into it.
//
// Values the engine writes through an out pointer (vectors, matrices,
// colours, quaternions) are parsed into a local and answered as a record,
// null when the text does not parse; the script's second argument is checked
// as before but never written into.
#include "jsb_properties_natives.h"

#include <js/Object.h>

#include <string>
#include <vector>

#include "base/CCProperties.h"
#include "js_manual_conversions.h"
#include "jsb_generated_support.h"
#include "jsb_proxy.h"

using cocos2d::Properties;

namespace {

constexpr uint32_t kTreeObjectSlot = 1;
// Slot index 2 means the class of these objects has to reserve at least three slots. The value is
// undefined on every object except one that createNonRefCounted made, and jsb_properties_finalize
// tells owners apart by that.
constexpr uint32_t kOwnedTreeSlot = 2;

const char* kDebugName = "cocos2d::Properties";

// The script object of a namespace, tied to the object of its tree.
bool wrapNamespace(JSContext* cx, JS::MutableHandleValue rval, Properties* ns) {
  // A null namespace is an answer, not an error: the script gets null and the native succeeds.
  if (!ns) {
    rval.setNull();
    return true;
  }
  JS::RootedObject obj(cx, jsb_find_or_new_unowned_wrapper(cx, ns, jsb_find_type_record<Properties>(ns), kDebugName));
  // An exception that is already pending is passed on as it is. Without one an error has to be
  // raised first, because a native that returns false with nothing pending ends the script in a
  // way it cannot catch.
  if (!obj) return JS_IsExceptionPending(cx) ? false : jsb_gen_out_of_memory(cx);
  // Climbs to the root of the tree. For a namespace two levels down the loop steps twice; for the
  // root itself top stays equal to ns and no link is made, since an object needs no hold on
  // itself.
  Properties* top = ns;
  while (top->getParent()) top = top->getParent();
  // The class flag is tested before the slot is read, because reading a reserved slot that a class
  // does not have goes out of bounds. The undefined test leaves the link alone when an existing
  // wrapper is found again.
  if (top != ns && JS::GetClass(obj)->flags & JSB_BOUND_CLASS_FLAG &&
      JS::GetReservedSlot(obj, kTreeObjectSlot).isUndefined()) {
    if (JSObject* treeObj = jsb_find_jsobject_of_native(top)) {
      // A reserved slot is traced by the collector, so from here on the tree's object is reachable
      // for as long as this namespace object is.
      JS::SetReservedSlot(obj, kTreeObjectSlot, JS::ObjectValue(*treeObj));
    }
  }
  rval.setObject(*obj);
  return true;
}

// The receiver, or null after the report.
Properties* receiver(JSContext* cx, const JS::CallArgs& args, const char* native) {
  // Natives call this first, so that a wrong receiver is reported before the arguments are looked
  // at. Those that convert arguments fetch the pointer again afterwards and do not keep this one.
  Properties* p = jsb_gen_this<Properties>(args);
  if (!p) jsb_gen_invalid_this(cx, JSB_GEN_SITE(native));
  return p;
}

// The second argument of the out-value natives: null or an object with a
// native. JSB_GEN_BAD for other values, JSB_GEN_STOP (reported) for an
// object without a native.
int checkOutArgument(JSContext* cx, JS::HandleValue v, const char* native) {
  if (v.isNull()) return 0;
  // Nothing is reported here: the caller decides whether JSB_GEN_BAD becomes a bad-arguments error
  // or a try at the next form. Undefined is not null and so lands here too.
  if (!v.isObject()) return JSB_GEN_BAD;
  if (!jsb_find_proxy_by_jsobject(&v.toObject())) {
    jsb_gen_invalid_object(cx, JSB_GEN_SITE(native));
    return JSB_GEN_STOP;
  }
  return 0;
}

// Declared without a general body, so using outValueNative with a type that has no specialization
// below fails the build instead of producing a wrong record.
template <class T>
JS::Value makeRecord(JSContext* cx, const T& v);
template <>
JS::Value makeRecord(JSContext* cx, const cocos2d::Vec2& v) { return jsb_make_vec2(cx, v); }
template <>
JS::Value makeRecord(JSContext* cx, const cocos2d::Vec3& v) { return jsb_make_vec3(cx, v); }
template <>
JS::Value makeRecord(JSContext* cx, const cocos2d::Vec4& v) { return jsb_make_vec4(cx, v); }
template <>
JS::Value makeRecord(JSContext* cx, const cocos2d::Quaternion& v) { return jsb_make_quaternion(cx, v); }
template <>
JS::Value makeRecord(JSContext* cx, const cocos2d::Mat4& v) { return jsb_make_matrix(cx, v); }

template <class T>
bool answerRecord(JSContext* cx, JS::MutableHandleValue rval, bool parsed, const T& value) {
  // Text that does not parse is a normal outcome: the script sees null, no error is raised, and
  // value is not looked at.
  if (!parsed) {
    rval.setNull();
    return true;
  }
  rval.set(makeRecord(cx, value));
  // An undefined record counts as failure only when an exception is pending; then false hands that
  // exception to the script.
  return !rval.isUndefined() || !JS_IsExceptionPending(cx);
}

// (name or text, out): the shared shape of the out-value natives. `parse`
// is called with the text and answers whether it parsed into `value`.
template <class T, class Parse>
bool outValueNative(JSContext* cx, unsigned argc, JS::Value* vp, const char* native, bool isStatic,
                    Parse parse) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  if (!isStatic && !receiver(cx, args, native)) return false;
  if (isStatic ? !jsb_gen_argc_static(cx, argc, 2, 2, native) : !jsb_gen_argc(cx, argc, 2, 2, native)) return false;
  std::string text;
  // A failed text is only noted, so the second argument is still checked. If that one is an object
  // without a native, its report has already been made and wins over the general bad-arguments
  // error.
  bool ok = jsb_read_std_string(cx, args[0], &text);
  int out = checkOutArgument(cx, args[1], native);
  if (out == JSB_GEN_STOP) return false;
  if (!ok || out) return jsb_gen_bad_args(cx, JSB_GEN_SITE(native));
  Properties* self = nullptr;
  if (!isStatic) {
    self = jsb_gen_this<Properties>(args);  // conversions may have run script
    if (!self) return jsb_gen_invalid_this(cx, JSB_GEN_SITE(native));
  }
  T value;
  // The text is a local string that lives until the native returns, so the pointer handed to the
  // engine stays valid for the whole call. For the static forms self is null here.
  bool parsed = parse(self, text.c_str(), &value);
  return answerRecord(cx, args.rval(), parsed, value);
}

// (name or text, colour): four components ("#rrggbbaa") first, then three.
bool colorNative(JSContext* cx, unsigned argc, JS::Value* vp, const char* native, bool isStatic) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  if (!isStatic && !receiver(cx, args, native)) return false;
  if (argc != 2) return jsb_gen_no_match(cx, native);
  std::string text;
  // Both passes convert the arguments in the same way, and the second runs only when the first
  // refused one of them. A pass that gets through the conversions ends the native, since the body
  // tries both colour sizes itself.
  for (int form = 0; form < 2; ++form) {
    if (!jsb_read_std_string(cx, args[0], &text)) {
      jsb_gen_next_signature(cx);
      continue;
    }
    int out = checkOutArgument(cx, args[1], native);
    if (out == JSB_GEN_STOP) return false;
    if (out) continue;
    Properties* self = nullptr;
    if (!isStatic) {
      self = jsb_gen_this<Properties>(args);
      if (!self) return jsb_gen_invalid_this(cx, JSB_GEN_SITE(native));
    }
    cocos2d::Vec4 four;
    // With "#ff000080" this call fills four components and the record has them all. With "#ff0000"
    // it fails and the three-component call below takes the text.
    if (isStatic ? Properties::parseColor(text.c_str(), &four) : self->getColor(text.c_str(), &four)) {
      return answerRecord(cx, args.rval(), true, four);
    }
    cocos2d::Vec3 three;
    bool parsed = isStatic ? Properties::parseColor(text.c_str(), &three) : self->getColor(text.c_str(), &three);
    // This is the last form, so its failure is the answer: null when the text is neither kind of
    // colour.
    return answerRecord(cx, args.rval(), parsed, three);
  }
  return jsb_gen_no_match(cx, native);
}

// (name or text, array of points): the points must convert and be at least one.
bool vec2Native(JSContext* cx, unsigned argc, JS::Value* vp, const char* native, bool isStatic) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  if (!isStatic && !receiver(cx, args, native)) return false;
  if (isStatic ? !jsb_gen_argc_static(cx, argc, 2, 2, native) : !jsb_gen_argc(cx, argc, 2, 2, native)) return false;
  std::string text;
  bool ok = jsb_read_std_string(cx, args[0], &text);
  std::vector<cocos2d::Vec2> points;
  // The conversion stands to the left of &&, so the points are read even when the text has already
  // failed.
  ok = jsb_read_vec2_vector(cx, args[1], &points) && ok;
  // The points serve only as a check of the argument. None of them is passed to the engine or
  // changed: with text "1,2" and one point in the array, the answer is a new record holding 1 and
  // 2.
  if (!ok || points.empty()) return jsb_gen_bad_args(cx, JSB_GEN_SITE(native));
  cocos2d::Vec2 value;
  bool parsed;
  if (isStatic) {
    parsed = Properties::parseVec2(text.c_str(), &value);
  } else {
    // Reading the array can run script getters, so the receiver is looked up again before it is
    // used.
    Properties* self = jsb_gen_this<Properties>(args);
    if (!self) return jsb_gen_invalid_this(cx, JSB_GEN_SITE(native));
    parsed = self->getVec2(text.c_str(), &value);
  }
  return answerRecord(cx, args.rval(), parsed, value);
}

}  // namespace

// Runs during a collection, so it must not call into script. A namespace object and its tree's
// object may be finalized in either order, because a namespace object returns at the slot test
// without touching its native.
void jsb_properties_finalize(JS::GCContext*, JSObject* obj) {
  JS::Value owned = JS::GetReservedSlot(obj, kOwnedTreeSlot);
  if (owned.isUndefined()) return;
  JS::SetReservedSlot(obj, kOwnedTreeSlot, JS::UndefinedValue());
  // Deleting the root also deletes the namespaces nested in it, which is why only the root's
  // object may own anything.
  delete static_cast<Properties*>(owned.toPrivate());
}

bool js_cocos2dx_Properties_createNonRefCounted(JSContext* cx, unsigned argc, JS::Value* vp) {
  const char* native = "js_cocos2dx_Properties_createNonRefCounted";
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  if (!jsb_gen_argc_static(cx, argc, 1, 1, native)) return false;
  std::string url;
  if (!jsb_read_std_string(cx, args[0], &url)) return jsb_gen_bad_args(cx, JSB_GEN_SITE(native));
  Properties* tree = Properties::createNonRefCounted(url);
  if (!tree) {
    args.rval().setNull();
    return true;
  }
  JSObject* obj = jsb_new_unowned_wrapper(cx, tree, jsb_find_type_record<Properties>(tree), kDebugName);
  if (!obj) {
    // No script object owns the tree yet, so nobody else would free it.
    delete tree;
    return JS_IsExceptionPending(cx) ? false : jsb_gen_out_of_memory(cx);
  }
  // Ownership passes to the script object here. Nothing between the creation of the wrapper and
  // this line can fail, so the tree is never without an owner.
  JS::SetReservedSlot(obj, kOwnedTreeSlot, JS::PrivateValue(tree));
  args.rval().setObject(*obj);
  return true;
}

bool js_cocos2dx_Properties_getNamespace(JSContext* cx, unsigned argc, JS::Value* vp) {
  const char* native = "js_cocos2dx_Properties_getNamespace";
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  Properties* self = receiver(cx, args, native);
  if (!self) return false;
  // Without arguments the call is a different one: it answers the receiver's own namespace name as
  // a string, not a child object.
  if (argc == 0) {
    args.rval().set(jsb_make_utf8_string(cx, self->getNamespace(), -1));
    return true;
  }
  std::string id;
  if (argc > 3 || !jsb_read_std_string(cx, args[0], &id)) {
    jsb_gen_next_signature(cx);
    return jsb_gen_no_match(cx, native);
  }
  bool searchNames = argc > 1 && JS::ToBoolean(args[1]);
  // A missing third argument means true while a missing second means false, so getNamespace("a")
  // looks for the id "a" through all levels and does not compare names.
  bool recurse = argc > 2 ? JS::ToBoolean(args[2]) : true;
  self = jsb_gen_this<Properties>(args);
  if (!self) return jsb_gen_invalid_this(cx, JSB_GEN_SITE(native));
  return wrapNamespace(cx, args.rval(), self->getNamespace(id.c_str(), searchNames, recurse));
}

bool js_cocos2dx_Properties_getNextNamespace(JSContext* cx, unsigned argc, JS::Value* vp) {
  const char* native = "js_cocos2dx_Properties_getNextNamespace";
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  Properties* self = receiver(cx, args, native);
  if (!self || !jsb_gen_argc(cx, argc, 0, 0, native)) return false;
  // The engine keeps the position of this walk inside the native object, so two script loops over
  // the same object advance one shared position.
  return wrapNamespace(cx, args.rval(), self->getNextNamespace());
}

// The value as a file path, or null when it names no file.
bool js_cocos2dx_Properties_getPath(JSContext* cx, unsigned argc, JS::Value* vp) {
  const char* native = "js_cocos2dx_Properties_getPath";
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  if (!receiver(cx, args, native) || !jsb_gen_argc(cx, argc, 2, 2, native)) return false;
  std::string name;
  if (!jsb_read_std_string(cx, args[0], &name)) return jsb_gen_bad_args(cx, JSB_GEN_SITE(native));
  Properties* self = jsb_gen_this<Properties>(args);
  if (!self) return jsb_gen_invalid_this(cx, JSB_GEN_SITE(native));
  std::string path;
  if (!self->getPath(name.c_str(), &path)) {
    args.rval().setNull();
    return true;
  }
  args.rval().set(jsb_make_std_string(cx, path));
  return true;
}

// Each use defines one native. The lambda captures nothing and gets the receiver as self, which is
// null when isStatic is true, so a static entry's call must not use self.
#define JSB_PROPERTIES_OUT(script, Type, isStatic, call)                                                  \
  bool js_cocos2dx_Properties_##script(JSContext* cx, unsigned argc, JS::Value* vp) {                    \
    return outValueNative<Type>(cx, argc, vp, "js_cocos2dx_Properties_" #script, isStatic,               \
                                [](Properties* self, const char* text, Type* out) { return call; }); \
  }

// In the entries with false the text is the name of a property to look up on the receiver; in
// those with true it is the value to parse.
JSB_PROPERTIES_OUT(getMat4, cocos2d::Mat4, false, self->getMat4(text, out))
JSB_PROPERTIES_OUT(getVec3, cocos2d::Vec3, false, self->getVec3(text, out))
JSB_PROPERTIES_OUT(getVec4, cocos2d::Vec4, false, self->getVec4(text, out))
JSB_PROPERTIES_OUT(getQuaternionFromAxisAngle, cocos2d::Quaternion, false,
                   self->getQuaternionFromAxisAngle(text, out))
JSB_PROPERTIES_OUT(parseVec3, cocos2d::Vec3, true, Properties::parseVec3(text, out))
JSB_PROPERTIES_OUT(parseVec4, cocos2d::Vec4, true, Properties::parseVec4(text, out))
JSB_PROPERTIES_OUT(parseAxisAngle, cocos2d::Quaternion, true, Properties::parseAxisAngle(text, out))

#undef JSB_PROPERTIES_OUT

bool js_cocos2dx_Properties_getColor(JSContext* cx, unsigned argc, JS::Value* vp) {
  return colorNative(cx, argc, vp, "js_cocos2dx_Properties_getColor", false);
}
bool js_cocos2dx_Properties_parseColor(JSContext* cx, unsigned argc, JS::Value* vp) {
  return colorNative(cx, argc, vp, "js_cocos2dx_Properties_parseColor", true);
}
bool js_cocos2dx_Properties_getVec2(JSContext* cx, unsigned argc, JS::Value* vp) {
  return vec2Native(cx, argc, vp, "js_cocos2dx_Properties_getVec2", false);
}
bool js_cocos2dx_Properties_parseVec2(JSContext* cx, unsigned argc, JS::Value* vp) {
  return vec2Native(cx, argc, vp, "js_cocos2dx_Properties_parseVec2", true);
}
