#pragma once
// The conversion layer: every native turns its script arguments into engine
// values and its engine results into script values through these functions.
//
// Readers: jsb_read_<type>(cx, value, out) -> bool. A reader writes `out` only
// when it succeeds (jsb_read_ssize also writes 0 on failure) and, unless noted
// below, fails without a message: the calling native reports. A reader that
// fails because script code threw (valueOf, toString, a getter, a proxy trap)
// leaves that exception pending; the native's report then keeps it.
//
// Makers: jsb_make_<type>(cx, native) -> JS::Value. A maker that cannot make
// its value gives null and leaves no exception pending. A returned object or
// string is unrooted: root it before the next call that can allocate.
//
// Numbers: a number value is used as it is, any other value goes through
// ToNumber. Integer readers refuse NaN and truncate toward zero; numbers
// outside the int32 range read as -2147483648. Engine floats are single
// precision: a record that stores 0.1 gives back 0.10000000149011612.
// Strings are UTF-8 on the native side; native text that is not valid UTF-8
// becomes null. 64-bit integers cross as decimal strings.
//
// Records are plain objects whose properties are enumerable and permanent;
// matrices are arrays of 16 numbers.
#include <jsapi.h>
#include <js/ScalarType.h>
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/CCValue.h"
#include "base/ccModuleRecords.h"
#include "base/ccTypes.h"
#include "math/CCMath.h"

NS_CC_BEGIN
class __Array;
class __Dictionary;
struct VertexAttrib;
NS_CC_END

struct CStructProxy;

// The source path that the layer's logged reports name.
#define JSB_CONVERSIONS_SOURCE "..\\manual\\js_manual_conversions"

// How deep nested arrays and objects may go in one container conversion;
// beyond it the read fails with a script error naming the limit. Objects
// reached through several paths are read again each time, but elements read
// that way may not outnumber kJsbContainerRepeatFactor times the others
// once past kJsbContainerRepeatAllowance. A plain array handed over as typed
// data may hold at most kJsbMaxSequenceLength elements.
constexpr int kJsbMaxContainerDepth = 512;
constexpr uint64_t kJsbContainerRepeatAllowance = uint64_t(1) << 20;
constexpr uint64_t kJsbContainerRepeatFactor = 16;
constexpr uint32_t kJsbMaxSequenceLength = uint32_t(1) << 24;

// The runtime of `cx` is going: the layer forgets what it keeps for it (the
// pinned property keys of the records). The teardown of the core module,
// the first of the list, whose teardown runs last.
void jsb_conversions_runtime_gone(JSContext* cx);

// ---------------------------------------------------------------------------
// Number rules, shared with natives that convert by hand.

// Toward zero; NaN, the infinities and numbers outside the int32 range give
// -2147483648.
int32_t jsb_truncate_to_int32(double d);
// Toward zero to a 64-bit integer, whose low 32 bits are the result; NaN, the
// infinities and magnitudes of 2^63 or more give 0.
uint32_t jsb_truncate_to_uint32(double d);
// The number of a value: numbers as they are, other kinds through ToNumber.
bool jsb_number_fetch(JSContext* cx, JS::HandleValue v, double* out);

// ---------------------------------------------------------------------------
// Number readers.

bool jsb_read_int32(JSContext* cx, JS::HandleValue v, int32_t* out);
bool jsb_read_int32_copy(JSContext* cx, JS::HandleValue v, int32_t* out);
bool jsb_read_int(JSContext* cx, JS::HandleValue v, int* out);
// The bits of the int32 result (-1 gives 2^32 - 1).
bool jsb_read_uint(JSContext* cx, JS::HandleValue v, unsigned int* out);
// As jsb_read_int32 (the int32 result widened); a failed read stores 0.
bool jsb_read_ssize(JSContext* cx, JS::HandleValue v, ssize_t* out);
bool jsb_read_uint32(JSContext* cx, JS::HandleValue v, uint32_t* out);
// The low 16 bits of the int32 truncation.
bool jsb_read_uint16(JSContext* cx, JS::HandleValue v, uint16_t* out);
bool jsb_read_ushort(JSContext* cx, JS::HandleValue v, unsigned short* out);
// A count or position: only from a number value (no ToNumber); NaN and the
// infinities fail, as does a null `out`. Non-negative numbers are truncated
// toward zero; negative ones give the uint32 truncation (-1 gives 2^32 - 1),
// as a 32-bit size would.
bool jsb_read_size_t(JSContext* cx, JS::HandleValue v, size_t* out);
// Never fails. An int32 handle made by jsb_make_opaque_handle gives its
// pointer; any other number gives its int32 truncation as a 32-bit word
// (collision types, byte offsets); other kinds and NaN give null.
bool jsb_read_opaque_handle(JSContext* cx, JS::HandleValue v, void** out);
// The decimal text of the value (strings as they are, anything else through
// ToString), one byte per character, parsed as strtoll parses. Logged
// reports: "Error converting value to string", "Error encoding string".
bool jsval_to_long_long(JSContext* cx, JS::HandleValue v, long long* out);

