// The native references, kept by the host (see jsb_native_refs.h).
#include "jsb_native_refs.h"

#include <jsfriendapi.h>
#include <js/GCAPI.h>
#include <js/MapAndSet.h>
#include <js/Object.h>
#include <js/PropertyDescriptor.h>
#include <js/Proxy.h>
#include <js/Symbol.h>
#include <js/WeakMap.h>
#include <js/Wrapper.h>

#include <memory>

#include <mozilla/Maybe.h>

#include "ScriptingCore.h"
#include "jsb_host_state.h"
#include "jsb_proxy.h"

namespace {

enum StoreKind { kRefs = 0, kParts = 1, kStoreKinds = 2 };

// The host's keys and its weak maps for owners that take no new property,
// per kind; made on first use, for one context at a time.
struct NativeRefsState {
  JSContext* cx = nullptr;
  std::unique_ptr<JS::PersistentRooted<JS::Symbol*>> keys[kStoreKinds];
  std::unique_ptr<JS::PersistentRootedObject> fallback[kStoreKinds];
};
NativeRefsState refsState;

const char* const kKeyNames[kStoreKinds] = {"jsb.nativeRefs", "jsb.heldParts"};

void forgetOtherContext(JSContext* cx) {
  if (refsState.cx == cx) return;
  // The roots of a context the object model is still attached to are
  // unrooted; those of a context destroyed without a teardown are never
  // touched again.
  const bool live = refsState.cx && refsState.cx == jsb_object_model_context();
  for (int kind = 0; kind < kStoreKinds; ++kind) {
    if (live) {
      refsState.keys[kind].reset();
      refsState.fallback[kind].reset();
    } else {
      (void)refsState.keys[kind].release();
      (void)refsState.fallback[kind].release();
    }
  }
  refsState.cx = cx;
}

// Enters the realm of `obj` for its lifetime, unless the context is in it
// already (entering and leaving cost more than the store operations they
// frame). A proxy's realm is always entered as JSAutoRealm does.
class InRealmOf {
 public:
  InRealmOf(JSContext* cx, JSObject* obj) {
    if (js::IsProxy(obj) || js::GetNonCCWObjectRealm(obj) != js::GetContextRealm(cx)) _entered.emplace(cx, obj);
  }

