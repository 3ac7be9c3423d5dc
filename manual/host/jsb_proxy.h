#pragma once
// The proxy registry: ties every native object that scripts can touch to one
// script object (its wrapper) and decides who owns the native's reference.
//
// How records are found (the collector moves objects, so no raw address is
// kept as a key without being kept up to date):
//   * An object of a class registered through jsb_class.h carries its
//     ProxyRecord in reserved slot 0; finding `this` is a class-flag test and
//     a slot read. Such classes finalize in the foreground, so the record
//     learns of its object's death, and an object-moved hook keeps the
//     record's pointer current.
//   * Any other object (a plain object made by a cc.Class.extend constructor
//     whose ctor native linked it, a function, ...) is found through an
//     address-keyed index that is re-keyed after every nursery collection and
//     every compacting collection, and swept in the collector's weak-pointer
//     callback.
//   * proxies_by_native maps a native to its record; a record whose object
//     was collected is never handed out again.
//
// A record stays attached to its script object until the object dies; an
// unlinked record has a null native and is not returned by the lookups.
//
// Everything here runs on the main thread only.
#include <jsapi.h>

#include <cstdint>

#include "base/CCRef.h"
#include "jsb_ptr_map.h"

struct NativeTypeRecord;

// Links one native object and one script object.
struct ProxyRecord {
  // The native (untyped). For reference-counted natives this is the
  // cocos2d::Ref* of the object (Ref is the first base of every engine class,
  // so it equals the derived pointer). Null once unlinked.
  void* ptr = nullptr;
  // The script object: traced while rooted (addRefRoot), otherwise a weak
  // pointer that the registry keeps current across moves.
  JS::Heap<JSObject*> obj;
  // The same object as a plain pointer (its current address).
  JSObject* _jsobj = nullptr;

  // --- bookkeeping of the registry; read-only for everyone else -----------
  uint32_t flags = 0;
  uint32_t hookRefs = 0;      // finalize hooks that name this record's object
  uint32_t plainIndex = 0;    // position in the index of non-bound objects
  uint32_t heldBytes = 0;     // native bytes told to the collector for the owned native
  ProxyRecord* next = nullptr;  // free list
  // The held parts this record's object keeps for its native, kept here
  // (jsb_held_parts_add); null until it keeps one.
  struct JsbHeldParts* heldParts = nullptr;

  enum : uint32_t {
    kBound = 1u << 0,      // the object is of a bound class (record in slot 0)
    kOwnsRef = 1u << 1,    // the object owns one reference to whatever native it is linked to
    kRefNative = 1u << 2,  // the native is a cocos2d::Ref
    kRooted = 1u << 3,     // addRefRoot: the object is a GC root
    kDead = 1u << 4,       // the object was collected
    kIndexed = 1u << 5,    // in the index of non-bound objects
    kNursery = 1u << 6,    // waiting to be re-keyed after a nursery collection
    kHooked = 1u << 7,     // a FinalizeHook object of its own was attached (non-bound objects)
    kInUse = 1u << 8,      // allocated (records live in pooled blocks)
    kEntry = 1u << 9,      // the by-native entry of its native
    kSpilledParts = 1u << 10,  // some held parts went to the object's script Set
    kGaveBack = 1u << 11,  // gave its native back while it lived (jsb_give_back_native); none since
  };

  // The native as a Ref when it is one (null otherwise).
  cocos2d::Ref* ref() const {
    return (flags & kRefNative) ? static_cast<cocos2d::Ref*>(ptr) : nullptr;
  }
};

// Class flag carried by every class registered through jsb_class.h; objects
// of these classes hold PrivateValue(ProxyRecord*) in JSB_PROXY_SLOT.
constexpr uint32_t JSB_BOUND_CLASS_FLAG = JSCLASS_USERBIT1;
constexpr uint32_t JSB_PROXY_SLOT = 0;
// Bound classes have three reserved slots (slots 1 and 2 are free for the
// class's own use): the object then has room for "__hook" without
// allocating more slots.
constexpr uint32_t JSB_BOUND_CLASS_SLOTS = 3;

// ---------------------------------------------------------------------------
// Held parts kept natively.
//
// The script object of a part an engine object holds is kept by the
// holder's script object (jsb_native_refs_hold_part). For a holder that
// traces itself, an object of a bound class or one whose own "__hook" the
// host made, the first few such parts are kept in its record and traced by
// the holder (its class's trace hook, or its hook's): taking and letting go
// cost a few instructions and no call into the script engine. The others
// go to the holder's script Set as before.

