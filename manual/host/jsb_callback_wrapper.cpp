// Native references and the callback wrapper.
#include "jsb_callback_wrapper.h"

#include <js/GCAPI.h>
#include <js/GCVector.h>

#include <unordered_map>
#include <utility>
#include <vector>

#include "2d/CCNode.h"
#include "base/CCRefHolder.h"

#include "ScriptingCore.h"
#include "cocos2d_specifics.h"
#include "jsb_host_state.h"
#include "jsb_native_refs.h"
#include "jsb_proxy.h"
#include "jsb_templates.h"

namespace {

bool isSet(const JS::Value& v) { return !v.isNullOrUndefined(); }

// Runs `body(root)` with jsb._root (jsb and jsb._root made when missing),
// inside the main global's realm; nothing when there is no runtime or a
// collection is running.
template <class F>
void withRoot(F body) {
  JSContext* cx = jsb_host_context();
  if (!cx || !jsb_host_global() || JS::RuntimeHeapIsBusy()) return;
  JS::RootedObject global(cx, jsb_host_global());
  JSAutoRealm realm(cx, global);
  JS::RootedObject jsb(cx), root(cx);
  jsb_obtain_namespace_object(cx, global, "jsb", &jsb);
  if (jsb) jsb_obtain_namespace_object(cx, jsb, "_root", &root);
  if (!root) return;
  JS::RootedValue rootValue(cx, JS::ObjectValue(*root));
  body(rootValue);
}

}  // namespace

void jsb_register_native_ref(JS::HandleValue owner, JS::HandleValue target) {
  if (!target.isObject()) return;
  jsb_native_refs_add_reported(owner, target);
}

void jsb_unregister_native_ref(JS::HandleValue owner, JS::HandleValue target) {
  if (!target.isObject()) return;
  jsb_native_refs_remove_reported(owner, target);
}

void jsb_withdraw_native_ref(JS::HandleValue owner, JS::HandleValue target) { jsb_unregister_native_ref(owner, target); }

void jsb_register_root_ref(JS::HandleValue target) {
  if (!target.isObject()) return;
  withRoot([&](JS::HandleValue root) { jsb_native_refs_add_reported(root, target); });
}

void jsb_unregister_root_ref(JS::HandleValue target) {
  if (!target.isObject()) return;
  withRoot([&](JS::HandleValue root) { jsb_native_refs_remove_reported(root, target); });
}

void jsb_withdraw_root_ref(JS::HandleValue target) { jsb_unregister_root_ref(target); }

// Holders followed up a chain before giving up: a whole node tree (a node
// has at most kMaxTreeDepth ancestors) and the few holders above it.
constexpr int kScriptHolderLimit = cocos2d::Node::kMaxTreeDepth + 8;

namespace {

// Parts taken through a retaining member by holders that had no script
// object then (a composite, an element or a component made by a factory
// around its part): the holder's script object keeps them once it is made.
// Raw pointers, one entry per pair, each added and removed in O(1); a
// holder's entries go when it lets go of the part (its destruction
// included) or when its script object is made.
class PendingHeldParts {
 public:
  void add(cocos2d::Ref* holder, cocos2d::Ref* part) {
    auto inserted = _at.emplace(Pair{holder, part}, 0);
    if (!inserted.second) return;
    std::vector<cocos2d::Ref*>& parts = _byHolder[holder];
    inserted.first->second = parts.size();
    parts.push_back(part);
  }

  void remove(cocos2d::Ref* holder, cocos2d::Ref* part) {
    if (_at.empty()) return;
    auto found = _at.find(Pair{holder, part});
    if (found == _at.end()) return;
    const size_t index = found->second;
    _at.erase(found);
    auto list = _byHolder.find(holder);
    std::vector<cocos2d::Ref*>& parts = list->second;
    if (index + 1 != parts.size()) {
      parts[index] = parts.back();
      _at[Pair{holder, parts[index]}] = index;
    }
    parts.pop_back();
    if (parts.empty()) _byHolder.erase(list);
  }

  // The holder's parts, its entries gone.
  std::vector<cocos2d::Ref*> take(cocos2d::Ref* holder) {
    std::vector<cocos2d::Ref*> parts;
    if (_byHolder.empty()) return parts;
    auto list = _byHolder.find(holder);
    if (list == _byHolder.end()) return parts;
    parts.swap(list->second);
    _byHolder.erase(list);
    for (cocos2d::Ref* part : parts) _at.erase(Pair{holder, part});
    return parts;
  }

  void clear() {
    _at.clear();
    _byHolder.clear();
  }