// ---------------------------------------------------------------------------
// Number makers.

JS::Value jsb_make_int32(JSContext* cx, int32_t v);
// int32 when the number fits, else the exact double.
JS::Value jsb_make_long(JSContext* cx, long v);
JS::Value jsb_make_ssize(JSContext* cx, ssize_t v);
// int32 up to 2147483647, the exact double above.
JS::Value jsb_make_uint32(uint32_t v);
JS::Value jsb_make_uint(JSContext* cx, unsigned int v);
JS::Value jsb_make_size_t(JSContext* cx, size_t v);
JS::Value jsb_make_ushort(JSContext* cx, unsigned short v);
// Any NaN becomes the canonical NaN (inline: every number result passes here).
inline JS::Value jsb_make_double(double v) { return JS::DoubleValue(JS::CanonicalizeNaN(v)); }
JS::Value jsb_make_double_copy(double v);
// A string: the decimal text as "%lld" prints it; null when it cannot be made.
JS::Value jsb_make_long_long(JSContext* cx, long long v);

// Opaque handles: pointers cross to script as int32 handle numbers from a
// process-wide table (the same pointer always gives the same handle; null
// gives 0). Handles are never reused.
JS::Value jsb_make_opaque_handle(JSContext* cx, void* pointer);
int32_t jsb_opaque_handle_for_pointer(void* pointer);
// The pointer of a handle, or null for 0 and for numbers that are no handle.
void* jsb_pointer_for_opaque_handle(int32_t handle);
bool jsb_is_opaque_handle(int32_t handle);

// ---------------------------------------------------------------------------
// Strings.

// A string gives its UTF-8 text, a number its ToString text; every other kind
// fails. The text ends at the first NUL character. A string that cannot be
// encoded (out of memory) throws std::bad_alloc, which the native's guard
// reports as "<native> : out of memory": the call fails before it acts.
bool jsb_read_std_string(JSContext* cx, JS::HandleValue v, std::string* out);
// Any value through ToString, copied into an autoreleased engine string whose
// C string stays valid until the autorelease pool is drained. Logged reports:
// "invalid string", "Error creating string from UTF8".
bool jsval_to_charptr(JSContext* cx, JS::HandleValue v, const char** out);
// `length` -1: up to the NUL. Null bytes give null; length 0 the empty
// string; bytes that are not valid UTF-8 null.
JS::Value jsb_make_utf8_string(JSContext* cx, const char* bytes, ptrdiff_t length);
// Every byte of the string, embedded NULs included.
JS::Value jsb_make_std_string(JSContext* cx, const std::string& s);
JS::Value jsb_make_cstring(JSContext* cx, const char* s);

// ---------------------------------------------------------------------------
// C-structure objects (the registry of C structures).

// The object registered for `handle`, else a new object of `clasp` with
// `proto`, given a not-owned record and registered; null when none could be
// made.
JS::Value jsb_make_c_object(JSContext* cx, void* handle, JS::HandleObject proto, const JSClass* clasp);
// The handle of an object's record (and the record when `record` is not
// null). A value that converts to no object: logged "Error converting jsval
// to object"; an object without a record fails silently.
bool jsval_to_c_class(JSContext* cx, JS::HandleValue v, void** out, CStructProxy** record);

// ---------------------------------------------------------------------------
// Geometry, colour and matrix records.

