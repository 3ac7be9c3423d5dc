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

// The record of `ref`'s script object when that object is alive and owns a
// reference to it.
ProxyRecord* owningRecordOf(cocos2d::Ref* ref) {
  ProxyRecord* rec = jsb_find_proxy_by_ref(ref);
  return rec && rec->obj.unbarrieredGet() && ownsRef(rec) ? rec : nullptr;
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

// A component that the engine does not keep, its node and every object up
// their holders (parents, the nodes and actions that hold a node as a user
// object, a stencil, a target, a custom node...) keep one another, and each
// is kept besides by its own wrapper at most. When the collector marked each
// of those wrappers only gray (reachable from nothing but the objects of
// components of such groups), the group is garbage that its components'
// objects keep alive: every such wrapper gives its reference back, as its
// collection would have, so that wrappers of nodes anywhere in the group (a
// child below the component's node whose user object is that node) keep no
// loop. The group is destroyed when the frame's autoreleased objects go (a
// loop of user objects when the engine's loop pass then opens it). A group
// with one black wrapper is live (or the gray marks are not known); if the
// component's object is gray then, it may reach the wrappers of another
// group, and nothing is taken for garbage this time.
void jsb_component_roots_collection_ended() {
  std::vector<cocos2d::Ref*> group, dead;
  std::unordered_set<cocos2d::Ref*> seen;
  for (cocos2d::Ref* component : heldComponents()) {
    ProxyRecord* rec = recordOf(component);
    if (!rec || jsb_engine_keeps(component, ownsRef(rec), group)) continue;
    const bool live = std::any_of(group.begin(), group.end(), [component](cocos2d::Ref* ref) {
      ProxyRecord* owning = ref != component ? owningRecordOf(ref) : nullptr;
      return owning && !JS::ObjectIsMarkedGray(owning->obj.unbarrieredGet());
    });
    if (live) {
      if (JS::ObjectIsMarkedGray(rec->obj.unbarrieredGet())) return;
      continue;
    }
    // (the objects of components stay linked: their node calls them as it
    // lets them go)
    for (cocos2d::Ref* ref : group)
      if (ref != component && !heldComponents().count(ref) && owningRecordOf(ref) && seen.insert(ref).second)
        dead.push_back(ref);
  }
  for (cocos2d::Ref* ref : dead)
    if (ProxyRecord* rec = owningRecordOf(ref)) jsb_give_back_native(rec);
}

void jsb_component_roots_clear() {
  std::unordered_set<cocos2d::Ref*>().swap(heldComponents());
}

size_t jsb_component_roots_count() { return heldComponents().size(); }