 private:
  using Pair = std::pair<cocos2d::Ref*, cocos2d::Ref*>;
  struct PairHash {
    size_t operator()(const Pair& p) const {
      const size_t a = std::hash<cocos2d::Ref*>()(p.first), b = std::hash<cocos2d::Ref*>()(p.second);
      return a ^ (b + 0x9e3779b97f4a7c15ULL + (a << 6) + (a >> 2));
    }
  };
  std::unordered_map<Pair, size_t, PairHash> _at;
  std::unordered_map<cocos2d::Ref*, std::vector<cocos2d::Ref*>> _byHolder;
};

PendingHeldParts pendingHeldParts;

// Links the script object `partObj` of `part` to the script object
// `holderObj` of `holder`: a holder that declared references to the part
// (a retaining member) keeps it as a held part, until it lets go; any other
// (a parent, a component's node, ...) registers it once, and withdraws it
// itself when the part leaves.
void linkPartObject(cocos2d::Ref* holder, cocos2d::Ref* part, JS::HandleValue holderObj, JS::HandleValue partObj) {
  if (part->referencesFrom(holder) > 0) jsb_native_refs_hold_part_reported(holderObj, partObj);
  else jsb_native_refs_ensure_reported(holderObj, partObj);
}

}  // namespace

void jsb_link_to_script_holders(JS::HandleValue owner) {
  if (!owner.isObject()) return;
  ProxyRecord* rec = jsb_find_proxy_by_jsobject(&owner.toObject());
  if (!rec || !(rec->flags & ProxyRecord::kOwnsRef) || !rec->ref()) return;
  // The chain of holders, and the topmost one that has a script object.
  // The script objects of a part's other declared holders keep it already:
  // each pair is linked when the second of the two gets its script object
  // or when the holder takes the part, so nothing here walks them.
  std::vector<cocos2d::Ref*> chain{rec->ref()};
  size_t top = 0;
  for (cocos2d::Ref* holder = cocos2d::scriptHolderOf(rec->ref());
       holder && chain.size() <= kScriptHolderLimit; holder = cocos2d::scriptHolderOf(holder)) {
    chain.push_back(holder);
    if (jsb_find_jsobject_of_native(holder)) top = chain.size() - 1;
  }
  if (top == 0) return;
  JSContext* cx = jsb_host_context();
  if (!cx || !jsb_host_global() || JS::RuntimeHeapIsBusy()) return;
  JS::RootedObject global(cx, jsb_host_global());
  JSAutoRealm realm(cx, global);
  // `linked` is the last object of the chain linked so far, `linkedValue`
  // its script object.
  JS::RootedValue value(cx), linkedValue(cx, owner);
  cocos2d::Ref* linked = chain[0];
  for (size_t i = 1; i <= top; ++i) {
    cocos2d::Ref* ref = chain[i];
    JSObject* obj = nullptr;
    if (auto* node = dynamic_cast<cocos2d::Node*>(ref)) obj = jsb_wrap_native<cocos2d::Node>(cx, node);
    else obj = jsb_find_jsobject_of_native(ref);
    // A holder without a script object (an inner composite action) is
    // passed over: the next one up keeps the object directly.
    if (!obj) continue;
    value.setObject(*obj);
    linkPartObject(ref, linked, value, linkedValue);
    linked = ref;
    linkedValue.set(value);
  }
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
  // visited once); with those the parts without script objects took while
  // they had none (an inner composite of a list's nesting).
  JS::RootedVector<JSObject*> found(cx);
  std::vector<cocos2d::Ref*> pending{holder};
  ScriptParts parts{&found, &pending};
  while (!pending.empty() && parts.ok) {
    cocos2d::Ref* next = pending.back();
    pending.pop_back();
    cocos2d::forEachScriptPart(next, &ScriptParts::visit, &parts);
    if (next == holder) continue;
    // A noted pair is one the holder still holds: letting go removes it.
    for (cocos2d::Ref* taken : pendingHeldParts.take(next)) {
      JSObject* takenObj = jsb_find_jsobject_of_native(taken);
      if (takenObj && !found.append(takenObj)) parts.ok = false;
    }
  }
  if (found.empty() || !parts.ok) return;
  JS::RootedValue holderValue(cx, JS::ObjectValue(*obj)), partValue(cx);
  for (JSObject* part : found) {
    partValue.setObject(*part);
    jsb_native_refs_ensure_reported(holderValue, partValue);
  }
}