// Keeps `part` as a held part of `holder` here: true when kept so (now or
// already); false when the caller must keep it in the holder's Set (the
// holder is then noted as having some there). Not while a collection runs.
bool jsb_held_parts_add(JSObject* holder, JSObject* part);
// Lets go of `part` kept here; true when the holder may also have it in its
// Set (the caller then removes it there too).
bool jsb_held_parts_remove(JSObject* holder, JSObject* part);
// The same given the record attached to `holder` (null: none).
bool jsb_held_parts_add_to(ProxyRecord* holderRecord, JSObject* holder, JSObject* part);
bool jsb_held_parts_remove_from(ProxyRecord* holderRecord, JSObject* part);
// `holder` took its first reference to `part` (`held`) or gave back its
// last: true when nothing more is to be done (kept or let go here, or
// there is nothing to keep); false when the holder's Set must change too,
// or the holder, having no live script object, may have to note the pair
// or get one.
bool jsb_held_parts_change(cocos2d::Ref* holder, cocos2d::Ref* part, bool held);
// The parts kept here for `holder`: `visit(context, part)` for each.
void jsb_held_parts_each(JSObject* holder, void (*visit)(void* context, JSObject* part), void* context);
// The trace hook of bound classes: the parts their objects keep here.
void jsb_bound_object_trace(JSTracer* trc, JSObject* obj);

// ---------------------------------------------------------------------------
// Lookups and links.

// The index of objects that are not of a bound class, by their current
// address, with the last lookup remembered (natives are often called on the
// same object in a row). Every change of the index and every collection
// forgets it (only a collection frees an address for another object). Kept
// by jsb_proxy.cpp; read inline by the lookup below.
struct JsbObjectIndex {
  JsbPtrMap<ProxyRecord*> map;
  const JSObject* lastObject = nullptr;
  ProxyRecord* lastRecord = nullptr;

  ProxyRecord* get(const JSObject* obj) {
    if (obj == lastObject) return lastRecord;
    ProxyRecord* rec = map.get(obj);
    lastObject = obj;
    lastRecord = rec;
    return rec;
  }
  ProxyRecord** find(const JSObject* obj) {
    forget();
    return map.find(obj);
  }
  bool put(const JSObject* obj, ProxyRecord* rec) {
    forget();
    return map.put(obj, rec);
  }
  bool erase(const JSObject* obj) {
    forget();
    return map.erase(obj);
  }
  void clear() {
    forget();
    map.clear();
  }
  size_t size() const { return map.size(); }
  void forget() { lastObject = nullptr; }
};
extern JsbObjectIndex jsb_plain_object_index;

// Record of an object that is not of a bound class.
inline ProxyRecord* jsb_find_proxy_by_plain_object(JSObject* obj) { return jsb_plain_object_index.get(obj); }

// Inlined even where the compiler would rather call it: the hot lookups that
// every native makes (a few instructions, dearer as a call).
#define JSB_HOT_INLINE inline __attribute__((always_inline))

// The record of a script object, or null (also for prototypes, unlinked
// objects and null). Never allocates and never collects: every native calls
// it to find its `this`.
JSB_HOT_INLINE ProxyRecord* jsb_find_proxy_by_jsobject(JSObject* obj) {
  if (!obj) return nullptr;
  ProxyRecord* record;
  if (obj == jsb_plain_object_index.lastObject) {
    // The object looked up last (never one of a bound class).
    record = jsb_plain_object_index.lastRecord;
  } else if (JS::GetClass(obj)->flags & JSB_BOUND_CLASS_FLAG) {
    const JS::Value& v = JS::GetReservedSlot(obj, JSB_PROXY_SLOT);
    if (v.isUndefined()) return nullptr;
    record = static_cast<ProxyRecord*>(v.toPrivate());
  } else {
    record = jsb_find_proxy_by_plain_object(obj);
  }
  return (record && record->ptr) ? record : nullptr;
}
inline ProxyRecord* jsb_find_proxy_by_jsobject(JSContext*, JSObject* obj) {
  return jsb_find_proxy_by_jsobject(obj);
}

// Whether `obj` is a wrapper whose native went while the object lived (it
// gave its reference back with its group, jsb_give_back_native, and was not
// linked to another native since). Nothing calls such an object any more:
// no schedule, listener, action or other callback is delivered to it, and
// what native code kept for it (JSBKeptValues) no longer keeps it alive.
// Safe while the collector marks (no barrier, no allocation). While no
// record has given its native back (the common case) it is one test.
extern size_t jsb_records_gave_back;
inline bool jsb_object_lost_native(JSObject* obj) {
  if (__builtin_expect(jsb_records_gave_back == 0, true) || !obj) return false;
  ProxyRecord* record;
  if (JS::GetClass(obj)->flags & JSB_BOUND_CLASS_FLAG) {
    const JS::Value& v = JS::GetReservedSlot(obj, JSB_PROXY_SLOT);
    if (v.isUndefined()) return false;
    record = static_cast<ProxyRecord*>(v.toPrivate());
  } else {
    record = jsb_find_proxy_by_plain_object(obj);
  }
  return record && !record->ptr && (record->flags & ProxyRecord::kGaveBack);
}

