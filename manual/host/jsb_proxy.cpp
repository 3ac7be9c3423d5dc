// The proxy registry, wrapper makers, finalize hooks and the collector
// callbacks of the object model.
#include "jsb_proxy.h"

#include <js/GCAPI.h>
#include <jsfriendapi.h>
#include <js/Id.h>
#include <js/Object.h>
#include <js/String.h>
#include <js/TracingAPI.h>

#include <algorithm>
#include <cstdlib>
#include <new>
#include <vector>

#include "base/CCHeldLoops.h"
#include "base/CCRefHolder.h"
#include "jsb_callback_wrapper.h"
#include "jsb_class.h"
#include "jsb_collector.h"
#include "jsb_component_roots.h"
#include "jsb_cstruct.h"
#include "jsb_host_state.h"
#include "jsb_method_lookup.h"
#include "jsb_kept_values.h"
#include "jsb_made_native.h"
#include "jsb_native_guard.h"
#include "jsb_native_refs.h"
#include "jsb_ptr_map.h"
#include "jsb_type_registry.h"

JsbObjectIndex jsb_plain_object_index;
// Records that gave their native back and were neither linked again nor freed.
size_t jsb_records_gave_back = 0;

namespace {

using cocos2d::Ref;

// Hook slots: 0 = PrivateValue(owner's ProxyRecord*), 1 = Int32(generation * 2 + made by a maker).
constexpr uint32_t kHookOwnerSlot = 0;
constexpr uint32_t kHookStampSlot = 1;

struct Registry {
  JSContext* cx = nullptr;
  JsbPtrMap<ProxyRecord*, true> byNative;
  // Objects that are not of a bound class, by their current address.
  JsbObjectIndex& byAddress = jsb_plain_object_index;
  std::vector<ProxyRecord*> plain;    // the records in byAddress; rec->plainIndex
  std::vector<ProxyRecord*> nursery;  // plain records to re-key after the next nursery collection
  std::vector<ProxyRecord*> rooted;
  int32_t generation = 1;             // bumped by dropAllProxies: older hooks are inert
  size_t moves = 0;
  JS::GCNurseryCollectionCallback previousNurseryCallback = nullptr;
  JS::GCSliceCallback previousSliceCallback = nullptr;
  // Set from the first slice of a major collection to the end of its last:
  // only then may an object be dying (its zone being swept).
  bool majorCollecting = false;
  // Within a nursery collection.
  bool minorCollecting = false;
  jsid hookId;
  JsbPrototypeGlobal hookPrototype;
  // The ownerless hook that every bound wrapper carries as "__hook".
  JS::PersistentRootedObject sharedHook;
};

// Never destroyed: nothing depends on the order of destruction at exit.
Registry& g = *new Registry();

// --- records ---------------------------------------------------------------

// Records come from blocks that are never returned; a free list threads
// the unused ones. Iterating the blocks visits every record in use (no list
// to maintain per record).
std::vector<ProxyRecord*> g_blocks;
constexpr size_t kBlock = 512;
ProxyRecord* g_freeRecords = nullptr;
// Room for every record's reference, taken with the record's block: the
// host's tear-down gives them back when memory may be short (dropAllProxies).
std::vector<Ref*> g_ownedAtTearDown;

ProxyRecord* allocRecord() {
  if (!g_freeRecords) {
    // Without the memory for another block: std::bad_alloc, nothing changed
    // (the natives' guard makes it "<native> : out of memory").
    g_blocks.reserve(g_blocks.size() + 1);
    const size_t records = (g_blocks.size() + 1) * kBlock;
    if (g_ownedAtTearDown.capacity() < records)
      g_ownedAtTearDown.reserve(std::max(records, 2 * g_ownedAtTearDown.capacity()));
    auto* block = static_cast<ProxyRecord*>(std::malloc(sizeof(ProxyRecord) * kBlock));
    if (!block) throw std::bad_alloc();
    g_blocks.push_back(block);
    for (size_t i = kBlock; i-- > 0;) {
      block[i].flags = 0;
      block[i].next = g_freeRecords;
      g_freeRecords = &block[i];
    }
  }
  ProxyRecord* mem = g_freeRecords;
  g_freeRecords = mem->next;
  ProxyRecord* rec = new (mem) ProxyRecord();
  rec->flags = ProxyRecord::kInUse;
  return rec;
}

// Tells the collector what the record's native keeps now that the record
// owns (or no longer owns) a reference to it.
void syncHeld(ProxyRecord* rec) {
  size_t now = 0;
  if (rec->ptr && (rec->flags & ProxyRecord::kOwnsRef) && (rec->flags & ProxyRecord::kRefNative))
    now = std::min<size_t>(jsb_native_retained_bytes(static_cast<Ref*>(rec->ptr)), UINT32_MAX);
  if (now == rec->heldBytes) return;
  jsb_collector_count(static_cast<int64_t>(now) - static_cast<int64_t>(rec->heldBytes));
  rec->heldBytes = static_cast<uint32_t>(now);
}

}  // namespace

// The held parts a record's object keeps itself: a few, in place.
struct JsbHeldParts {
  static constexpr uint32_t kCapacity = 8;
  uint32_t count = 0;
  JSObject* objs[kCapacity];
};