void jsb_link_pending_parts(JS::HandleObject obj) {
  ProxyRecord* rec = obj ? jsb_find_proxy_by_jsobject(obj) : nullptr;
  cocos2d::Ref* holder = rec ? rec->ref() : nullptr;
  if (!holder) return;
  std::vector<cocos2d::Ref*> parts = pendingHeldParts.take(holder);
  if (parts.empty()) return;
  JSContext* cx = jsb_host_context();
  if (!cx || JS::RuntimeHeapIsBusy()) return;
  JS::RootedValue holderValue(cx, JS::ObjectValue(*obj)), partValue(cx);
  for (cocos2d::Ref* part : parts) {
    // A noted pair is one the holder still holds (letting go removes it); a
    // part whose script object is gone is linked when it gets a new one.
    JSObject* partObj = jsb_find_jsobject_of_native(part);
    if (!partObj) continue;
    partValue.setObject(*partObj);
    jsb_native_refs_hold_part_reported(holderValue, partValue);
  }
}

void jsb_link_to_script_holder(JS::HandleObject obj) {
  ProxyRecord* rec = obj ? jsb_find_proxy_by_jsobject(obj) : nullptr;
  cocos2d::Ref* native = rec ? rec->ref() : nullptr;
  if (!native) return;
  cocos2d::Ref* holder = native->structuralScriptHolder();
  if (!native->hasDeclaredHolders() && !holder) return;
  JSContext* cx = jsb_host_context();
  if (!cx || JS::RuntimeHeapIsBusy()) return;
  JS::RootedValue holderValue(cx), partValue(cx, JS::ObjectValue(*obj));
  if (JSObject* holderObj = holder ? jsb_find_jsobject_of_native(holder) : nullptr) {
    holderValue.setObject(*holderObj);
    linkPartObject(holder, native, holderValue, partValue);
  }
  // A new script object of a part is kept by the script objects of all its
  // declared holders (once per pair: a walk only when the object is made).
  std::vector<cocos2d::Ref*> holders;
  native->forEachDeclaredHolder([&](const cocos2d::Ref::HolderEntry& e) {
    if (e.holder != holder && !e.holder->isDestroying()) holders.push_back(e.holder);
  });
  for (cocos2d::Ref* other : holders) {
    JSObject* otherObj = jsb_find_jsobject_of_native(other);
    if (!otherObj) continue;
    holderValue.setObject(*otherObj);
    jsb_native_refs_hold_part_reported(holderValue, partValue);
  }
}

bool jsb_link_held_part_at_once(cocos2d::Ref* holder, cocos2d::Ref* part, bool held) {
  if (!holder || !part) return false;
  // (no record is touched while a collection runs: jsb_held_parts_change)
  if (!held) pendingHeldParts.remove(holder, part);
  // A holder without a live script object that takes a part may note the
  // pair or get a script object: left to jsb_link_held_part.
  return jsb_held_parts_change(holder, part, held);
}

void jsb_link_held_part(cocos2d::Ref* holder, cocos2d::Ref* part, bool held) {
  if (!holder || !part) return;
  if (!held) {
    // Whatever the runtime is doing: the pair's entry holds raw pointers.
    pendingHeldParts.remove(holder, part);
    JSContext* cx = jsb_host_context();
    if (!cx || JS::RuntimeHeapIsBusy()) return;
    JSObject* holderObj = jsb_find_jsobject_of_native(holder);
    JSObject* partObj = holderObj ? jsb_find_jsobject_of_native(part) : nullptr;
    if (!partObj) return;
    JS::RootedValue holderValue(cx, JS::ObjectValue(*holderObj)), partValue(cx, JS::ObjectValue(*partObj));
    jsb_native_refs_let_go_of_part_reported(holderValue, partValue);
    return;
  }
  JSContext* cx = jsb_host_context();
  if (!cx || JS::RuntimeHeapIsBusy()) return;
  JSObject* holderObj = jsb_find_jsobject_of_native(holder);
  auto* node = holderObj ? nullptr : dynamic_cast<cocos2d::Node*>(holder);
  if (!holderObj && !node) {
    // Linked when the holder's script object is made.
    if (!holder->isDestroying()) pendingHeldParts.add(holder, part);
    return;
  }
  JSObject* partObj = jsb_find_jsobject_of_native(part);
  if (!partObj) return;  // linked when the part's script object is made
  JS::RootedObject partRoot(cx, partObj);
  // A node holder without a script object gets one, kept by its holders'
  // script objects, so that it keeps the part's as any parent does.
  if (node) {
    holderObj = jsb_wrap_native<cocos2d::Node>(cx, node);
    if (!holderObj) return;
    JS::RootedValue nodeValue(cx, JS::ObjectValue(*holderObj));
    jsb_link_to_script_holders(nodeValue);
    holderObj = jsb_find_jsobject_of_native(holder);
  }
  if (!holderObj) return;
  JS::RootedValue holderValue(cx, JS::ObjectValue(*holderObj)), partValue(cx, JS::ObjectValue(*partRoot));
  jsb_native_refs_hold_part_reported(holderValue, partValue);
}

void jsb_forget_pending_parts() { pendingHeldParts.clear(); }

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
