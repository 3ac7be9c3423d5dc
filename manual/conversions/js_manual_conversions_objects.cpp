// The conversion layer: the engine's reference-counted containers (__Array,
// __Dictionary and the boxed values) and C-structure objects.
#include <algorithm>
#include <new>

#include "deprecated/CCArray.h"
#include "deprecated/CCBool.h"
#include "deprecated/CCDictionary.h"
#include "deprecated/CCDouble.h"
#include "deprecated/CCFloat.h"
#include "deprecated/CCInteger.h"
#include "deprecated/CCString.h"
#include "jsb_conversions_internal.h"
#include "jsb_cstruct.h"
#include "jsb_proxy.h"
#include "jsb_report.h"
#include "jsb_templates.h"
#include "jsb_utf8.h"

using namespace jsbconv;
using namespace cocos2d;

namespace {

// --- engine containers to script ---------------------------------------------

// The engine containers being made (a container may hold itself).
using RefPath = std::vector<const Ref*>;

// Declared ahead because arrays and dictionaries nest in each other: both makers call refElement,
// and refElement calls back into them.
JS::Value makeRefArray(JSContext* cx, __Array* array, RefPath& path);
JS::Value makeRefDictionary(JSContext* cx, __Dictionary* dict, RefPath& path);

// Nested containers beyond the depth limit, and containers that hold
// themselves, become null.
bool enterRef(const Ref* container, RefPath& path) {
  // The size is tested before the push, so exactly kJsbMaxContainerDepth containers can be open at
  // once and the next one down becomes null. The same limit keeps the linear search below short. A
  // true return obliges the caller to pop the path when its container is done; after false nothing
  // was pushed.
  if (path.size() >= static_cast<size_t>(kJsbMaxContainerDepth)) return false;
  if (std::find(path.begin(), path.end(), container) != path.end()) return false;
  path.push_back(container);
  return true;
}

// Turns one stored object into a script value. A registered native type is looked up first and
// keeps its identity through a wrapper; the containers and boxed values tested afterwards are
// copied. A type that matches no test becomes undefined, as an empty slot does.
JS::Value refElement(JSContext* cx, Ref* item, RefPath& path) {
  if (!item) return JS::UndefinedValue();
  if (item->isDestroying()) return JS::NullValue();  // never handed to script
  if (NativeTypeRecord* type = jsb_find_type_record<Ref>(item)) {
    JSObject* obj = jsb_find_or_new_retaining_wrapper(cx, item, type);
    if (!obj) return makerFailed(cx);
    return JS::ObjectValue(*obj);
  }
  if (auto* s = dynamic_cast<__String*>(item)) return jsb_make_std_string(cx, s->getString());
  if (auto* d = dynamic_cast<__Dictionary*>(item)) return makeRefDictionary(cx, d, path);
  if (auto* a = dynamic_cast<__Array*>(item)) return makeRefArray(cx, a, path);
  if (auto* n = dynamic_cast<__Double*>(item)) return jsb_make_double(n->getValue());
  if (auto* n = dynamic_cast<__Float*>(item)) return jsb_make_double(n->getValue());
  if (auto* n = dynamic_cast<__Integer*>(item)) return JS::Int32Value(n->getValue());
  if (auto* b = dynamic_cast<__Bool*>(item)) return JS::BooleanValue(b->getValue());
  return JS::UndefinedValue();
}

// A null array gives an empty script array, while null is the answer for a container that enterRef
// refuses. The path holds just the containers now open, so an array stored twice side by side is
// converted twice; it becomes null only inside itself.
JS::Value makeRefArray(JSContext* cx, __Array* array, RefPath& path) {
  if (array && !enterRef(array, path)) return JS::NullValue();
  // The vector keeps finished elements rooted while later ones are made, since making a string,
  // wrapper or nested container can start a garbage collection.
  JS::RootedValueVector elements(cx);
  bool ok = true;
  if (array) {
    // Reserving the full count up front is what allows infallibleAppend in the loop. When it
    // fails, the loop stops before its first element and the path is still popped.
    if (!elements.reserve(static_cast<size_t>(array->count()))) ok = false;
    for (Ref* item : *array) {
      if (!ok) break;
      elements.infallibleAppend(refElement(cx, item, path));
    }
    path.pop_back();
  }
  if (!ok) return makerFailed(cx);
  JSObject* obj = JS::NewArrayObject(cx, elements);
  if (!obj) return makerFailed(cx);
  return JS::ObjectValue(*obj);
}

JS::Value makeRefDictionary(JSContext* cx, __Dictionary* dict, RefPath& path) {
  JS::RootedObject obj(cx, newRecord(cx));
  if (!obj) return JS::NullValue();
  if (!dict) return JS::ObjectValue(*obj);
  if (!enterRef(dict, path)) return JS::NullValue();
  JS::RootedValue value(cx);
  JS::RootedId id(cx);
  for (DictElement* element : dict->elements()) {
    // Only text keys can name a property here, so entries with an integer key or an empty key are
    // left out.
    if (!element->hasStrKey() || element->getStrKey().empty()) continue;
    value = refElement(cx, element->getObject(), path);
    if (!idFromUtf8(cx, element->getStrKey(), &id)) continue;
    // One entry that cannot be defined is dropped and its exception cleared, so the remaining
    // entries still reach the script.
    if (!JS_DefinePropertyById(cx, obj, id, value, JSPROP_ENUMERATE)) JS_ClearPendingException(cx);
  }
  path.pop_back();
  return JS::ObjectValue(*obj);
}

// --- script to engine containers ---------------------------------------------

bool readRefArray(JSContext* cx, ContainerWalk& walk, JS::HandleObject array, __Array** out);
bool readRefDictionary(JSContext* cx, ContainerWalk& walk, JS::HandleObject obj, __Dictionary** out);

// The engine object behind a script object, when it is reference counted.
Ref* boundRef(JSObject* obj) {
  // Null has two causes: the object has no proxy record, or the record's native is not reference
  // counted. refOfElement must tell them apart and so looks for the record itself first.
  ProxyRecord* record = jsb_find_proxy_by_jsobject(obj);
  return record ? record->ref() : nullptr;
}

// One element: the object to store, or null to skip. False on a hard failure.
bool refOfElement(JSContext* cx, ContainerWalk& walk, JS::HandleValue v, Ref** out) {
  *out = nullptr;
  if (v.isObject()) {
    JS::RootedObject obj(cx, &v.toObject());
    // This test has to come before the array and dictionary cases, or a bound native would be
    // enumerated as if it were a plain dictionary.
    if (jsb_find_proxy_by_jsobject(obj)) {
      *out = boundRef(obj);  // a native that is no Ref cannot be held: skipped
      return true;
    }
    bool array = false;
    if (!JS::IsArrayObject(cx, obj, &array)) return false;
    // enter and leave bracket the nested read; leave also runs when that read fails, so the walk
    // stays balanced on both outcomes.
    if (!walk.enter(cx, obj)) return false;
    bool ok;
    if (array) {
      __Array* nested = nullptr;
      ok = readRefArray(cx, walk, obj, &nested);
      *out = nested;
    } else {
      __Dictionary* nested = nullptr;
      ok = readRefDictionary(cx, walk, obj, &nested);
      *out = nested;
    }
    walk.leave();
    return ok;
  }
  if (v.isString()) {
    // The length is passed on explicitly, so the copy does not depend on finding a terminating
    // zero. Values outside these cases, such as null and undefined, leave the output null and are
    // skipped by the caller.
    JSUtf8Holder holder(v, cx);
    *out = __String::create(std::string(holder.text(), holder.length()));
  } else if (v.isNumber()) {
    *out = __Double::create(v.toNumber());
  } else if (v.isBoolean()) {
    *out = __Bool::create(v.toBoolean());
  }
  return true;
}

// Positions are not kept, because skipped elements close up: [1, null, {}, 2] gives two __Double
// objects, as null has no counterpart and an empty object reads as a null dictionary. The output
// is written only on success.
bool readRefArray(JSContext* cx, ContainerWalk& walk, JS::HandleObject array, __Array** out) {
  uint32_t length = 0;
  if (!JS::GetArrayLength(cx, array, &length)) return false;
  std::vector<uint32_t> indices;
  // For a sparse array just the listed indices are visited, so a huge length with few entries does
  // not cost a loop over its holes.
  bool sparse = sparseIndices(cx, array, length, &indices);
  uint32_t count = sparse ? static_cast<uint32_t>(indices.size()) : length;
  // The capacity is a starting size capped at kSparseLengthFloor, so a large length alone cannot
  // force a large allocation; addObject grows the array as needed.
  __Array* result = __Array::createWithCapacity(std::min(count, kSparseLengthFloor));
  if (!result) return false;
  JS::RootedValue element(cx);
  for (uint32_t n = 0; n < count; ++n) {
    if (!walk.visit(cx)) return false;
    if (!JS_GetElement(cx, array, sparse ? indices[n] : n, &element)) return false;
    Ref* item;
    if (!refOfElement(cx, walk, element, &item)) return false;
    if (item) result->addObject(item);
  }
  *out = result;
  return true;
}

bool readRefDictionary(JSContext* cx, ContainerWalk& walk, JS::HandleObject obj, __Dictionary** out) {
  JS::Rooted<JS::IdVector> ids(cx, JS::IdVector(cx));
  if (!JS_Enumerate(cx, obj, &ids)) return false;
  __Dictionary* dict = nullptr;
  JS::RootedId id(cx);
  JS::RootedValue value(cx);
  for (size_t i = 0; i < ids.length(); ++i) {
    if (!walk.visit(cx)) return false;
    id = ids[i];
    if (id.isSymbol()) continue;
    // The dictionary is created at the first key that is not a symbol. An object without such keys
    // therefore succeeds with null, whereas {a: null} gives an empty dictionary: the key creates
    // it and the value is then skipped.
    if (!dict) {
      dict = __Dictionary::create();
      if (!dict) return false;
    }
    if (!JS_GetPropertyById(cx, obj, id, &value)) return false;
    Ref* item;
    if (!refOfElement(cx, walk, value, &item)) return false;
    if (!item) continue;
    std::string key;
    jsb_property_key(cx, id, &key);
    dict->setObject(item, key);
  }
  *out = dict;
  return true;
}

// Runs a reader and turns a failed C++ allocation into the engine's out-of-memory error, because a
// C++ exception must not travel up through the script engine's frames.
template <class F>
bool guardedObjectRead(JSContext* cx, F read) {
  try {
    return read();
  } catch (const std::bad_alloc&) {
    JS_ReportOutOfMemory(cx);
    return false;
  }
}

}  // namespace

