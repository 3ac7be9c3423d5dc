// The conversion layer: typed arrays and the records of single modules.
#include <js/experimental/TypedData.h>

#include <js/ArrayBuffer.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "base/CCRef.h"
#include "renderer/CCGLProgram.h"
#include "jsb_conversions_internal.h"
#include "jsb_report.h"

using namespace jsbconv;
using namespace cocos2d;

// ===========================================================================
// Typed arrays.

namespace {

// Storage for the numbers of a plain array handed out as typed data; it lives
// until the autorelease pool is drained (after the calling native returned).
class SequenceStorage : public Ref {
 public:
  // Its data() pointer is what the caller of JSB_jsval_typedarray_to_dataptr receives, so the
  // vector must not grow or shrink once that pointer is out.
  std::vector<uint32_t> words;  // 32-bit elements (int32, uint32 or float bits)
};

// Each converted number occupies one uint32_t word, so a plain array can only stand in for element
// types that are exactly 32 bits wide.
bool isSequenceType(js::Scalar::Type t) {
  return t == js::Scalar::Int32 || t == js::Scalar::Uint32 || t == js::Scalar::Float32;
}

// Types outside this list, such as Float64 and Uint8Clamped, are refused even when the array's own
// type equals the expected one.
bool isServedType(js::Scalar::Type t) {
  switch (t) {
    case js::Scalar::Int8:
    case js::Scalar::Uint8:
    case js::Scalar::Int16:
    case js::Scalar::Uint16:
    case js::Scalar::Int32:
    case js::Scalar::Uint32:
    case js::Scalar::Float32: return true;
    default: return false;
  }
}

// The object of a value; logged report when there is none.
bool objectOf(JSContext* cx, JS::HandleValue v, JS::MutableHandleObject obj, const char* function) {
  // null and undefined convert successfully to a null object, hence the second test. Other
  // primitives are boxed: the number 5 passes here as a Number object and is turned away later,
  // when the caller checks the kind of object.
  if (!JS_ValueToObject(cx, v, obj) || !obj) {
    JSB_CONV_REPORT(cx, function, "Error converting value to object");
    return false;
  }
  return true;
}

// A plain array's numbers converted to 32-bit elements of type `t`.
bool convertSequence(JSContext* cx, JS::HandleObject array, js::Scalar::Type t, std::vector<uint32_t>* out) {
  // The length is read once and bounds the whole loop, even if script run by an element changes
  // the array meanwhile. On failure `out` may be partly filled, and the callers then drop it.
  uint32_t length = 0;
  if (!JS::GetArrayLength(cx, array, &length)) return false;
  // Script can set an array's length without storing any elements, so the limit has to be tested
  // before the resize allocates that many words.
  if (length > kJsbMaxSequenceLength) {
    JS_ReportErrorUTF8(cx, "sequence has more than %u elements", kJsbMaxSequenceLength);
    return false;
  }
  // A C++ exception must not unwind through the engine's frames, so a failed allocation is turned
  // into a script out-of-memory error here.
  try {
    out->resize(length);
  } catch (const std::bad_alloc&) {
    JS_ReportOutOfMemory(cx);
    return false;
  }
  JS::RootedValue element(cx);
  for (uint32_t i = 0; i < length; ++i) {
    double d;
    // Both calls can run script, a getter in the first and a valueOf in the second, and can
    // therefore collect garbage. That is why the element is rooted and the results go to memory
    // outside the engine's heap. A hole reads as undefined, which ToNumber makes NaN.
    if (!JS_GetElement(cx, array, i, &element) || !fetchNumber(cx, element, &d)) return false;
    uint32_t word;
    // The word carries the float's bit pattern, not its integer value: 1.5 is stored as
    // 0x3FC00000. memcpy copies the bits without breaking the aliasing rules.
    if (t == js::Scalar::Float32) {
      float f = static_cast<float>(d);
      std::memcpy(&word, &f, sizeof word);
    } else if (t == js::Scalar::Int32) {
      // The cast to unsigned keeps the bits, so -1 is stored as 0xFFFFFFFF and reads back as -1
      // through an int32 pointer.
      word = static_cast<uint32_t>(jsb_truncate_to_int32(d));
    } else {
      word = jsb_truncate_to_uint32(d);
    }
    (*out)[i] = word;
  }
  return true;
}

// The checks of JSB_jsval_typedarray_to_dataptr: on success either `typed` is
// a typed array of the expected type, or `sequence` holds a plain array's
// converted numbers.
bool resolveTyped(JSContext* cx, JS::HandleValue v, js::Scalar::Type expected, JS::MutableHandleObject typed,
                  std::vector<uint32_t>* sequence, bool* isSequence) {
  static const char* const kFunction = "JSB_jsval_typedarray_to_dataptr";
  JS::RootedObject obj(cx);
  if (!objectOf(cx, v, &obj, kFunction)) return false;
  *isSequence = false;
  if (JS_IsTypedArrayObject(obj)) {
    // The match is exact and nothing is converted: an Int32Array is refused where Uint32 is
    // expected, although a plain array of the same numbers would be accepted.
    if (JS_GetArrayBufferViewType(obj) != expected) {
      JSB_CONV_REPORT(cx, kFunction, "TypedArray type different than expected type");
      return false;
    }
    if (!isServedType(expected)) {
      JSB_CONV_REPORT(cx, kFunction, "Unsupported typedarray type");
      return false;
    }
    typed.set(obj);
    return true;
  }
  bool array = false;
  // A false return means the engine itself failed. An object that simply is no array comes back as
  // true with `array` false and reaches the report at the end.
  if (!JS::IsArrayObject(cx, obj, &array)) return false;
  if (array) {
    // convertSequence writes only 32-bit words, so a plain array cannot serve an expected 8-bit or
    // 16-bit type; the script has to pass a real typed array for those.
    if (!isSequenceType(expected)) {
      JSB_CONV_REPORT(cx, kFunction, "Unsupported typedarray type");
      return false;
    }
    if (!convertSequence(cx, obj, expected, sequence)) return false;
    *isSequence = true;
    return true;
  }
  JSB_CONV_REPORT(cx, kFunction, "Object shall be a TypedArray or Sequence");
  return false;
}

// Looser than resolveTyped in one way and stricter in another: a view of any element type passes,
// a DataView included, but a plain array does not.
bool resolveView(JSContext* cx, JS::HandleValue v, JS::MutableHandleObject view) {
  static const char* const kFunction = "JSB_get_arraybufferview_dataptr";
  if (!objectOf(cx, v, view, kFunction)) return false;
  if (!JS_IsArrayBufferViewObject(view)) {
    JSB_CONV_REPORT(cx, kFunction, "Not an ArrayBufferView object");
    return false;
  }
  return true;
}

// Saturates instead of wrapping: a size of 4294967296 gives 4294967295, where a bare cast would
// give 0.
uint32_t clampCount(size_t n) { return n > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(n); }

}  // namespace