namespace {

void freeHeldParts(ProxyRecord* rec) {
  if (!rec->heldParts) return;
  delete rec->heldParts;
  rec->heldParts = nullptr;
  cocos2d::NativeMemory::count(-static_cast<int64_t>(sizeof(JsbHeldParts)));
}

// The parts' objects are tenured and of the holder's compartment: the
// edges need no post barrier, and a compacting collection updates them
// here as it updates the holder.
void traceHeldParts(JSTracer* trc, ProxyRecord* rec) {
  JsbHeldParts* parts = rec->heldParts;
  if (!parts || (rec->flags & ProxyRecord::kDead)) return;
  for (uint32_t i = 0; i < parts->count; ++i) js::UnsafeTraceManuallyBarrieredEdge(trc, &parts->objs[i], "held part");
}

void releaseRecord(ProxyRecord* rec) {
  if (rec->heldBytes) {
    jsb_collector_count(-static_cast<int64_t>(rec->heldBytes));
    rec->heldBytes = 0;
  }
  // The traced pointer needs its barrier only while it points into the
  // nursery (the store buffer refers to it then).
  JSObject* obj = rec->obj.unbarrieredGet();
  if (!obj || !js::gc::IsInsideNursery(obj)) rec->obj.unbarrieredSet(nullptr);
  freeHeldParts(rec);
  if (rec->flags & ProxyRecord::kGaveBack) --jsb_records_gave_back;
  rec->~ProxyRecord();
  rec->flags = 0;
  rec->next = g_freeRecords;
  g_freeRecords = rec;
}

template <class F>
void forEachRecord(F f) {
  for (ProxyRecord* block : g_blocks)
    for (size_t i = 0; i < kBlock; ++i)
      if (block[i].flags & ProxyRecord::kInUse) f(&block[i]);
}

void removeFromIndex(ProxyRecord* rec) {
  if (!(rec->flags & ProxyRecord::kIndexed)) return;
  ProxyRecord** at = g.byAddress.find(rec->_jsobj);
  if (at && *at == rec) g.byAddress.erase(rec->_jsobj);
  uint32_t i = rec->plainIndex;
  ProxyRecord* last = g.plain.back();
  g.plain[i] = last;
  last->plainIndex = i;
  g.plain.pop_back();
  rec->flags &= ~ProxyRecord::kIndexed;
  if (rec->flags & ProxyRecord::kNursery) {
    auto it = std::find(g.nursery.begin(), g.nursery.end(), rec);
    if (it != g.nursery.end()) g.nursery.erase(it);
    rec->flags &= ~ProxyRecord::kNursery;
  }
}

void removeFromRooted(ProxyRecord* rec) {
  if (!(rec->flags & ProxyRecord::kRooted)) return;
  auto it = std::find(g.rooted.begin(), g.rooted.end(), rec);
  if (it != g.rooted.end()) g.rooted.erase(it);
  rec->flags &= ~ProxyRecord::kRooted;
}

// --- the by-native entries (byNative) ---

// A record carries kEntry exactly while it is the entry of its native. A
// reference-counted native (alive while it is being linked) also keeps the
// record it was last linked to: jsb_find_proxy_by_ref trusts that hint when
// the record is still its entry.

// Makes `rec` the entry of its native.
// A native whose table has no room for it (no memory to grow it) has no
// entry: lookups by the native find no object, as for one never linked.
void setNativeEntry(ProxyRecord* rec) {
  if (ProxyRecord** at = g.byNative.find(rec->ptr)) {
    (*at)->flags &= ~ProxyRecord::kEntry;
    *at = rec;
  } else if (!g.byNative.put(rec->ptr, rec)) {
    return;
  }
  rec->flags |= ProxyRecord::kEntry;
  if (Ref* ref = rec->ref()) ref->_scriptRecord = rec;
}

// Erases the entry of the record's native whichever record it refers to.
void eraseNativeEntry(ProxyRecord* rec) {
  if (!rec->ptr) return;
  ProxyRecord** at = g.byNative.find(rec->ptr);
  if (!at) return;
  (*at)->flags &= ~ProxyRecord::kEntry;
  g.byNative.erase(rec->ptr);
}

// Erases the entry of the record's native only when it is this record.
void eraseNativeEntryIfOwn(ProxyRecord* rec) {
  if (!(rec->flags & ProxyRecord::kEntry)) return;
  rec->flags &= ~ProxyRecord::kEntry;
  g.byNative.erase(rec->ptr);
}

ProxyRecord* nativeEntry(const void* native) { return native ? g.byNative.get(native) : nullptr; }

void markOwning(ProxyRecord* rec) {
  rec->flags |= ProxyRecord::kOwnsRef;
  syncHeld(rec);
}

// Frees a record that no object slot refers to any more.
void freeRecord(ProxyRecord* rec) {
  removeFromIndex(rec);
  removeFromRooted(rec);
  eraseNativeEntryIfOwn(rec);
  releaseRecord(rec);
}

ProxyRecord* attachedRecordOf(JSObject* obj) {
  if (JS::GetClass(obj)->flags & JSB_BOUND_CLASS_FLAG) {
    const JS::Value& v = JS::GetReservedSlot(obj, JSB_PROXY_SLOT);
    return v.isUndefined() ? nullptr : static_cast<ProxyRecord*>(v.toPrivate());
  }
  return g.byAddress.get(obj);
}

// The record attached to `obj`, made (without a native) when it has none.
// A new record for an object that has none.
// Without the memory for it: std::bad_alloc, nothing changed.
ProxyRecord* newRecordFor(JSObject* obj) {
  const bool bound = JS::GetClass(obj)->flags & JSB_BOUND_CLASS_FLAG;
  if (!bound) {
    g.plain.reserve(g.plain.size() + 1);
    if (js::gc::IsInsideNursery(obj)) g.nursery.reserve(g.nursery.size() + 1);
  }
  ProxyRecord* rec = allocRecord();
  if (js::gc::IsInsideNursery(obj)) rec->obj = obj;  // post barrier: the store buffer follows it
  else rec->obj.unbarrieredSet(obj);
  rec->_jsobj = obj;
  if (bound) {
    rec->flags |= ProxyRecord::kBound;
    JS::SetReservedSlot(obj, JSB_PROXY_SLOT, JS::PrivateValue(rec));
  } else {
    if (!g.byAddress.put(obj, rec)) {
      releaseRecord(rec);
      throw std::bad_alloc();
    }
    rec->flags |= ProxyRecord::kIndexed;
    rec->plainIndex = static_cast<uint32_t>(g.plain.size());
    g.plain.push_back(rec);
    if (js::gc::IsInsideNursery(obj)) {
      rec->flags |= ProxyRecord::kNursery;
      g.nursery.push_back(rec);
    }
  }
  return rec;
}

ProxyRecord* ensureRecord(JSObject* obj) {
  if (ProxyRecord* rec = attachedRecordOf(obj)) return rec;
  return newRecordFor(obj);
}

// Removes the record's native: its native's by-native entry goes (whichever
// record it refers to) and the object no longer finds a native. Whether the
// object owns a reference to its native stays (it applies to a later link).
void unlinkNative(ProxyRecord* rec) {
  if (!rec->ptr) return;
  if (!(rec->flags & ProxyRecord::kDead)) eraseNativeEntry(rec);
  else eraseNativeEntryIfOwn(rec);
  rec->ptr = nullptr;
  rec->flags &= ~ProxyRecord::kRefNative;
  syncHeld(rec);
}

// Gives back one reference the script side held: autorelease when it is the
// last one (so the native dies outside the collector), else release.
void giveBack(Ref* native) {
  if (!native) return;
  if (native->getReferenceCount() == 1) native->autorelease();
  else native->release();
}

// The native whose reference the record owns (null when it owns none).
Ref* ownedRef(ProxyRecord* rec) {
  if (!rec->ptr || !(rec->flags & ProxyRecord::kOwnsRef) || !(rec->flags & ProxyRecord::kRefNative))
    return nullptr;
  return static_cast<Ref*>(rec->ptr);
}

ProxyRecord* linkImpl(void* native, JSObject* obj, bool isRef) {
  if (!native || !obj) return nullptr;
  ProxyRecord* rec = ensureRecord(obj);
  if (rec->ptr) {
    // The object moves to another native: the reference it held on the old
    // one is given back, and the old native loses its entry.
    Ref* owned = ownedRef(rec);
    unlinkNative(rec);
    giveBack(owned);
  }
  rec->ptr = native;
  if (rec->flags & ProxyRecord::kGaveBack) {
    rec->flags &= ~ProxyRecord::kGaveBack;
    --jsb_records_gave_back;
  }
  if (isRef) rec->flags |= ProxyRecord::kRefNative;
  setNativeEntry(rec);
  syncHeld(rec);
  return rec;
}

// The object of `rec` is being (or was) collected.
void recordDied(ProxyRecord* rec) {
  rec->flags |= ProxyRecord::kDead;
  freeHeldParts(rec);
  removeFromIndex(rec);
  removeFromRooted(rec);
  eraseNativeEntryIfOwn(rec);
  if (rec->hookRefs == 0) freeRecord(rec);
}

// A bound object is being collected: it gives back the reference it owns
// (its own finalizer is its hook), then its record dies.
void boundObjectDied(ProxyRecord* rec) {
  Ref* owned = ownedRef(rec);
  eraseNativeEntryIfOwn(rec);
  rec->flags &= ~ProxyRecord::kOwnsRef;
  if (owned) {
    rec->ptr = nullptr;
    rec->flags &= ~ProxyRecord::kRefNative;
  }
  syncHeld(rec);
  recordDied(rec);
  giveBack(owned);
}

bool objectDying(JSObject* obj) {
  if (!obj) return true;
  if (JS::RuntimeHeapIsMinorCollecting()) return false;
  return js::gc::EdgeNeedsSweepUnbarriered(&obj);
}

// --- finalize hooks -----------------------------------------------------------

void hookFinalize(JS::GCContext* gcx, JSObject* hook);

void hookTrace(JSTracer* trc, JSObject* hook);

const JSClassOps kHookClassOps = {
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, hookFinalize, nullptr, nullptr, hookTrace,
};

const JSClass kHookClass = {
    "FinalizeHook",
    JSCLASS_HAS_RESERVED_SLOTS(2) | JSCLASS_FOREGROUND_FINALIZE,
    &kHookClassOps,
};

bool hookIsCurrent(JSObject* hook) {
  const JS::Value& stamp = JS::GetReservedSlot(hook, kHookStampSlot);
  return stamp.isInt32() && (stamp.toInt32() >> 1) == (g.generation & 0x3fffffff);
}

// The hook's owner record given up: the owner's native is unlinked and the
// reference the wrapper held is given back, once.
void releaseThroughHook(ProxyRecord* rec, bool madeByMaker) {
  if (rec->hookRefs) rec->hookRefs--;
  if (madeByMaker) {
    rec->flags &= ~ProxyRecord::kHooked;
    // Nothing traces its parts any more.
    if (!(rec->flags & ProxyRecord::kBound)) freeHeldParts(rec);
  }
  Ref* owned = ownedRef(rec);
  unlinkNative(rec);
  rec->flags &= ~ProxyRecord::kOwnsRef;  // the object has no hook any more
  syncHeld(rec);
  giveBack(owned);
  if ((rec->flags & ProxyRecord::kDead) && rec->hookRefs == 0) freeRecord(rec);
}

void hookFinalize(JS::GCContext*, JSObject* hook) try {
  if (!hookIsCurrent(hook)) return;
  const JS::Value& v = JS::GetReservedSlot(hook, kHookOwnerSlot);
  if (v.isUndefined()) return;
  bool madeByMaker = JS::GetReservedSlot(hook, kHookStampSlot).toInt32() & 1;
  releaseThroughHook(static_cast<ProxyRecord*>(v.toPrivate()), madeByMaker);
} JSB_GC_HOOK_CATCH("hookFinalize")

// A plain object's own hook traces what the object keeps natively (the
// hook is reachable from its owner only, as "__hook").
void hookTrace(JSTracer* trc, JSObject* hook) {
  if (!hookIsCurrent(hook)) return;
  const JS::Value& v = JS::GetReservedSlot(hook, kHookOwnerSlot);
  if (v.isUndefined() || !(JS::GetReservedSlot(hook, kHookStampSlot).toInt32() & 1)) return;
  auto* rec = static_cast<ProxyRecord*>(v.toPrivate());
  if (rec->flags & ProxyRecord::kHooked) traceHeldParts(trc, rec);
}

JSObject* makeHook(JSContext* cx) {
  JS::RootedObject proto(cx, g.hookPrototype.initialized() ? g.hookPrototype.get() : nullptr);
  return JS_NewObjectWithGivenProto(cx, &kHookClass, proto);
}

void rememberHookOwner(JSObject* hook, JSObject* owner, bool madeByMaker) {
  if (!hook || !owner || JS::GetClass(hook) != &kHookClass) return;
  if (hookIsCurrent(hook) && !JS::GetReservedSlot(hook, kHookOwnerSlot).isUndefined()) return;
  ProxyRecord* rec = ensureRecord(owner);
  rec->hookRefs++;
  JS::SetReservedSlot(hook, kHookOwnerSlot, JS::PrivateValue(rec));
  JS::SetReservedSlot(hook, kHookStampSlot,
                      JS::Int32Value(((g.generation & 0x3fffffff) << 1) | (madeByMaker ? 1 : 0)));
}

bool hookConstructor(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  jsb_object_model_attach(cx);
  JS::RootedObject hook(cx, makeHook(cx));
  if (!hook) return false;
  // Only an object becomes the owner; null, undefined and other values
  // record no owner.
  if (args.get(0).isObject()) rememberHookOwner(hook, &args[0].toObject(), false);
  args.rval().setObject(*hook);
  return true;
}

// --- collector callbacks ---------------------------------------------------------

void traceRoots(JSTracer* trc, void*) {
  jsb_gc_hook_step("traceRoots", [&] {
    for (ProxyRecord* rec : g.rooted) JS::TraceEdge(trc, &rec->obj, "jsb rooted wrapper");
  });
  jsb_gc_hook_step("jsb_kept_values_trace_all", [&] { jsb_kept_values_trace_all(trc); });
  jsb_gc_hook_step("jsb_component_roots_trace", [&] { jsb_component_roots_trace(trc); });
}

void sweepPlainRecords(JSTracer* trc) {
  bool moved = false;
  for (size_t i = g.plain.size(); i-- > 0;) {
    ProxyRecord* rec = g.plain[i];
    if (!JS_UpdateWeakPointerAfterGC(trc, &rec->obj)) {
      recordDied(rec);  // swaps the last record (already visited) into i
    } else if (rec->obj.unbarrieredGet() != rec->_jsobj) {
      moved = true;
    }
  }
  if (moved) {
    g.byAddress.clear();
    for (ProxyRecord* rec : g.plain) {
      if (rec->_jsobj != rec->obj.unbarrieredGet()) ++g.moves;
      rec->_jsobj = rec->obj.unbarrieredGet();
      g.byAddress.put(rec->_jsobj, rec);
    }
  }
}

void sweepWeak(JSTracer* trc, void*) {
  g.byAddress.forget();
  jsb_gc_hook_step("sweepPlainRecords", [&] { sweepPlainRecords(trc); });
  jsb_gc_hook_step("jsb_kept_values_sweep_all", [&] { jsb_kept_values_sweep_all(trc); });
  jsb_gc_hook_step("jsb_cstruct_sweep", [&] { jsb_cstruct_sweep(trc); });
}

void nurseryMoves(JS::GCNurseryProgress progress) {
  g.byAddress.forget();
  if (progress == JS::GCNurseryProgress::GC_NURSERY_COLLECTION_END && !g.nursery.empty()) {
    // Two passes: a new address never collides with a key still to be moved.
    for (ProxyRecord* rec : g.nursery) {
      if (rec->obj.unbarrieredGet() != rec->_jsobj) {
        ProxyRecord** at = g.byAddress.find(rec->_jsobj);
        if (at && *at == rec) g.byAddress.erase(rec->_jsobj);
      }
    }
    for (ProxyRecord* rec : g.nursery) {
      JSObject* now = rec->obj.unbarrieredGet();
      rec->flags &= ~ProxyRecord::kNursery;
      if (now != rec->_jsobj) {
        ++g.moves;
        rec->_jsobj = now;
        if (now) g.byAddress.put(now, rec);
      }
    }
    g.nursery.clear();
  }
}

void nurseryCallback(JSContext* cx, JS::GCNurseryProgress progress, JS::GCReason reason) {
  ++jsb_collection_counter;
  g.minorCollecting = progress == JS::GCNurseryProgress::GC_NURSERY_COLLECTION_START;
  jsb_gc_hook_step("nurseryCallback", [&] { nurseryMoves(progress); });
  if (g.previousNurseryCallback) g.previousNurseryCallback(cx, progress, reason);
}

void sliceCallback(JSContext* cx, JS::GCProgress progress, const JS::GCDescription& desc) {
  ++jsb_collection_counter;
  if (progress == JS::GC_CYCLE_BEGIN) g.majorCollecting = true;
  if (progress == JS::GC_CYCLE_END) {
    g.majorCollecting = false;
    jsb_gc_hook_step("jsb_component_roots_collection_ended", [] { jsb_component_roots_collection_ended(); });
    // The references the collected wrappers gave back (and those of trees
    // found garbage above) may have left loops of holds that nothing else
    // keeps: the frame's end looks for them.
    cocos2d::heldLoopLookDue();
  }
  jsb_gc_hook_step("jsb_collector_slice", [&] { jsb_collector_slice(cx, progress); });
  if (g.previousSliceCallback) g.previousSliceCallback(cx, progress, desc);
}

JSContext* currentContext() {
  if (g.cx) return g.cx;
  JSContext* cx = jsb_host_context();
  if (cx) jsb_object_model_attach(cx);
  return cx;
}

JSObject* newWrapperObject(JSContext* cx, const NativeTypeRecord* type) {
  if (!cx || !type || !type->script_class) return nullptr;
  JS::RootedObject proto(cx, type->prototype.initialized() ? type->prototype.get() : nullptr);
  return JS_NewObjectWithGivenProto(cx, type->script_class, proto);
}

}  // namespace

