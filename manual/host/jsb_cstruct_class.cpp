/*
 * Gives C structures their script classes: it registers each class with its prototype, makes the
 * objects that stand for structures, and checks and finalizes them. Two process-wide tables hold
 * the shared state, one mapping each class to its parent and one listing the view classes with
 * their checks. Registration must come first, parents before children, because making an object
 * needs the stored prototype and the subclass test walks the parent table. Constructors and
 * results both end in the same creation routine and differ only in the ownership flag, which later
 * decides whether finalizing frees the structure.
 */
#include "jsb_cstruct_class.h"

#include <unordered_map>
#include <vector>

#include "jsb_report.h"

namespace {

// Each registered C-structure class and its parent class (null for a root).
std::unordered_map<const JSClass*, const JSClass*>& parents() {
  static std::unordered_map<const JSClass*, const JSClass*> map;
  return map;
}

}  // namespace

JSObject* jsb_gen_cstruct_new(JSContext* cx, void* handle, const JSClass* cls, JsbPrototypeGlobal& proto,
                              uint32_t flags) {
  if (!proto.initialized() || !proto.get()) {
    JS_ReportErrorASCII(cx, "%s is not registered", cls->name);
    return nullptr;
  }
  JS::RootedObject p(cx, proto.get());
  JS::RootedObject obj(cx, JS_NewObjectWithGivenProto(cx, cls, p));
  if (!obj) return nullptr;
  // The record is attached first so that the registration below finds it in the slot and, for a
  // class with a foreground finalizer, links the new entry to it.
  jsb_attach_cstruct_proxy(cx, obj, handle, flags);
  jsb_register_handle_object(cx, obj, handle);
  return obj;
}

bool jsb_gen_cstruct_register(JSContext* cx, JS::HandleObject ns, const JSClass* cls, const JSClass* parent,
                              JSNative constructor, unsigned nargs, const JSFunctionSpec* methods,
                              JsbPrototypeGlobal* parentProto, JsbPrototypeGlobal* slot) {
  parents()[cls] = parent;
  JS::RootedObject protoProto(cx, parentProto && parentProto->initialized() ? parentProto->get() : nullptr);
  // Without the parent's prototype the class would be set up with no inheritance from it, so a
  // wrong registration order fails here.
  if (parent && !protoProto) {
    JS_ReportErrorASCII(cx, "%s is registered before its parent %s", cls->name, parent->name);
    return false;
  }
  JS::RootedObject proto(cx, JS_InitClass(cx, ns, protoProto, cls, constructor, nargs, nullptr, methods, nullptr,
                                          nullptr));
  if (!proto) return false;
  // Registering a class again finds the slot initialized, so only the prototype in it is replaced.
  if (slot->initialized()) {
    slot->set(proto);
  } else {
    slot->init(cx, proto);
  }
  jsb_track_prototype_global(slot);
  return true;
}

// Climbs from the object's class towards its root. With B registered under A, asking whether B is
// an A steps from B to A and succeeds, while asking whether A is a B reaches A's null parent and
// fails.
bool jsb_gen_cstruct_is(const JSClass* objClass, const JSClass* expected) {
  const auto& map = parents();
  while (objClass) {
    if (objClass == expected) return true;
    auto it = map.find(objClass);
    if (it == map.end()) return false;
    objClass = it->second;
  }
  return false;
}

namespace {
struct ViewClass {
  const JSClass* cls;
  JsbCstructViewCheck accepts;
};
std::vector<ViewClass>& viewClasses() {
  static std::vector<ViewClass> views;
  return views;
}
}  // namespace

// Keeps one entry per class: setting a check again replaces the old one, so the first match in a
// lookup is the only one.
void jsb_gen_cstruct_set_view(const JSClass* viewClass, JsbCstructViewCheck accepts) {
  for (ViewClass& view : viewClasses()) {
    if (view.cls == viewClass) {
      view.accepts = accepts;
      return;
    }
  }
  viewClasses().push_back({viewClass, accepts});
}

void* jsb_gen_cstruct_view_handle(JSObject* obj, const JSClass* cls) {
  const JSClass* objClass = JS::GetClass(obj);
  for (const ViewClass& view : viewClasses()) {
    // The class must match exactly; parents are not tried for views.
    if (objClass != view.cls) continue;
    CStructProxy* proxy = jsb_cstruct_proxy_of(obj);
    if (!proxy || !proxy->handle || !view.accepts(proxy->handle, cls)) return nullptr;
    return proxy->handle;
  }
  return nullptr;
}

bool jsb_gen_cstruct_construct(JSContext* cx, const JS::CallArgs& args, void* handle, const JSClass* cls,
                               JsbPrototypeGlobal& proto) {
  if (!handle) return jsb_gen_out_of_memory(cx);
  JSObject* obj = jsb_gen_cstruct_new(cx, handle, cls, proto, JSB_CSTRUCT_OWNED);
  if (!obj) return false;
  args.rval().setObject(*obj);
  return true;
}

bool jsb_gen_cstruct_refuse(JSContext* cx, unsigned, JS::Value*) {
  jsb_report_plain(cx, "No constructor");
  return false;
}

JSObject* jsb_gen_cstruct_object(JSContext* cx, void* handle, const JSClass* cls, JsbPrototypeGlobal& proto) {
  if (!handle) return nullptr;
  // A live registered object is returned whatever its class; cls and proto matter only when a new
  // one is made.
  if (JSObject* existing = jsb_object_for_handle(handle)) return existing;
  JSObject* obj = jsb_gen_cstruct_new(cx, handle, cls, proto, JSB_CSTRUCT_REFERENCE);
  if (!obj) JS_ClearPendingException(cx);  // a result without its object reads as null
  return obj;
}

void jsb_gen_cstruct_forget(JSObject* obj, void (*release)(void*)) {
  CStructProxy* proxy = jsb_cstruct_proxy_of(obj);
  if (!proxy) return;
  // Both values are copied out now because detaching deletes the record.
  void* handle = proxy->handle;
  bool owned = proxy->flags == JSB_CSTRUCT_OWNED;
  // The handle's entry goes with the collector's sweep of the table, which
  // never hands out a collected object.
  jsb_detach_cstruct_proxy(obj);
  // A handle cleared earlier by jsb_cstruct_forget_handle is null here, so a structure already
  // gone is not released a second time.
  if (owned && release && handle) release(handle);
}

bool jsb_gen_bare_argc_report(JSContext* cx, const JsbGenSite& site) {
  jsb_report_logged(cx, site.file, site.line, site.native, "Invalid number of arguments");
  return false;
}

bool jsb_gen_bare_bad_args(JSContext* cx, const JsbGenSite& site) {
  jsb_report_logged(cx, site.file, site.line, site.native, "Error processing arguments");
  return false;
}

bool jsb_gen_bare_invalid_this(JSContext* cx, const JS::CallArgs& args, const JsbGenSite& site) {
  jsb_report_logged(cx, site.file, site.line, site.native,
                    args.thisv().isObject() ? "Invalid private object" : "Invalid jsthis object");
  return false;
}

bool jsb_gen_bare_cstruct_refuse(JSContext* cx, unsigned argc, JS::Value*) {
  jsb_report_logged(cx, __FILE__, __LINE__, __func__, argc ? "Invalid number of arguments" : "No constructor");
  return false;
}

// The site is ignored: the log always names the same native, whichever method was given the
// argument.
bool jsb_gen_bare_cstruct_refused(JSContext* cx, const JsbGenSite&) {
  jsb_report_logged(cx, __FILE__, __LINE__, "jsval_to_c_class", "Error converting jsval to object");
  return false;
}