 private:
  mozilla::Maybe<JSAutoRealm> _entered;
};

bool keyOf(JSContext* cx, StoreKind kind, JS::MutableHandleId id) {
  forgetOtherContext(cx);
  auto& key = refsState.keys[kind];
  if (!key) {
    JS::RootedString description(cx, JS_NewStringCopyZ(cx, kKeyNames[kind]));
    if (!description) return false;
    JS::Symbol* symbol = JS::NewSymbol(cx, description);
    if (!symbol) return false;
    key = std::make_unique<JS::PersistentRooted<JS::Symbol*>>(cx, symbol);
  }
  id.set(JS::PropertyKey::Symbol(key->get()));
  return true;
}

JSObject* newStore(JSContext* cx, StoreKind kind) {
  return kind == kRefs ? JS::NewMapObject(cx) : JS::NewSetObject(cx);
}

// The store of an owner that takes no property of the host's, in the host's
// weak map of that kind (made in the main global's realm).
bool fallbackStoreOf(JSContext* cx, JS::HandleObject owner, StoreKind kind, bool create,
                     JS::MutableHandleObject out) {
  auto& map = refsState.fallback[kind];
  if (!map) {
    if (!create) return true;
    JSObject* global = jsb_host_global();
    JS::RootedObject realmOf(cx, global ? global : owner.get());
    JSAutoRealm realm(cx, realmOf);
    JSObject* made = JS::NewWeakMapObject(cx);
    if (!made) return false;
    map = std::make_unique<JS::PersistentRootedObject>(cx, made);
  }
  JS::RootedObject weak(cx, map->get());
  JSAutoRealm realm(cx, weak);
  JS::RootedObject key(cx, owner);
  if (!JS_WrapObject(cx, &key)) return false;
  JS::RootedValue found(cx);
  if (!JS::GetWeakMapEntry(cx, weak, key, &found)) return false;
  if (found.isObject()) {
    out.set(&found.toObject());
    return true;
  }
  if (!create) return true;
  JS::RootedObject made(cx, newStore(cx, kind));
  if (!made) return false;
  JS::RootedValue value(cx, JS::ObjectValue(*made));
  if (!JS::SetWeakMapEntry(cx, weak, key, value)) return false;
  out.set(made);
  return true;
}

// The owner's store of `kind` (a Map of counts or a Set), made when missing
// and `create`; null when there is none. Runs no script: the owner's own
// property is read and defined only on an ordinary object.
bool storeOf(JSContext* cx, JS::HandleObject given, StoreKind kind, bool create, JS::MutableHandleObject out) {
  out.set(nullptr);
  // UncheckedUnwrap gives an object that is no wrapper back as it is (the
  // inline IsWrapper test would need the proxy handler's type information,
  // which the engine's library does not carry).
  JS::RootedObject owner(cx, js::UncheckedUnwrap(given));
  JS::RootedId id(cx);
  if (!keyOf(cx, kind, &id)) return false;
  if (!js::IsProxy(owner)) {
    InRealmOf realm(cx, owner);
    JS::Rooted<mozilla::Maybe<JS::PropertyDescriptor>> desc(cx);
    if (!JS_GetOwnPropertyDescriptorById(cx, owner, id, &desc)) return false;
    if (desc.isSome()) {
      if (desc->hasValue() && desc->value().isObject()) out.set(&desc->value().toObject());
      return true;
    }
    bool extensible = false;
    if (!JS_IsExtensible(cx, owner, &extensible)) return false;
    if (extensible) {
      if (!create) return true;
      JS::RootedObject made(cx, newStore(cx, kind));
      if (!made) return false;
      JS::RootedValue value(cx, JS::ObjectValue(*made));
      // Neither enumerable, writable nor configurable: script cannot replace it.
      if (!JS_DefinePropertyById(cx, owner, id, value, JSPROP_PERMANENT | JSPROP_READONLY)) return false;
      out.set(made);
      return true;
    }
  }
  return fallbackStoreOf(cx, owner, kind, create, out);
}

// `value` made usable as a key of `store` (wrapped into its compartment);
// the caller is in the store's realm.
bool keyFor(JSContext* cx, JS::HandleValue value, JS::MutableHandleValue key) {
  key.set(value);
  // An object of the store's compartment that is no proxy is its own key, as
  // wrapping would give it back (exposed to script as wrapping does).
  if (value.isObject()) {
    JSObject* obj = &value.toObject();
    if (!js::IsProxy(obj) && JS::GetCompartment(obj) == js::GetContextCompartment(cx)) {
      JS::ExposeObjectToActiveJS(obj);
      return true;
    }
  }
  return JS_WrapValue(cx, key);
}

bool addCounted(JSContext* cx, JS::HandleObject owner, JS::HandleValue target, bool once) {
  if (target.isNullOrUndefined()) return true;
  JS::RootedObject store(cx);
  if (!storeOf(cx, owner, kRefs, true, &store)) return false;
  if (!store) return true;
  InRealmOf realm(cx, store);
  JS::RootedValue key(cx), count(cx);
  if (!keyFor(cx, target, &key) || !JS::MapGet(cx, store, key, &count)) return false;
  if (!count.isUndefined()) {
    if (once) return true;
    // A count script changed into something else counts as one.
    int32_t n = count.isInt32() && count.toInt32() > 0 ? count.toInt32() : 1;
    count.setInt32(n < INT32_MAX ? n + 1 : n);
  } else {
    count.setInt32(1);
  }
  return JS::MapSet(cx, store, key, count);
}

JSContext* usableContext() {
  JSContext* cx = jsb_host_context();
  return cx && !JS::RuntimeHeapIsBusy() ? cx : nullptr;
}

void reportIfFailed(JSContext* cx, bool ok) {
  if (!ok && JS_IsExceptionPending(cx)) ScriptingCore::reportPendingException(cx);
}

template <class F>
void onObjects(JS::HandleValue first, JS::HandleValue second, F op) {
  if (!first.isObject() || !second.isObject()) return;
  JSContext* cx = usableContext();
  if (!cx) return;
  JS::RootedObject a(cx, &first.toObject());
  reportIfFailed(cx, op(cx, a));
}

}  // namespace

bool jsb_native_refs_add(JSContext* cx, JS::HandleObject owner, JS::HandleValue target) {
  return addCounted(cx, owner, target, false);
}

bool jsb_native_refs_ensure(JSContext* cx, JS::HandleObject owner, JS::HandleValue target) {
  return addCounted(cx, owner, target, true);
}