// `count` is in bytes, whatever the element type. The pointer leads into the view's own memory,
// and the no-GC guard ends on return, so the caller has to use it before anything that may collect
// garbage or run script: a small typed array can keep its bytes inside the object, which the
// collector may move.
bool JSB_get_arraybufferview_dataptr(JSContext* cx, JS::HandleValue v, uint32_t* count, GLvoid** data) {
  JS::RootedObject view(cx);
  if (!resolveView(cx, v, &view)) return false;
  // Taken only after resolveView, since converting and reporting may allocate in the engine, which
  // the guard forbids.
  JS::AutoCheckCannotGC nogc;
  bool shared = false;
  *data = JS_GetArrayBufferViewData(view, &shared, nogc);
  *count = clampCount(JS_GetArrayBufferViewByteLength(view));
  return true;
}

// `count` is in elements here: a Float32Array of 3 gives 3, where JSB_get_arraybufferview_dataptr
// gives 12. For a typed array the pointer leads into the script's own memory, so writes are
// visible to script; for a plain array it leads to a converted copy, and writes never reach the
// array.
bool JSB_jsval_typedarray_to_dataptr(JSContext* cx, JS::HandleValue v, uint32_t* count, GLvoid** data,
                                     js::Scalar::Type expected) {
  JS::RootedObject typed(cx);
  std::vector<uint32_t> sequence;
  bool isSequence = false;
  if (!resolveTyped(cx, v, expected, &typed, &sequence, &isSequence)) return false;
  if (isSequence) {
    SequenceStorage* storage = new (std::nothrow) SequenceStorage();
    if (!storage) {
      JS_ReportOutOfMemory(cx);
      return false;
    }
    // A new Ref starts with one reference. autorelease hands that reference to the pool, so
    // neither this function nor the caller has to release the storage.
    storage->autorelease();
    // The swap takes over the vector's memory without copying or allocating, so nothing can fail
    // from here on. An empty array gives a count of 0, and its pointer may be null.
    storage->words.swap(sequence);
    *count = clampCount(storage->words.size());
    *data = storage->words.data();
    return true;
  }
  JS::AutoCheckCannotGC nogc;
  bool shared = false;
  *count = clampCount(JS_GetTypedArrayLength(typed));
  *data = JS_GetArrayBufferViewData(typed, &shared, nogc);
  return true;
}

