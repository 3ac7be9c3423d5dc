// Hand-written natives of the editor actions and input switches: loading
// action lists from JSON text, the manager's tear-down, and the switches of
// ccs.InputDelegate, which also work on any ccs.ComController.
#include <cstring>

#include <rapidjson/document.h>

#include "audio/SimpleAudioEngine.h"
#include "base/ccJson.h"
#include "cocostudio/CocoStudio.h"
#include "jsb_cocos2dx_studio_auto.h"
#include "jsb_generated_support.h"
#include "jsb_proxy.h"
#include "jsb_studio_actions.h"
#include "jsb_native_guard.h"

namespace {

// The switches behind `this`: a controller's delegate side (checked cast of a
// reference-counted native, held for the call) or a delegate object.
cocostudio::InputDelegate* delegateOf(const JS::CallArgs& args, JsbCallHolds& holds) {
  if (auto* controller = jsb_gen_this<cocostudio::ComController>(args, holds)) return controller;
  return jsb_gen_this<cocostudio::InputDelegate>(args);
}

// A switch getter: () -> the engine value through its kind.
template <class R, class Get>
bool delegateGetter(JSContext* cx, unsigned argc, JS::Value* vp, const char* native, Get get) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JsbCallHolds holds;
  cocostudio::InputDelegate* cobj = delegateOf(args, holds);
  if (!cobj) return jsb_gen_invalid_this(cx, JSB_GEN_SITE(native));
  if (!jsb_gen_argc(cx, argc, 0, 0, native)) return false;
  jsb_gen_ret<R>(cx, args.rval(), get(cobj));
  return true;
}

// A switch setter: (value of kind A) -> undefined.
template <class A, class Set>
bool delegateSetter(JSContext* cx, unsigned argc, JS::Value* vp, const char* native, Set set) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JsbCallHolds holds;
  cocostudio::InputDelegate* cobj = delegateOf(args, holds);
  if (!cobj) return jsb_gen_invalid_this(cx, JSB_GEN_SITE(native));
  if (!jsb_gen_argc(cx, argc, 1, 1, native)) return false;
  A value{};
  if (jsb_gen_read<A>(cx, args[0], value)) return jsb_gen_bad_args(cx, JSB_GEN_SITE(native));
  // The conversion may have run script that unlinked a delegate object.
  if (cobj != delegateOf(args, holds)) return jsb_gen_invalid_this(cx, JSB_GEN_SITE(native));
  set(cobj, value);
  args.rval().setUndefined();
  return true;
}

// Parses the JSON text of a script string in place when its characters are
// plain ASCII without NUL (the text a conversion would give unchanged), so a
// large action list is not copied first: `parsed` tells whether it was JSON
// (with the reason when not). False when the string is of another kind; the
// caller then converts it.
bool parseAsciiText(JSContext* cx, JS::HandleValue v, cocos2d::json::Document& doc, bool& parsed, std::string& reason) {
  if (!v.isString()) return false;
  JS::RootedString str(cx, v.toString());
  JSLinearString* linear = JS_EnsureLinearString(cx, str);
  if (!linear) {
    JS_ClearPendingException(cx);
    return false;
  }
  JS::AutoCheckCannotGC nogc;
  if (!JS::LinearStringHasLatin1Chars(linear)) return false;
  const JS::Latin1Char* chars = JS::GetLatin1LinearStringChars(nogc, linear);
  size_t n = JS::GetLinearStringLength(linear);
  if (std::memchr(chars, 0, n)) return false;
  JS::Latin1Char high = 0;  // no early exit: the loop vectorizes
  for (size_t i = 0; i < n; ++i) high |= chars[i];
  if (high & 0x80) return false;
  // Copies what it keeps; never collects.
  parsed = cocos2d::json::parse(doc, reinterpret_cast<const char*>(chars), n, &reason);
  return true;
}

}  // namespace

#define JSB_DELEGATE_GETTER(name, R, expr)                                                       \
  bool js_cocos2dx_studio_InputDelegate_##name(JSContext* cx, unsigned argc, JS::Value* vp) {    \
    return delegateGetter<R>(cx, argc, vp, "js_cocos2dx_studio_InputDelegate_" #name,           \
                             [](cocostudio::InputDelegate* d) { return static_cast<R>(expr); }); \
  }
#define JSB_DELEGATE_SETTER(name, A, stmt)                                                     \
  bool js_cocos2dx_studio_InputDelegate_##name(JSContext* cx, unsigned argc, JS::Value* vp) {  \
    return delegateSetter<A>(cx, argc, vp, "js_cocos2dx_studio_InputDelegate_" #name,         \
                             [](cocostudio::InputDelegate* d, A v) { stmt; });                 \
  }

