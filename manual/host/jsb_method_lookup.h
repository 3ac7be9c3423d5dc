// A property read many times on many objects of few shapes (the "update" of
// every running action, each frame), without walking the prototype chain
// each time.
//
// For an object's shape, the lookup remembers the prototypes up to the one
// that holds the property (or to the chain's end) with their shapes. While the
// object's shape, those shapes and the collection count are unchanged, no
// property was added to, removed from or redefined on any of them and no
// prototype was swapped, so the holder is the same: only its value is read
// again (a value replaced by assignment keeps the shape), from its slot when
// that is known. A property of the object itself is read from the slot that
// objects of its shape keep it in, when that is known. Chains through
// proxies or objects that resolve properties lazily, accessors and chains
// deeper than a few prototypes are read the ordinary way.
#pragma once

#include <jsapi.h>
#include <js/shadow/Object.h>

#include <cstddef>
#include <cstdint>

// Changes with every collection (each nursery collection, each slice of a
// major one) and every attach and detach of the object model: addresses of
// objects and shapes read while it stays the same still name the same things
// (jsb_proxy.cpp).
extern uint64_t jsb_collection_counter;
inline uint64_t jsb_collection_count() { return jsb_collection_counter; }

class JsbMethodLookup {
 public:
  // obj[key], as JS_GetPropertyById reads it. False with an exception pending
  // when the read failed.
  bool get(JSContext* cx, JS::HandleObject obj, JS::HandleId key, JS::MutableHandleValue out);
  // obj[key] from what is remembered for obj's shape alone: true with `out`
  // set when that answers; false when it must be read (by get). Runs
  // nothing, so it needs no realm and cannot collect.
  inline bool peek(JSObject* obj, JS::Value* out) const;

 private:
  static constexpr int kDepth = 8;
  static constexpr size_t kEntries = 64;
  struct Entry {
    const void* shape = nullptr;  // the object's shape; null: unused
    uint64_t collections = 0;
    bool own = false;              // the object itself holds the property (`slot`: where)
    JSObject* holder = nullptr;    // the prototype holding it; null: none does
    // The holder's value when remembered and the slot it is kept in (none
    // when the slot could not be told for sure): while the shapes hold, a
    // value replaced by assignment is in that same slot.
    JSObject* value = nullptr;
    uint32_t slot = UINT32_MAX;
    int depth = 0;
    JSObject* chain[kDepth] = {};
    const void* shapes[kDepth] = {};
  };
  bool remember(JSContext* cx, JS::HandleObject obj, JS::HandleId key, Entry& entry);

  static const void* shapeOf(JSObject* obj) { return reinterpret_cast<const JS::shadow::Object*>(obj)->shape; }
  static const JS::Value& slotOf(JSObject* obj, uint32_t slot) {
    return reinterpret_cast<const JS::shadow::Object*>(obj)->slotRef(slot);
  }
  static size_t entryOf(const void* shape) {
    auto bits = reinterpret_cast<uintptr_t>(shape);
    return ((bits >> 3) ^ (bits >> 11)) & (kEntries - 1);
  }

  Entry _entries[kEntries];
};

// Inline: every running action and every input handler asks it.
bool JsbMethodLookup::peek(JSObject* obj, JS::Value* out) const {
  const void* shape = shapeOf(obj);
  const Entry& entry = _entries[entryOf(shape)];
  if (entry.shape != shape || entry.collections != jsb_collection_count()) return false;
  for (int i = 0; i < entry.depth; ++i)
    if (shapeOf(entry.chain[i]) != entry.shapes[i]) return false;
  if (entry.own) {
    // Objects of one shape keep the property in the same slot.
    if (entry.slot == UINT32_MAX) return false;
    *out = slotOf(obj, entry.slot);
    return true;
  }
  if (!entry.holder) {
    out->setUndefined();
    return true;
  }
  if (entry.slot == UINT32_MAX) return false;
  const JS::Value& now = slotOf(entry.holder, entry.slot);
  if (!now.isObject() || &now.toObject() != entry.value) return false;
  out->setObject(*entry.value);
  return true;
}