bool jsb_native_refs_remove(JSContext* cx, JS::HandleObject owner, JS::HandleValue target) {
  JS::RootedObject store(cx);
  if (!storeOf(cx, owner, kRefs, false, &store)) return false;
  if (!store) return true;
  InRealmOf realm(cx, store);
  JS::RootedValue key(cx), count(cx);
  if (!keyFor(cx, target, &key) || !JS::MapGet(cx, store, key, &count)) return false;
  if (count.isUndefined()) return true;
  if (count.isInt32() && count.toInt32() > 1) {
    count.setInt32(count.toInt32() - 1);
    return JS::MapSet(cx, store, key, count);
  }
  bool deleted = false;
  return JS::MapDelete(cx, store, key, &deleted);
}

bool jsb_native_refs_clear(JSContext* cx, JS::HandleObject owner) {
  JS::RootedObject store(cx);
  if (!storeOf(cx, owner, kRefs, false, &store)) return false;
  if (!store) return true;
  InRealmOf realm(cx, store);
  return JS::MapClear(cx, store);
}

bool jsb_native_refs_hold_part(JSContext* cx, JS::HandleObject holder, JS::HandleObject part) {
  if (jsb_held_parts_add(holder, part)) return true;
  JS::RootedObject store(cx);
  if (!storeOf(cx, holder, kParts, true, &store)) return false;
  if (!store) return true;
  InRealmOf realm(cx, store);
  JS::RootedValue partValue(cx, JS::ObjectValue(*part)), key(cx);
  return keyFor(cx, partValue, &key) && JS::SetAdd(cx, store, key);
}

bool jsb_native_refs_let_go_of_part(JSContext* cx, JS::HandleObject holder, JS::HandleObject part) {
  if (!jsb_held_parts_remove(holder, part)) return true;
  JS::RootedObject store(cx);
  if (!storeOf(cx, holder, kParts, false, &store)) return false;
  if (!store) return true;
  InRealmOf realm(cx, store);
  JS::RootedValue partValue(cx, JS::ObjectValue(*part)), key(cx);
  bool deleted = false;
  return keyFor(cx, partValue, &key) && JS::SetDelete(cx, store, key, &deleted);
}

void jsb_native_refs_add_reported(JS::HandleValue owner, JS::HandleValue target) {
  onObjects(owner, owner, [&](JSContext* cx, JS::HandleObject o) { return jsb_native_refs_add(cx, o, target); });
}

void jsb_native_refs_ensure_reported(JS::HandleValue owner, JS::HandleValue target) {
  onObjects(owner, owner, [&](JSContext* cx, JS::HandleObject o) { return jsb_native_refs_ensure(cx, o, target); });
}

void jsb_native_refs_remove_reported(JS::HandleValue owner, JS::HandleValue target) {
  onObjects(owner, owner, [&](JSContext* cx, JS::HandleObject o) { return jsb_native_refs_remove(cx, o, target); });
}

void jsb_native_refs_clear_reported(JS::HandleValue owner) {
  onObjects(owner, owner, [&](JSContext* cx, JS::HandleObject o) { return jsb_native_refs_clear(cx, o); });
}

void jsb_native_refs_hold_part_reported(JS::HandleValue holder, JS::HandleValue part) {
  onObjects(holder, part, [&](JSContext* cx, JS::HandleObject h) {
    JS::RootedObject p(cx, &part.toObject());
    return jsb_native_refs_hold_part(cx, h, p);
  });
}

void jsb_native_refs_let_go_of_part_reported(JS::HandleValue holder, JS::HandleValue part) {
  onObjects(holder, part, [&](JSContext* cx, JS::HandleObject h) {
    JS::RootedObject p(cx, &part.toObject());
    return jsb_native_refs_let_go_of_part(cx, h, p);
  });
}

// --- the script functions ------------------------------------------------------------------