bool jsb_read_point(JSContext* cx, JS::HandleValue v, cocos2d::Vec2* out);       // NaN stored
bool jsb_read_vec2(JSContext* cx, JS::HandleValue v, cocos2d::Vec2* out);        // NaN refused
bool jsb_read_vec3(JSContext* cx, JS::HandleValue v, cocos2d::Vec3* out);        // NaN refused
bool jsb_read_vec4(JSContext* cx, JS::HandleValue v, cocos2d::Vec4* out);        // NaN refused
bool jsb_read_quaternion(JSContext* cx, JS::HandleValue v, cocos2d::Quaternion* out);  // NaN refused
bool jsb_read_size(JSContext* cx, JS::HandleValue v, cocos2d::Size* out);
bool jsb_read_rect(JSContext* cx, JS::HandleValue v, cocos2d::Rect* out);
// Any value that converts to an object (null and undefined fail).
bool jsb_read_affine_transform(JSContext* cx, JS::HandleValue v, cocos2d::AffineTransform* out);
bool jsb_read_acceleration(JSContext* cx, JS::HandleValue v, cocos2d::Acceleration* out);
// Channels: int32 truncation, low 8 bits (NaN and missing channels give 0).
bool jsb_read_color3b(JSContext* cx, JS::HandleValue v, cocos2d::Color3B* out);
bool jsb_read_color4b(JSContext* cx, JS::HandleValue v, cocos2d::Color4B* out);
// Channels from 0 to 255, divided by 255 in single precision.
bool jsb_read_color4f(JSContext* cx, JS::HandleValue v, cocos2d::Color4F* out);
bool jsb_read_blend_func(JSContext* cx, JS::HandleValue v, cocos2d::BlendFunc* out);
bool jsb_read_obb(JSContext* cx, JS::HandleValue v, cocos2d::OBB* out);
bool jsb_read_ray(JSContext* cx, JS::HandleValue v, cocos2d::Ray* out);
// An array of exactly 16 numbers in storage order. Plain reports: "array
// length error: %d, was expecting 16" (and the read fails), "not supported
// type in matrix".
bool jsb_read_matrix(JSContext* cx, JS::HandleValue v, cocos2d::Mat4* out);
// Logged report "Not a valid JS object" for null and undefined.
bool jsval_to_FontDefinition(JSContext* cx, JS::HandleValue v, cocos2d::FontDefinition* out);
bool jsval_to_CCPoint(JSContext* cx, JS::HandleValue v, cocos2d::Vec2* out);
bool jsb_read_opacity(JSContext* cx, JS::HandleValue v, int* out);
// "r", "g", "b" of an object, nothing checked: a missing or failing channel is 0.
cocos2d::Color3B jsb_read_color3b_unchecked(JSContext* cx, JS::HandleObject obj);

JS::Value jsb_make_point(JSContext* cx, const cocos2d::Vec2& v);
JS::Value jsb_make_vec2(JSContext* cx, const cocos2d::Vec2& v);
JS::Value jsb_make_vec3(JSContext* cx, const cocos2d::Vec3& v);
JS::Value jsb_make_vec4(JSContext* cx, const cocos2d::Vec4& v);
JS::Value jsb_make_quaternion(JSContext* cx, const cocos2d::Quaternion& q);
JS::Value jsb_make_size(JSContext* cx, const cocos2d::Size& v);
JS::Value jsb_make_rect(JSContext* cx, const cocos2d::Rect& v);
JS::Value jsb_make_affine_transform(JSContext* cx, const cocos2d::AffineTransform& t);
JS::Value jsb_make_acceleration(JSContext* cx, const cocos2d::Acceleration& a);
JS::Value jsb_make_color3b(JSContext* cx, const cocos2d::Color3B& c);
JS::Value jsb_make_color4b(JSContext* cx, const cocos2d::Color4B& c);
// Channels times 255 in single precision, truncated toward zero.
JS::Value jsb_make_color4f(JSContext* cx, const cocos2d::Color4F& c);
JS::Value jsb_make_blend_func(JSContext* cx, const cocos2d::BlendFunc& b);
JS::Value jsb_make_matrix(JSContext* cx, const cocos2d::Mat4& m);
JS::Value jsb_make_font_definition(JSContext* cx, const cocos2d::FontDefinition& f);