// The native behind a script object, or null (what __isObjectValid asks).
void* jsb_native_of_object(JSContext* cx, JS::HandleObject obj);

// The native behind a script object as T*, or null.
template <class T>
inline T* jsb_native_of(JSObject* obj) {
  ProxyRecord* record = jsb_find_proxy_by_jsobject(obj);
  return record ? static_cast<T*>(record->ptr) : nullptr;
}

// The record of a native in proxies_by_native (null when it has none or its
// object is being collected).
ProxyRecord* jsb_find_proxy_by_native(const void* native);

// The same for a live reference-counted native (never one that may have
// died): the record it was last linked to is tried first, which spares the
// search of the by-native entries.
ProxyRecord* jsb_find_proxy_by_ref(cocos2d::Ref* native);

// The live script object of a native (read-barriered), or null.
JSObject* jsb_find_jsobject_of_native(const void* native);

// The native's by-native entry as it stands, without asking whether its
// object is dying (for tracers, which run while the collector marks).
ProxyRecord* jsb_proxy_entry_of(const void* native);

// Links a native and a script object; null when either is null. A record the
// object already had is unlinked first (its native loses its by-native entry).
// The native's by-native entry now refers to this record; an older record of
// the native stays with its own object. The Ref overload marks the native as
// reference counted (overload resolution picks it for every Ref subclass).
ProxyRecord* jsb_link_proxy(void* native, JS::HandleObject obj);
ProxyRecord* jsb_link_proxy(cocos2d::Ref* native, JS::HandleObject obj);

// Removes a record from both lookups: the by-native entry of its native is
// erased (whichever record it refers to) and the object no longer finds a
// native. Roots are not touched. Null does nothing.
void jsb_unlink_proxy(ProxyRecord* record);
// jsb_unlink_proxy for the record of a wrapper that borrows its native (made
// without a reference, or linked by the native itself). One that owns its
// native by now (a class's ctor called on the object bound it to a new one)
// is left alone: that native and its reference go with the object.
void jsb_unlink_borrowed_proxy(ProxyRecord* record);
// jsb_unlink_proxy(a) when a is not null, else jsb_unlink_proxy(b).
void jsb_unlink_first_proxy(ProxyRecord* a, ProxyRecord* b);
// Unlinks the native's record, if any; the script object stays, without a native.
void jsb_drop_proxy_of_native(JSContext* cx, const void* native);
// Unlinks the record and gives back the reference its object owned, as the
// object's collection would (autorelease when it is the last one); the
// object stays, without a native.
void jsb_give_back_native(ProxyRecord* record);

// Empties both maps and frees every record (every root removed). Each
// owning or retaining wrapper gives back its reference to its native here
// (autorelease when it is the last one), since no hook will do it any more;
// hooks of the current runtime become inert.
void dropAllProxies();
void dropAllProxies(JSContext* cx);

// Number of linked records (tests).
size_t jsb_proxy_count();
// How many times a record followed its object to a new address (a bound
// object moved, or a plain object's index entry was re-keyed); tests use it
// to see that collections really moved wrappers.
size_t jsb_proxy_move_count();

// ---------------------------------------------------------------------------
// Wrapper makers: (context, native, type record, debug name) -> new or found
// script object, or null when no object could be made (nothing is linked,
// retained or hooked then). The type record gives the class and prototype of
// a new object; the debug name is not used.

// New object, link; no retain, no hook. A null native gives a fresh object
// linked to nothing.
JSObject* jsb_new_unowned_wrapper(JSContext* cx, void* native, const NativeTypeRecord* type,
                                  const char* debugName = nullptr);
JSObject* jsb_new_unowned_wrapper(JSContext* cx, cocos2d::Ref* native, const NativeTypeRecord* type,
                                  const char* debugName = nullptr);
// The native's existing script object (of whatever kind), else a new
// unowned wrapper.
JSObject* jsb_find_or_new_unowned_wrapper(JSContext* cx, void* native, const NativeTypeRecord* type,
                                          const char* debugName = nullptr);
JSObject* jsb_find_or_new_unowned_wrapper(JSContext* cx, cocos2d::Ref* native,
                                          const NativeTypeRecord* type,
                                          const char* debugName = nullptr);
// New object, link, retain once, finalize hook.
JSObject* jsb_new_retaining_wrapper(JSContext* cx, cocos2d::Ref* native, const NativeTypeRecord* type,
                                    const char* debugName = nullptr);
// The native's existing script object, else a new retaining wrapper.
JSObject* jsb_find_or_new_retaining_wrapper(JSContext* cx, cocos2d::Ref* native,
                                            const NativeTypeRecord* type,
                                            const char* debugName = nullptr);
