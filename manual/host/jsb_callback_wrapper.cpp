// Native references and the callback wrapper.
#include "jsb_callback_wrapper.h"

#include <js/GCAPI.h>
#include <js/GCVector.h>

#include <vector>

#include "2d/CCNode.h"
#include "base/CCRefHolder.h"

#include "ScriptingCore.h"
#include "cocos2d_specifics.h"
#include "jsb_host_state.h"
#include "jsb_proxy.h"
#include "jsb_templates.h"

namespace {

bool isSet(const JS::Value& v) { return !v.isNullOrUndefined(); }

// Runs `body(cx, jsb)` inside the main global's realm with the `jsb`
// object (made when undefined); nothing when there is no runtime, a
// collection is running, or `jsb` holds null.
template <class F>
void withJsb(F body) {
  JSContext* cx = jsb_host_context();
  if (!cx || !jsb_host_global() || JS::RuntimeHeapIsBusy()) return;
  JS::RootedObject global(cx, jsb_host_global());
  JSAutoRealm realm(cx, global);
  JS::RootedObject jsb(cx);
  jsb_obtain_namespace_object(cx, global, "jsb", &jsb);
  if (jsb) body(cx, jsb);
}

void callJsb(JSContext* cx, JS::HandleObject jsb, const char* name, JS::HandleValue a, JS::HandleValue b) {
  JS::RootedValueArray<2> args(cx);
  args[0].set(a);
  args[1].set(b);
  JS::RootedValue jsbValue(cx, JS::ObjectValue(*jsb));
  JS::RootedValue result(cx);
  // A failing script side is reported here: the native that got here goes on.
  if (!ScriptingCore::shared()->callOwnerMethodForResult(jsbValue, name, args, &result))
    ScriptingCore::reportPendingException(cx);
}

}  // namespace

void jsb_register_native_ref(JS::HandleValue owner, JS::HandleValue target) {
  if (!target.isObject()) return;
  withJsb([&](JSContext* cx, JS::HandleObject jsb) { callJsb(cx, jsb, "registerNativeRef", owner, target); });
}

void jsb_unregister_native_ref(JS::HandleValue owner, JS::HandleValue target) {
  if (!target.isObject()) return;
  withJsb([&](JSContext* cx, JS::HandleObject jsb) { callJsb(cx, jsb, "unregisterNativeRef", owner, target); });
}

void jsb_withdraw_native_ref(JS::HandleValue owner, JS::HandleValue target) { jsb_unregister_native_ref(owner, target); }

static void rootRefCall(JS::HandleValue target, const char* name) {
  withJsb([&](JSContext* cx, JS::HandleObject jsb) {
    JS::RootedObject root(cx);
    jsb_obtain_namespace_object(cx, jsb, "_root", &root);
    JS::RootedValue rootValue(cx, root ? JS::ObjectValue(*root) : JS::NullValue());
    callJsb(cx, jsb, name, rootValue, target);
  });
}

void jsb_register_root_ref(JS::HandleValue target) {
  if (!target.isObject()) return;
  rootRefCall(target, "registerNativeRef");
}

void jsb_unregister_root_ref(JS::HandleValue target) {
  if (!target.isObject()) return;
  rootRefCall(target, "unregisterNativeRef");
}

void jsb_withdraw_root_ref(JS::HandleValue target) {
  if (!target.isObject()) return;
  rootRefCall(target, "unregisterNativeRef");
}

// Holders followed up a chain before giving up: a whole node tree (a node
// has at most kMaxTreeDepth ancestors) and the few holders above it.
constexpr int kScriptHolderLimit = cocos2d::Node::kMaxTreeDepth + 8;

namespace {

// Links the script object `partObj` of `part` to the script object
// `holderObj` of `holder`: a holder that declared references to the part
// (a retaining member) keeps it as a held part, until it lets go; any other
// (a parent, a component's node, ...) registers it once, and withdraws it
// itself when the part leaves.
void linkPartObject(JSContext* cx, JS::HandleObject jsb, cocos2d::Ref* holder, cocos2d::Ref* part,
                    JS::HandleValue holderObj, JS::HandleValue partObj) {
  const bool declared = part->referencesFrom(holder) > 0;
  callJsb(cx, jsb, declared ? "holdPart" : "ensureNativeRef", holderObj, partObj);
}

// Whether `part` has a declared holder besides `next`.
bool hasOtherHolder(const cocos2d::Ref* part, const cocos2d::Ref* next) {
  bool other = false;
  part->forEachDeclaredHolder([&](const cocos2d::Ref::HolderEntry& e) { other = other || e.holder != next; });
  return other;
}

// The script objects of the holders that declared references to `part`,
// besides `skip`, keep `partObj` too: while any of them is kept, so is it.
void linkToOtherHolders(JSContext* cx, JS::HandleObject jsb, cocos2d::Ref* part, cocos2d::Ref* skip,
                        JS::HandleValue partObj) {
  if (!hasOtherHolder(part, skip)) return;
  std::vector<cocos2d::Ref*> holders;
  part->forEachDeclaredHolder([&](const cocos2d::Ref::HolderEntry& e) {
    if (e.holder != skip && !e.holder->isDestroying()) holders.push_back(e.holder);
  });
  JS::RootedValue holderValue(cx);
  for (cocos2d::Ref* holder : holders) {
    JSObject* obj = jsb_find_jsobject_of_native(holder);
    if (!obj) continue;
    holderValue.setObject(*obj);
    callJsb(cx, jsb, "holdPart", holderValue, partObj);
  }
}

}  // namespace

