// The host's script component and the natives of cc.ComponentJS.
#include "ComponentJS.h"

#include <js/CallAndConstruct.h>
#include <js/GCAPI.h>

#include <cmath>
#include <new>
#include <unordered_set>

#include "ScriptingCore.h"
#include "cocos2d_specifics.h"
#include "js_manual_conversions.h"
#include "jsb_cocos2dx_auto.h"
#include "jsb_generated_support.h"
#include "jsb_proxy.h"
#include "jsb_report.h"
#include "jsb_type_registry.h"

// Runs a script file that yields a constructor, makes an object on that constructor's prototype
// and forwards the engine's enter, exit and update calls to it. The C++ constructor does the
// loading, links the object through the proxy table and roots it in a holder; callScriptMethod
// later works from that root. A static set records the components that hold a root, so that
// dropAllScriptObjects can free the roots while the script runtime still exists. The natives at
// the end let script create a component and fetch its object.
NS_CC_BEGIN

struct ComponentJS::ScriptObjectHolder {
  // The persistent root keeps the object alive and follows it when the collector moves it;
  // deleting the holder ends both.
  JS::PersistentRootedObject root;
  ScriptObjectHolder(JSContext* cx, JSObject* obj) : root(cx, obj) {}
};

namespace {

// Components that hold a script object (their roots go at teardown).
std::unordered_set<ComponentJS*>& componentsWithScriptObjects() {
  // The set is never deleted, so a component destroyed during static destruction can still erase
  // itself from it.
  static auto* set = new std::unordered_set<ComponentJS*>();
  return *set;
}

void reportAndClear(JSContext* cx) {
  if (JS_IsExceptionPending(cx)) ScriptingCore::reportPendingException(cx);
}

}  // namespace

ComponentJS* ComponentJS::makeForScript(const std::string& scriptFileName) {
  auto* component = new (std::nothrow) ComponentJS(scriptFileName);
  if (component) component->autorelease();
  return component;
}

// Each early return leaves _holder null and _loaded false, which the other methods read as "not
// loaded"; the component itself stays usable.
ComponentJS::ComponentJS(const std::string& scriptFileName) : _scriptFileName(scriptFileName) {
  ScriptingCore* core = ScriptingCore::shared();
  JSContext* cx = core->getGlobalContext();
  if (!cx || !core->getGlobalObject()) return;
  JS::RootedObject global(cx, core->getGlobalObject());
  JSAutoRealm realm(cx, global);

  JS::RootedValue value(cx);
  if (!core->loadAndRunFileForValueInMain(_scriptFileName.c_str(), &value)) return;
  // The file must give a constructor whose prototype is an object.
  if (!value.isObject() || !JS::IsConstructor(&value.toObject())) return;
  JS::RootedObject classObject(cx, &value.toObject());
  JS::RootedValue prototype(cx);
  if (!JS_GetProperty(cx, classObject, "prototype", &prototype) || !prototype.isObject()) {
    reportAndClear(cx);
    return;
  }
  JS::RootedObject proto(cx, &prototype.toObject());

  JS::RootedObject obj(cx);
  NativeTypeRecord* record = jsb_find_type_record<ComponentJS>(this);
  if (record && record->script_class) {
    obj = JS_NewObjectWithGivenProto(cx, record->script_class, proto);
  } else {
    obj = JS_NewPlainObject(cx);
    if (obj && !JS_SetPrototype(cx, obj, proto)) obj = nullptr;
  }
  if (!obj) {
    reportAndClear(cx);
    return;
  }

  // A record still filed under this address is unlinked first, so that lookups by this native find
  // the new object and not an older one.
  if (ProxyRecord* previous = jsb_find_proxy_by_native(this)) jsb_unlink_proxy(previous);
  jsb_link_proxy(static_cast<Ref*>(this), obj);
  _holder = new ScriptObjectHolder(cx, obj);
  _loaded = true;
  componentsWithScriptObjects().insert(this);
}

// The order matters: the proxy lookup needs the object in the holder, so the holder is deleted
// last. After dropAllScriptObjects the holder is null and the destructor touches neither the set
// nor the proxies.
ComponentJS::~ComponentJS() {
  if (!_holder) return;
  componentsWithScriptObjects().erase(this);
  // Unless a class's ctor bound the script object to a native of its own.
  jsb_unlink_borrowed_proxy(jsb_find_proxy_by_jsobject(_holder->root.get()));
  delete _holder;
  _holder = nullptr;
}