// ---------------------------------------------------------------------------
// Value containers and collections.
//
// Script to Value: arrays give vector Values, other objects map Values,
// strings string Values, numbers double Values, booleans boolean Values;
// null, undefined and other kinds give nothing (skipped in containers).

// The string key a map takes from a property of an object: the property's
// name in UTF-8; a name that looks like an array index ("0", "42"), which
// the script engine keeps as a number, as its decimal text. False for a
// symbol.
bool jsb_property_key(JSContext* cx, JS::HandleId id, std::string* key);

bool jsb_read_value(JSContext* cx, JS::HandleValue v, cocos2d::Value* out);
bool jsb_read_value_vector(JSContext* cx, JS::HandleValue v, cocos2d::ValueVector* out);  // appends
bool jsb_read_value_map(JSContext* cx, JS::HandleValue v, cocos2d::ValueMap* out);
bool jsb_read_value_map_int_key(JSContext* cx, JS::HandleValue v, cocos2d::ValueMapIntKey* out);
bool jsb_read_args_value_vector(JSContext* cx, const JS::Value* argv, unsigned argc, cocos2d::ValueVector* out);
bool jsb_read_args_value_vector(JSContext* cx, const JS::HandleValueArray& args, cocos2d::ValueVector* out);

// Empty and byte Values give null (undefined inside containers).
JS::Value jsb_make_value(JSContext* cx, const cocos2d::Value& v);
JS::Value jsb_make_value_vector(JSContext* cx, const cocos2d::ValueVector& v);
// A plain object with one property per entry, in the map's order (empty
// keys and keys that are not valid UTF-8 left out).
JS::Value jsb_make_value_map(JSContext* cx, const cocos2d::ValueMap& v);
JS::Value jsb_make_value_map_int_key(JSContext* cx, const cocos2d::ValueMapIntKey& v);
// The same for what was stored in a file (property lists read back): maps at
// every depth keep the entry of the empty key too, so that what a game saved
// reads back whole.
JS::Value jsb_make_stored_value_map(JSContext* cx, const cocos2d::ValueMap& v);
JS::Value jsb_make_stored_value_vector(JSContext* cx, const cocos2d::ValueVector& v);

bool jsb_read_string_map(JSContext* cx, JS::HandleValue v, std::map<std::string, std::string>* out);
JS::Value jsb_make_string_map(JSContext* cx, const std::map<std::string, std::string>& v);

// Plain report "not supported type in array" for an element of the wrong kind.
bool jsb_read_float_vector(JSContext* cx, JS::HandleValue v, std::vector<float>* out);
bool jsb_read_int_vector(JSContext* cx, JS::HandleValue v, std::vector<int>* out);
bool jsb_read_std_string_vector(JSContext* cx, JS::HandleValue v, std::vector<std::string>* out);
JS::Value jsb_make_float_vector(JSContext* cx, const std::vector<float>& v);
JS::Value jsb_make_int_vector(JSContext* cx, const std::vector<int>& v);
JS::Value jsb_make_std_string_vector(JSContext* cx, const std::vector<std::string>& v);
// Appends every element; a failed element is stored as (0, 0) and fails the read.
bool jsb_read_vec2_vector(JSContext* cx, JS::HandleValue v, std::vector<cocos2d::Vec2>* out);
JS::Value jsb_make_vec2_vector(JSContext* cx, const std::vector<cocos2d::Vec2>& v);
// A new[]'d array of points (the caller delete[]s it) and its count.
bool jsb_read_point_array(JSContext* cx, JS::HandleValue v, cocos2d::Vec2** out, int* count);

// The engine's reference-counted containers (autoreleased results).
JS::Value jsb_make_ref_array(JSContext* cx, cocos2d::__Array* array);
JS::Value jsb_make_ref_dictionary(JSContext* cx, cocos2d::__Dictionary* dict);
bool jsb_read_ref_array(JSContext* cx, JS::HandleValue v, cocos2d::__Array** out);
bool jsb_read_ref_dictionary(JSContext* cx, JS::HandleValue v, cocos2d::__Dictionary** out);
bool jsb_read_args_ref_array(JSContext* cx, const JS::Value* argv, unsigned argc, cocos2d::__Array** out);

