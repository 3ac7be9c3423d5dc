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

void jsb_link_to_script_holders(JS::HandleValue owner) {
  if (!owner.isObject()) return;
  ProxyRecord* rec = jsb_find_proxy_by_jsobject(&owner.toObject());
  if (!rec || !(rec->flags & ProxyRecord::kOwnsRef) || !rec->ref()) return;
  // The chain of holders, and the topmost one that has a script object.
  std::vector<cocos2d::Ref*> chain{rec->ref()};
  size_t top = 0;
  for (cocos2d::Ref* holder = cocos2d::scriptHolderOf(rec->ref());
       holder && chain.size() <= kScriptHolderLimit; holder = cocos2d::scriptHolderOf(holder)) {
    chain.push_back(holder);
    if (jsb_find_jsobject_of_native(holder)) top = chain.size() - 1;
  }
  if (top == 0) return;
  withJsb([&](JSContext* cx, JS::HandleObject jsb) {
    JS::RootedValue holderValue(cx), targetValue(cx, owner);
    for (size_t i = 1; i <= top; ++i) {
      cocos2d::Ref* holder = chain[i];
      JSObject* obj = nullptr;
      if (auto* node = dynamic_cast<cocos2d::Node*>(holder)) obj = jsb_wrap_native<cocos2d::Node>(cx, node);
      else obj = jsb_find_jsobject_of_native(holder);
      // A holder without a script object (an inner composite action) is
      // passed over: the next one up keeps the object directly.
      if (!obj) continue;
      holderValue.setObject(*obj);
      callJsb(cx, jsb, "ensureNativeRef", holderValue, targetValue);
      targetValue.set(holderValue);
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
  cocos2d::Ref* holder = native ? cocos2d::scriptHolderOf(native) : nullptr;
  if (!holder || !jsb_find_jsobject_of_native(holder)) return;
  withJsb([&](JSContext* cx, JS::HandleObject jsb) {
    JSObject* holderObj = jsb_find_jsobject_of_native(holder);
    if (!holderObj) return;
    JS::RootedValue holderValue(cx, JS::ObjectValue(*holderObj)), partValue(cx, JS::ObjectValue(*obj));
    callJsb(cx, jsb, "ensureNativeRef", holderValue, partValue);
  });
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
