// Script values kept by native objects, traced by the object model.
#include "jsb_kept_values.h"

#include <js/GCAPI.h>
#include <js/TracingAPI.h>

#include <algorithm>
#include <unordered_set>
#include <vector>

#include "2d/CCNode.h"
#include "base/CCRef.h"
#include "base/CCRefHolder.h"
#include "jsb_callback_wrapper.h"
#include "jsb_host_state.h"
#include "jsb_proxy.h"

namespace {

JSBKeptValues* g_head = nullptr;
size_t g_count = 0;

// Updates one weakly held value after a collection: an object that was
// collected becomes undefined, a moved one is followed.
void sweepValue(JSTracer* trc, JS::Heap<JS::Value>& heap) {
  const JS::Value& v = heap.unbarrieredGet();
  if (!v.isObject()) return;
  JSObject* obj = &v.toObject();
  if (!JS_UpdateWeakPointerAfterGCUnbarriered(trc, &obj)) {
    *heap.unsafeGet() = JS::UndefinedValue();
  } else if (obj != &v.toObject()) {
    *heap.unsafeGet() = JS::ObjectValue(*obj);
  }
}

// Objects looked into before giving up (and keeping the values): a whole
// node tree's height (a node has at most kMaxTreeDepth ancestors) and the
// holders above it, twice over for objects with several holders.
constexpr size_t kHolderWalkLimit = 2 * (cocos2d::Node::kMaxTreeDepth + 8);
// Objects seen kept in a list before a set is built for them.
constexpr size_t kSeenListLimit = 32;

// The walk up the holders of an object: the objects still to look into and
// those seen. Reused between walks (a walk never starts another).
struct HolderWalk {
  std::vector<cocos2d::Ref*> pending;
  std::vector<cocos2d::Ref*> seen;
  std::unordered_set<cocos2d::Ref*> seenSet;
  unsigned counted = 0;
  bool kept = false;
  bool busy = false;

  // True the first time `ref` is seen.
  bool firstSight(cocos2d::Ref* ref) {
    if (seen.size() < kSeenListLimit) {
      if (std::find(seen.begin(), seen.end(), ref) != seen.end()) return false;
      seen.push_back(ref);
      if (seen.size() == kSeenListLimit) seenSet.insert(seen.begin(), seen.end());
      return true;
    }
    return seenSet.insert(ref).second;
  }

  static void visit(void* context, cocos2d::Ref* holder, unsigned references) {
    auto* walk = static_cast<HolderWalk*>(context);
    walk->counted += references;
    if (walk->kept || !walk->firstSight(holder)) return;
    // A holder whose wrapper is a root keeps everything below it.
    ProxyRecord* rec = jsb_find_proxy_by_ref(holder);
    if (rec && (rec->flags & ProxyRecord::kRooted)) walk->kept = true;
    else walk->pending.push_back(holder);
  }

  bool run(cocos2d::Ref* ref, bool wrapperOwnsRef) {
    pending.clear();
    if (seen.size() >= kSeenListLimit) seenSet.clear();
    seen.clear();
    kept = false;
    firstSight(ref);
    for (size_t looked = 0;; ++looked) {
      counted = wrapperOwnsRef ? 1u : 0u;
      cocos2d::forEachEngineHolder(ref, &HolderWalk::visit, this);
      // A reference that no holder accounts for is the engine's own.
      if (kept || ref->getReferenceCount() > counted) return true;
      if (pending.empty()) return false;
      if (looked >= kHolderWalkLimit) return true;
      ref = pending.back();
      pending.pop_back();
      ProxyRecord* rec = jsb_find_proxy_by_ref(ref);
      wrapperOwnsRef = rec && (rec->flags & ProxyRecord::kOwnsRef);
    }
  }
};

// Whether the engine keeps `ref` beyond the reference of its wrapper: some
// object up its holders (a node's parent, the scene of a physics world, the
// list view of an item, a composite of an action, a builder reader of its
// graph, ...) has a reference that is neither its own wrapper's nor one of
// its holders'. An object kept only by holders is as kept as those holders:
// a tree whose root only script keeps can be collected as a whole, even when
// callbacks of its parts close over the root's wrapper, and an object that
// two parts of that tree hold goes with it.
bool engineKeeps(cocos2d::Ref* ref, bool wrapperOwnsRef, std::vector<cocos2d::Ref*>* group) {
  static HolderWalk shared;
  HolderWalk own;
  HolderWalk& walk = shared.busy ? own : shared;
  const bool wasBusy = walk.busy;
  walk.busy = true;
  bool kept = walk.run(ref, wrapperOwnsRef);
  // (a walk that ends unkept has looked into every object it saw)
  if (!kept && group) {
    if (walk.seen.size() < kSeenListLimit)
      group->assign(walk.seen.begin(), walk.seen.end());
    else
      group->assign(walk.seenSet.begin(), walk.seenSet.end());
  }
  walk.busy = wasBusy;
  return kept;
}

}  // namespace