// =============================================================================
// Lookups and links.


// Outside a major collection no object is dying: the record's object is
// not looked at (one memory access less per lookup of a native).
// A native whose destruction has begun has no script object to hand out
// either (its destructor may have reached script).
static inline __attribute__((always_inline)) ProxyRecord* liveEntry(ProxyRecord* rec) {
  if (!rec) return nullptr;
  if ((rec->flags & ProxyRecord::kRefNative) && static_cast<Ref*>(rec->ptr)->isDestroying()) return nullptr;
  if (!g.majorCollecting) return rec->obj.unbarrieredGet() ? rec : nullptr;
  return objectDying(rec->obj.unbarrieredGet()) ? nullptr : rec;
}

// Script is never handed a native whose destruction has begun: no wrapper is
// made for it, and none links to it.
static inline bool destroying(const Ref* native) { return native && native->isDestroying(); }

ProxyRecord* jsb_find_proxy_by_native(const void* native) { return liveEntry(nativeEntry(native)); }

ProxyRecord* jsb_find_proxy_by_ref(cocos2d::Ref* native) {
  if (!native) return nullptr;
  auto* hint = static_cast<ProxyRecord*>(native->_scriptRecord);
  // Records live in blocks that are never freed: the hint can always be
  // read, and names the entry only while it carries kEntry for this native.
  if (hint && (hint->flags & ProxyRecord::kEntry) && hint->ptr == native) return liveEntry(hint);
  return liveEntry(nativeEntry(native));
}