JS::Value jsb_make_ref_array(JSContext* cx, __Array* array) {
  try {
    // Each outermost call starts with an empty path, so an exception thrown halfway leaves no
    // stale entries for the next conversion.
    RefPath path;
    return makeRefArray(cx, array, path);
  } catch (const std::bad_alloc&) {
    return makerFailed(cx);
  }
}

JS::Value jsb_make_ref_dictionary(JSContext* cx, __Dictionary* dict) {
  try {
    RefPath path;
    return makeRefDictionary(cx, dict, path);
  } catch (const std::bad_alloc&) {
    return makerFailed(cx);
  }
}

bool jsb_read_ref_array(JSContext* cx, JS::HandleValue v, __Array** out) {
  if (!v.isObject()) return false;
  bool array = false;
  if (!JS::IsArrayObject(cx, v, &array) || !array) return false;
  JS::RootedObject obj(cx, &v.toObject());
  return guardedObjectRead(cx, [&] {
    ContainerWalk walk(cx);
    // The outermost container is entered like a nested one, so the walk knows about it when an
    // element leads back to it. No leave is needed, as the walk ends with this lambda.
    if (!walk.enter(cx, obj)) return false;
    return readRefArray(cx, walk, obj, out);
  });
}

bool jsb_read_ref_dictionary(JSContext* cx, JS::HandleValue v, __Dictionary** out) {
  // Null and undefined count as no dictionary and succeed; other values that are not objects fail.
  // An array is not refused here, and its indices are then read as keys.
  if (v.isNullOrUndefined()) {
    *out = nullptr;
    return true;
  }
  if (!v.isObject()) return false;
  JS::RootedObject obj(cx, &v.toObject());
  return guardedObjectRead(cx, [&] {
    ContainerWalk walk(cx);
    if (!walk.enter(cx, obj)) return false;
    return readRefDictionary(cx, walk, obj, out);
  });
}

