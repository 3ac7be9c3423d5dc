// Script values kept by native objects, traced by the object model.
#include "jsb_kept_values.h"

#include <js/GCAPI.h>
#include <js/TracingAPI.h>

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

// Holders followed up a chain before giving up (and keeping the values).
constexpr int kHolderChainLimit = 64;

// Co-holders followed (through co-holders of co-holders) before giving up.
constexpr int kCoHolderDepthLimit = 4;

bool engineKeeps(cocos2d::Ref* ref, bool wrapperOwnsRef, int coDepth = 0);

// Whether a co-holder keeps what it holds: its wrapper is a root, or the
// engine keeps it.
bool coHolderKept(cocos2d::Ref* coHolder, int coDepth) {
  if (coDepth >= kCoHolderDepthLimit) return true;
  ProxyRecord* rec = jsb_find_proxy_by_ref(coHolder);
  if (rec && (rec->flags & ProxyRecord::kRooted)) return true;
  return engineKeeps(coHolder, rec && (rec->flags & ProxyRecord::kOwnsRef), coDepth + 1);
}

struct CoHolders {
  unsigned references;
  bool kept;
  int depth;
  static void visit(void* context, cocos2d::Ref* coHolder, unsigned references) {
    auto* self = static_cast<CoHolders*>(context);
    self->references += references;
    if (!self->kept) self->kept = coHolderKept(coHolder, self->depth);
  }
};

// Whether the engine keeps `ref` beyond the reference of its wrapper: some
// object up its chain of holders (a node's parent, the scene of a physics
// world, ...) has a reference that is neither its own wrapper's nor its
// holder's. An object kept only by its holder is as kept as that holder:
// a tree whose root only script keeps can be collected as a whole, even when
// callbacks of its parts close over the root's wrapper. References of
// co-holders (a builder reader's to the graph it read) count as the engine's
// only while the co-holder is kept itself.
bool engineKeeps(cocos2d::Ref* ref, bool wrapperOwnsRef, int coDepth) {
  for (int depth = 0; depth < kHolderChainLimit; ++depth) {
    cocos2d::Ref* holder = cocos2d::engineHolderOf(ref);
    unsigned counted = (wrapperOwnsRef ? 1u : 0u) + cocos2d::holderReferencesOf(ref);
    // References of co-holders that are not kept themselves keep nothing.
    CoHolders co{0, false, coDepth};
    cocos2d::forEachCoHolder(ref, &CoHolders::visit, &co);
    if (co.kept) return true;
    counted += co.references;
    if (ref->getReferenceCount() > counted) return true;
    if (!holder) return false;
    ref = holder;
    ProxyRecord* rec = jsb_find_proxy_by_ref(ref);
    // A holder whose wrapper is a root keeps everything below it.
    if (rec && (rec->flags & ProxyRecord::kRooted)) return true;
    wrapperOwnsRef = rec && (rec->flags & ProxyRecord::kOwnsRef);
  }
  return true;
}

}  // namespace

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
  // Only a wrapper that owns a reference can tell whether the engine holds
  // its native beyond that reference; anything else keeps its values.
  if (!rec || !(rec->flags & ProxyRecord::kOwnsRef) || !(rec->flags & ProxyRecord::kRefNative))
    return true;
  return engineKeeps(static_cast<cocos2d::Ref*>(rec->ptr), true);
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
