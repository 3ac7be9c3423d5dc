// The conversion layer: geometry, colour, matrix and font records.
#include <cmath>
#include <functional>

#include "conversions_test_util.h"

using namespace cocos2d;

namespace {

using RecordTest = ConversionTest;

// One reader row: the script value, whether it reads, and the expected
// fields (as doubles; NaN compares equal to NaN).
struct RecordCase {
  const char* js;
  bool ok;
  // One double per field, in the order the fields function lists them; left empty on failing rows,
  // where it is not read.
  std::vector<double> fields;
};

// The fields function flattens a record into doubles, so one loop can compare every record type.
// Callers name T explicitly because it cannot be deduced from a lambda passed as a std::function.
template <class T>
void runRecordTable(RecordTest* t, const char* name, bool (*reader)(JSContext*, JS::HandleValue, T*),
                    std::function<std::vector<double>(const T&)> fields, const std::vector<RecordCase>& cases) {
  for (const RecordCase& c : cases) {
    JS::RootedValue v(t->cx());
    t->val(c.js, &v);
    T out{};
    // Kept so that a failing reader can be shown to have changed nothing.
    T before = out;
    bool ok = reader(t->cx(), v, &out);
    EXPECT_EQ(ok, c.ok) << name << "(" << c.js << ")";
    std::vector<double> got = fields(ok ? out : before);
    if (ok) {
      // Stops this table on a size mismatch, because the loop below indexes both vectors with the
      // same i.
      ASSERT_EQ(got.size(), c.fields.size()) << name;
      for (size_t i = 0; i < got.size(); ++i) {
        // NaN is unequal to itself, so an expected NaN needs its own test.
        if (std::isnan(c.fields[i])) {
          EXPECT_TRUE(std::isnan(got[i])) << name << "(" << c.js << ") field " << i;
        } else {
          EXPECT_EQ(got[i], c.fields[i]) << name << "(" << c.js << ") field " << i;
        }
      }
    } else {
      // Plain vector equality is enough here, provided that a value-initialised T holds no NaN,
      // which would never compare equal.
      EXPECT_TRUE(fields(out) == fields(before)) << name << "(" << c.js << ") must not store";
    }
    JS_ClearPendingException(t->cx());
  }
}

const double kNaN = std::nan("");

TEST_F(RecordTest, PointAndVectorReaders) {
  auto vec2 = [](const Vec2& p) { return std::vector<double>{p.x, p.y}; };
  // The point reader takes whatever number conversion yields: a missing property becomes NaN, null
  // becomes 0 and '3' becomes 3. Results are then narrowed to float, so 0.1 comes back as
  // 0.10000000149011612 and 1e40 overflows to infinity. An array is an object without x and y, so
  // it reads as two NaNs.
  runRecordTable<Vec2>(this, "jsb_read_point", jsb_read_point, vec2,
                       {{"({x: 1, y: 2})", true, {1, 2}},
                        {"({x: 1})", true, {1, kNaN}},
                        {"({x: '3', y: null})", true, {3, 0}},
                        {"({x: 0.1, y: -0})", true, {0.10000000149011612, 0}},
                        {"({x: 1e40, y: 1})", true, {INFINITY, 1}},
                        {"Object.create({x: 5, y: 6})", true, {5, 6}},  // inherited properties count
                        {"[1, 2]", true, {kNaN, kNaN}},
                        {"null", false, {}},
                        {"5", false, {}},
                        {"'xy'", false, {}}});
  // Unlike the point reader, this one fails when a component is NaN, which also covers a missing
  // one. Infinity still passes.
  runRecordTable<Vec2>(this, "jsb_read_vec2", jsb_read_vec2, vec2,
                       {{"({x: 1, y: 2})", true, {1, 2}}, {"({x: 1})", false, {}}, {"({x: NaN, y: 0})", false, {}},
                        {"({x: Infinity, y: 0})", true, {INFINITY, 0}}});
  runRecordTable<Vec3>(this, "jsb_read_vec3", jsb_read_vec3,
                       [](const Vec3& p) { return std::vector<double>{p.x, p.y, p.z}; },
                       {{"({x: 1, y: 2, z: 3})", true, {1, 2, 3}}, {"({x: 1, y: 2})", false, {}}});
  runRecordTable<Vec4>(this, "jsb_read_vec4", jsb_read_vec4,
                       [](const Vec4& p) { return std::vector<double>{p.x, p.y, p.z, p.w}; },
                       {{"({x: 1, y: 2, z: 3, w: 4})", true, {1, 2, 3, 4}}, {"({x: 1, y: 2, z: 3})", false, {}}});
  // The w of 2 comes back unchanged: the reader does not normalise the quaternion.
  runRecordTable<Quaternion>(this, "jsb_read_quaternion", jsb_read_quaternion,
                             [](const Quaternion& q) { return std::vector<double>{q.x, q.y, q.z, q.w}; },
                             {{"({x: 0, y: 0, z: 0, w: 2})", true, {0, 0, 0, 2}}, {"({})", false, {}}});
}

TEST_F(RecordTest, SizeRectAffineAndAccelerationReaders) {
  // A missing height becomes NaN and the read still succeeds, so callers cannot take true to mean
  // that both numbers are usable.
  runRecordTable<Size>(this, "jsb_read_size", jsb_read_size,
                       [](const Size& s) { return std::vector<double>{s.width, s.height}; },
                       {{"({width: 3, height: 4})", true, {3, 4}},
                        {"({width: 3})", true, {3, kNaN}},
                        {"5", false, {}},
                        {"'size'", false, {}},
                        {"null", false, {}}});
  runRecordTable<Rect>(this, "jsb_read_rect", jsb_read_rect,
                       [](const Rect& r) {
                         return std::vector<double>{r.origin.x, r.origin.y, r.size.width, r.size.height};
                       },
                       {{"({x: 1, y: 2, width: 3, height: 4})", true, {1, 2, 3, 4}}, {"7", false, {}}});
  // Primitives are wrapped as objects here, while the size and rect readers refuse them. Null and
  // undefined have no wrapper and so still fail.
  runRecordTable<AffineTransform>(
      this, "jsb_read_affine_transform", jsb_read_affine_transform,
      [](const AffineTransform& t) { return std::vector<double>{t.a, t.b, t.c, t.d, t.tx, t.ty}; },
      {{"({a: 1, b: 2, c: 3, d: 4, tx: 5, ty: 6})", true, {1, 2, 3, 4, 5, 6}},
       {"5", true, {kNaN, kNaN, kNaN, kNaN, kNaN, kNaN}},  // a Number wrapper: every property missing
       {"'abc'", true, {kNaN, kNaN, kNaN, kNaN, kNaN, kNaN}},
       {"null", false, {}},
       {"undefined", false, {}}});
  // 0.1 is compared with the double 0.1, which a trip through float would have changed to
  // 0.10000000149011612.
  runRecordTable<Acceleration>(
      this, "jsb_read_acceleration", jsb_read_acceleration,
      [](const Acceleration& a) { return std::vector<double>{a.x, a.y, a.z, a.timestamp}; },
      {{"({x: 0.1, y: 2, z: 3, timestamp: 1e12})", true, {0.1, 2, 3, 1e12}}});  // doubles, not narrowed
}

TEST_F(RecordTest, ColourAndBlendReaders) {
  // Channels are cut to whole numbers and keep their low eight bits, with no clamping: 300 - 256
  // gives 44, -1 gives 255 and 0.9 gives 0. A missing channel is NaN and ends as 0, as does
  // Infinity.
  runRecordTable<Color3B>(this, "jsb_read_color3b", jsb_read_color3b,
                          [](const Color3B& c) { return std::vector<double>{double(c.r), double(c.g), double(c.b)}; },
                          {{"({r: 300, g: -1, b: 0.9})", true, {44, 255, 0}},
                           {"({r: 10, g: 20})", true, {10, 20, 0}},
                           {"({r: NaN, g: Infinity, b: '7'})", true, {0, 0, 7}},
                           {"4", false, {}}});
  // Alpha wraps like the other channels, so 256 turns fully transparent and not fully opaque.
  runRecordTable<Color4B>(
      this, "jsb_read_color4b", jsb_read_color4b,
      [](const Color4B& c) { return std::vector<double>{double(c.r), double(c.g), double(c.b), double(c.a)}; },
      {{"({r: 1, g: 2, b: 3, a: 256})", true, {1, 2, 3, 0}}});
  // Script channels run from 0 to 255 and are divided by 255 without rounding first: 127.5 gives
  // 0.5. A missing alpha becomes NaN, not opaque.
  runRecordTable<Color4F>(this, "jsb_read_color4f", jsb_read_color4f,
                          [](const Color4F& c) { return std::vector<double>{c.r, c.g, c.b, c.a}; },
                          {{"({r: 255, g: 0, b: 127.5, a: 255})", true, {1, 0, 0.5, 1}},
                           {"({r: 255, g: 0, b: 0})", true, {1, 0, 0, kNaN}}});
  // NaN and missing factors give 0 here, although jsb_read_uint32 fails on NaN.
  runRecordTable<BlendFunc>(this, "jsb_read_blend_func", jsb_read_blend_func,
                            [](const BlendFunc& b) { return std::vector<double>{double(b.src), double(b.dst)}; },
                            {{"({src: 1, dst: 771})", true, {1, 771}},
                             {"({src: -1, dst: NaN})", true, {4294967295.0, 0}},
                             {"({})", true, {0, 0}}});
}

TEST_F(RecordTest, ObbAndRayReadNestedVectors) {
  JS::RootedValue v(cx());
  val("({center: {x: 1, y: 2, z: 3}, xAxis: {x: 1, y: 0, z: 0}, yAxis: {x: 0, y: 1, z: 0},"
      " zAxis: {x: 0, y: 0, z: 1}, extents: {x: 2, y: 2, z: 2}, extentX: {x: 2, y: 0, z: 0},"
      " extentY: {x: 0, y: 2, z: 0}, extentZ: {x: 0, y: 0, z: 2}})",
      &v);
  OBB box;
  // Stops the test on failure, because the later check of an untouched box relies on this first
  // result.
  ASSERT_TRUE(jsb_read_obb(cx(), v, &box));
  EXPECT_EQ(box._center, Vec3(1, 2, 3));
  EXPECT_EQ(box._extentZ, Vec3(0, 0, 2));

  val("({center: {x: 1, y: 2, z: 3}})", &v);  // the other seven missing
  // The centre alone is readable, yet the read fails as a whole.
  EXPECT_FALSE(jsb_read_obb(cx(), v, &box));
  EXPECT_EQ(box._center, Vec3(1, 2, 3));  // untouched from the first read

  Ray ray;
  // The direction has length 4, so dividing by it turns (0, 0, 4) into (0, 0, 1).
  val("({origin: {x: 1, y: 2, z: 3}, direction: {x: 0, y: 0, z: 4}})", &v);
  ASSERT_TRUE(jsb_read_ray(cx(), v, &ray));
  EXPECT_EQ(ray._origin, Vec3(1, 2, 3));
  EXPECT_EQ(ray._direction, Vec3(0, 0, 1));  // the engine's set() normalises
  val("({origin: {x: 1, y: 2, z: NaN}, direction: {x: 0, y: 0, z: 1}})", &v);
  // The nested NaN fails the ray without raising an exception, in line with the vec3 rule that
  // every component must be a number.
  EXPECT_FALSE(jsb_read_ray(cx(), v, &ray));
  EXPECT_FALSE(pending());
}

TEST_F(RecordTest, AllPropertiesAreFetchedBeforeAnyIsConverted) {
  JS::RootedValue v(cx());
  // Each getter returns an object whose valueOf logs too, so fetching and converting leave
  // separate entries in the global order array.
  val("globalThis.order = [];"
      "({get x() { order.push('get x'); return {valueOf() { order.push('num x'); return 1; }}; },"
      "  get y() { order.push('get y'); return {valueOf() { order.push('num y'); return 2; }}; }})",
      &v);
  Vec2 p;
  ASSERT_TRUE(jsb_read_point(cx(), v, &p));
  EXPECT_EQ(p, Vec2(1, 2));
  JS::RootedValue order(cx(), eval("order.join()"));
  // With y fetched before x is converted, script run by the valueOf of x can no longer change
  // which y is read.
  EXPECT_EQ(str(order), "get x,get y,num x,num y");
}

TEST_F(RecordTest, HostileRecordsFailWithTheScriptsException) {
  struct Case {
    const char* js;
    const char* error;
  };
  // The last row is a revoked proxy, whose message comes from the engine; nullptr means that any
  // non-empty text will do.
  const Case cases[] = {
      {"({get x() { throw new Error('getter'); }, y: 1})", "getter"},
      {"({x: {valueOf() { throw new Error('valueOf'); }}, y: 1})", "valueOf"},
      {"new Proxy({}, {get() { throw new Error('trap'); }})", "trap"},
      {"(() => { const r = Proxy.revocable({}, {}); r.revoke(); return r.proxy; })()", nullptr},
  };
  for (const Case& c : cases) {
    JS::RootedValue v(cx());
    val(c.js, &v);
    // Starts at (7, 7) so that a partial store is visible, such as a y of 1 written although x had
    // thrown.
    Vec2 p(7, 7);
    EXPECT_FALSE(jsb_read_point(cx(), v, &p)) << c.js;
    EXPECT_EQ(p, Vec2(7, 7)) << c.js;
    std::string error = takeError();
    if (c.error) {
      EXPECT_EQ(error, c.error) << c.js;
    } else {
      EXPECT_NE(error, "") << c.js;
    }
  }
  JS::RootedValue v(cx());
  // A proxy whose trap returns normally must work like a plain object: properties are read by
  // ordinary lookup, and its target here is empty.
  val("new Proxy({}, {get(t, k) { return k === 'x' ? 3 : 4; }})", &v);
  Vec2 p;
  ASSERT_TRUE(jsb_read_point(cx(), v, &p));
  EXPECT_EQ(p, Vec2(3, 4));
}

TEST_F(RecordTest, MakersGivePlainRecordsOfEnumerablePermanentProperties) {
  struct Case {
    const char* name;
    JS::Value unused;  // kept only in `made`, which the collector updates
    const char* json;
  };
  JS::RootedValueVector made(cx());  // keeps every record alive while the table is built
  // Roots each record before the next maker allocates. The raw value it returns only fills the
  // unused column and may go stale at the next collection.
  auto keep = [&](JS::Value v) {
    EXPECT_TRUE(made.append(v));
    return v;
  };
  Color4F c4f(1, 0, 0.5f, 1);
  AffineTransform t = __CCAffineTransformMake(1, 2, 3, 4, 5, 6);
  Acceleration acc;
  acc.x = 0.25;
  acc.timestamp = 99;
  // 0x0302 is 770, and 0x80000000 must come out as 2147483648: read as a signed number it would be
  // negative.
  BlendFunc blend{0x0302, 0x80000000u};
  // Braced initialisers run from left to right, so the records enter made in row order and made[i]
  // belongs to cases[i]. In the color4f row, 0.5 * 255 is 127.5, cut to 127.
  const Case cases[] = {
      {"point", keep(jsb_make_point(cx(), Vec2(1, 0.1f))), "{\"x\":1,\"y\":0.10000000149011612}"},
      {"vec2", keep(jsb_make_vec2(cx(), Vec2(-1, 2))), "{\"x\":-1,\"y\":2}"},
      {"vec3", keep(jsb_make_vec3(cx(), Vec3(1, 2, 3))), "{\"x\":1,\"y\":2,\"z\":3}"},
      {"vec4", keep(jsb_make_vec4(cx(), Vec4(1, 2, 3, 4))), "{\"x\":1,\"y\":2,\"z\":3,\"w\":4}"},
      {"quaternion", keep(jsb_make_quaternion(cx(), Quaternion(0, 0, 0, 1))), "{\"x\":0,\"y\":0,\"z\":0,\"w\":1}"},
      {"size", keep(jsb_make_size(cx(), Size(3, 4))), "{\"width\":3,\"height\":4}"},
      {"rect", keep(jsb_make_rect(cx(), Rect(1, 2, 3, 4))), "{\"x\":1,\"y\":2,\"width\":3,\"height\":4}"},
      {"affine", keep(jsb_make_affine_transform(cx(), t)), "{\"a\":1,\"b\":2,\"c\":3,\"d\":4,\"tx\":5,\"ty\":6}"},
      {"acceleration", keep(jsb_make_acceleration(cx(), acc)), "{\"x\":0.25,\"y\":0,\"z\":0,\"timestamp\":99}"},
      {"color3b", keep(jsb_make_color3b(cx(), Color3B(1, 2, 255))), "{\"r\":1,\"g\":2,\"b\":255}"},
      {"color4b", keep(jsb_make_color4b(cx(), Color4B(1, 2, 3, 4))), "{\"r\":1,\"g\":2,\"b\":3,\"a\":4}"},
      {"color4f", keep(jsb_make_color4f(cx(), c4f)), "{\"r\":255,\"g\":0,\"b\":127,\"a\":255}"},
      {"blend", keep(jsb_make_blend_func(cx(), blend)), "{\"src\":770,\"dst\":2147483648}"},
  };
  // The loop pairs the two by index, so a row that skipped keep would shift every record after it.
  ASSERT_EQ(made.length(), sizeof(cases) / sizeof(cases[0]));
  for (size_t i = 0; i < made.length(); ++i) {
    const Case& c = cases[i];
    JS::RootedValue v(cx(), made[i]);  // the rooted copy: the collector may have moved it
    ASSERT_TRUE(v.isObject()) << c.name;
    // JSON lists properties in creation order, so this comparison fixes their order as well as
    // their values.
    EXPECT_EQ(json(v), c.json) << c.name;
    // Properties can be assigned but not deleted or redefined, and the prototype is the ordinary
    // Object.prototype of the realm the check runs in.
    EXPECT_EQ(with(v,
                   "Object.getPrototypeOf(__v) === Object.prototype && !Array.isArray(__v) && "
                   "Object.keys(__v).every(k => { const d = Object.getOwnPropertyDescriptor(__v, k);"
                   " return d.enumerable && !d.configurable && d.writable; })"),
              "true")
        << c.name;
  }
  // NaN and huge channels truncate safely.
  JS::RootedValue odd(cx(), jsb_make_color4f(cx(), Color4F(NAN, 1e30f, -0.5f, 2)));
  // Channels are multiplied by 255 and cut without clamping to the byte range: -0.5 gives -127 and
  // 2 gives 510. NaN and the overflowing 1e30 both give the smallest int32.
  EXPECT_EQ(json(odd), "{\"r\":-2147483648,\"g\":-2147483648,\"b\":-127,\"a\":510}");
}

TEST_F(RecordTest, EngineFloatsReadBackAsTheEngineGivesThem) {
  JS::RootedValue v(cx());
  val("({x: 0.1, y: 1/3})", &v);
  Vec2 p;
  ASSERT_TRUE(jsb_read_point(cx(), v, &p));
  JS::RootedValue back(cx(), jsb_make_point(cx(), p));
  // Script gets the float's value as a double, so what it reads back is not equal to the 0.1 it
  // passed in.
  EXPECT_EQ(json(back), "{\"x\":0.10000000149011612,\"y\":0.3333333432674408}");
}

TEST_F(RecordTest, MatrixIsAnArrayOfSixteenNumbers) {
  Mat4 m;
  // Every i + 0.5 up to 15.5 is exact in a float, which lets the script compare with ===.
  for (int i = 0; i < 16; ++i) m.m[i] = static_cast<float>(i) + 0.5f;
  JS::RootedValue arr(cx(), jsb_make_matrix(cx(), m));
  EXPECT_EQ(with(arr, "Array.isArray(__v) && __v.length === 16 && __v[0] === 0.5 && __v[15] === 15.5"), "true");
  // Starts as zeros, so equality with m proves that all sixteen entries were stored, none of which
  // is zero.
  Mat4 back = Mat4::ZERO;
  ASSERT_TRUE(jsb_read_matrix(cx(), arr, &back));
  EXPECT_EQ(back, m);

  struct Case {
    const char* js;
    const char* error;  // nullptr: fails silently
  };
  // Real arrays with a wrong length or element raise a message, while values that are no array
  // fail silently, including array-likes and typed arrays. Elements must already be numbers: '3'
  // is refused, although the point reader would convert it.
  const Case failures[] = {
      {"Array.from({length: 15}, (_, i) => i)", "array length error: 15, was expecting 16"},
      {"Array.from({length: 17}, (_, i) => i)", "array length error: 17, was expecting 16"},
      {"[]", "array length error: 0, was expecting 16"},
      {"Array.from({length: 16}, (_, i) => i === 3 ? '3' : i)", "not supported type in matrix"},
      {"Array.from({length: 16}, (_, i) => i === 3 ? undefined : i)", "not supported type in matrix"},
      {"({length: 16})", nullptr},
      {"new Float32Array(16)", nullptr},
      {"null", nullptr},
  };
  for (const Case& c : failures) {
    JS::RootedValue v(cx());
    val(c.js, &v);
    Mat4 out = Mat4::IDENTITY;
    EXPECT_FALSE(jsb_read_matrix(cx(), v, &out)) << c.js;
    EXPECT_EQ(takeError(), c.error ? c.error : "") << c.js;
  }
  // Entries before a bad element are kept; NaN entries are stored.
  JS::RootedValue v(cx());
  val("Array.from({length: 16}, (_, i) => i === 0 ? NaN : i === 5 ? 'x' : i)", &v);
  Mat4 out = Mat4::ZERO;
  // Elements are stored one by one as they are checked, so after a failure the matrix can be half
  // filled, whereas a failed point or box read leaves its target as it was.
  EXPECT_FALSE(jsb_read_matrix(cx(), v, &out));
  takeError();
  EXPECT_TRUE(std::isnan(out.m[0]));
  EXPECT_EQ(out.m[4], 4.0f);
  // The bad element sits at index 5, which therefore keeps the zero it started with.
  EXPECT_EQ(out.m[5], 0.0f);
}

TEST_F(RecordTest, FontDefinitionDefaultsAndStyles) {
  auto read = [&](const char* js, FontDefinition* def) {
    JS::RootedValue v(cx());
    val(js, &v);
    return jsval_to_FontDefinition(cx(), v, def);
  };
  FontDefinition def;
  // Set to values that differ from the defaults, to show which fields the reader leaves alone when
  // the script object says nothing about them.
  def._fontAlpha = 77;
  def._dimensions = Size(8, 9);
  ASSERT_TRUE(read("({})", &def));
  EXPECT_EQ(def._fontName, "Arial");
  EXPECT_EQ(def._fontSize, 32);
  EXPECT_EQ(static_cast<int>(def._alignment), 0);
  EXPECT_EQ(static_cast<int>(def._vertAlignment), 0);
  // White is the default for a missing fillStyle only; one that is present but has no channels
  // gives black, as checked below.
  EXPECT_EQ(def._fontFillColor, Color3B::WHITE);
  EXPECT_FALSE(def._shadow._shadowEnabled);
  EXPECT_FALSE(def._stroke._strokeEnabled);
  EXPECT_EQ(def._fontAlpha, 77);               // not a property: kept
  EXPECT_EQ(def._dimensions, Size(8, 9));      // no bounding size given: kept

  FontDefinition shadow;
  // Turning the shadow on without details brings in its defaults: offset (5, 5), blur 1 and
  // opacity 1.
  ASSERT_TRUE(read("({shadowEnabled: true})", &shadow));
  EXPECT_TRUE(shadow._shadow._shadowEnabled);
  EXPECT_EQ(shadow._shadow._shadowOffset, Size(5, 5));
  EXPECT_EQ(shadow._shadow._shadowBlur, 1.0f);
  EXPECT_EQ(shadow._shadow._shadowOpacity, 1.0f);

  FontDefinition full;
  // Mixes conversions with omissions: 20.7 is cut to 20 and a shadowEnabled of 1 counts as true,
  // while shadowOpacity and strokeStyle are left out and fall back to 1 and blue.
  ASSERT_TRUE(read("({fontName: 'Mono', fontSize: 20.7, textAlign: 2, verticalAlign: 1,"
                   " fillStyle: {r: 1, g: 2, b: 3}, boundingWidth: 100, boundingHeight: 50,"
                   " shadowEnabled: 1, shadowOffsetX: 2, shadowOffsetY: -2, shadowBlur: 0.5,"
                   " strokeEnabled: true, lineWidth: 3})",
                   &full));
  EXPECT_EQ(full._fontName, "Mono");
  EXPECT_EQ(full._fontSize, 20);
  EXPECT_EQ(static_cast<int>(full._alignment), 2);
  EXPECT_EQ(full._fontFillColor, Color3B(1, 2, 3));
  EXPECT_EQ(full._dimensions, Size(100, 50));
  EXPECT_EQ(full._shadow._shadowOffset, Size(2, -2));
  EXPECT_EQ(full._shadow._shadowBlur, 0.5f);
  EXPECT_EQ(full._shadow._shadowOpacity, 1.0f);
  EXPECT_TRUE(full._stroke._strokeEnabled);
  EXPECT_EQ(full._stroke._strokeColor, Color3B::BLUE);
  EXPECT_EQ(full._stroke._strokeSize, 3.0f);

  FontDefinition odd;
  // The name 12 is not converted to text but replaced by the default, so a wrong type there does
  // not fail the read.
  ASSERT_TRUE(read("({fontName: 12, fillStyle: 'red', boundingWidth: 5})", &odd));
  EXPECT_EQ(odd._fontName, "Arial");
  EXPECT_EQ(odd._fontFillColor, Color3B::BLACK);  // a String object has no r, g, b
  // An empty name counts as missing too.
  ASSERT_TRUE(read("({fontName: ''})", &odd));
  EXPECT_EQ(odd._fontName, "Arial");
  EXPECT_FALSE(pending());

  FontDefinition bad;
  // A null fillStyle fails the whole read without an exception, whereas a null definition below
  // raises a message and logs it. A caller that sees false cannot count on an exception being
  // pending.
  EXPECT_FALSE(read("({fillStyle: null})", &bad));
  EXPECT_FALSE(pending());
  EXPECT_FALSE(read("null", &bad));
  EXPECT_EQ(takeError(), "Not a valid JS object");
  EXPECT_TRUE(loggedReport(testhost::takeLogs(), "jsval_to_FontDefinition", "Not a valid JS object"));
  EXPECT_FALSE(read("({get fontSize() { throw new Error('size'); }})", &bad));
  EXPECT_EQ(takeError(), "size");
}

TEST_F(RecordTest, FontDefinitionMakerListsFifteenProperties) {
  FontDefinition def;
  def._fontName = "Mono";
  def._fontSize = 18;
  def._stroke._strokeColor = Color3B(9, 8, 7);
  JS::RootedValue v(cx(), jsb_make_font_definition(cx(), def));
  // Object.keys follows creation order, so reordering the properties in the maker breaks this
  // check even if their values stay right.
  EXPECT_EQ(with(v, "Object.keys(__v).join()"),
            "fontName,fontSize,textAlign,verticalAlign,fillStyle,boundingWidth,boundingHeight,shadowEnabled,"
            "shadowOffsetX,shadowOffsetY,shadowBlur,shadowOpacity,strokeEnabled,strokeStyle,lineWidth");
  // The final 1 is textAlign; this test does not set it, so the alignment a new FontDefinition
  // starts with is part of the expectation.
  EXPECT_EQ(with(v, "__v.fontName + __v.fontSize + JSON.stringify(__v.strokeStyle) + __v.textAlign"),
            "Mono18{\"r\":9,\"g\":8,\"b\":7}1");
  FontDefinition back;
  // What the maker produces must be acceptable to the reader, nested colour objects included.
  ASSERT_TRUE(jsval_to_FontDefinition(cx(), v, &back));
  EXPECT_EQ(back._fontName, "Mono");
  EXPECT_EQ(back._fontSize, 18);
}

TEST_F(RecordTest, PointAndOpacityExtras) {
  JS::RootedValue v(cx());
  Vec2 p(9, 9);
  val("undefined", &v);
  EXPECT_FALSE(jsval_to_CCPoint(cx(), v, &p));
  EXPECT_EQ(takeError(), "Not a valid JS object");
  EXPECT_TRUE(loggedReport(testhost::takeLogs(), "jsval_to_CCPoint", "Not a valid JS object"));
  val("({x: 4})", &v);
  ASSERT_TRUE(jsval_to_CCPoint(cx(), v, &p));
  EXPECT_EQ(p.x, 4.0f);
  // The missing y overwrites the earlier 9 with NaN; the old value is not kept.
  EXPECT_TRUE(std::isnan(p.y));

  int opacity = 5;
  val("({a: 200.9})", &v);
  ASSERT_TRUE(jsb_read_opacity(cx(), v, &opacity));
  EXPECT_EQ(opacity, 200);
  val("({r: 1})", &v);
  // Without an a property the read fails and the 200 from before stays.
  EXPECT_FALSE(jsb_read_opacity(cx(), v, &opacity));
  EXPECT_EQ(opacity, 200);

  JS::RootedObject obj(cx());
  val("({r: 256, g: '2'})", &v);
  // toObject requires an object value, which the literal above guarantees; the result goes
  // straight into a rooted variable.
  obj = &v.toObject();
  // The colour is returned by value, with no success flag. 256 wraps to 0, '2' converts to 2 and
  // the missing b becomes 0.
  EXPECT_EQ(jsb_read_color3b_unchecked(cx(), obj), Color3B(0, 2, 0));
}

}  // namespace
