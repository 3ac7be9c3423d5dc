// The shared class-registration helper.
#include "jsb_class.h"

#include <js/Class.h>
#include <js/Object.h>
#include <js/PropertyAndElement.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "cocos2d_specifics.h"
#include "jsb_native_guard.h"

namespace {

// A bound class: the JSClass first, so the class pointer of an object leads
// back to the rest.
struct BoundClass {
  JSClass cls;
  JSFinalizeOp extraFinalize;
  std::string name;
  std::string finalizerName;  // names extraFinalize in a log line
};

// The class's own finalizer and the object model's part each run, whatever
// the other met.
void boundFinalize(JS::GCContext* gcx, JSObject* obj) {
  const auto* bound = reinterpret_cast<const BoundClass*>(JS::GetClass(obj));
  if (bound->extraFinalize) jsb_gc_hook_step(bound->finalizerName.c_str(), [&] { bound->extraFinalize(gcx, obj); });
  jsb_gc_hook_step("boundFinalize", [&] { jsb_bound_object_finalized(obj); });
}

bool boundMayResolve(const JSAtomState&, jsid id, JSObject*) { return jsb_bound_object_may_resolve(id); }

size_t boundMoved(JSObject* obj, JSObject* old) {
  jsb_gc_hook_step("boundMoved", [&] { jsb_bound_object_moved(obj); });
  return 0;
}

const JSClassOps kBoundClassOps = {
    nullptr,        // addProperty
    nullptr,        // delProperty
    jsb_bound_object_enumerate,  // enumerate ("__hook" appears before enumeration)
    nullptr,                     // newEnumerate
    jsb_bound_object_resolve,    // resolve ("__hook" appears when looked for)
    boundMayResolve,             // mayResolve
    boundFinalize,               // finalize
    nullptr,        // call
    nullptr,        // construct
    jsb_bound_object_trace,  // trace (the held parts the object keeps natively)
};

const js::ClassExtension kBoundClassExtension = {boundMoved};

// Classes are made once per (namespace, name, finalizer) for the whole
// process and reused by every later runtime: a JSClass must outlive every
// object of it, including those finalized while a context is destroyed.
std::map<std::string, std::unique_ptr<BoundClass>>& classCache() {
  static auto* cache = new std::map<std::string, std::unique_ptr<BoundClass>>();
  return *cache;
}

JSClass* boundClassFor(const std::string& key, const char* name, JSFinalizeOp finalize) {
  auto& cache = classCache();
  auto it = cache.find(key);
  if (it != cache.end()) return &it->second->cls;
  auto bound = std::make_unique<BoundClass>();
  bound->name = name ? name : "";
  bound->finalizerName = bound->name + " finalizer";
  bound->extraFinalize = finalize;
  bound->cls = JSClass{};
  bound->cls.name = bound->name.c_str();
  bound->cls.flags = JSCLASS_HAS_RESERVED_SLOTS(JSB_BOUND_CLASS_SLOTS) | JSB_BOUND_CLASS_FLAG |
                     JSCLASS_FOREGROUND_FINALIZE;
  bound->cls.cOps = &kBoundClassOps;
  bound->cls.ext = &kBoundClassExtension;
  JSClass* cls = &bound->cls;
  cache.emplace(key, std::move(bound));
  return cls;
}

std::string keyOf(const char* ns, const char* name, JSFinalizeOp finalize) {
  char buf[32];
  snprintf(buf, sizeof buf, "|%p", reinterpret_cast<void*>(finalize));
  return std::string(ns ? ns : "") + "." + (name ? name : "") + buf;
}

std::vector<JsbPrototypeGlobal*>& prototypeGlobals() {
  static auto* globals = new std::vector<JsbPrototypeGlobal*>();
  return *globals;
}

// Used when a registration gives no constructor: `new` stops the running
// script without a report.
bool stopConstructor(JSContext*, unsigned, JS::Value*) { return false; }

void setPrototypeValue(JSContext* cx, JS::HandleObject proto, const char* name, JS::HandleValue v) {
  if (!JS_SetProperty(cx, proto, name, v)) JS_ClearPendingException(cx);
}

}  // namespace

JSClass* jsb_allocate_class(const char* name, JSFinalizeOp finalize) {
  return boundClassFor(keyOf("(allocated)", name, finalize), name, finalize);
}

void jsb_track_prototype_global(JsbPrototypeGlobal* global) {
  if (!global) return;
  auto& globals = prototypeGlobals();
  if (std::find(globals.begin(), globals.end(), global) == globals.end()) globals.push_back(global);
}

void jsb_reset_prototype_globals() {
  for (JsbPrototypeGlobal* global : prototypeGlobals()) {
    if (global->initialized()) global->reset();
  }
}

JSObject* jsb_register_class(JSContext* cx, JS::HandleObject ns, const JsbClassDef& def,
                             JS::HandleObject parentProto, const char* nativeTypeName,
                             JsbPrototypeGlobal* prototypeGlobal) {
  if (!cx || !ns || !def.name) return nullptr;
  jsb_object_model_attach(cx);
  JSClass* cls = boundClassFor(keyOf(def.namespacePath, def.name, def.finalize), def.name, def.finalize);

  JS::RootedObject proto(cx, JS_InitClass(cx, ns, parentProto, cls,
                                          def.constructor ? def.constructor : stopConstructor,
                                          def.constructorArgs, def.properties, def.methods,
                                          def.staticProperties, def.staticMethods));
  if (!proto) {
    JS_ClearPendingException(cx);
    return nullptr;
  }

  if (prototypeGlobal) {
    if (prototypeGlobal->initialized()) prototypeGlobal->set(proto);
    else prototypeGlobal->init(cx, proto);
    jsb_track_prototype_global(prototypeGlobal);
  }

  if (def.markPrototype) {
    JS::RootedValue v(cx);
    const char* className = def.className ? def.className : def.name;
    JSString* str = JS_NewStringCopyZ(cx, className);
    if (str) {
      v.setString(str);
      setPrototypeValue(cx, proto, "_className", v);
    } else {
      JS_ClearPendingException(cx);
    }
    setPrototypeValue(cx, proto, "__nativeObj", JS::TrueHandleValue);
    v.setBoolean(def.isRef);
    setPrototypeValue(cx, proto, "__is_ref", v);
  }

  if (nativeTypeName) jsb_add_type_record_named(cx, nativeTypeName, cls, proto, parentProto);

  if (def.extendable) {
    std::string path = def.namespacePath && *def.namespacePath
                           ? std::string(def.namespacePath) + "." + def.name
                           : std::string(def.name);
    std::string text = "(function () { " + path + ".extend = cc.Class.extend; })()";
    JS::RootedObject global(cx, JS::CurrentGlobalOrNull(cx));
    if (global) jsb_evaluate_expression(cx, global, text.c_str());
    if (JS_IsExceptionPending(cx)) JS_ClearPendingException(cx);
  }
  return proto;
}