void jsb_link_to_script_holders(JS::HandleValue owner) {
  if (!owner.isObject()) return;
  ProxyRecord* rec = jsb_find_proxy_by_jsobject(&owner.toObject());
  if (!rec || !(rec->flags & ProxyRecord::kOwnsRef) || !rec->ref()) return;
  // The chain of holders, and the topmost one that has a script object.
  std::vector<cocos2d::Ref*> chain{rec->ref()};
  size_t top = 0;
  bool shared = false;
  for (cocos2d::Ref* holder = cocos2d::scriptHolderOf(rec->ref());
       holder && chain.size() <= kScriptHolderLimit; holder = cocos2d::scriptHolderOf(holder)) {
    shared = shared || hasOtherHolder(chain.back(), holder);
    chain.push_back(holder);
    if (jsb_find_jsobject_of_native(holder)) top = chain.size() - 1;
  }
  shared = shared || chain.back()->hasDeclaredHolders();
  if (top == 0 && !shared) return;
  withJsb([&](JSContext* cx, JS::HandleObject jsb) {
    // `linked` is the last object of the chain linked so far, `linkedValue`
    // its script object.
    JS::RootedValue value(cx, owner), linkedValue(cx, owner);
    cocos2d::Ref* linked = chain[0];
    for (size_t i = 0; i < chain.size(); ++i) {
      cocos2d::Ref* ref = chain[i];
      if (i > 0) {
        JSObject* obj = nullptr;
        if (i > top) obj = jsb_find_jsobject_of_native(ref);
        else if (auto* node = dynamic_cast<cocos2d::Node*>(ref)) obj = jsb_wrap_native<cocos2d::Node>(cx, node);
        else obj = jsb_find_jsobject_of_native(ref);
        // A holder without a script object (an inner composite action) is
        // passed over: the next one up keeps the object directly.
        if (!obj) continue;
        value.setObject(*obj);
        if (i <= top) {
          linkPartObject(cx, jsb, ref, linked, value, linkedValue);
          linked = ref;
          linkedValue.set(value);
        }
      }
      // A part that several objects hold is kept by each of theirs.
      linkToOtherHolders(cx, jsb, ref, i + 1 < chain.size() ? chain[i + 1] : nullptr, value);
    }
  });
}

namespace {

// The parts found so far and those still to look into.
struct ScriptParts {
  JS::RootedVector<JSObject*>* found;
  std::vector<cocos2d::Ref*>* pending;
  bool ok = true;
  static void visit(void* context, cocos2d::Ref* part) {
    auto* self = static_cast<ScriptParts*>(context);
    if (JSObject* obj = jsb_find_jsobject_of_native(part)) {
      if (!self->found->append(obj)) self->ok = false;
    } else if (!dynamic_cast<cocos2d::Node*>(part)) {
      // Children without script objects are not looked into: a node's own
      // link to its holders is made when values are kept for it.
      self->pending->push_back(part);
    }
  }
};

}  // namespace

void jsb_link_script_parts(JS::HandleObject obj) {
  ProxyRecord* rec = obj ? jsb_find_proxy_by_jsobject(obj) : nullptr;
  cocos2d::Ref* holder = rec ? rec->ref() : nullptr;
  if (!holder) return;
  JSContext* cx = jsb_host_context();
  if (!cx || JS::RuntimeHeapIsBusy()) return;
  // The nearest parts below that have script objects, through parts that
  // have none and are not nodes (a part has one script holder, so each is
  // visited once).
  JS::RootedVector<JSObject*> found(cx);
  std::vector<cocos2d::Ref*> pending{holder};
  ScriptParts parts{&found, &pending};
  while (!pending.empty() && parts.ok) {
    cocos2d::Ref* next = pending.back();
    pending.pop_back();
    cocos2d::forEachScriptPart(next, &ScriptParts::visit, &parts);
  }
  if (found.empty() || !parts.ok) return;
  withJsb([&](JSContext* cx, JS::HandleObject jsb) {
    JS::RootedValue holderValue(cx, JS::ObjectValue(*obj)), partValue(cx);
    for (JSObject* part : found) {
      partValue.setObject(*part);
      callJsb(cx, jsb, "ensureNativeRef", holderValue, partValue);
    }
  });
}

