// The C-struct registry: records in a reserved slot, and the uthash table
// from structure handles to their script objects.
#include "jsb_cstruct.h"

#include <js/GCAPI.h>
#include <js/Object.h>
#include <uthash.h>

#include <unordered_map>

#include "jsb_proxy.h"

namespace {

struct HandleObjectEntry {
  JS::Heap<JSObject*> object;
  void* handle;
  UT_hash_handle hh;
};

HandleObjectEntry* g_table = nullptr;  // null while the table has no entry
size_t g_entries = 0;
size_t g_proxyCount = 0;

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

void removeEntry(HandleObjectEntry* entry) {
  HASH_DEL(g_table, entry);  // releases the table with its last entry
  delete entry;
  --g_entries;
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
  listAdd(proxy);
  JS::SetReservedSlot(obj, JSB_CSTRUCT_SLOT, JS::PrivateValue(proxy));
}

CStructProxy* jsb_cstruct_proxy_of(JSObject* obj) {
  if (!jsb_may_carry_cstruct(obj)) return nullptr;
  const JS::Value& v = JS::GetReservedSlot(obj, JSB_CSTRUCT_SLOT);
  return v.isUndefined() ? nullptr : static_cast<CStructProxy*>(v.toPrivate());
}

void jsb_cstruct_set_handle(CStructProxy* proxy, void* handle) {
  if (!proxy || proxy->handle == handle) return;
  listRemove(proxy);
  proxy->handle = handle;
  listAdd(proxy);
}

void jsb_detach_cstruct_proxy(JSObject* obj) {
  CStructProxy* proxy = jsb_cstruct_proxy_of(obj);
  if (!proxy) return;
  JS::SetReservedSlot(obj, JSB_CSTRUCT_SLOT, JS::UndefinedValue());
  listRemove(proxy);
  delete proxy;
}

void jsb_register_handle_object(JSContext* cx, JS::HandleObject obj, void* handle) {
  if (!obj) return;
  jsb_object_model_attach(cx);
  auto* entry = new HandleObjectEntry();
  entry->object = obj;
  entry->handle = handle;
  HASH_ADD_PTR(g_table, handle, entry);
  ++g_entries;
}

JSObject* jsb_object_for_handle(void* handle) {
  HandleObjectEntry* entry = nullptr;
  if (!g_table) return nullptr;
  HASH_FIND_PTR(g_table, &handle, entry);
  if (!entry) return nullptr;
  JSObject* obj = entry->object.unbarrieredGet();
  if (!obj) return nullptr;
  if (!JS::RuntimeHeapIsMinorCollecting() && js::gc::EdgeNeedsSweepUnbarriered(&obj)) return nullptr;
  return entry->object.get();
}

void jsb_unregister_handle_object(void* handle) {
  HandleObjectEntry* entry = nullptr;
  if (!g_table) return;
  HASH_FIND_PTR(g_table, &handle, entry);
  if (entry) removeEntry(entry);
}

void jsb_unregister_handle_object_of(void* handle, JSObject* obj) {
  HandleObjectEntry *entry = nullptr, *tmp;
  // Usually the object is the one found for its handle.
  if (g_table) HASH_FIND_PTR(g_table, &handle, entry);
  if (entry && entry->object.unbarrieredGet() == obj) {
    removeEntry(entry);
    return;
  }
  HASH_ITER(hh, g_table, entry, tmp) {
    if (entry->handle == handle && entry->object.unbarrieredGet() == obj) {
      removeEntry(entry);
      return;
    }
  }
}

JSObject* jsb_cstruct_owner_of(void* handle) {
  auto it = recordsByHandle().find(handle);
  for (CStructProxy* p = it == recordsByHandle().end() ? nullptr : it->second; p; p = p->next) {
    if (p->flags == JSB_CSTRUCT_OWNED && p->obj.unbarrieredGet()) return p->obj.get();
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
  HandleObjectEntry* entry = nullptr;
  while (g_table) {
    HASH_FIND_PTR(g_table, &handle, entry);
    if (!entry) break;
    removeEntry(entry);
  }
}

size_t jsb_handle_table_count() { return g_entries; }
size_t jsb_cstruct_proxy_count() { return g_proxyCount; }

void jsb_cstruct_runtime_detached() {
  HandleObjectEntry *entry, *tmp;
  HASH_ITER(hh, g_table, entry, tmp) {
    entry->object.set(nullptr);
    removeEntry(entry);
  }
  g_table = nullptr;
  // Records stay with their objects (the classes' finalizers free their
  // structures and records when the context is destroyed); they no longer
  // follow their objects.
  eachRecord([](CStructProxy* p) { p->obj.set(nullptr); });
}

void jsb_cstruct_sweep(JSTracer* trc) {
  HandleObjectEntry *entry, *tmp;
  HASH_ITER(hh, g_table, entry, tmp) {
    // An object collected without unregistering is never handed out again.
    if (!JS_UpdateWeakPointerAfterGC(trc, &entry->object)) removeEntry(entry);
  }
  eachRecord([trc](CStructProxy* p) {
    if (p->obj.unbarrieredGet()) JS_UpdateWeakPointerAfterGC(trc, &p->obj);
  });
}
