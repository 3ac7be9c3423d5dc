// The script objects of components that nodes hold (jsb_component_roots.h).
#include "jsb_component_roots.h"

#include <js/GCAPI.h>
#include <js/TracingAPI.h>

#include <algorithm>
#include <unordered_set>
#include <vector>

#include "base/CCRefHolder.h"
#include "jsb_kept_values.h"
#include "jsb_native_guard.h"
#include "jsb_proxy.h"

namespace {

// The components some node holds now (a component is in one node's list
// at most).
std::unordered_set<cocos2d::Ref*>& heldComponents() {
  static auto* held = new std::unordered_set<cocos2d::Ref*>();
  return *held;
}

// The record of the component's script object, without asking whether the
// object is dying (the tracers run while marking).
ProxyRecord* recordOf(cocos2d::Ref* component) {
  ProxyRecord* rec = jsb_proxy_entry_of(component);
  return rec && rec->obj.unbarrieredGet() ? rec : nullptr;
}

bool ownsRef(const ProxyRecord* rec) { return (rec->flags & ProxyRecord::kOwnsRef) != 0; }

// Holders followed up to the top of a tree (as far as the engine lets a
// chain grow before it counts as kept).
constexpr int kTopSearchLimit = 64;

cocos2d::Ref* topHolderOf(cocos2d::Ref* ref) {
  for (int i = 0; i < kTopSearchLimit; ++i) {
    cocos2d::Ref* holder = cocos2d::engineHolderOf(ref);
    if (!holder) return ref;
    ref = holder;
  }
  return nullptr;
}

}  // namespace

void jsb_component_roots_hold(cocos2d::Ref* component, bool held) {
  if (!component) return;
  if (held)
    heldComponents().insert(component);
  else
    heldComponents().erase(component);
}

void jsb_component_roots_trace(JSTracer* trc) {
  for (cocos2d::Ref* component : heldComponents()) {
    ProxyRecord* rec = recordOf(component);
    if (!rec) continue;
    // Marking: strongly only while the engine keeps the node (the gray
    // roots keep the others); any other tracer sees every edge.
    if (trc->isMarkingTracer() && !jsb_engine_keeps(component, ownsRef(rec))) continue;
    JS::TraceEdge(trc, &rec->obj, "jsb held component");
  }
}

// Every held component's object: one marked black already stays black, and
// one whose node the engine took since the strong edges were traced (a
// collection in slices) is kept all the same.
bool jsb_component_roots_trace_gray(JSTracer* trc, js::SliceBudget&, void*) try {
  for (cocos2d::Ref* component : heldComponents())
    if (ProxyRecord* rec = recordOf(component)) JS::TraceEdge(trc, &rec->obj, "jsb held component");
  return true;
} catch (...) {
  jsb_gc_hook_threw("jsb_component_roots_trace_gray");
  return true;
}

// Whether `ref`'s wrapper owns a reference and is marked gray, and every
// other reference to it is a holder's (the engine keeps nothing above it):
// its wrapper may give its reference back.
bool heldByGrayWrapperAndHolders(cocos2d::Ref* ref, ProxyRecord* rec) {
  return rec && ownsRef(rec) && JS::ObjectIsMarkedGray(rec->obj.unbarrieredGet()) &&
         ref->getReferenceCount() == 1 + cocos2d::engineHeldReferences(ref);
}

void jsb_component_roots_collection_ended() {
  std::vector<cocos2d::Ref*> dead;
  for (cocos2d::Ref* component : heldComponents()) {
    ProxyRecord* rec = recordOf(component);
    if (!rec || jsb_engine_keeps(component, ownsRef(rec))) continue;
    cocos2d::Ref* top = topHolderOf(component);
    ProxyRecord* topRecord = top ? jsb_find_proxy_by_ref(top) : nullptr;
    // A top without a live wrapper goes with the wrapper just collected.
    // Besides its wrapper's, a top may keep references of holders below it
    // (a loop of user objects: a child's whose user object it is, its own).
    if (!topRecord || !ownsRef(topRecord) || top->getReferenceCount() != 1 + cocos2d::engineHeldReferences(top)) continue;
    if (!JS::ObjectIsMarkedGray(topRecord->obj.unbarrieredGet())) {
      // A live tree (or gray marks not known). A component object that
      // only the gray roots reach may reach the wrapper of a tree below:
      // nothing is taken for dead this time.
      if (JS::ObjectIsMarkedGray(rec->obj.unbarrieredGet())) return;
      continue;
    }
    // The top, and the nodes between it and the component whose wrappers
    // only the gray roots reach: in a loop of user objects their wrappers'
    // references would keep the loop (the top's script object keeps theirs).
    for (cocos2d::Ref* ref = cocos2d::engineHolderOf(component); ref; ref = cocos2d::engineHolderOf(ref)) {
      if (ref != top && !heldByGrayWrapperAndHolders(ref, jsb_find_proxy_by_ref(ref))) continue;
      if (std::find(dead.begin(), dead.end(), ref) == dead.end()) dead.push_back(ref);
      if (ref == top) break;
    }
  }
  // Each wrapper gives its reference back as its collection would have:
  // the tree is destroyed when the frame's autoreleased objects go (a loop
  // of user objects when the engine's loop pass then opens it).
  for (cocos2d::Ref* ref : dead)
    if (ProxyRecord* rec = jsb_find_proxy_by_ref(ref)) jsb_give_back_native(rec);
}

void jsb_component_roots_clear() {
  std::unordered_set<cocos2d::Ref*>().swap(heldComponents());
}

size_t jsb_component_roots_count() { return heldComponents().size(); }