static inline __attribute__((always_inline)) ProxyRecord* liveEntryOfRef(cocos2d::Ref* native) {
  auto* hint = static_cast<ProxyRecord*>(native->_scriptRecord);
  if (hint && (hint->flags & ProxyRecord::kEntry) && hint->ptr == native) return liveEntry(hint);
  return liveEntry(nativeEntry(native));
}

bool jsb_held_parts_change(cocos2d::Ref* holder, cocos2d::Ref* part, bool held) {
  // Outside every collection the heap is idle (asked of the runtime
  // otherwise): not while a collection runs.
  if ((g.majorCollecting || g.minorCollecting) && JS::RuntimeHeapIsBusy()) return false;
  ProxyRecord* holderRec = liveEntryOfRef(holder);
  if (!holderRec) return !held;
  ProxyRecord* partRec = liveEntryOfRef(part);
  if (!partRec) return true;
  // The records name live objects (no read barrier: the part's object is
  // exposed as it is kept or let go).
  JSObject* partObj = partRec->obj.unbarrieredGet();
  if (held) return jsb_held_parts_add_to(holderRec, holderRec->obj.unbarrieredGet(), partObj);
  return !jsb_held_parts_remove_from(holderRec, partObj);
}

JSObject* jsb_find_jsobject_of_native(const void* native) {
  ProxyRecord* rec = jsb_find_proxy_by_native(native);
  return rec ? rec->obj.get() : nullptr;
}