// The set is cleared after the loop because erasing entries inside it would invalidate the
// iteration. With _holder null and _loaded false, later engine events return early from
// callScriptMethod.
void ComponentJS::dropAllScriptObjects() {
  auto& set = componentsWithScriptObjects();
  for (ComponentJS* component : set) {
    delete component->_holder;
    component->_holder = nullptr;
    component->_loaded = false;
  }
  set.clear();
}

JSObject* ComponentJS::scriptObject() const { return _holder ? _holder->root.get() : nullptr; }

// Does nothing when no script object is loaded, the runtime is gone or a collection is running,
// since script must not be entered then. A missing or non-callable property is skipped silently; a
// throwing getter or method is reported and cleared, so no exception stays pending in the engine's
// frame loop.
void ComponentJS::callScriptMethod(const char* name, const JS::Value& argument) {
  if (!_loaded || !_holder) return;
  ScriptingCore* core = ScriptingCore::shared();
  JSContext* cx = core->getGlobalContext();
  if (!cx || JS::RuntimeHeapIsBusy()) return;
  JS::RootedObject obj(cx, _holder->root.get());
  JS::RootedValue arg(cx, argument);
  // The call may release this component.
  retain();
  {
    JSAutoRealm realm(cx, obj);
    JS::RootedValue method(cx);
    if (!JS_GetProperty(cx, obj, name, &method)) {
      reportAndClear(cx);
    } else if (method.isObject() && JS::IsCallable(&method.toObject())) {
      JS::RootedValue owner(cx, JS::ObjectValue(*obj));
      JS::RootedValue rval(cx);
      // The lookup above only decides whether to call; the call itself goes by name.
      if (!core->callOwnerMethodArgvForResult(owner, name, 1, arg.address(), &rval)) reportAndClear(cx);
    }
  }
  // Pairs with the retain() above and may drop the last reference, so no member may be touched
  // after it.
  endCallHold();
}

void ComponentJS::update(float delta) {
  // JS::Value keeps its type tags in NaN bit patterns, so a NaN delta is passed as the canonical
  // NaN.
  double dt = delta;
  callScriptMethod("update", std::isnan(dt) ? JS::NaNValue() : JS::NumberValue(dt));
}

void ComponentJS::onEnter() { callScriptMethod("onEnter", JS::Int32Value(1)); }
void ComponentJS::onExit() { callScriptMethod("onExit", JS::Int32Value(1)); }

NS_CC_END

// =============================================================================
// Natives

bool js_cocos2dx_ComponentJS_create(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  const char* native = "js_cocos2dx_ComponentJS_create";
  if (argc != 1) return jsb_gen_no_match(cx, native);
  std::string path;
  if (jsb_gen_read(cx, args[0], path)) return jsb_gen_bad_args(cx, JSB_GEN_SITE(native));
  cocos2d::ComponentJS* component = cocos2d::ComponentJS::makeForScript(path);
  JSObject* obj = component ? component->scriptObject() : nullptr;
  args.rval().setObjectOrNull(obj);
  return true;
}

bool js_cocos2dx_ComponentJS_ctor(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  std::string path;
  if (jsb_gen_read(cx, args.get(0), path))
    return jsb_gen_bad_args_as(cx, JSB_GEN_SITE("js_cocos2dx_ComponentJS_ctor"), "js_cocos2d_ComponentJS_ctor");
  cocos2d::ComponentJS::makeForScript(path);
  args.rval().setUndefined();
  if (!args.thisv().isObject()) return true;
  JS::RootedObject thisObj(cx, &args.thisv().toObject());
  bool hasCtor = false;
  // If the lookup itself throws, hasCtor stays false and the pending exception makes the native
  // return false below.
  if (JS_HasProperty(cx, thisObj, "_ctor", &hasCtor) && hasCtor) {
    JS::RootedValue owner(cx, args.thisv());
    ScriptingCore::shared()->callOwnerMethod(owner, "_ctor", args);
  }
  // A failing _ctor is the script's own error: it propagates.
  return !JS_IsExceptionPending(cx);
}

bool js_cocos2dx_ComponentJS_getScriptObject(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  const char* native = "js_cocos2dx_ComponentJS_getScriptObject";
  JsbCallHolds holds;
  auto* component = jsb_gen_this<cocos2d::ComponentJS>(args, holds);
  if (!component) return jsb_gen_invalid_this(cx, JSB_GEN_SITE(native));
  if (argc != 0) return jsb_gen_argc_report(cx, argc, 0, native);
  args.rval().setObjectOrNull(component->scriptObject());
  return true;
}