// `use` runs exactly once on success and not at all when false is returned. It must not keep the
// pointer after it returns.
bool jsb_with_arraybufferview_data(JSContext* cx, JS::HandleValue v,
                                   const std::function<void(uint32_t byteCount, void* data)>& use) {
  JS::RootedObject view(cx);
  if (!resolveView(cx, v, &view)) return false;
  // The guard spans the call to `use`, so the callback must not do anything that can collect
  // garbage or run script while it holds the pointer.
  JS::AutoCheckCannotGC nogc;
  bool shared = false;
  void* data = JS_GetArrayBufferViewData(view, &shared, nogc);
  use(clampCount(JS_GetArrayBufferViewByteLength(view)), data);
  return true;
}

// The callback form of JSB_jsval_typedarray_to_dataptr, with the same checks and a count in
// elements. The data is valid only during `use`.
bool jsb_with_typedarray_data(JSContext* cx, JS::HandleValue v, js::Scalar::Type expected,
                              const std::function<void(uint32_t count, void* data)>& use) {
  JS::RootedObject typed(cx);
  std::vector<uint32_t> sequence;
  bool isSequence = false;
  if (!resolveTyped(cx, v, expected, &typed, &sequence, &isSequence)) return false;
  if (isSequence) {
    // These words belong to the local vector and not to the engine's heap, so no guard is needed
    // and no autoreleased storage either; they are freed on return.
    use(clampCount(sequence.size()), sequence.data());
    return true;
  }
  JS::AutoCheckCannotGC nogc;
  bool shared = false;
  void* data = JS_GetArrayBufferViewData(typed, &shared, nogc);
  use(clampCount(JS_GetTypedArrayLength(typed)), data);
  return true;
}

// ===========================================================================
// Module record makers.

JS::Value jsb_make_mesh_vertex_attrib(JSContext* cx, const MeshVertexAttrib& a) {
  JS::RootedObject obj(cx, newRecord(cx));
  // newRecord leaves no exception pending, so null can be returned directly. A failed define may
  // leave one, which is why that path goes through makerFailed.
  if (!obj) return JS::NullValue();
  if (!defineInt32(cx, obj, "size", a.size) || !defineUint32(cx, obj, "type", a.type) ||
      !defineInt32(cx, obj, "vertexAttrib", a.vertexAttrib) ||
      !defineInt32(cx, obj, "attribSizeBytes", a.attribSizeBytes))
    return makerFailed(cx);
  return JS::ObjectValue(*obj);
}

JS::Value jsb_make_uniform(JSContext* cx, const Uniform& u) {
  // Rooted because creating the record below can trigger a collection, which could otherwise free
  // or move the new string.
  JS::RootedValue name(cx, jsb_make_std_string(cx, u.name));
  JS::RootedObject obj(cx, newRecord(cx));
  if (!obj) return JS::NullValue();
  if (!defineInt32(cx, obj, "location", u.location) || !defineInt32(cx, obj, "size", u.size) ||
      !defineUint32(cx, obj, "type", u.type) || !defineValue(cx, obj, "name", name))
    return makerFailed(cx);
  return JS::ObjectValue(*obj);
}

JS::Value jsb_make_vertex_attrib(JSContext* cx, const VertexAttrib& a) {
  JS::RootedValue name(cx, jsb_make_std_string(cx, a.name));
  JS::RootedObject obj(cx, newRecord(cx));
  if (!obj) return JS::NullValue();
  if (!defineUint32(cx, obj, "index", a.index) || !defineInt32(cx, obj, "size", a.size) ||
      !defineUint32(cx, obj, "type", a.type) || !defineValue(cx, obj, "name", name))
    return makerFailed(cx);
  return JS::ObjectValue(*obj);
}

JS::Value jsb_make_resource_data(JSContext* cx, const ResourceData& r) {
  JS::RootedObject obj(cx, newRecord(cx));
  if (!obj) return JS::NullValue();
  JS::RootedValue file(cx, jsb_make_std_string(cx, r.file));
  JS::RootedValue plist(cx, jsb_make_std_string(cx, r.plist));
  if (!defineInt32(cx, obj, "type", r.type) || !defineValue(cx, obj, "file", file) ||
      !defineValue(cx, obj, "plist", plist))
    return makerFailed(cx);
  return JS::ObjectValue(*obj);
}