inline JSObject* jsb_existing_or_new_retaining_wrapper(JSContext* cx, cocos2d::Ref* native,
                                                       const NativeTypeRecord* type,
                                                       const char* debugName = nullptr) {
  return jsb_find_or_new_retaining_wrapper(cx, native, type, debugName);
}
// New object, link, finalize hook; the native's existing reference (from its
// construction) passes to the script object. Used by script constructors.
JSObject* jsb_new_owning_wrapper(JSContext* cx, cocos2d::Ref* native, const NativeTypeRecord* type,
                                 const char* debugName = nullptr);

// For ctor natives that link `this` themselves (jsb_link_proxy first):
// retain the native, then attach the finalize hook to the object.
void jsb_retain_and_hook(JSContext* cx, JS::HandleObject obj, cocos2d::Ref* native,
                         const char* debugName = nullptr);
// Attach the hook only; the native's existing reference passes to the object.
void jsb_hook_without_retain(JSContext* cx, JS::HandleObject obj, cocos2d::Ref* native,
                             const char* debugName = nullptr);

// Moves a script object from one native to another: releases the old native
// (the reference the object held), unlinks the old record and links the new
// native, whose existing reference passes to the object. The object's hook
// stays and will release whatever native is linked when the object dies.
// A null new native leaves the object without a native (null result).
ProxyRecord* jsb_relink_wrapper(JSContext* cx, JS::HandleObject obj, ProxyRecord* oldRecord,
                                cocos2d::Ref* oldNative, cocos2d::Ref* newNative,
                                const char* debugName = nullptr);

// ---------------------------------------------------------------------------
// Finalize hooks (`jsb.FinalizeHook`): every owning or retaining wrapper
// carries one as "__hook", and owns one reference to the native it is
// linked to; that reference is given back exactly once (autorelease when it
// is the last one, else release) when the wrapper is collected.
//   * An object of a bound class is finalized itself: its finalizer gives
//     the reference back, and its "__hook" is a shared FinalizeHook without
//     an owner (so no second object per wrapper), defined on the object
//     when script first looks for it (a resolve hook of the class).
//   * Any other object (a script subclass object linked by a ctor native)
//     gets a FinalizeHook of its own, whose finalizer unlinks the owner's
//     record and gives the reference back.
// A hook made by script (`new jsb.FinalizeHook(owner)`) unlinks its owner
// when it is finalized and gives back the reference only when the owner
// owns one. A hook's owner lives in the hook's own reserved slot, so
// nothing depends on the owner still existing at the same address.

// Defines `jsb.FinalizeHook` (constructor with one optional owner argument).
void jsb_define_class_jsb_FinalizeHook(JSContext* cx, JS::HandleObject jsb);
// The hook class (hooks work before the class is registered too).
const JSClass* jsb_finalize_hook_class();
// Makes `owner` own a reference to its native (the one linked now or
// later) and gives it its hook as owner.__hook (see above).
void jsb_attach_finalize_hook(JSContext* cx, JS::HandleObject owner);
// hook -> owner; a hook that already has an owner keeps it. Only hook
// objects take an owner.
void jsb_remember_hook_owner(JSContext* cx, JS::HandleObject hook, JS::HandleObject owner);
// Removes the hook's owner entry and gives the owner (null when it had none
// or the owner was collected).
JSObject* jsb_take_hook_owner(JSObject* hook);

// ---------------------------------------------------------------------------
// Roots (ScriptingCore::addRefRoot and its kin).

// Makes the record's object a GC root / removes that root.
void jsb_root_proxy(ProxyRecord* record);
void jsb_unroot_proxy(ProxyRecord* record);

// ---------------------------------------------------------------------------
// Life of the object model on a context. Attaching is automatic on first use
// (it installs the collector callbacks and, for the host's own context, a
// teardown hook). Detaching releases every root and script value the object
// model keeps (proxies, type-record prototypes, prototype globals, values of
// function and callback wrappers, the C-struct handle table) and removes the
// callbacks; it must run before JS_DestroyContext. The host's teardown does
// it through the hook; tests that make their own context call it themselves.
void jsb_object_model_attach(JSContext* cx);
void jsb_object_model_detach(JSContext* cx);
// The attached context, or null.
JSContext* jsb_object_model_context();

// ---------------------------------------------------------------------------
// Internal: called by the bound classes' finalizer and object-moved hook
// (jsb_class.cpp).
void jsb_bound_object_finalized(JSObject* obj);
void jsb_bound_object_moved(JSObject* obj);
bool jsb_bound_object_may_resolve(jsid id);
bool jsb_bound_object_resolve(JSContext* cx, JS::HandleObject obj, JS::HandleId id, bool* resolved);
bool jsb_bound_object_enumerate(JSContext* cx, JS::HandleObject obj);