ProxyRecord* jsb_link_proxy(void* native, JS::HandleObject obj) {
  currentContext();
  return linkImpl(native, obj, false);
}

ProxyRecord* jsb_link_proxy(cocos2d::Ref* native, JS::HandleObject obj) {
  if (destroying(native)) return nullptr;
  currentContext();
  return linkImpl(native, obj, true);
}

void jsb_unlink_proxy(ProxyRecord* record) {
  if (record) unlinkNative(record);
}

void jsb_unlink_borrowed_proxy(ProxyRecord* record) {
  if (record && !(record->flags & ProxyRecord::kOwnsRef)) unlinkNative(record);
}

void jsb_unlink_first_proxy(ProxyRecord* a, ProxyRecord* b) { jsb_unlink_proxy(a ? a : b); }

void jsb_drop_proxy_of_native(JSContext*, const void* native) {
  if (ProxyRecord* rec = nativeEntry(native)) unlinkNative(rec);
}

void jsb_give_back_native(ProxyRecord* record) {
  if (!record) return;
  Ref* owned = ownedRef(record);
  if (record->ptr && !(record->flags & ProxyRecord::kGaveBack)) {
    record->flags |= ProxyRecord::kGaveBack;
    ++jsb_records_gave_back;
  }
  unlinkNative(record);
  record->flags &= ~ProxyRecord::kOwnsRef;
  giveBack(owned);
}

ProxyRecord* jsb_proxy_entry_of(const void* native) { return nativeEntry(native); }

void dropAllProxies(JSContext*) { dropAllProxies(); }

void* jsb_native_of_object(JSContext*, JS::HandleObject obj) {
  ProxyRecord* rec = jsb_find_proxy_by_jsobject(obj);
  return rec ? rec->ptr : nullptr;
}

void dropAllProxies() {
  // As many as there are records: nothing is allocated here.
  std::vector<Ref*>& owned = g_ownedAtTearDown;
  owned.clear();
  const bool canTouchObjects = !JS::RuntimeHeapIsBusy();
  forEachRecord([&](ProxyRecord* rec) {
    if (Ref* ref = ownedRef(rec)) {
      if (rec->flags & ProxyRecord::kRooted) ref->_rooted = false;
      owned.push_back(ref);
    }
    if ((rec->flags & ProxyRecord::kBound) && !(rec->flags & ProxyRecord::kDead) && canTouchObjects) {
      if (JSObject* obj = rec->obj.unbarrieredGet())
        JS::SetReservedSlot(obj, JSB_PROXY_SLOT, JS::UndefinedValue());
    }
    releaseRecord(rec);
  });
  g.byNative.clear();
  g.byAddress.clear();
  g.plain.clear();
  g.nursery.clear();
  g.rooted.clear();
  g.generation = (g.generation + 1) & 0x3fffffff;
  if (!g.generation) g.generation = 1;
  ++jsb_collection_counter;  // no record read before names anything now
  // The script side is gone: every reference it held goes back now.
  // (By index: a record made meanwhile may move the list.)
  for (size_t i = 0; i < owned.size(); ++i) giveBack(owned[i]);
  owned.clear();
}

