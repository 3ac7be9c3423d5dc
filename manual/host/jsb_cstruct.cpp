// The C-struct registry: records in a reserved slot, and the table from
// structure handles to their script objects.
#include "jsb_cstruct.h"

#include <js/GCAPI.h>
#include <js/Object.h>

#include <iterator>
#include <unordered_map>
#include <unordered_set>

#include "jsb_proxy.h"

// One object registered for a handle.
struct JsbHandleEntry {
  JS::Heap<JSObject*> object;
  void* handle = nullptr;
  JsbHandleEntry* prev = nullptr;  // the other entries of the same handle, newest first
  JsbHandleEntry* next = nullptr;
  // The object's record for the same handle, whose detach in the object's
  // finalizer removes the entry; null when the collector's sweep must find
  // the entry's object dead.
  CStructProxy* record = nullptr;
};

namespace {

size_t g_entries = 0;
size_t g_proxyCount = 0;

// The entries of each handle (the newest first).
std::unordered_map<void*, JsbHandleEntry*>& entriesByHandle() {
  static auto* entries = new std::unordered_map<void*, JsbHandleEntry*>();
  return *entries;
}
// Entries and records that no finalizer clears: the sweep follows them.
std::unordered_set<JsbHandleEntry*>& sweptEntries() {
  static auto* entries = new std::unordered_set<JsbHandleEntry*>();
  return *entries;
}
std::unordered_set<CStructProxy*>& sweptRecords() {
  static auto* records = new std::unordered_set<CStructProxy*>();
  return *records;
}

// Every attached record, by handle: the first record of each handle, the
// others linked from it (records that stand for nothing under null). A
// structure freed finds its records without looking at anyone else's.
std::unordered_map<void*, CStructProxy*>& recordsByHandle() {
  static auto* records = new std::unordered_map<void*, CStructProxy*>();
  return *records;
}

void listAdd(CStructProxy* p) {
  CStructProxy*& first = recordsByHandle()[p->handle];
  p->prev = nullptr;
  p->next = first;
  if (first) first->prev = p;
  first = p;
  ++g_proxyCount;
}

void listRemove(CStructProxy* p) {
  if (p->prev) {
    p->prev->next = p->next;
  } else if (p->next) {
    recordsByHandle()[p->handle] = p->next;
  } else {
    recordsByHandle().erase(p->handle);
  }
  if (p->next) p->next->prev = p->prev;
  p->prev = p->next = nullptr;
  --g_proxyCount;
}

template <class Visit>
void eachRecord(Visit visit) {
  for (auto& entry : recordsByHandle())
    for (CStructProxy* p = entry.second; p; p = p->next) visit(p);
}

// Visits every entry; `visit` may remove the entry it is given (and no
// other). Nothing is allocated: the host's tear-down walks the entries when
// memory may be short.
template <class Visit>
void eachEntry(Visit visit) {
  auto& heads = entriesByHandle();
  for (auto head = heads.begin(); head != heads.end();) {
    // Removing the handle's last entry erases its head from the table.
    const auto nextHead = std::next(head);
    for (JsbHandleEntry* e = head->second; e;) {
      JsbHandleEntry* const next = e->next;
      visit(e);
      e = next;
    }
    head = nextHead;
  }
}

JsbHandleEntry* firstEntry(void* handle) {
  auto it = entriesByHandle().find(handle);
  return it == entriesByHandle().end() ? nullptr : it->second;
}

// The entry's object is no longer cleared with a record: the sweep follows it.
void unlinkRecord(JsbHandleEntry* entry) {
  if (!entry->record) return;
  entry->record->entry = nullptr;
  entry->record = nullptr;
  sweptEntries().insert(entry);
}

void linkRecord(JsbHandleEntry* entry, CStructProxy* record) {
  if (!entry->record) sweptEntries().erase(entry);
  entry->record = record;
  record->entry = entry;
}

// Links the record with the entry of its object for its handle when that
// is the handle's newest (registered just before the record was attached);
// another stays with the sweep (so that many objects of one handle cost no
// walk of them all).
void linkWithEntry(CStructProxy* record, JSObject* obj) {
  if (!record->finalized || record->entry || !record->handle) return;
  JsbHandleEntry* e = firstEntry(record->handle);
  if (e && !e->record && e->object.unbarrieredGet() == obj) linkRecord(e, record);
}

void removeEntry(JsbHandleEntry* entry) {
  if (entry->record) {
    entry->record->entry = nullptr;
  } else {
    sweptEntries().erase(entry);
  }
  if (entry->prev) {
    entry->prev->next = entry->next;
  } else if (entry->next) {
    entriesByHandle()[entry->handle] = entry->next;
  } else {
    entriesByHandle().erase(entry->handle);
  }
  if (entry->next) entry->next->prev = entry->prev;
  delete entry;
  --g_entries;
}

// An object that a collection under way found dead, but whose finalizer has
// not run yet.
bool dying(JSObject* obj) {
  return obj && !JS::RuntimeHeapIsMinorCollecting() && js::gc::EdgeNeedsSweepUnbarriered(&obj);
}

// Whether the class's finalizer runs on the main thread, where it detaches
// the object's record.
bool finalizedInForeground(JSObject* obj) {
  const JSClass* cls = JS::GetClass(obj);
  return cls->cOps && cls->cOps->finalize && (cls->flags & JSCLASS_FOREGROUND_FINALIZE);
}

// Objects of bound engine classes keep their ProxyRecord in the same slot,
// and script proxies keep their own values in theirs: neither carries a
// C-structure record.
bool hasSlot(JSObject* obj) {
  if (!obj) return false;
  const JSClass* cls = JS::GetClass(obj);
  if (cls->isProxyObject() || (cls->flags & JSB_BOUND_CLASS_FLAG)) return false;
  return JSCLASS_RESERVED_SLOTS(cls) > JSB_CSTRUCT_SLOT;
}

}  // namespace

