// Collision handlers: script functions called by a space for contacts
// between shapes of two collision types, or for every contact (the space's
// default handler).
//
// One entry per installed handler, keyed by its space and its pair of types
// exactly (the default handler has its own key). An entry lives until it is
// replaced, removed, its space goes or, for a handler installed through a
// space object, that object is collected; the space's handler then gets the
// library's do-nothing functions back.
//
// A handler installed through a space object (`space.addCollisionHandler`,
// `space.setDefaultCollisionHandler`) keeps its functions as native
// references of that object and holds the object itself weakly: a dropped
// space goes with its handlers, even when their closures reach the space.
// The handle API's entries have no such owner: their functions and this-object
// are traced for as long as the entry lives.
//
// The callbacks copy what they need out of the entry before calling script,
// so a handler may replace or remove its own entry. Arbiters are pooled by
// the library and reused: the ids and objects handed to a callback stop
// standing for the arbiter when the callback returns.
#include <chipmunk/chipmunk_structs.h>

#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "ScriptingCore.h"
#include "jsb_callback_wrapper.h"
#include "jsb_chipmunk_auto.h"
#include "jsb_cp_natives.h"
#include "jsb_cstruct.h"
#include "jsb_cstruct_class.h"
#include "jsb_relay.h"
#include "js_manual_conversions.h"
#include "jsb_script_entry.h"

namespace {

enum Slot { kBegin, kPre, kPost, kSeparate, kSlots };

struct Entry {
  JS::Heap<JSObject*> fn[kSlots];  // weak when `owner` is set
  JS::Heap<JSObject*> self;        // handle API: the this-object
  // Object API: the record of the this-object, whose object (weakly held,
  // kept current by the record) owns the functions as native references.
  CStructProxy* owner = nullptr;
  bool objectApi = false;