JSB_DELEGATE_GETTER(isAccelerometerEnabled, bool, d->isAccelerometerEnabled())
JSB_DELEGATE_SETTER(setKeypadEnabled, bool, d->setKeypadEnabled(v))
JSB_DELEGATE_GETTER(getTouchMode, int32_t, d->getTouchMode())
JSB_DELEGATE_SETTER(setAccelerometerEnabled, bool, d->setAccelerometerEnabled(v))
JSB_DELEGATE_GETTER(isKeypadEnabled, bool, d->isKeypadEnabled())
JSB_DELEGATE_GETTER(isTouchEnabled, bool, d->isTouchEnabled())
JSB_DELEGATE_SETTER(setTouchPriority, int32_t, d->setTouchPriority(v))
JSB_DELEGATE_GETTER(getTouchPriority, int32_t, d->getTouchPriority())
JSB_DELEGATE_SETTER(setTouchEnabled, bool, d->setTouchEnabled(v))
JSB_DELEGATE_SETTER(setTouchMode, int32_t, d->setTouchMode(static_cast<cocos2d::Touch::DispatchMode>(v)))

// initWithDictionaryEx(file, text, root): loads the action list of the JSON
// text under the file's name, driving nodes found under root. Text that is
// not JSON (or nests too deep) fails like a failed conversion, logging the
// reason, and keeps the loaded actions.
bool js_cocos2dx_studio_ActionManagerEx_initWithDictionaryEx(JSContext* cx, unsigned argc, JS::Value* vp) {
  const char* native = "js_cocos2dx_studio_ActionManagerEx_initWithDictionaryEx";
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JsbCallHolds holds;
  auto* cobj = jsb_gen_this<cocostudio::ActionManagerEx>(args, holds);
  if (!cobj) return jsb_gen_invalid_this(cx, JSB_GEN_SITE(native));
  if (!jsb_gen_argc(cx, argc, 3, 3, native)) return false;
  std::string file, text;
  int st = jsb_gen_read(cx, args[0], file);
  cocos2d::json::Document doc;
  bool parsed = false;
  std::string reason;
  if (!parseAsciiText(cx, args[1], doc, parsed, reason)) {
    st |= jsb_gen_read(cx, args[1], text);
    parsed = cocos2d::json::parse(doc, text, &reason);
  }
  if (!args[2].isObject()) return jsb_gen_bad_args(cx, JSB_GEN_SITE(native));
  cocos2d::Ref* root = nullptr;
  if (jsb_gen_object(cx, args[2], root, holds)) return jsb_gen_invalid_object(cx, JSB_GEN_SITE(native));
  if (!st && !parsed) cocos2d::log("%s: %s", native, reason.c_str());
  if (st || !parsed) return jsb_gen_bad_args(cx, JSB_GEN_SITE(native));
  cobj->initWithDictionary(file.c_str(), doc, root);
  args.rval().setUndefined();
  return true;
}

// ccs.ActionManager.destroyInstance(): the manager goes; its script object is
// unlinked (its methods then fail) and getInstance makes a new manager.
bool js_cocos2dx_studio_ActionManagerEx_destroyInstance(JSContext* cx, unsigned argc, JS::Value* vp) {
  const char* native = "js_cocos2dx_studio_ActionManagerEx_destroyInstance";
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  if (!jsb_gen_argc_static(cx, argc, 0, 0, native)) return false;
  if (cocostudio::ActionManagerEx* manager = cocostudio::ActionManagerEx::peekInstance()) {
    ProxyRecord* record = jsb_find_proxy_by_native(manager);
    JS::RootedObject obj(cx, jsb_find_jsobject_of_native(manager));
    if (record && obj) jsb_relink_wrapper(cx, obj, record, manager, nullptr);
  }
  cocostudio::ActionManagerEx::destroyInstance();
  args.rval().setUndefined();
  return true;
}

// ComAudio.prototype.end(): ends the simple audio engine as cc.AudioEngine.end
// does, unlinking the engine's script object first so that a kept
// cc.AudioEngine object never reaches the destroyed engine.
bool js_cocos2dx_studio_ComAudio_end(JSContext* cx, unsigned argc, JS::Value* vp) {
  const char* native = "js_cocos2dx_studio_ComAudio_end";
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JsbCallHolds holds;
  auto* cobj = jsb_gen_this<cocostudio::ComAudio>(args, holds);
  if (!cobj) return jsb_gen_invalid_this(cx, JSB_GEN_SITE(native));
  if (!jsb_gen_argc(cx, argc, 0, 0, native)) return false;
  if (CocosDenshion::SimpleAudioEngine* engine = CocosDenshion::SimpleAudioEngine::peekInstance()) {
    jsb_drop_proxy_of_native(cx, engine);
  }
  cobj->end();
  args.rval().setUndefined();
  return true;
}

bool jsb_studio_define_action_rows(JSContext* cx) {
  JS::RootedObject proto(cx, jsb_proto_ccs_ActionManager);
  return proto && JS_DefineFunction(cx, proto, "initWithDictionaryEx",
                                    jsb_guarded<js_cocos2dx_studio_ActionManagerEx_initWithDictionaryEx>, 3,
                                    JSPROP_ENUMERATE | JSPROP_PERMANENT);
}

#undef JSB_DELEGATE_GETTER
#undef JSB_DELEGATE_SETTER