namespace {

// Each takes (owner, target); an owner that is not an object, or a part
// that is not one, is passed over as the boot scripts' functions did.
template <bool (*Op)(JSContext*, JS::HandleObject, JS::HandleValue)>
bool ownerTargetNative(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  args.rval().setUndefined();
  if (!args.get(0).isObject()) return true;
  JS::RootedObject owner(cx, &args[0].toObject());
  return Op(cx, owner, args.get(1));
}

template <bool (*Op)(JSContext*, JS::HandleObject, JS::HandleObject)>
bool holderPartNative(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  args.rval().setUndefined();
  if (!args.get(0).isObject() || !args.get(1).isObject()) return true;
  JS::RootedObject holder(cx, &args[0].toObject()), part(cx, &args[1].toObject());
  return Op(cx, holder, part);
}

bool unregisterAllNative(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  args.rval().setUndefined();
  if (!args.get(0).isObject()) return true;
  JS::RootedObject owner(cx, &args[0].toObject());
  return jsb_native_refs_clear(cx, owner);
}

// forEach callbacks that copy into `this` (a Map, or a Set).
bool copyMapEntry(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JS::RootedObject copy(cx, &args.thisv().toObject());
  args.rval().setUndefined();
  return JS::MapSet(cx, copy, args.get(1), args.get(0));
}

bool copySetEntry(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JS::RootedObject copy(cx, &args.thisv().toObject());
  args.rval().setUndefined();
  return JS::SetAdd(cx, copy, args.get(0));
}

// A copy of the owner's store of `kind` (empty when it has none).
bool copyOfStore(JSContext* cx, unsigned argc, JS::Value* vp, StoreKind kind) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JS::RootedObject copy(cx, newStore(cx, kind));
  if (!copy) return false;
  args.rval().setObject(*copy);
  if (!args.get(0).isObject()) return true;
  JS::RootedObject owner(cx, &args[0].toObject()), store(cx);
  if (!storeOf(cx, owner, kind, false, &store)) return false;
  if (!store) return true;
  JSAutoRealm realm(cx, store);
  JSFunction* fn = JS_NewFunction(cx, kind == kRefs ? copyMapEntry : copySetEntry, 3, 0, "copy");
  if (!fn) return false;
  JS::RootedValue fnValue(cx, JS::ObjectValue(*JS_GetFunctionObject(fn)));
  JS::RootedObject into(cx, copy);
  if (!JS_WrapObject(cx, &into)) return false;
  JS::RootedValue thisValue(cx, JS::ObjectValue(*into));
  return kind == kRefs ? JS::MapForEach(cx, store, fnValue, thisValue) : JS::SetForEach(cx, store, fnValue, thisValue);
}

bool nativeRefsOf(JSContext* cx, unsigned argc, JS::Value* vp) { return copyOfStore(cx, argc, vp, kRefs); }
// The parts kept in the holder's Set, and those its record keeps.
bool heldPartsOf(JSContext* cx, unsigned argc, JS::Value* vp) {
  if (!copyOfStore(cx, argc, vp, kParts)) return false;
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  if (!args.get(0).isObject()) return true;
  JS::RootedObject copy(cx, &args.rval().toObject());
  JS::RootedVector<JSObject*> parts(cx);
  bool ok = true;
  struct Collect {
    JS::RootedVector<JSObject*>* parts;
    bool* ok;
    static void visit(void* context, JSObject* part) {
      auto* self = static_cast<Collect*>(context);
      if (!self->parts->append(part)) *self->ok = false;
    }
  } collect{&parts, &ok};
  jsb_held_parts_each(js::UncheckedUnwrap(&args[0].toObject()), &Collect::visit, &collect);
  if (!ok) {
    JS_ReportOutOfMemory(cx);
    return false;
  }
  JS::RootedValue value(cx);
  for (JSObject* part : parts) {
    value.setObject(*part);
    if (!JS_WrapValue(cx, &value) || !JS::SetAdd(cx, copy, value)) return false;
  }
  return true;
}

const JSFunctionSpec kNativeRefFunctions[] = {
    JS_FN("registerNativeRef", ownerTargetNative<jsb_native_refs_add>, 2, 0),
    JS_FN("ensureNativeRef", ownerTargetNative<jsb_native_refs_ensure>, 2, 0),
    JS_FN("unregisterNativeRef", ownerTargetNative<jsb_native_refs_remove>, 2, 0),
    JS_FN("unregisterAllNativeRefs", unregisterAllNative, 1, 0),
    JS_FN("holdPart", holderPartNative<jsb_native_refs_hold_part>, 2, 0),
    JS_FN("letGoOfPart", holderPartNative<jsb_native_refs_let_go_of_part>, 2, 0),
    JS_FN("nativeRefsOf", nativeRefsOf, 1, 0),
    JS_FN("heldPartsOf", heldPartsOf, 1, 0),
    JS_FS_END,
};

}  // namespace

bool jsb_native_refs_define(JSContext* cx, JS::HandleObject jsb) {
  return JS_DefineFunctions(cx, jsb, kNativeRefFunctions);
}

void jsb_native_refs_detach() {
  for (int kind = 0; kind < kStoreKinds; ++kind) {
    refsState.keys[kind].reset();
    refsState.fallback[kind].reset();
  }
  refsState.cx = nullptr;
}