bool jsb_may_carry_cstruct(JSObject* obj) {
  if (!hasSlot(obj)) return false;
  const JSClass* clasp = JS::GetClass(obj);
  if (clasp->flags & (JSB_BOUND_CLASS_FLAG | JSCLASS_IS_PROXY)) return false;
  if (JSCLASS_CACHED_PROTO_KEY(clasp) != JSProto_Null) return false;
  if (clasp == jsb_finalize_hook_class()) return false;
  const JS::Value& slot = JS::GetReservedSlot(obj, JSB_CSTRUCT_SLOT);
  return slot.isUndefined() || slot.isDouble();  // a record is stored as a private value
}

void jsb_attach_cstruct_proxy(JSContext* cx, JS::HandleObject obj, void* handle, uint32_t flags) {
  if (!jsb_may_carry_cstruct(obj)) return;
  jsb_object_model_attach(cx);
  // A record already there is replaced; nothing else can reach it, so it goes.
  jsb_detach_cstruct_proxy(obj);
  auto* proxy = new CStructProxy();
  proxy->flags = flags;
  proxy->handle = handle;
  proxy->obj = obj;
  proxy->finalized = finalizedInForeground(obj);
  listAdd(proxy);
  if (!proxy->finalized) sweptRecords().insert(proxy);
  JS::SetReservedSlot(obj, JSB_CSTRUCT_SLOT, JS::PrivateValue(proxy));
  linkWithEntry(proxy, obj);
}

CStructProxy* jsb_cstruct_proxy_of(JSObject* obj) {
  if (!jsb_may_carry_cstruct(obj)) return nullptr;
  const JS::Value& v = JS::GetReservedSlot(obj, JSB_CSTRUCT_SLOT);
  return v.isUndefined() ? nullptr : static_cast<CStructProxy*>(v.toPrivate());
}

void jsb_cstruct_set_handle(CStructProxy* proxy, void* handle) {
  if (!proxy || proxy->handle == handle) return;
  // An entry for the old handle no longer goes with the record.
  if (proxy->entry) unlinkRecord(proxy->entry);
  listRemove(proxy);
  proxy->handle = handle;
  listAdd(proxy);
  if (JSObject* obj = proxy->obj.unbarrieredGet()) linkWithEntry(proxy, obj);
}

void jsb_detach_cstruct_proxy(JSObject* obj) {
  CStructProxy* proxy = jsb_cstruct_proxy_of(obj);
  if (!proxy) return;
  JS::SetReservedSlot(obj, JSB_CSTRUCT_SLOT, JS::UndefinedValue());
  if (JsbHandleEntry* entry = proxy->entry) {
    // In a finalizer the object goes, and its entry with it; a live object
    // keeps its entry, which the sweep follows from now on.
    if (JS::RuntimeHeapIsCollecting()) {
      removeEntry(entry);
    } else {
      unlinkRecord(entry);
    }
  }
  if (!proxy->finalized) sweptRecords().erase(proxy);
  listRemove(proxy);
  delete proxy;
}