JS::Value jsb_make_off_mesh_link_data(JSContext* cx, const OffMeshLinkData& d) {
  // Each position becomes an object of its own, and both stay rooted while the second one and the
  // record are allocated.
  JS::RootedValue start(cx, jsb_make_vec3(cx, d.startPosition));
  JS::RootedValue end(cx, jsb_make_vec3(cx, d.endPosition));
  JS::RootedObject obj(cx, newRecord(cx));
  if (!obj) return JS::NullValue();
  if (!defineValue(cx, obj, "startPosition", start) || !defineValue(cx, obj, "endPosition", end))
    return makerFailed(cx);
  return JS::ObjectValue(*obj);
}

JS::Value jsb_make_animation_info(JSContext* cx, const cocostudio::timeline::AnimationInfo& info) {
  JS::RootedValue name(cx, jsb_make_std_string(cx, info.name));
  JS::RootedObject obj(cx, newRecord(cx));
  if (!obj) return JS::NullValue();
  // These are the same three property names that jsb_read_animation_info asks for, so the two
  // lists must change together.
  if (!defineValue(cx, obj, "name", name) || !defineInt32(cx, obj, "startIndex", info.startIndex) ||
      !defineInt32(cx, obj, "endIndex", info.endIndex))
    return makerFailed(cx);
  return JS::ObjectValue(*obj);
}

// ===========================================================================
// Module record readers.

bool jsb_read_nav_mesh_agent_param(JSContext* cx, JS::HandleValue v, NavMeshAgentParam* out) {
  // The position in this list is the index into `d` below. A field added or moved here needs the
  // array size, the count and the assignments changed with it.
  static const char* const names[] = {"radius",
                                      "height",
                                      "maxAcceleration",
                                      "maxSpeed",
                                      "collisionQueryRange",
                                      "pathOptimizationRange",
                                      "separationWeight",
                                      "updateFlags",
                                      "obstacleAvoidanceType",
                                      "queryFilterType"};
  double d[10];
  if (!readRecordNumbers(cx, v, names, 10, d)) return false;
  // Keeps the low 8 bits: 256 becomes 0, 300 becomes 44 and -1 becomes 255. Going through int32
  // first matters because casting a double outside the range of unsigned char directly is
  // undefined.
  auto byte = [](double x) {
    return static_cast<unsigned char>(static_cast<uint32_t>(jsb_truncate_to_int32(x)) & 0xFF);
  };
  // Nothing is stored until all ten numbers have been read, so a failed read leaves `out` as it
  // was.
  out->radius = static_cast<float>(d[0]);
  out->height = static_cast<float>(d[1]);
  out->maxAcceleration = static_cast<float>(d[2]);
  out->maxSpeed = static_cast<float>(d[3]);
  out->collisionQueryRange = static_cast<float>(d[4]);
  out->pathOptimizationRange = static_cast<float>(d[5]);
  out->separationWeight = static_cast<float>(d[6]);
  out->updateFlags = byte(d[7]);
  out->obstacleAvoidanceType = byte(d[8]);
  out->queryFilterType = byte(d[9]);
  return true;
}

bool jsb_read_animation_info(JSContext* cx, JS::HandleValue v, cocostudio::timeline::AnimationInfo* out) {
  static const char* const names[] = {"name", "startIndex", "endIndex"};
  JS::RootedValueVector values(cx);
  if (!fetchRecordValues(cx, v, names, 3, &values)) return false;
  double start, end;
  // All three properties are already fetched. The conversions run the two indices first and the
  // name last, an order script can observe through valueOf and toString.
  if (!fetchNumber(cx, values[1], &start) || !fetchNumber(cx, values[2], &end)) return false;
  std::string name;
  if (!jsb_read_std_string(cx, values[0], &name)) return false;
  // A NaN index, which is what undefined converts to, fails the read without raising a script
  // error.
  if (std::isnan(start) || std::isnan(end)) return false;
  out->name = std::move(name);
  out->startIndex = jsb_truncate_to_int32(start);
  out->endIndex = jsb_truncate_to_int32(end);
  return true;
}

bool jsb_read_resource_data(JSContext* cx, JS::HandleValue v, ResourceData* out) {
  // The file comes from "name" (the maker writes it under "file").
  static const char* const names[] = {"type", "name", "plist"};
  JS::RootedValueVector values(cx);
  if (!fetchRecordValues(cx, v, names, 3, &values)) return false;
  double type;
  if (!fetchNumber(cx, values[0], &type)) return false;
  // Both strings are converted into locals and moved at the end, so `out` never holds a mix of old
  // and new fields.
  std::string file, plist;
  if (!jsb_read_std_string(cx, values[1], &file) || !jsb_read_std_string(cx, values[2], &plist)) return false;
  out->type = jsb_truncate_to_int32(type);
  out->file = std::move(file);
  out->plist = std::move(plist);
  return true;
}