size_t jsb_proxy_move_count() { return g.moves; }

size_t jsb_proxy_count() {
  size_t n = 0;
  forEachRecord([&](ProxyRecord* rec) {
    if (rec->ptr && !(rec->flags & ProxyRecord::kDead)) ++n;
  });
  return n;
}

// =============================================================================
// Wrapper makers.

JSObject* jsb_new_unowned_wrapper(JSContext* cx, void* native, const NativeTypeRecord* type,
                                  const char*) {
  jsb_object_model_attach(cx);
  JSObject* obj = newWrapperObject(cx, type);
  if (obj && native) linkImpl(native, obj, false);
  return obj;
}

JSObject* jsb_new_unowned_wrapper(JSContext* cx, cocos2d::Ref* native, const NativeTypeRecord* type,
                                  const char*) {
  if (destroying(native)) return nullptr;
  jsb_object_model_attach(cx);
  JSObject* obj = newWrapperObject(cx, type);
  if (obj && native) linkImpl(native, obj, true);
  return obj;
}

JSObject* jsb_find_or_new_unowned_wrapper(JSContext* cx, void* native, const NativeTypeRecord* type,
                                          const char* debugName) {
  if (JSObject* existing = jsb_find_jsobject_of_native(native)) return existing;
  return jsb_new_unowned_wrapper(cx, native, type, debugName);
}

JSObject* jsb_find_or_new_unowned_wrapper(JSContext* cx, cocos2d::Ref* native,
                                          const NativeTypeRecord* type, const char* debugName) {
  if (destroying(native)) return nullptr;
  if (JSObject* existing = jsb_find_jsobject_of_native(native)) return existing;
  return jsb_new_unowned_wrapper(cx, native, type, debugName);
}

// A new script object of a holder of parts keeps its parts' (see
// jsb_link_script_parts) and those of the parts its native took while it had
// none (jsb_link_pending_parts), and the script object of its own holder
// keeps it (jsb_link_to_script_holder).
static void linkParts(JS::HandleObject obj, cocos2d::Ref* native) {
  if (!obj || !native) return;
  if (cocos2d::hasScriptParts(native)) jsb_link_script_parts(obj);
  jsb_link_pending_parts(obj);
  jsb_link_to_script_holder(obj);
}

static JSObject* newHookedWrapper(JSContext* cx, cocos2d::Ref* native, const NativeTypeRecord* type,
                                  bool retain) {
  if (destroying(native)) return nullptr;
  jsb_object_model_attach(cx);
  JS::RootedObject obj(cx, newWrapperObject(cx, type));
  if (!obj || !native) return obj;
  // A new object: it has no record yet.
  ProxyRecord* rec = newRecordFor(obj);
  rec->ptr = native;
  rec->flags |= ProxyRecord::kRefNative | ProxyRecord::kOwnsRef;
  setNativeEntry(rec);
  syncHeld(rec);
  if (retain) native->retain();
  if (!(rec->flags & ProxyRecord::kBound)) jsb_attach_finalize_hook(cx, obj);
  linkParts(obj, native);
  return obj;
}

JSObject* jsb_new_retaining_wrapper(JSContext* cx, cocos2d::Ref* native, const NativeTypeRecord* type,
                                    const char*) {
  return newHookedWrapper(cx, native, type, true);
}

JSObject* jsb_find_or_new_retaining_wrapper(JSContext* cx, cocos2d::Ref* native,
                                            const NativeTypeRecord* type, const char*) {
  if (destroying(native)) return nullptr;
  if (JSObject* existing = jsb_find_jsobject_of_native(native)) return existing;
  return newHookedWrapper(cx, native, type, true);
}

JSObject* jsb_new_owning_wrapper(JSContext* cx, cocos2d::Ref* native, const NativeTypeRecord* type,
                                 const char*) {
  return newHookedWrapper(cx, native, type, false);
}

static void hookExisting(JSContext* cx, JS::HandleObject obj, cocos2d::Ref* native, bool retain) {
  if (!obj) return;
  jsb_object_model_attach(cx);
  if (retain && native) native->retain();
  jsb_attach_finalize_hook(cx, obj);
  linkParts(obj, native);
}

void jsb_retain_and_hook(JSContext* cx, JS::HandleObject obj, cocos2d::Ref* native, const char*) {
  hookExisting(cx, obj, native, true);
}

void jsb_hook_without_retain(JSContext* cx, JS::HandleObject obj, cocos2d::Ref* native, const char*) {
  hookExisting(cx, obj, native, false);
}

ProxyRecord* jsb_relink_wrapper(JSContext* cx, JS::HandleObject obj, ProxyRecord* oldRecord,
                                cocos2d::Ref* oldNative, cocos2d::Ref* newNative, const char*) {
  jsb_object_model_attach(cx);
  jsb_unlink_proxy(oldRecord);
  if (oldNative) oldNative->release();
  if (!obj || !newNative) return nullptr;
  ProxyRecord* rec = linkImpl(newNative, obj, true);
  if (!rec) return nullptr;
  markOwning(rec);
  linkParts(obj, newNative);
  // Script the link ran may have unlinked the object again.
  return jsb_find_proxy_by_jsobject(obj);
}