// Packs a call's arguments into one flat array. Unlike refOfElement it boxes numbers as __Integer,
// and it leaves out booleans, null, plain objects and script arrays, so the result can be shorter
// than argc.
bool jsb_read_args_ref_array(JSContext* cx, const JS::Value* argv, unsigned argc, __Array** out) {
  return guardedObjectRead(cx, [&] {
    __Array* result = __Array::createWithCapacity(argc);
    if (!result) return false;
    for (unsigned i = 0; i < argc; ++i) {
      const JS::Value& v = argv[i];
      if (v.isNumber()) {
        int32_t n = v.isInt32() ? v.toInt32() : jsb_truncate_to_int32(v.toDouble());
        result->addObject(__Integer::create(n));
      } else if (v.isString()) {
        JS::RootedValue str(cx, v);
        JSUtf8Holder holder(str, cx);
        result->addObject(__String::create(std::string(holder.text(), holder.length())));
      } else if (v.isObject()) {
        if (Ref* native = boundRef(&v.toObject())) result->addObject(native);
      }
    }
    *out = result;
    return true;
  });
}

// ===========================================================================
// C-structure objects.

JS::Value jsb_make_c_object(JSContext* cx, void* handle, JS::HandleObject proto, const JSClass* clasp) {
  // One handle keeps one script object, so script comparisons by identity hold. When an object
  // exists already, proto and clasp are not used.
  if (JSObject* existing = jsb_object_for_handle(handle)) return JS::ObjectValue(*existing);
  JS::RootedObject obj(cx, JS_NewObjectWithGivenProto(cx, clasp, proto));
  if (!obj) return makerFailed(cx);
  // The proxy is attached before the object is registered, so a later lookup by handle finds an
  // object that already carries its record.
  jsb_attach_cstruct_proxy(cx, obj, handle, JSB_CSTRUCT_REFERENCE);
  jsb_register_handle_object(cx, obj, handle);
  return JS::ObjectValue(*obj);
}

namespace {

}  // namespace

bool jsval_to_c_class(JSContext* cx, JS::HandleValue v, void** out, CStructProxy** record) {
  JS::RootedObject obj(cx);
  // JS_ValueToObject succeeds with a null object for null and undefined, hence the second test.
  // Other primitives get a wrapper object and are left to the checks below, which fail without a
  // report.
  if (!JS_ValueToObject(cx, v, &obj) || !obj) {
    JSB_CONV_REPORT(cx, "jsval_to_c_class", "Error converting jsval to object");
    return false;
  }
  if (!jsb_may_carry_cstruct(obj)) return false;
  CStructProxy* proxy = jsb_cstruct_proxy_of(obj);
  if (!proxy) return false;
  *out = proxy->handle;
  // The record is optional, and both outputs stay untouched on failure.
  if (record) *record = proxy;
  return true;
}