// ---------------------------------------------------------------------------
// Typed arrays.
//
// The data of a typed array belongs to its script object and may move when
// the collector runs. The pointer these two hand out is valid only until the
// next call that can run the collector (any conversion, any JSAPI call that
// allocates): read every other argument first, then fetch the data and use it
// at once. The jsb_with_* forms run the use inside a no-collection scope.

// Logged reports: "Error converting value to object", "Not an ArrayBufferView object".
bool JSB_get_arraybufferview_dataptr(JSContext* cx, JS::HandleValue v, uint32_t* count, GLvoid** data);
// Logged reports: "Error converting value to object", "TypedArray type
// different than expected type", "Unsupported typedarray type", "Object shall
// be a TypedArray or Sequence". A plain array is accepted for the 32-bit
// integer and float types: its numbers are converted into a buffer that stays
// valid until the autorelease pool is drained.
bool JSB_jsval_typedarray_to_dataptr(JSContext* cx, JS::HandleValue v, uint32_t* count, GLvoid** data,
                                     js::Scalar::Type expected);

// `use(byteCount, data)` runs while no collection can happen; it must not call
// into the JavaScript engine. Same checks and reports as above.
bool jsb_with_arraybufferview_data(JSContext* cx, JS::HandleValue v,
                                   const std::function<void(uint32_t byteCount, void* data)>& use);
bool jsb_with_typedarray_data(JSContext* cx, JS::HandleValue v, js::Scalar::Type expected,
                              const std::function<void(uint32_t count, void* data)>& use);

// A new ArrayBuffer holding a copy of `length` bytes at `data` (native memory,
// not another script object's data). Null with an exception pending when out
// of memory. Copies of 2 MiB and more are made in memory that earlier large
// buffers gave back (kept warm in a bounded pool), or else in fresh memory the
// kernel is asked to back with huge pages: on virtual machines where each
// first touch of a page is slow, that takes most of the cost out of copying a
// large body. Each call gives a buffer whose bytes no other buffer shares.
JSObject* jsb_new_array_buffer_copy(JSContext* cx, const void* data, size_t length);
// The host calls these when a runtime ends: the first before its globals go,
// the second once the context is destroyed (frees the pool's idle memory).
void jsb_array_buffer_pool_tear_down(JSContext* cx);
void jsb_array_buffer_pool_release();
// For tests: bytes the pool keeps idle, and bytes of it counted for the
// collector as lent (what has come back is taken off at the next large copy).
size_t jsb_array_buffer_pool_idle_bytes();
size_t jsb_array_buffer_pool_counted_bytes();

// ---------------------------------------------------------------------------
// Module records.

JS::Value jsb_make_mesh_vertex_attrib(JSContext* cx, const cocos2d::MeshVertexAttrib& a);
JS::Value jsb_make_uniform(JSContext* cx, const cocos2d::Uniform& u);
// {index, size, type, name} of a shader program's vertex attribute.
JS::Value jsb_make_vertex_attrib(JSContext* cx, const cocos2d::VertexAttrib& a);
JS::Value jsb_make_resource_data(JSContext* cx, const cocos2d::ResourceData& r);
JS::Value jsb_make_off_mesh_link_data(JSContext* cx, const cocos2d::OffMeshLinkData& d);
JS::Value jsb_make_animation_info(JSContext* cx, const cocostudio::timeline::AnimationInfo& info);

bool jsb_read_nav_mesh_agent_param(JSContext* cx, JS::HandleValue v, cocos2d::NavMeshAgentParam* out);
bool jsb_read_animation_info(JSContext* cx, JS::HandleValue v, cocostudio::timeline::AnimationInfo* out);
bool jsb_read_resource_data(JSContext* cx, JS::HandleValue v, cocos2d::ResourceData* out);
bool jsb_read_t2f(JSContext* cx, JS::HandleValue v, cocos2d::Tex2F* out);
bool jsb_read_v3f_c4b_t2f(JSContext* cx, JS::HandleObject obj, cocos2d::V3F_C4B_T2F* out);
bool jsb_read_v3f_c4b_t2f_quad(JSContext* cx, JS::HandleObject obj, cocos2d::V3F_C4B_T2F_Quad* out);
bool jsb_read_v3f_c4b_t2f_vector(JSContext* cx, JS::HandleValue v, std::vector<cocos2d::V3F_C4B_T2F>* out);
