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

#include <cstddef>
#include <cstdint>

// Changes with every collection (each nursery collection, each slice of a
// major one) and every attach and detach of the object model: addresses of
// objects and shapes read while it stays the same still name the same things
// (jsb_proxy.cpp).
uint64_t jsb_collection_count();

class JsbMethodLookup {
 public:
  // obj[key], as JS_GetPropertyById reads it. False with an exception pending
  // when the read failed.
  bool get(JSContext* cx, JS::HandleObject obj, JS::HandleId key, JS::MutableHandleValue out);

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

  Entry _entries[kEntries];
};