// =============================================================================
// Finalize hooks.

const JSClass* jsb_finalize_hook_class() { return &kHookClass; }

void jsb_define_class_jsb_FinalizeHook(JSContext* cx, JS::HandleObject jsb) {
  jsb_object_model_attach(cx);
  JS::RootedObject proto(cx, JS_InitClass(cx, jsb, nullptr, &kHookClass, hookConstructor, 0,
                                          nullptr, nullptr, nullptr, nullptr));
  if (!proto) {
    JS_ClearPendingException(cx);
    return;
  }
  if (g.hookPrototype.initialized()) g.hookPrototype.set(proto);
  else g.hookPrototype.init(cx, proto);
  jsb_track_prototype_global(&g.hookPrototype);
}

void jsb_attach_finalize_hook(JSContext* cx, JS::HandleObject owner) {
  if (!owner) return;
  jsb_object_model_attach(cx);
  ProxyRecord* rec = ensureRecord(owner);
  markOwning(rec);
  // A bound object's own finalizer gives the reference back; its "__hook"
  // (the runtime's shared hook) appears when script looks for it.
  if (rec->flags & ProxyRecord::kBound) return;
  JS::RootedObject hook(cx);
  {
    if (rec->flags & ProxyRecord::kHooked) return;  // one hook of its own per object
    hook = makeHook(cx);
    if (!hook) {
      JS_ClearPendingException(cx);
      return;
    }
    rememberHookOwner(hook, owner, true);
    rec->flags |= ProxyRecord::kHooked;  // (the record stays the owner's across a collection)
  }
  JS::RootedValue hookValue(cx, JS::ObjectValue(*hook));
  JS::RootedId id(cx, g.hookId);
  if (!JS_DefinePropertyById(cx, owner, id, hookValue, JSPROP_ENUMERATE)) JS_ClearPendingException(cx);
}

void jsb_remember_hook_owner(JSContext* cx, JS::HandleObject hook, JS::HandleObject owner) {
  jsb_object_model_attach(cx);
  rememberHookOwner(hook, owner, false);
}

JSObject* jsb_take_hook_owner(JSObject* hook) {
  if (!hook || JS::GetClass(hook) != &kHookClass || !hookIsCurrent(hook)) return nullptr;
  const JS::Value v = JS::GetReservedSlot(hook, kHookOwnerSlot);
  if (v.isUndefined()) return nullptr;
  auto* rec = static_cast<ProxyRecord*>(v.toPrivate());
  JS::SetReservedSlot(hook, kHookOwnerSlot, JS::UndefinedValue());
  if (JS::GetReservedSlot(hook, kHookStampSlot).toInt32() & 1) {
    rec->flags &= ~ProxyRecord::kHooked;
    if (!(rec->flags & ProxyRecord::kBound)) freeHeldParts(rec);
  }
  if (rec->hookRefs) rec->hookRefs--;
  JSObject* owner = (rec->flags & ProxyRecord::kDead) ? nullptr : rec->obj.get();
  if ((rec->flags & ProxyRecord::kDead) && rec->hookRefs == 0) freeRecord(rec);
  return owner;
}

// =============================================================================
// Roots.

void jsb_root_proxy(ProxyRecord* record) {
  if (!record || (record->flags & (ProxyRecord::kRooted | ProxyRecord::kDead))) return;
  record->flags |= ProxyRecord::kRooted;
  g.rooted.push_back(record);
}

void jsb_unroot_proxy(ProxyRecord* record) {
  if (record) removeFromRooted(record);
}

// =============================================================================
// Bound classes.

void jsb_remember_made_native(JSObject* obj, void* native) {
  if (obj && (JS::GetClass(obj)->flags & JSB_BOUND_CLASS_FLAG))
    JS::SetReservedSlot(obj, JSB_MADE_NATIVE_SLOT, JS::PrivateValue(native));
}

void* jsb_made_native(JSObject* obj) {
  if (!obj || !(JS::GetClass(obj)->flags & JSB_BOUND_CLASS_FLAG)) return nullptr;
  const JS::Value& v = JS::GetReservedSlot(obj, JSB_MADE_NATIVE_SLOT);
  return v.isUndefined() ? nullptr : v.toPrivate();
}

void jsb_bound_object_finalized(JSObject* obj) {
  const JS::Value& v = JS::GetReservedSlot(obj, JSB_PROXY_SLOT);
  if (v.isUndefined()) return;
  boundObjectDied(static_cast<ProxyRecord*>(v.toPrivate()));
}

void jsb_bound_object_trace(JSTracer* trc, JSObject* obj) {
  const JS::Value& v = JS::GetReservedSlot(obj, JSB_PROXY_SLOT);
  if (v.isUndefined()) return;
  traceHeldParts(trc, static_cast<ProxyRecord*>(v.toPrivate()));
}

bool jsb_held_parts_add(JSObject* holder, JSObject* part) {
  if (!holder || !part) return false;
  return jsb_held_parts_add_to(attachedRecordOf(holder), holder, part);
}

bool jsb_held_parts_add_to(ProxyRecord* rec, JSObject* holder, JSObject* part) {
  if (!rec || (rec->flags & ProxyRecord::kDead)) return false;
  // Only a holder that traces itself, and only a part its tracing can
  // follow without barriers of its own.
  const bool traced = (rec->flags & (ProxyRecord::kBound | ProxyRecord::kHooked)) != 0;
  if (!traced || js::gc::IsInsideNursery(part) || JS::GetCompartment(part) != JS::GetCompartment(holder)) {
    rec->flags |= ProxyRecord::kSpilledParts;
    return false;
  }
  JsbHeldParts* parts = rec->heldParts;
  if (parts) {
    for (uint32_t i = 0; i < parts->count; ++i)
      if (parts->objs[i] == part) return true;
  } else {
    parts = rec->heldParts = new (std::nothrow) JsbHeldParts();
    if (parts) cocos2d::NativeMemory::count(static_cast<int64_t>(sizeof(JsbHeldParts)));
  }
  if (!parts || parts->count == JsbHeldParts::kCapacity) {
    rec->flags |= ProxyRecord::kSpilledParts;
    return false;
  }
  // The holder may be marked already in a collection under way: the part
  // is marked now (and made black if it was gray).
  JS::ExposeObjectToActiveJS(part);
  parts->objs[parts->count++] = part;
  return true;
}

