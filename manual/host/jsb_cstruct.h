#pragma once
// The registry of script objects that stand for plain C structures (the
// Chipmunk bodies, shapes, constraints, spaces and arbiters).
//
// A C-structure class must have at least one reserved slot: slot 0 holds
// PrivateValue(CStructProxy*). The handle table maps each structure to the
// script object registered for it; it holds no root (an entry does not keep
// its object alive) and is kept current across moves; an entry whose object
// was collected is never handed out.
//
// The collector's sweep does not walk what the objects' finalizers clear:
// an object of a class with a foreground finalizer (which must detach the
// record, as every C-structure class's does) takes its record and its entry
// for the record's structure with it when it is finalized, and until then a
// dying object reads as none. Only the entries and records of other objects
// are walked when a collection starts sweeping (and everything when a
// compacting collection moves objects), so a collection that finds
// thousands of dead structure objects spends no slice on them beyond their
// finalizers, which the collector spreads over its slices.
#include <jsapi.h>

#include <cstdint>

// Flag values.
enum : uint32_t {
  JSB_CSTRUCT_OWNED = 0,      // the script object made (and frees) the structure
  JSB_CSTRUCT_REFERENCE = 1,  // the structure exists elsewhere
};

struct JsbHandleEntry;

struct CStructProxy {
  uint32_t flags = 0;
  // Records are indexed by handle: change it only through
  // jsb_cstruct_set_handle.
  void* handle = nullptr;
  // The object carrying the record (kept current across moves; null once it
  // was collected). Read it with jsb_cstruct_record_object, which gives
  // none for an object that is dying but not yet finalized.
  JS::Heap<JSObject*> obj;

  CStructProxy* prev = nullptr;  // the other records of the same handle
  CStructProxy* next = nullptr;
  // The handle-table entry of `obj` for `handle`, which goes with the record
  // when the object is finalized (null: none).
  JsbHandleEntry* entry = nullptr;
  // Whether the object's finalizer detaches the record (its class has a
  // foreground finalizer); else the collector's sweep follows it.
  bool finalized = false;
};

// The reserved slot used for the record.
constexpr uint32_t JSB_CSTRUCT_SLOT = 0;

// Stores a new record {flags, handle, object} in the object's slot 0. A
// record already there is replaced (and not freed).
void jsb_attach_cstruct_proxy(JSContext* cx, JS::HandleObject obj, void* handle, uint32_t flags);
// The object's record, or null.
// Whether `obj`'s reserved slot may hold a C-structure record: objects of
// the engine's own classes (Date, typed arrays, ...), proxies, bound wrappers
// and finalize hooks use their slots for other things and are never read.
bool jsb_may_carry_cstruct(JSObject* obj);
CStructProxy* jsb_cstruct_proxy_of(JSObject* obj);
// Re-points a record at another structure (or at none).
void jsb_cstruct_set_handle(CStructProxy* proxy, void* handle);
// Clears the slot and frees the record (nothing when none was attached).
// Safe inside the class's finalizer; there (while the collector runs) the
// object's entry for the record's structure goes too.
void jsb_detach_cstruct_proxy(JSObject* obj);
// The live object carrying the record (read-barriered), or null (collected,
// or dying in the collection under way).
JSObject* jsb_cstruct_record_object(const CStructProxy* proxy);

// Adds an entry handle -> object (no check for an existing entry).
void jsb_register_handle_object(JSContext* cx, JS::HandleObject obj, void* handle);
// The object registered for the handle (read-barriered), or null.
JSObject* jsb_object_for_handle(void* handle);
// Removes one entry of the handle (nothing when there is none); removing the
// last entry releases the table.
void jsb_unregister_handle_object(void* handle);

// The live object whose record owns the structure (flags JSB_CSTRUCT_OWNED),
// or null.
JSObject* jsb_cstruct_owner_of(void* handle);

// Removes the entry handle -> obj, if there is one.
void jsb_unregister_handle_object_of(void* handle, JSObject* obj);
// The structure is gone: every record naming it loses its handle (its object
// then stands for nothing) and every entry of the handle goes.
void jsb_cstruct_forget_handle(void* handle);

// Tests and teardown.
size_t jsb_handle_table_count();
size_t jsb_cstruct_proxy_count();
// Teardown: empties the handle table (objects of the old runtime are never
// handed out again); records stay with their objects, whose finalizers free
// them when the context is destroyed.
void jsb_cstruct_runtime_detached();
// GC support (jsb_proxy.cpp calls these from its collector callbacks).
void jsb_cstruct_sweep(JSTracer* trc);