// The script side names the coordinates x and y; they land in u and v. A NaN in either one refuses
// the record.
bool jsb_read_t2f(JSContext* cx, JS::HandleValue v, Tex2F* out) {
  static const char* const names[] = {"x", "y"};
  double d[2];
  if (!readRecordNumbers(cx, v, names, 2, d) || anyNaN(d, 2)) return false;
  out->u = static_cast<float>(d[0]);
  out->v = static_cast<float>(d[1]);
  return true;
}

bool jsb_read_v3f_c4b_t2f(JSContext* cx, JS::HandleObject obj, V3F_C4B_T2F* out) {
  static const char* const names[] = {"v3f", "c4b", "t2f"};
  if (!obj) return false;
  JS::RootedValue objValue(cx, JS::ObjectValue(*obj));
  JS::RootedValueVector values(cx);
  if (!fetchRecordValues(cx, objValue, names, 3, &values)) return false;
  // Filled as a local and copied at the end, so `out` is untouched on failure.
  // jsb_read_v3f_c4b_t2f_vector relies on this to append a default vertex for an element that
  // could not be read.
  V3F_C4B_T2F vertex;
  if (!jsb_read_vec3(cx, values[0], &vertex.vertices) || !jsb_read_color4b(cx, values[1], &vertex.colors) ||
      !jsb_read_t2f(cx, values[2], &vertex.texCoords))
    return false;
  *out = vertex;
  return true;
}

bool jsb_read_v3f_c4b_t2f_quad(JSContext* cx, JS::HandleObject obj, V3F_C4B_T2F_Quad* out) {
  // The order here fixes the indices used below: corners[1] is bottom-left and corners[2] is
  // top-right.
  static const char* const names[] = {"tl", "bl", "tr", "br"};
  if (!obj) return false;
  JS::RootedValue objValue(cx, JS::ObjectValue(*obj));
  JS::RootedValueVector values(cx);
  if (!fetchRecordValues(cx, objValue, names, 4, &values)) return false;
  V3F_C4B_T2F corners[4];
  JS::RootedObject corner(cx);
  for (int i = 0; i < 4; ++i) {
    // toObject is only valid on an object value, so a missing or null corner has to be refused
    // before it.
    if (!values[i].isObject()) return false;
    corner = &values[i].toObject();
    if (!jsb_read_v3f_c4b_t2f(cx, corner, &corners[i])) return false;
  }
  out->tl = corners[0];
  out->bl = corners[1];
  out->tr = corners[2];
  out->br = corners[3];
  return true;
}

// Appends to `out` without clearing it. An element that cannot be read still takes its place as a
// default vertex, so element i lands at the old size plus i. For [vertex, 5, vertex] three entries
// are added and the result is false.
bool jsb_read_v3f_c4b_t2f_vector(JSContext* cx, JS::HandleValue v, std::vector<V3F_C4B_T2F>* out) {
  if (!v.isObject()) return false;
  bool array = false;
  if (!JS::IsArrayObject(cx, v, &array) || !array) return false;
  JS::RootedObject obj(cx, &v.toObject());
  uint32_t length = 0;
  if (!JS::GetArrayLength(cx, obj, &length)) return false;
  try {
    // The reservation is capped at 65536 because the length is whatever script set: a nearly empty
    // array of length 4000000000 must not claim memory for that many vertices up front. Beyond the
    // cap push_back grows the vector as needed.
    out->reserve(out->size() + std::min<uint32_t>(length, 1u << 16));
    bool allRead = true;
    JS::RootedValue element(cx);
    JS::RootedObject vertexObj(cx);
    for (uint32_t i = 0; i < length; ++i) {
      // Leaving early here or on a pending exception keeps the vertices appended so far, so after
      // false `out` may hold fewer new entries than the array has elements.
      if (!JS_GetElement(cx, obj, i, &element)) return false;
      V3F_C4B_T2F vertex;
      if (element.isObject()) {
        vertexObj = &element.toObject();
        if (!jsb_read_v3f_c4b_t2f(cx, vertexObj, &vertex)) {
          // A malformed vertex alone does not end the loop; the failure is remembered and reported
          // once the remaining elements have been read.
          allRead = false;
          if (JS_IsExceptionPending(cx)) return false;  // script code threw: stop here
        }
      } else {
        allRead = false;
      }
      out->push_back(vertex);
    }
    return allRead;
  } catch (const std::bad_alloc&) {
    JS_ReportOutOfMemory(cx);
    return false;
  }
}