void jsb_link_to_script_holder(JS::HandleObject obj) {
  ProxyRecord* rec = obj ? jsb_find_proxy_by_jsobject(obj) : nullptr;
  cocos2d::Ref* native = rec ? rec->ref() : nullptr;
  if (!native) return;
  cocos2d::Ref* holder = native->structuralScriptHolder();
  if (!hasOtherHolder(native, holder) && (!holder || !jsb_find_jsobject_of_native(holder))) return;
  withJsb([&](JSContext* cx, JS::HandleObject jsb) {
    JS::RootedValue holderValue(cx), partValue(cx, JS::ObjectValue(*obj));
    if (JSObject* holderObj = holder ? jsb_find_jsobject_of_native(holder) : nullptr) {
      holderValue.setObject(*holderObj);
      linkPartObject(cx, jsb, holder, native, holderValue, partValue);
    }
    linkToOtherHolders(cx, jsb, native, holder, partValue);
  });
}

void jsb_link_held_part(cocos2d::Ref* holder, cocos2d::Ref* part, bool held) {
  if (!holder || !part || JS::RuntimeHeapIsBusy()) return;
  JSObject* partObj = jsb_find_jsobject_of_native(part);
  if (!partObj) return;
  JSContext* cx = jsb_host_context();
  if (!cx) return;
  JS::RootedObject partRoot(cx, partObj);
  JSObject* holderObj = jsb_find_jsobject_of_native(holder);
  if (!held) {
    if (!holderObj) return;
    JS::RootedValue holderValue(cx, JS::ObjectValue(*holderObj)), partValue(cx, JS::ObjectValue(*partRoot));
    withJsb([&](JSContext* cx, JS::HandleObject jsb) { callJsb(cx, jsb, "letGoOfPart", holderValue, partValue); });
    return;
  }
  // A node holder without a script object gets one, kept by its holders'
  // script objects, so that it keeps the part's as any parent does.
  auto* node = holderObj ? nullptr : dynamic_cast<cocos2d::Node*>(holder);
  if (node) {
    holderObj = jsb_wrap_native<cocos2d::Node>(cx, node);
    if (!holderObj) return;
    JS::RootedValue nodeValue(cx, JS::ObjectValue(*holderObj));
    jsb_link_to_script_holders(nodeValue);
    holderObj = jsb_find_jsobject_of_native(holder);
  }
  if (!holderObj) return;
  JS::RootedValue holderValue(cx, JS::ObjectValue(*holderObj)), partValue(cx, JS::ObjectValue(*partRoot));
  withJsb([&](JSContext* cx, JS::HandleObject jsb) { callJsb(cx, jsb, "holdPart", holderValue, partValue); });
}

// =============================================================================

JSCallbackWrapper::JSCallbackWrapper(JS::HandleValue owner) {
  _values.setOwner(owner);
  for (int i = 0; i < JSBKeptValues::kValueCount; ++i) _values.set(i, JS::NullValue());
}

JSCallbackWrapper::JSCallbackWrapper() {
  JSContext* cx = jsb_host_context();
  if (cx && !JS::RuntimeHeapIsBusy()) {
    JS::RootedObject root(cx);
    jsb_obtain_object_at_path("jsb._root", &root);
    _values.setOwner(root ? JS::ObjectValue(*root) : JS::NullValue());
  }
  for (int i = 0; i < JSBKeptValues::kValueCount; ++i) _values.set(i, JS::NullValue());
}

JSCallbackWrapper::~JSCallbackWrapper() {
  JSContext* cx = _values.context();
  if (!cx || JS::RuntimeHeapIsBusy()) return;
  JS::RootedValue owner(cx, _values.owner());
  if (!isSet(owner)) return;
  JS::RootedValue v(cx);
  for (int index : {kFunction, kThis, kExtra}) {
    v = _values.get(index);
    if (_registered[index] && isSet(v)) jsb_unregister_native_ref(owner, v);
  }
}

// Each field withdraws only what it registered itself, so that a value
// stored by two holders stays registered for the one that still keeps it:
// storing null withdraws the current value but leaves it in the field, and
// the destructor does not withdraw it a second time.
void JSCallbackWrapper::store(int index, JS::HandleValue value) {
  JSContext* cx = _values.context();
  if (!cx) return;
  JS::RootedValue owner(cx, _values.owner());
  if (isSet(owner)) {
    JS::RootedValue current(cx, _values.get(index));
    if (_registered[index] && isSet(current)) jsb_unregister_native_ref(owner, current);
    _registered[index] = false;
    jsb_register_native_ref(owner, value);
    _registered[index] = value.isObject();
  }
  if (isSet(value)) _values.set(index, value);
}

void JSCallbackWrapper::storeCallbackFunction(JS::HandleValue value) { store(kFunction, value); }
void JSCallbackWrapper::storeCallbackThis(JS::HandleValue value) { store(kThis, value); }
void JSCallbackWrapper::storeExtraValue(JS::HandleValue value) { store(kExtra, value); }