  JSObject* thisObject() const { return owner ? jsb_cstruct_record_object(owner) : self.get(); }
};

// (space, lower type, higher type, default handler)
using Key = std::tuple<const cpSpace*, uint32_t, uint32_t, bool>;

std::map<Key, std::unique_ptr<Entry>>& table() {
  static std::map<Key, std::unique_ptr<Entry>> t;
  return t;
}

// Object-API entries by the record of their this-object.
std::multimap<const CStructProxy*, Key>& byOwner() {
  static std::multimap<const CStructProxy*, Key> m;
  return m;
}

Key keyOf(const cpSpace* space, uint32_t a, uint32_t b, bool isDefault) {
  return Key(space, a < b ? a : b, a < b ? b : a, isDefault);
}

cpBool alwaysCollide(cpArbiter*, cpSpace*, cpDataPointer) { return cpTrue; }
void doNothing(cpArbiter*, cpSpace*, cpDataPointer) {}

void setDoNothing(cpCollisionHandler* handler) {
  handler->beginFunc = alwaysCollide;
  handler->preSolveFunc = alwaysCollide;
  handler->postSolveFunc = doNothing;
  handler->separateFunc = doNothing;
}

const char* const kCallbackName[kSlots] = {"myCollisionBegin", "myCollisionPre", "myCollisionPost",
                                           "myCollisionSeparate"};
const char* const kCallbackMessage[kSlots] = {
    "Error calling collision callback: begin", "Error calling collision callback: pre",
    "Error calling collision callback: Post", "Error calling collision callback: Separate"};

// Calls the entry's function of `slot`; `*result` is the script's verdict for
// begin and pre-solve (false only for the boolean false or a failed call).
void callEntry(Slot slot, cpArbiter* arbiter, cpSpace* space, void* data, bool* result) {
  JSContext* cx = ScriptingCore::shared()->getGlobalContext();
  JSObject* main = jsb_relay_global(cx);
  auto* entry = static_cast<Entry*>(data);
  if (!main || !entry) return;
  JS::RootedObject global(cx, main);
  JSAutoRealm realm(cx, global);
  // A function or this-object collected with its space object is never
  // called (the entry goes with the object's finalization).
  JSObject* thisObject = entry->thisObject();
  if (!entry->fn[slot] || (entry->owner && !thisObject)) return;
  JS::RootedValue fn(cx, JS::ObjectValue(*entry->fn[slot].get()));
  JS::RootedValue self(cx, JS::ObjectOrNullValue(thisObject));
  JS::RootedValueArray<2> argv(cx);
  if (entry->objectApi) {
    jsb_cp_arbiter_id(arbiter);
    argv[0].setObjectOrNull(
        jsb_gen_cstruct_object(cx, arbiter, &jsb_cstruct_class_cp_Arbiter, jsb_cstruct_proto_cp_Arbiter));
    argv[1].setObjectOrNull(
        jsb_gen_cstruct_object(cx, space, &jsb_cstruct_class_cp_Space, jsb_cstruct_proto_cp_Space));
  } else {
    argv[0].setInt32(jsb_cp_arbiter_id(arbiter));
    argv[1].setInt32(jsb_cp_id(space, JsbCpKind::Space));
  }
  // From here on the entry may be replaced or removed by the script.
  entry = nullptr;
  JS::RootedValue rval(cx);
  bool ok = jsb_call_script(cx, self, fn, argv, &rval);
  jsb_cp_forget_arbiter(arbiter, argv[0].isObject() ? &argv[0].toObject() : nullptr);
  if (!ok) {
    // Logged with the script's own error; nothing is left pending for the step.
    jsb_cp_fail(cx, kCallbackName[slot], kCallbackMessage[slot]);
    if (JS_IsExceptionPending(cx)) ScriptingCore::reportPendingException(cx);
    *result = false;
    return;
  }
  *result = !(rval.isBoolean() && !rval.toBoolean());
}

cpBool myCollisionBegin(cpArbiter* arbiter, cpSpace* space, cpDataPointer data) {
  bool result = true;
  callEntry(kBegin, arbiter, space, data, &result);
  return result;
}
cpBool myCollisionPre(cpArbiter* arbiter, cpSpace* space, cpDataPointer data) {
  bool result = true;
  callEntry(kPre, arbiter, space, data, &result);
  return result;
}
void myCollisionPost(cpArbiter* arbiter, cpSpace* space, cpDataPointer data) {
  bool result = true;
  callEntry(kPost, arbiter, space, data, &result);
}
void myCollisionSeparate(cpArbiter* arbiter, cpSpace* space, cpDataPointer data) {
  bool result = true;
  callEntry(kSeparate, arbiter, space, data, &result);
}

// The four function arguments: objects are kept, anything else is absent.
void takeFunctions(Entry* entry, const JS::HandleValue* values) {
  for (int i = 0; i < kSlots; ++i) {
    if (values[i].isObject()) entry->fn[i] = &values[i].toObject();
  }
}

void install(cpCollisionHandler* handler, Entry* entry) {
  setDoNothing(handler);
  handler->userData = entry;
  if (entry->fn[kBegin]) handler->beginFunc = myCollisionBegin;
  if (entry->fn[kPre]) handler->preSolveFunc = myCollisionPre;
  if (entry->fn[kPost]) handler->postSolveFunc = myCollisionPost;
  if (entry->fn[kSeparate]) handler->separateFunc = myCollisionSeparate;
}

// The space's handler of `key` does nothing from now on.
void resetHandler(const Key& key) {
  auto* space = const_cast<cpSpace*>(std::get<0>(key));
  setDoNothing(std::get<3>(key) ? cpSpaceAddDefaultCollisionHandler(space)
                                : cpSpaceAddCollisionHandler(space, std::get<1>(key), std::get<2>(key)));
}

// Pairs (owner, function) of the native references an object-API entry holds
// on its this-object (none once that object was collected).
void referencesOf(const Entry& entry, JS::MutableHandleValueVector out) {
  JSObject* owner = entry.owner ? jsb_cstruct_record_object(entry.owner) : nullptr;
  if (!owner) return;
  for (const auto& f : entry.fn) {
    if (f && (!out.append(JS::ObjectValue(*owner)) || !out.append(JS::ObjectValue(*f.get())))) return;
  }
}

void withdraw(JSContext* cx, JS::HandleValueVector refs) {
  JS::RootedValue owner(cx), target(cx);
  for (size_t i = 0; i + 1 < refs.length(); i += 2) {
    owner = refs[i];
    target = refs[i + 1];
    jsb_unregister_native_ref(owner, target);
  }
}

// Unlinks and frees an entry; the space's handler is left as it is.
std::map<Key, std::unique_ptr<Entry>>::iterator unlinkEntry(std::map<Key, std::unique_ptr<Entry>>::iterator it) {
  if (const CStructProxy* owner = it->second->owner) {
    auto range = byOwner().equal_range(owner);
    for (auto o = range.first; o != range.second; ++o) {
      if (o->second == it->first) {
        byOwner().erase(o);
        break;
      }
    }
  }
  return table().erase(it);
}

// Takes `entry` out of the table (its native references, when it has an
// owner, are appended to `refs` for withdrawal).
void removeEntry(const Key& key, JS::MutableHandleValueVector refs) {
  auto it = table().find(key);
  if (it == table().end()) return;
  referencesOf(*it->second, refs);
  unlinkEntry(it);
}

// Installs a new entry under `key`, in place of the one there. With an owner,
// the functions become native references of it, and the replaced entry's are
// withdrawn (after the table is consistent: both run script).
void putEntry(JSContext* cx, const Key& key, std::unique_ptr<Entry> entry, cpCollisionHandler* handler,
              JS::HandleObject owner, const JS::HandleValue* fns) {
  JS::RootedValueVector old(cx);
  removeEntry(key, &old);
  install(handler, entry.get());
  if (entry->owner) byOwner().emplace(entry->owner, key);
  table()[key] = std::move(entry);
  if (owner) {
    JS::RootedValue ownerValue(cx, JS::ObjectValue(*owner));
    for (int i = 0; i < kSlots; ++i) {
      if (fns[i].isObject()) jsb_register_native_ref(ownerValue, fns[i]);
    }
  }
  withdraw(cx, old);
}

// A new entry with its functions and this-object: the object API's entries
// are owned by the record of their this-object, the handle API's hold theirs.
std::unique_ptr<Entry> makeEntry(const JS::HandleValue* fns, JS::HandleObject self, bool objectApi) {
  auto entry = std::make_unique<Entry>();
  takeFunctions(entry.get(), fns);
  entry->objectApi = objectApi;
  if (objectApi && self) {
    entry->owner = jsb_cstruct_proxy_of(self);
  }
  if (!entry->owner) entry->self = self;
  return entry;
}

// Reads both types (both are read before either is looked at).
bool readTypes(JSContext* cx, JS::HandleValue a, JS::HandleValue b, uint32_t* typeA, uint32_t* typeB) {
  int32_t ia = 0, ib = 0;
  bool okA = jsb_read_int32_copy(cx, a, &ia);
  bool okB = jsb_read_int32_copy(cx, b, &ib);
  *typeA = static_cast<uint32_t>(ia);
  *typeB = static_cast<uint32_t>(ib);
  return okA && okB;
}

bool commonAdd(JSContext* cx, const JS::CallArgs& args, unsigned first, JS::HandleObject self, cpSpace* space,
               bool objectApi) {
  const char* fn = "__jsb_cpSpace_addCollisionHandler";
  uint32_t a = 0, b = 0;
  if (!readTypes(cx, args[first], args[first + 1], &a, &b)) return jsb_cp_fail(cx, fn, "Error parsing arguments");
  JS::HandleValue fns[kSlots] = {args[first + 2], args[first + 3], args[first + 4], args[first + 5]};
  auto entry = makeEntry(fns, self, objectApi);
  JS::RootedObject owner(cx, entry->owner ? self.get() : nullptr);
  putEntry(cx, keyOf(space, a, b, false), std::move(entry), cpSpaceAddCollisionHandler(space, a, b), owner, fns);
  return true;
}

bool commonRemove(JSContext* cx, JS::HandleValue va, JS::HandleValue vb, cpSpace* space) {
  uint32_t a = 0, b = 0;
  if (!readTypes(cx, va, vb, &a, &b)) {
    return jsb_cp_fail(cx, "__jsb_cpSpace_removeCollisionHandler", "Error parsing arguments");
  }
  setDoNothing(cpSpaceAddCollisionHandler(space, a, b));
  JS::RootedValueVector refs(cx);
  removeEntry(keyOf(space, a, b, false), &refs);
  withdraw(cx, refs);
  return true;
}

// The space of the handle API's first argument.
cpSpace* handleSpace(JSContext* cx, JS::HandleValue v) {
  int32_t id = 0;
  if (!jsb_read_int32_copy(cx, v, &id)) return nullptr;
  JsbCpKind kind = JsbCpKind::None;
  void* structure = jsb_cp_structure(id, &kind);
  return kind == JsbCpKind::Space ? static_cast<cpSpace*>(structure) : nullptr;
}

}  // namespace