JSObject* jsb_cstruct_record_object(const CStructProxy* proxy) {
  JSObject* obj = proxy ? proxy->obj.unbarrieredGet() : nullptr;
  if (!obj || dying(obj)) return nullptr;
  return proxy->obj.get();
}

void jsb_register_handle_object(JSContext* cx, JS::HandleObject obj, void* handle) {
  if (!obj) return;
  jsb_object_model_attach(cx);
  auto* entry = new JsbHandleEntry();
  entry->object = obj;
  entry->handle = handle;
  JsbHandleEntry*& first = entriesByHandle()[handle];
  entry->next = first;
  if (first) first->prev = entry;
  first = entry;
  ++g_entries;
  CStructProxy* record = jsb_cstruct_proxy_of(obj);
  if (record && record->finalized && !record->entry && record->handle == handle) {
    entry->record = record;
    record->entry = entry;
  } else {
    sweptEntries().insert(entry);
  }
}

JSObject* jsb_object_for_handle(void* handle) {
  for (JsbHandleEntry* e = firstEntry(handle); e; e = e->next) {
    JSObject* obj = e->object.unbarrieredGet();
    if (obj && !dying(obj)) return e->object.get();
  }
  return nullptr;
}

void jsb_unregister_handle_object(void* handle) {
  if (JsbHandleEntry* entry = firstEntry(handle)) removeEntry(entry);
}

void jsb_unregister_handle_object_of(void* handle, JSObject* obj) {
  for (JsbHandleEntry* e = firstEntry(handle); e; e = e->next) {
    if (e->object.unbarrieredGet() == obj) {
      removeEntry(e);
      return;
    }
  }
}

JSObject* jsb_cstruct_owner_of(void* handle) {
  auto it = recordsByHandle().find(handle);
  for (CStructProxy* p = it == recordsByHandle().end() ? nullptr : it->second; p; p = p->next) {
    if (p->flags != JSB_CSTRUCT_OWNED) continue;
    if (JSObject* obj = jsb_cstruct_record_object(p)) return obj;
  }
  return nullptr;
}

void jsb_cstruct_forget_handle(void* handle) {
  if (!handle) return;
  auto it = recordsByHandle().find(handle);
  for (CStructProxy* p = it == recordsByHandle().end() ? nullptr : it->second; p;) {
    CStructProxy* next = p->next;
    jsb_cstruct_set_handle(p, nullptr);
    p = next;
  }
  while (JsbHandleEntry* entry = firstEntry(handle)) removeEntry(entry);
}

size_t jsb_handle_table_count() { return g_entries; }
size_t jsb_cstruct_proxy_count() { return g_proxyCount; }

void jsb_cstruct_runtime_detached() {
  eachEntry([](JsbHandleEntry* e) {
    e->object.set(nullptr);
    removeEntry(e);
  });
  // Records stay with their objects (the classes' finalizers free their
  // structures and records when the context is destroyed); they no longer
  // follow their objects.
  eachRecord([](CStructProxy* p) { p->obj.set(nullptr); });
}

void jsb_cstruct_sweep(JSTracer* trc) {
  if (trc->kind() == JS::TracerKind::Sweeping) {
    // Sweeping starts: dead objects whose finalizers clear their entries and
    // records read as none until then; the others' are followed here.
    auto& swept = sweptEntries();
    for (auto it = swept.begin(); it != swept.end();) {
      JsbHandleEntry* const e = *it++;  // a removed entry leaves the set
      if (!JS_UpdateWeakPointerAfterGC(trc, &e->object)) removeEntry(e);
    }
    for (CStructProxy* p : sweptRecords()) {
      if (p->obj.unbarrieredGet()) JS_UpdateWeakPointerAfterGC(trc, &p->obj);
    }
    return;
  }
  // Objects moved (a compacting collection): every pointer follows them.
  eachEntry([trc](JsbHandleEntry* e) {
    // An object collected without unregistering is never handed out again.
    if (!JS_UpdateWeakPointerAfterGC(trc, &e->object)) removeEntry(e);
  });
  eachRecord([trc](CStructProxy* p) {
    if (p->obj.unbarrieredGet()) JS_UpdateWeakPointerAfterGC(trc, &p->obj);
  });
}