bool jsb_engine_keeps(cocos2d::Ref* ref, bool wrapperOwnsRef) {
  return ref && engineKeeps(ref, wrapperOwnsRef, nullptr);
}

bool jsb_engine_keeps(cocos2d::Ref* ref, bool wrapperOwnsRef, std::vector<cocos2d::Ref*>& group) {
  group.clear();
  return ref && engineKeeps(ref, wrapperOwnsRef, &group);
}

JSBKeptValues::JSBKeptValues(JSContext* cx) {
  if (!cx && !jsb_object_model_context()) cx = jsb_host_context();
  if (cx) jsb_object_model_attach(cx);
  _cx = jsb_object_model_context();
  if (!_cx) return;
  next = g_head;
  if (g_head) g_head->prev = this;
  g_head = this;
  ++g_count;
}

JSBKeptValues::~JSBKeptValues() { detach(); }

void JSBKeptValues::detach() {
  if (!_cx) return;
  _owner.set(JS::UndefinedValue());
  for (auto& v : _values) v.set(JS::UndefinedValue());
  if (prev) prev->next = next;
  else g_head = next;
  if (next) next->prev = prev;
  prev = next = nullptr;
  --g_count;
  _cx = nullptr;
}

void JSBKeptValues::setOwner(const JS::Value& v) {
  if (!_cx) return;
  _owner.set(v);
  // Whether the values are held strongly follows the owner's holders; when
  // they are not, the holders' script objects must reach the owner's.
  JS::RootedValue owner(_cx, v);
  jsb_link_to_script_holders(owner);
}

JS::Value JSBKeptValues::owner() const { return _cx ? _owner.get() : JS::UndefinedValue(); }

void JSBKeptValues::set(int index, const JS::Value& v) {
  if (_cx && index >= 0 && index < kValueCount) _values[index].set(v);
}

JS::Value JSBKeptValues::get(int index) const {
  if (!_cx || index < 0 || index >= kValueCount) return JS::UndefinedValue();
  return _values[index].get();
}

bool JSBKeptValues::holdsStrongly() const {
  const JS::Value& owner = _owner.unbarrieredGet();
  if (!owner.isObject()) return true;
  ProxyRecord* rec = jsb_find_proxy_by_jsobject(&owner.toObject());
  // A wrapper whose native went while it lived (its group went) is called
  // no more: what was kept for it is kept by its object alone, and the
  // values (a schedule's this-object, which is the owner itself) no longer
  // keep the owner alive.
  if (!rec) return !jsb_object_lost_native(&owner.toObject());
  // Only a wrapper that owns a reference can tell whether the engine holds
  // its native beyond that reference; anything else keeps its values.
  if (!(rec->flags & ProxyRecord::kOwnsRef) || !(rec->flags & ProxyRecord::kRefNative))
    return true;
  return engineKeeps(static_cast<cocos2d::Ref*>(rec->ptr), true, nullptr);
}

void JSBKeptValues::trace(JSTracer* trc) {
  // Marking decides between strong and weak; every other tracer (moving,
  // tenuring, heap walks) sees every edge.
  if (trc->isMarkingTracer() && !holdsStrongly()) {
    // Values that are not objects cannot form cycles: always kept.
    if (_owner.unbarrieredGet().isGCThing() && !_owner.unbarrieredGet().isObject())
      JS::TraceEdge(trc, &_owner, "jsb kept owner");
    for (auto& v : _values)
      if (v.unbarrieredGet().isGCThing() && !v.unbarrieredGet().isObject())
        JS::TraceEdge(trc, &v, "jsb kept value");
    return;
  }
  JS::TraceEdge(trc, &_owner, "jsb kept owner");
  for (auto& v : _values) JS::TraceEdge(trc, &v, "jsb kept value");
}

void JSBKeptValues::sweep(JSTracer* trc) {
  sweepValue(trc, _owner);
  for (auto& v : _values) sweepValue(trc, v);
}

void jsb_kept_values_trace_all(JSTracer* trc) {
  for (JSBKeptValues* h = g_head; h; h = h->next) h->trace(trc);
}

void jsb_kept_values_sweep_all(JSTracer* trc) {
  for (JSBKeptValues* h = g_head; h; h = h->next) h->sweep(trc);
}

void jsb_kept_values_detach_all() {
  while (g_head) g_head->detach();
}

size_t jsb_kept_values_count() { return g_count; }