void jsb_cp_trace_handlers(JSTracer* trc) {
  for (auto& item : table()) {
    Entry& e = *item.second;
    if (e.owner) continue;  // kept by its this-object, followed by jsb_cp_sweep_handlers
    for (auto& f : e.fn) JS::TraceEdge(trc, &f, "cp collision handler");
    JS::TraceEdge(trc, &e.self, "cp collision handler this");
  }
}

void jsb_cp_sweep_handlers(JSTracer* trc) {
  for (auto& item : table()) {
    Entry& e = *item.second;
    if (!e.owner) continue;
    for (auto& f : e.fn) {
      if (f.unbarrieredGet()) JS_UpdateWeakPointerAfterGC(trc, &f);
    }
  }
}

void jsb_cp_drop_handlers(cpSpace* space) {
  auto& t = table();
  auto it = t.lower_bound(Key(space, 0, 0, false));
  while (it != t.end() && std::get<0>(it->first) == space) {
    resetHandler(it->first);
    it = unlinkEntry(it);
  }
}

void jsb_cp_drop_handlers_of(const CStructProxy* owner) {
  auto range = byOwner().equal_range(owner);
  if (range.first == range.second) return;
  std::vector<Key> keys;
  for (auto o = range.first; o != range.second; ++o) keys.push_back(o->second);
  for (const Key& key : keys) {
    auto it = table().find(key);
    if (it == table().end()) continue;
    resetHandler(key);
    unlinkEntry(it);
  }
}

