// The conversion layer: typed arrays and the records of single modules.
#include <js/ArrayBuffer.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "base/CCAutoreleasePool.h"
#include "conversions_test_util.h"

using namespace cocos2d;

namespace {

using TypedArrayTest = ConversionTest;
using ModuleRecordTest = ConversionTest;

// Each row fixes the return value, the byte count and the error text together, so a change to one
// failure path shows up against the input that takes it.
TEST_F(TypedArrayTest, ViewDataAndByteCount) {
  struct Case {
    const char* js;
    bool ok;
    uint32_t bytes;
    const char* error;
  };
  // Counts are bytes of the view, not of its buffer: 4 floats of 4 bytes give 16, a DataView from
  // offset 2 of 10 bytes gives 8, and an explicit length of 2 wins over the 5 bytes left after
  // offset 3. The number 5 gets past the conversion to an object and fails as a non-view, whereas
  // null and undefined already fail at that conversion, hence the two messages.
  const Case cases[] = {
      {"new Float32Array(4)", true, 16, ""},
      {"new DataView(new ArrayBuffer(10), 2)", true, 8, ""},
      {"new Uint8Array(new ArrayBuffer(8), 3, 2)", true, 2, ""},
      {"new Float64Array(0)", true, 0, ""},
      {"[1, 2]", false, 0, "Not an ArrayBufferView object"},
      {"new ArrayBuffer(4)", false, 0, "Not an ArrayBufferView object"},
      {"5", false, 0, "Not an ArrayBufferView object"},
      {"null", false, 0, "Error converting value to object"},
      {"undefined", false, 0, "Error converting value to object"},
  };
  for (const Case& c : cases) {
    JS::RootedValue v(cx());
    val(c.js, &v);
    // No row yields 99, so finding it again after a failed call proves that the count was left
    // unwritten.
    uint32_t count = 99;
    void* data = nullptr;
    EXPECT_EQ(JSB_get_arraybufferview_dataptr(cx(), v, &count, &data), c.ok) << c.js;
    EXPECT_EQ(count, c.ok ? c.bytes : 99u) << c.js;
    // Reading the error also clears it, so a failing row leaves no exception pending for the next
    // one.
    EXPECT_EQ(takeError(), c.error) << c.js;
    if (!c.ok) {
      EXPECT_TRUE(loggedReport(testhost::takeLogs(), "JSB_get_arraybufferview_dataptr", c.error)) << c.js;
    }
  }
  // The pointer is the array's own memory: no copy.
  JS::RootedValue v(cx());
  // The array is also kept as a global so that the script below can look at the same object after
  // the native write.
  val("globalThis.bytes = new Uint8Array([1, 2, 3]); bytes", &v);
  uint32_t count = 0;
  void* data = nullptr;
  ASSERT_TRUE(JSB_get_arraybufferview_dataptr(cx(), v, &count, &data));
  static_cast<uint8_t*>(data)[1] = 42;
  JS::RootedValue seen(cx(), eval("bytes[1]"));
  EXPECT_EQ(seen.toInt32(), 42);
}

// The expected type must match the array's own type exactly; nothing is reinterpreted, not even
// between types of equal size such as Int32 and Uint32.
TEST_F(TypedArrayTest, TypedDataOfTheExpectedType) {
  struct Case {
    const char* js;
    js::Scalar::Type expected;
    bool ok;
    uint32_t count;
    const char* error;
  };
  // Counts here are elements, so Int32Array(5) gives 5 and not 20. Float64 and Uint8Clamped are
  // refused as expected types even when the array is of that very type. A plain array asked for as
  // Uint8 is refused too, while a DataView, though it is a view, does not count as a typed array.
  const Case cases[] = {
      {"new Float32Array([1, 2, 3])", js::Scalar::Float32, true, 3, ""},
      {"new Int32Array(5)", js::Scalar::Int32, true, 5, ""},
      {"new Uint16Array(2)", js::Scalar::Uint16, true, 2, ""},
      {"new Int8Array(7)", js::Scalar::Int8, true, 7, ""},
      {"new Int32Array(2)", js::Scalar::Uint32, false, 0, "TypedArray type different than expected type"},
      {"new Uint8ClampedArray(2)", js::Scalar::Uint8, false, 0, "TypedArray type different than expected type"},
      {"new Float64Array(2)", js::Scalar::Float64, false, 0, "Unsupported typedarray type"},
      {"new Uint8ClampedArray(2)", js::Scalar::Uint8Clamped, false, 0, "Unsupported typedarray type"},
      {"[1, 2]", js::Scalar::Uint8, false, 0, "Unsupported typedarray type"},
      {"5", js::Scalar::Float32, false, 0, "Object shall be a TypedArray or Sequence"},
      {"new DataView(new ArrayBuffer(4))", js::Scalar::Float32, false, 0, "Object shall be a TypedArray or Sequence"},
      {"null", js::Scalar::Float32, false, 0, "Error converting value to object"},
  };
  for (const Case& c : cases) {
    JS::RootedValue v(cx());
    val(c.js, &v);
    uint32_t count = 99;
    void* data = nullptr;
    EXPECT_EQ(JSB_jsval_typedarray_to_dataptr(cx(), v, &count, &data, c.expected), c.ok) << c.js;
    EXPECT_EQ(count, c.ok ? c.count : 99u) << c.js;
    EXPECT_EQ(takeError(), c.error) << c.js;
    if (!c.ok) {
      EXPECT_TRUE(loggedReport(testhost::takeLogs(), "JSB_jsval_typedarray_to_dataptr", c.error)) << c.js;
    }
  }
  JS::RootedValue v(cx());
  val("new Float32Array([1.5, 2.5, 3.5])", &v);
  uint32_t count = 0;
  void* data = nullptr;
  ASSERT_TRUE(JSB_jsval_typedarray_to_dataptr(cx(), v, &count, &data, js::Scalar::Float32));
  EXPECT_EQ(static_cast<float*>(data)[2], 3.5f);
}

// A plain array has no native memory to point at, so its elements are converted one by one into
// separate storage of the expected type.
TEST_F(TypedArrayTest, PlainArraysAreConvertedIntoStableStorage) {
  JS::RootedValue v(cx());
  // The elements cover a fraction, a numeric string, a negative number, a value too large for
  // int32 and an object converted through valueOf.
  val("[1.5, '2', -1, 3e9, {valueOf() { return 7; }}]", &v);
  uint32_t count = 0;
  void* data = nullptr;
  ASSERT_TRUE(JSB_jsval_typedarray_to_dataptr(cx(), v, &count, &data, js::Scalar::Float32));
  ASSERT_EQ(count, 5u);
  const float* floats = static_cast<const float*>(data);
  EXPECT_EQ(floats[0], 1.5f);
  EXPECT_EQ(floats[1], 2.0f);
  EXPECT_EQ(floats[4], 7.0f);
  // The storage survives collections until the autorelease pool is drained.
  JS_GC(cx(), JS::GCReason::API);
  EXPECT_EQ(floats[3], 3e9f);

  // Converting again overwrites count and data, but floats still points at the storage of the
  // first call.
  ASSERT_TRUE(JSB_jsval_typedarray_to_dataptr(cx(), v, &count, &data, js::Scalar::Int32));
  EXPECT_EQ(static_cast<int32_t*>(data)[0], 1);
  EXPECT_EQ(static_cast<int32_t*>(data)[2], -1);
  // 3e9 does not fit an int32. The expected result is INT32_MIN, not the -1294967296 that script's
  // own wrapping conversion (3e9 | 0) would give.
  EXPECT_EQ(static_cast<int32_t*>(data)[3], INT32_MIN);
  ASSERT_TRUE(JSB_jsval_typedarray_to_dataptr(cx(), v, &count, &data, js::Scalar::Uint32));
  // For Uint32 a negative element wraps modulo 2^32, so -1 becomes 4294967295, while 3e9 fits and
  // stays as it is.
  EXPECT_EQ(static_cast<uint32_t*>(data)[2], 4294967295u);
  EXPECT_EQ(static_cast<uint32_t*>(data)[3], 3000000000u);
  // This ends the life of the converted storage; neither floats nor the old data may be read after
  // it.
  PoolManager::getInstance()->getCurrentPool()->clear();

  // An exception thrown by an element's valueOf must reach the caller unchanged, not replaced by a
  // message of the layer.
  val("[1, {valueOf() { throw new Error('element'); }}]", &v);
  EXPECT_FALSE(JSB_jsval_typedarray_to_dataptr(cx(), v, &count, &data, js::Scalar::Float32));
  EXPECT_EQ(takeError(), "element");
  // Setting only the length makes a huge array without elements, so the test costs no memory; the
  // length alone has to trigger the refusal.
  val("(() => { const a = []; a.length = 4e9; return a; })()", &v);
  EXPECT_FALSE(JSB_jsval_typedarray_to_dataptr(cx(), v, &count, &data, js::Scalar::Float32));
  EXPECT_EQ(takeError(), "sequence has more than 16777216 elements");
}

// The scoped forms hand the pointer to a callback instead of returning it, so that it is used only
// inside the call.
TEST_F(TypedArrayTest, ScopedFormsUseTheDataWithoutCollection) {
  JS::RootedValue v(cx());
  val("globalThis.small = new Float32Array([1, 2]); small", &v);  // inline data: movable
  JS_GC(cx(), JS::GCReason::API);
  // A true result alone would not show that the callback ran, and with it the checks inside.
  bool called = false;
  ASSERT_TRUE(jsb_with_typedarray_data(cx(), v, js::Scalar::Float32, [&](uint32_t count, void* data) {
    called = true;
    EXPECT_EQ(count, 2u);
    static_cast<float*>(data)[0] = 9;  // written through to the script array
  }));
  EXPECT_TRUE(called);
  JS::RootedValue seen(cx(), eval("small[0]"));
  EXPECT_EQ(seen.toNumber(), 9.0);

  // The same array reports 8 here and 2 above, because this form counts bytes: 2 floats of 4
  // bytes.
  ASSERT_TRUE(jsb_with_arraybufferview_data(cx(), v, [&](uint32_t bytes, void*) { EXPECT_EQ(bytes, 8u); }));
  // A plain array goes through the scoped form as well, with its numbers converted to int32 first.
  val("[4, 5, 6]", &v);
  ASSERT_TRUE(jsb_with_typedarray_data(cx(), v, js::Scalar::Int32, [&](uint32_t count, void* data) {
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(static_cast<int32_t*>(data)[2], 6);
  }));
  // The flag is still true from the first call and must be reset for the check that a failed
  // conversion never runs the callback.
  called = false;
  val("'text'", &v);
  EXPECT_FALSE(jsb_with_typedarray_data(cx(), v, js::Scalar::Int32, [&](uint32_t, void*) { called = true; }));
  EXPECT_FALSE(called);
  EXPECT_EQ(takeError(), "Object shall be a TypedArray or Sequence");
}

// Copies into new buffers: small ones in the engine's own memory, large ones
// in memory that buffers gave back when they were finalized (a pool). Every
// copy holds its own bytes, memory given back is used again, and lent memory
// is counted for the collector for as long as its buffer lives.
TEST_F(TypedArrayTest, ArrayBufferCopiesHoldTheirOwnBytes) {
  // The lengths lie on either side of the 2 MiB limit used below: 1000 bytes, and 3 MiB plus 5,
  // which is no round size and leaves part of its block unused.
  for (size_t length : {size_t(1000), (size_t(3) << 20) + 5}) {
    const bool pooled = length >= (size_t(2) << 20);
    const size_t lent = pooled ? size_t(8) << 20 : 0;  // two blocks of 4 MiB
    std::vector<uint8_t> source(length);
    // The values repeat only every 256 bytes and are mostly nonzero, so zeroing one copy would be
    // noticed in the other if they shared memory.
    for (size_t i = 0; i < length; ++i) source[i] = static_cast<uint8_t>(i * 7 + 1);
    const size_t idleAtStart = jsb_array_buffer_pool_idle_bytes();
    // After a pooled round the idle bytes stand 8 MiB above the start. The next round must bring
    // them back down to the start while its copies live, which shows that both copies took the
    // returned blocks instead of new memory.
    for (int round = 0; round < 3; ++round) {
      {
        // These roots are confined to the inner block; were they still alive at the collections
        // below, the buffers could not be finalized and no memory would come back.
        JS::RootedObject first(cx(), jsb_new_array_buffer_copy(cx(), source.data(), length));
        JS::RootedObject second(cx(), jsb_new_array_buffer_copy(cx(), source.data(), length));
        ASSERT_TRUE(first && second);
        EXPECT_EQ(JS::GetArrayBufferByteLength(first), length);
        EXPECT_EQ(jsb_array_buffer_pool_counted_bytes(), lent) << "round " << round;
        EXPECT_EQ(jsb_array_buffer_pool_idle_bytes(), idleAtStart) << "round " << round;
        // The raw pointers hold only while no collection runs, since a small buffer's bytes may
        // move with it. This guard ends with the block, before JS_GC is called.
        JS::AutoCheckCannotGC nogc;
        bool shared = false;
        auto* a = static_cast<uint8_t*>(JS::GetArrayBufferData(first, &shared, nogc));
        auto* b = static_cast<uint8_t*>(JS::GetArrayBufferData(second, &shared, nogc));
        ASSERT_NE(a, b);
        EXPECT_EQ(memcmp(a, source.data(), length), 0) << length << ", round " << round;
        memset(a, 0, length);  // a script writing into one copy
        EXPECT_EQ(memcmp(b, source.data(), length), 0) << length << ", round " << round;
      }
      // Finalization may end on a collector thread: collect until both are back.
      for (int i = 0; i < 20 && jsb_array_buffer_pool_idle_bytes() < idleAtStart + lent; ++i)
        JS_GC(cx(), JS::GCReason::API);
      EXPECT_EQ(jsb_array_buffer_pool_idle_bytes(), idleAtStart + lent) << "round " << round;
      // Memory lying idle in the pool is no longer counted for the collector, only memory lent to
      // a live buffer.
      EXPECT_EQ(jsb_array_buffer_pool_counted_bytes(), 0u) << "round " << round;
    }
  }
}

// Comparing the JSON text fixes the names, the values and the order of the properties at once.
TEST_F(ModuleRecordTest, Makers) {
  MeshVertexAttrib attrib;
  attrib.size = 3;
  // This lies above the int32 maximum and must arrive in script as 2147483648, not as a negative
  // number.
  attrib.type = 0x80000000u;
  attrib.vertexAttrib = 1;
  attrib.attribSizeBytes = 12;
  JS::RootedValue v(cx(), jsb_make_mesh_vertex_attrib(cx(), attrib));
  EXPECT_EQ(json(v), "{\"size\":3,\"type\":2147483648,\"vertexAttrib\":1,\"attribSizeBytes\":12}");

  Uniform uniform;
  uniform.location = -1;
  uniform.size = 2;
  uniform.type = 0x8B51;
  uniform.name = "u_color";
  v = jsb_make_uniform(cx(), uniform);
  EXPECT_EQ(json(v), "{\"location\":-1,\"size\":2,\"type\":35665,\"name\":\"u_color\"}");

  v = jsb_make_resource_data(cx(), ResourceData(1, "a.png", "a.plist"));
  EXPECT_EQ(json(v), "{\"type\":1,\"file\":\"a.png\",\"plist\":\"a.plist\"}");

  OffMeshLinkData link;
  link.startPosition = Vec3(1, 2, 3);
  // 0.1f is not exactly 0.1; widened to a double it prints as 0.10000000149011612, which the
  // expected text spells out.
  link.endPosition = Vec3(4, 5, 0.1f);
  v = jsb_make_off_mesh_link_data(cx(), link);
  EXPECT_EQ(json(v),
            "{\"startPosition\":{\"x\":1,\"y\":2,\"z\":3},\"endPosition\":{\"x\":4,\"y\":5,\"z\":0.10000000149011612}}");

  v = jsb_make_animation_info(cx(), cocostudio::timeline::AnimationInfo("walk", 2, 9));
  EXPECT_EQ(json(v), "{\"name\":\"walk\",\"startIndex\":2,\"endIndex\":9}");
  // The properties must be non-configurable, so scripts cannot delete or redefine them freely.
  EXPECT_EQ(with(v, "Object.keys(__v).every(k => !Object.getOwnPropertyDescriptor(__v, k).configurable)"), "true");
}

TEST_F(ModuleRecordTest, NavMeshAgentParam) {
  JS::RootedValue v(cx());
  val("({radius: 0.5, height: 2, maxAcceleration: 8, maxSpeed: 3.5, collisionQueryRange: 6,"
      " pathOptimizationRange: 15, separationWeight: 2, updateFlags: 300, obstacleAvoidanceType: 2,"
      " queryFilterType: 5})",
      &v);
  NavMeshAgentParam param;
  ASSERT_TRUE(jsb_read_nav_mesh_agent_param(cx(), v, &param));
  EXPECT_EQ(param.radius, 0.5f);
  EXPECT_EQ(param.pathOptimizationRange, 15.0f);
  // The field keeps only the low byte: 300 - 256 = 44.
  EXPECT_EQ(param.updateFlags, 44);
  EXPECT_EQ(param.obstacleAvoidanceType, 2);
  EXPECT_EQ(param.queryFilterType, 5);

  // The record is reused on purpose: queryFilterType was 5 and must become 0, so missing
  // properties overwrite old values instead of keeping them.
  val("({radius: 1})", &v);  // missing numbers are NaN, bytes 0
  ASSERT_TRUE(jsb_read_nav_mesh_agent_param(cx(), v, &param));
  EXPECT_EQ(param.radius, 1.0f);
  EXPECT_TRUE(std::isnan(param.height));
  EXPECT_EQ(param.queryFilterType, 0);
  val("7", &v);
  EXPECT_FALSE(jsb_read_nav_mesh_agent_param(cx(), v, &param));
}

TEST_F(ModuleRecordTest, AnimationInfoAndResourceData) {
  struct Case {
    const char* js;
    bool ok;
    const char* name;
    int start, end;
  };
  // A number is accepted as a name but a boolean is not. Indices are converted and truncated, so
  // 1.9 gives 1 and '3' gives 3, while NaN or a missing index fails the whole record.
  const Case cases[] = {
      {"({name: 7, startIndex: 1.9, endIndex: 4})", true, "7", 1, 4},
      {"({name: 'run', startIndex: '3', endIndex: 4})", true, "run", 3, 4},
      {"({name: 'run', startIndex: 1, endIndex: NaN})", false, "", 0, 0},
      {"({name: 'run', startIndex: 1})", false, "", 0, 0},
      {"({name: true, startIndex: 1, endIndex: 2})", false, "", 0, 0},
      {"'run'", false, "", 0, 0},
  };
  for (const Case& c : cases) {
    JS::RootedValue v(cx());
    val(c.js, &v);
    // A failed read must leave the record as it was, even when the name and start index were good
    // and only the end index was bad.
    cocostudio::timeline::AnimationInfo info("old", -1, -1);
    EXPECT_EQ(jsb_read_animation_info(cx(), v, &info), c.ok) << c.js;
    EXPECT_EQ(info.name, c.ok ? c.name : "old") << c.js;
    EXPECT_EQ(info.startIndex, c.ok ? c.start : -1) << c.js;
    EXPECT_EQ(info.endIndex, c.ok ? c.end : -1) << c.js;
  }
  JS::RootedValue v(cx());
  // The reader takes the file from the property name, whereas jsb_make_resource_data writes it as
  // file.
  val("({type: 2, name: 'f.png', plist: 'f.plist'})", &v);
  ResourceData data;
  ASSERT_TRUE(jsb_read_resource_data(cx(), v, &data));
  EXPECT_EQ(data.type, 2);
  EXPECT_EQ(data.file, "f.png");
  EXPECT_EQ(data.plist, "f.plist");
  EXPECT_FALSE(pending());
}

TEST_F(ModuleRecordTest, VertexRecords) {
  // Alpha 300 is out of range for a byte and is expected to wrap to 300 - 256 = 44.
  const char* vertex = "{v3f: {x: 1, y: 2, z: 3}, c4b: {r: 255, g: 0, b: 0, a: 300}, t2f: {x: 0.5, y: 1}}";
  JS::RootedValue v(cx());
  // Without the parentheses the script would parse the opening brace as a block and not as an
  // object.
  val(std::string("(") + vertex + ")", &v);
  JS::RootedObject obj(cx(), &v.toObject());
  V3F_C4B_T2F out;
  ASSERT_TRUE(jsb_read_v3f_c4b_t2f(cx(), obj, &out));
  EXPECT_EQ(out.vertices, Vec3(1, 2, 3));
  EXPECT_EQ(out.colors, Color4B(255, 0, 0, 44));
  EXPECT_EQ(out.texCoords.u, 0.5f);

  val(std::string("({tl: ") + vertex + ", bl: " + vertex + ", tr: " + vertex + ", br: " + vertex + "})", &v);
  // obj does not follow v; it has to be set again each time v receives a new object.
  obj = &v.toObject();
  V3F_C4B_T2F_Quad quad;
  ASSERT_TRUE(jsb_read_v3f_c4b_t2f_quad(cx(), obj, &quad));
  EXPECT_EQ(quad.br.vertices, Vec3(1, 2, 3));
  // One corner that is not an object is enough to fail the whole quad.
  val(std::string("({tl: ") + vertex + ", bl: 5, tr: " + vertex + ", br: " + vertex + "})", &v);
  obj = &v.toObject();
  EXPECT_FALSE(jsb_read_v3f_c4b_t2f_quad(cx(), obj, &quad));

  std::vector<V3F_C4B_T2F> list;
  // The second element is no object and the third lacks its colour and texture coordinates. The
  // call reports failure but goes on to the end, so list indices still match the script array's
  // and the good fourth element lands at index 3.
  val(std::string("[") + vertex + ", 5, {v3f: {x: 1, y: 2, z: 3}}, " + vertex + "]", &v);
  EXPECT_FALSE(jsb_read_v3f_c4b_t2f_vector(cx(), v, &list));
  ASSERT_EQ(list.size(), 4u);  // every element appended, failed ones as default vertices
  EXPECT_EQ(list[1].vertices, Vec3::ZERO);
  EXPECT_EQ(list[3].vertices, Vec3(1, 2, 3));

  Tex2F tex;
  // A NaN coordinate is refused through the return value alone; no exception is left pending.
  val("({x: 1, y: NaN})", &v);
  EXPECT_FALSE(jsb_read_t2f(cx(), v, &tex));
  EXPECT_FALSE(pending());
}

}  // namespace