bool jsb_held_parts_remove(JSObject* holder, JSObject* part) {
  if (!holder || !part) return true;
  return jsb_held_parts_remove_from(attachedRecordOf(holder), part);
}

bool jsb_held_parts_remove_from(ProxyRecord* rec, JSObject* part) {
  if (!rec) return true;
  if (JsbHeldParts* parts = rec->heldParts) {
    for (uint32_t i = 0; i < parts->count; ++i) {
      if (parts->objs[i] != part) continue;
      // The edge goes: in a collection under way the part stays marked, as
      // a barriered field's old value does (outside one there is nothing
      // to keep marked).
      if (g.majorCollecting) JS::ExposeObjectToActiveJS(part);
      parts->objs[i] = parts->objs[--parts->count];
      break;
    }
  }
  return (rec->flags & ProxyRecord::kSpilledParts) != 0;
}

void jsb_held_parts_each(JSObject* holder, void (*visit)(void* context, JSObject* part), void* context) {
  ProxyRecord* rec = holder ? attachedRecordOf(holder) : nullptr;
  if (!rec || !rec->heldParts || (rec->flags & ProxyRecord::kDead)) return;
  for (uint32_t i = 0; i < rec->heldParts->count; ++i) visit(context, rec->heldParts->objs[i]);
}

bool jsb_bound_object_may_resolve(jsid id) { return id == g.hookId; }

bool jsb_bound_object_resolve(JSContext* cx, JS::HandleObject obj, JS::HandleId id, bool* resolved) {
  *resolved = false;
  if (id != g.hookId) return true;
  const JS::Value& v = JS::GetReservedSlot(obj, JSB_PROXY_SLOT);
  if (v.isUndefined()) return true;
  auto* rec = static_cast<ProxyRecord*>(v.toPrivate());
  if (!(rec->flags & ProxyRecord::kOwnsRef)) return true;
  if (!g.sharedHook.initialized()) {
    JSObject* shared = makeHook(cx);
    if (!shared) return false;
    g.sharedHook.init(cx, shared);
  }
  JS::RootedValue hook(cx, JS::ObjectValue(*g.sharedHook));
  if (!JS_DefinePropertyById(cx, obj, id, hook, JSPROP_ENUMERATE)) return false;
  *resolved = true;
  return true;
}

bool jsb_bound_object_enumerate(JSContext* cx, JS::HandleObject obj) {
  JS::RootedId id(cx, g.hookId);
  bool resolved = false;
  return jsb_bound_object_resolve(cx, obj, id, &resolved);
}

void jsb_bound_object_moved(JSObject* obj) {
  const JS::Value& v = JS::GetReservedSlot(obj, JSB_PROXY_SLOT);
  if (v.isUndefined()) return;
  auto* rec = static_cast<ProxyRecord*>(v.toPrivate());
  *rec->obj.unsafeGet() = obj;
  rec->_jsobj = obj;
  ++g.moves;
}

// =============================================================================
// Life on a context.

void jsb_object_model_attach(JSContext* cx) {
  if (!cx || g.cx == cx) return;
  if (g.cx) jsb_object_model_detach(g.cx);
  g.cx = cx;
  JS_AddExtraGCRootsTracer(cx, traceRoots, nullptr);
  JS_AddWeakPointerZonesCallback(cx, sweepWeak, nullptr);
  JS_SetGrayGCRootsTracer(cx, jsb_component_roots_trace_gray, nullptr);
  g.previousNurseryCallback = JS::SetGCNurseryCollectionCallback(cx, nurseryCallback);
  g.previousSliceCallback = JS::SetGCSliceCallback(cx, sliceCallback);
  ++jsb_collection_counter;
  g.majorCollecting = JS::IsIncrementalGCInProgress(cx);
  g.minorCollecting = false;
  cocos2d::setHeldPartNote(jsb_link_held_part_at_once);
  g.hookId = JS::PropertyKey::fromPinnedString(JS_AtomizeAndPinString(cx, "__hook"));
}

void jsb_object_model_detach(JSContext* cx) {
  if (!cx || g.cx != cx) return;
  cocos2d::setHeldPartNote(nullptr);
  dropAllProxies(cx);
  jsb_kept_values_detach_all();
  jsb_cstruct_runtime_detached();
  jsb_clear_type_records();
  jsb_reset_prototype_globals();
  if (g.hookPrototype.initialized()) g.hookPrototype.reset();
  if (g.sharedHook.initialized()) g.sharedHook.reset();
  JS_RemoveExtraGCRootsTracer(cx, traceRoots, nullptr);
  JS_RemoveWeakPointerZonesCallback(cx, sweepWeak);
  JS_SetGrayGCRootsTracer(cx, nullptr, nullptr);
  jsb_component_roots_clear();
  jsb_forget_pending_parts();
  jsb_native_refs_detach();
  JS::SetGCNurseryCollectionCallback(cx, g.previousNurseryCallback);
  g.previousNurseryCallback = nullptr;
  JS::SetGCSliceCallback(cx, g.previousSliceCallback);
  g.previousSliceCallback = nullptr;
  ++jsb_collection_counter;
  g.majorCollecting = false;
  g.hookId = JS::PropertyKey::Void();
  g.cx = nullptr;
}

JSContext* jsb_object_model_context() { return g.cx; }

uint64_t jsb_collection_counter = 0;