void jsb_cp_drop_all_handlers() {
  while (!table().empty()) jsb_cp_drop_handlers(const_cast<cpSpace*>(std::get<0>(table().begin()->first)));
}

size_t jsb_cp_handler_count() { return table().size(); }

bool JSB_cpSpaceAddCollisionHandler(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  const char* fn = "JSB_cpSpaceAddCollisionHandler";
  if (argc != 7) return jsb_cp_fail(cx, fn, "Invalid number of arguments");
  JS::RootedObject self(cx);
  if (!args[0].isNullOrUndefined()) {
    self = JS::ToObject(cx, args[0]);
    if (!self) return false;
  }
  cpSpace* space = handleSpace(cx, args[0]);
  if (!space) return jsb_cp_fail(cx, fn, "Error parsing arguments");
  if (!commonAdd(cx, args, 1, self, space, false)) return false;
  args.rval().setUndefined();
  return true;
}

bool JSB_cpSpaceRemoveCollisionHandler(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  const char* fn = "JSB_cpSpaceRemoveCollisionHandler";
  if (argc != 3) return jsb_cp_fail(cx, fn, "Invalid number of arguments");
  cpSpace* space = handleSpace(cx, args[0]);
  if (!space) return jsb_cp_fail(cx, fn, "Error parsing arguments");
  if (!commonRemove(cx, args[1], args[2], space)) return false;
  args.rval().setUndefined();
  return true;
}

bool JSB_cpSpace_addCollisionHandler(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  const char* fn = "JSB_cpSpace_addCollisionHandler";
  if (argc != 6) return jsb_cp_fail(cx, fn, "Invalid number of arguments");
  auto* space = jsb_gen_cstruct_this<cpSpace>(args, &jsb_cstruct_class_cp_Space);
  if (!space) return jsb_gen_bare_invalid_this(cx, args, JSB_GEN_SITE(fn));
  JS::RootedObject self(cx, &args.thisv().toObject());
  if (!commonAdd(cx, args, 0, self, space, true)) return false;
  args.rval().setUndefined();
  return true;
}

bool JSB_cpSpace_removeCollisionHandler(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  const char* fn = "JSB_cpSpace_removeCollisionHandler";
  if (argc != 2) return jsb_cp_fail(cx, fn, "Invalid number of arguments");
  auto* space = jsb_gen_cstruct_this<cpSpace>(args, &jsb_cstruct_class_cp_Space);
  if (!space) return jsb_gen_bare_invalid_this(cx, args, JSB_GEN_SITE(fn));
  if (!commonRemove(cx, args[0], args[1], space)) return false;
  args.rval().setUndefined();
  return true;
}

bool JSB_cpSpace_setDefaultCollisionHandler(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  const char* fn = "JSB_cpSpace_setDefaultCollisionHandler";
  if (argc != 4) return jsb_cp_fail(cx, fn, "Invalid number of arguments");
  auto* space = jsb_gen_cstruct_this<cpSpace>(args, &jsb_cstruct_class_cp_Space);
  if (!space) return jsb_gen_bare_invalid_this(cx, args, JSB_GEN_SITE(fn));
  JS::HandleValue fns[kSlots] = {args[0], args[1], args[2], args[3]};
  JS::RootedObject self(cx, &args.thisv().toObject());
  auto entry = makeEntry(fns, self, true);
  JS::RootedObject owner(cx, entry->owner ? self.get() : nullptr);
  putEntry(cx, keyOf(space, 0, 0, true), std::move(entry), cpSpaceAddDefaultCollisionHandler(space), owner, fns);
  args.rval().setUndefined();
  return true;
}
