#include "jsb_method_lookup.h"

#include <js/Array.h>
#include <js/Proxy.h>
#include <jsfriendapi.h>
#include <js/shadow/Object.h>

#include "jsb_proxy.h"

namespace {

// Objects whose properties are all in their shape: no proxy, no lazily
// resolved properties (the bound classes resolve only their hook).
bool plainChainLink(JSObject* obj) {
  if (js::IsProxy(obj)) return false;
  const JSClass* cls = JS::GetClass(obj);
  return !cls->getResolve() || (cls->flags & JSB_BOUND_CLASS_FLAG);
}

// The slot of holder[key], whose value is `value`, when it can be told for
// sure: no other own property of the holder has that value, and the value is
// found among the slots every one of its named properties occupies (after
// the class's reserved slots). UINT32_MAX when not. False on a failure.
bool findSlot(JSContext* cx, JS::HandleObject holder, JS::HandleId key, JSObject* value, uint32_t* slot) {
  *slot = UINT32_MAX;
  bool isArray = false;
  if (!JS::IsArrayObject(cx, holder, &isArray)) return false;
  if (isArray) return true;
  JS::RootedIdVector ids(cx);
  if (!js::GetPropertyKeys(cx, holder, JSITER_OWNONLY | JSITER_HIDDEN | JSITER_SYMBOLS, &ids)) return false;
  JS::Rooted<mozilla::Maybe<JS::PropertyDescriptor>> desc(cx);
  uint32_t named = 0;
  for (size_t i = 0; i < ids.length(); ++i) {
    if (ids[i].isInt()) continue;  // elements are not kept in slots
    ++named;
    if (ids[i] == key) continue;
    if (!JS_GetOwnPropertyDescriptorById(cx, holder, ids[i], &desc)) return false;
    if (desc.isNothing()) continue;
    if (desc->hasValue() && desc->value().isObject() && &desc->value().toObject() == value) return true;
    if (desc->hasGetter() && desc->getter() == value) return true;
    if (desc->hasSetter() && desc->setter() == value) return true;
  }
  const uint32_t reserved = JSCLASS_RESERVED_SLOTS(JS::GetClass(holder));
  const auto* shadow = reinterpret_cast<const JS::shadow::Object*>(holder.get());
  for (uint32_t i = reserved; i < reserved + named; ++i) {
    const JS::Value& v = shadow->slotRef(i);
    if (v.isObject() && &v.toObject() == value) {
      *slot = i;
      break;
    }
  }
  return true;
}

}  // namespace

bool JsbMethodLookup::get(JSContext* cx, JS::HandleObject obj, JS::HandleId key, JS::MutableHandleValue out) {
  JS::Value found;
  if (peek(obj, &found)) {
    out.set(found);
    return true;
  }
  const void* shape = shapeOf(obj);
  Entry& entry = _entries[entryOf(shape)];
  if (entry.shape == shape && entry.collections == jsb_collection_count()) {
    bool same = true;
    for (int i = 0; i < entry.depth && same; ++i) same = shapeOf(entry.chain[i]) == entry.shapes[i];
    if (same) {
      // Remembered, but the value is read: the holder (or the object) the
      // ordinary way.
      if (entry.own) return JS_GetPropertyById(cx, obj, key, out);
      JS::RootedObject holder(cx, entry.holder);
      return JS_GetPropertyById(cx, holder, key, out);
    }
  }
  entry.shape = nullptr;
  if (!remember(cx, obj, key, entry)) return false;
  return JS_GetPropertyById(cx, obj, key, out);
}

// Fills `entry` for obj's shape when its chain can be remembered; leaves it
// unused when not. False only on a failure.
bool JsbMethodLookup::remember(JSContext* cx, JS::HandleObject obj, JS::HandleId key, Entry& entry) {
  const uint64_t collections = jsb_collection_count();
  if (!plainChainLink(obj)) return true;
  bool has = false;
  if (!JS_HasOwnPropertyById(cx, obj, key, &has)) return false;
  Entry found;
  found.own = has;
  JS::RootedObject link(cx, obj);
  JS::RootedObject proto(cx);
  JS::Rooted<mozilla::Maybe<JS::PropertyDescriptor>> desc(cx);
  if (found.own) {
    if (!JS_GetOwnPropertyDescriptorById(cx, obj, key, &desc)) return false;
    if (desc.isSome() && desc->isDataDescriptor() && desc->value().isObject() &&
        !findSlot(cx, obj, key, &desc->value().toObject(), &found.slot))
      return false;
  }
  while (!found.own) {
    if (!JS_GetPrototype(cx, link, &proto)) return false;
    if (!proto) break;
    if (found.depth == kDepth || !plainChainLink(proto)) return true;
    found.chain[found.depth] = proto;
    found.shapes[found.depth] = shapeOf(proto);
    ++found.depth;
    if (!JS_GetOwnPropertyDescriptorById(cx, proto, key, &desc)) return false;
    if (desc.isSome()) {
      if (!desc->isDataDescriptor()) return true;  // a getter answers anew each time
      found.holder = proto;
      if (desc->value().isObject()) {
        found.value = &desc->value().toObject();
        if (!findSlot(cx, proto, key, found.value, &found.slot)) return false;
      }
      break;
    }
    link = proto;
  }
  // Nothing above may have collected; if something did, the addresses are
  // not kept.
  if (jsb_collection_count() != collections) return true;
  found.shape = shapeOf(obj);
  found.collections = collections;
  entry = found;
  return true;
}
