// The conversion layer: Value containers, standard collections and the
// engine's reference-counted containers.
#include <cmath>

#include "base/CCAutoreleasePool.h"
#include "conversions_test_util.h"
#include "deprecated/CCArray.h"
#include "deprecated/CCBool.h"
#include "deprecated/CCDictionary.h"
#include "deprecated/CCDouble.h"
#include "deprecated/CCFloat.h"
#include "deprecated/CCInteger.h"
#include "deprecated/CCString.h"
#include "jsb_cstruct.h"
#include "jsb_proxy.h"

using namespace cocos2d;

namespace {

using ContainerTest = ConversionTest;

// The text of a Value tree, compact: d:1 s:"a" b:true [..] {k:..} i{3:..}.
std::string describe(const Value& v) {
  // Turns a tree into one line by recursion, with the kind of each scalar in front, so a
  // comparison catches a wrong type as well as a wrong value: 3 prints as i:3 or d:3.
  switch (v.getType()) {
    case Value::Type::NONE: return "none";
    case Value::Type::INTEGER: return "i:" + std::to_string(v.asInt());
    case Value::Type::DOUBLE: return "d:" + v.asString();
    case Value::Type::BOOLEAN: return v.asBool() ? "b:true" : "b:false";
    case Value::Type::STRING: return "s:\"" + v.asString() + "\"";
    case Value::Type::VECTOR: {
      std::string out = "[";
      // A length above 1 means that something already follows the opening bracket, so a comma is
      // due.
      for (const Value& e : v.asValueVector()) out += (out.size() > 1 ? "," : "") + describe(e);
      return out + "]";
    }
    case Value::Type::MAP: {
      // ValueMap has no fixed iteration order, so the entries are sorted to make the text
      // repeatable. Keys sort as text: "-1", "0", "01", "1".
      std::map<std::string, std::string> sorted;
      for (const auto& e : v.asValueMap()) sorted[e.first] = describe(e.second);
      std::string out = "{";
      for (const auto& e : sorted) out += (out.size() > 1 ? "," : "") + e.first + ":" + e.second;
      return out + "}";
    }
    case Value::Type::INT_KEY_MAP: {
      // Sorted as numbers, unlike the string keys above: -5 comes before 3, and 3 before 10.
      std::map<int, std::string> sorted;
      for (const auto& e : v.asIntKeyMap()) sorted[e.first] = describe(e.second);
      std::string out = "i{";
      // The opening "i{" is two characters long, hence 2 here where the other containers compare
      // with 1.
      for (const auto& e : sorted) out += (out.size() > 2 ? "," : "") + std::to_string(e.first) + ":" + e.second;
      return out + "}";
    }
    // A kind without a case above shows up as a question mark, so it fails a comparison instead of
    // passing for another kind.
    default: return "?";
  }
}

// Checks what each kind of script value becomes. Functions and wrapper objects are read as plain
// records of their own enumerable string keys, so new Number(5) gives an empty map. Symbol keys,
// inherited properties and hidden ones are left out, and so are named properties added to an
// array.
TEST_F(ContainerTest, ElementRuleOfValueReaders) {
  struct Case {
    const char* js;
    const char* value;  // describe() of the Value read; "none" when untouched
  };
  const Case cases[] = {
      {"3", "d:3"},  // a double Value, also for int32 numbers
      {"2.5", "d:2.5"},
      {"'a'", "s:\"a\""},
      {"true", "b:true"},
      {"null", "none"},
      {"undefined", "none"},
      {"Symbol('s')", "none"},
      {"[1, null, 'a', true]", "[d:1,s:\"a\",b:true]"},
      {"[[1, 2], {k: 3}]", "[[d:1,d:2],{k:d:3}]"},
      {"[, , 1]", "[d:1]"},  // holes give nothing
      {"({a: 1, b: undefined, c: 'x'})", "{a:d:1,c:s:\"x\"}"},
      // Names that look like array indices are keys as any other.
      {"({0: 1, a: 2})", "{0:d:1,a:d:2}"},
      {"({0: 'a', 1: {42: 'b'}, '01': 'c', '-1': 'd', 4294967295: 'e', 2147483648: 'f'})",
       "{-1:s:\"d\",0:s:\"a\",01:s:\"c\",1:{42:s:\"b\"},2147483648:s:\"f\",4294967295:s:\"e\"}"},
      {"(function f() {})", "{}"},
      {"({f() {}})", "{f:{}}"},
      {"Object.assign([1, 2], {name: 'n'})", "[d:1,d:2]"},
      {"({[Symbol('s')]: 1, n: new Number(5)})", "{n:{}}"},
      {"Object.create({inherited: 1}, {own: {value: 2, enumerable: true}, hidden: {value: 3}})", "{own:d:2}"},
      {"'a\\u0000b\\ud83d\\ude00'", "s:\"a\\0b\xF0\x9F\x98\x80\""},
  };
  for (const Case& c : cases) {
    JS::RootedValue v(cx());
    val(c.js, &v);
    // Starts out empty, so a "none" in the table means that the read succeeded without writing
    // anything.
    Value out;
    ASSERT_TRUE(jsb_read_value(cx(), v, &out)) << c.js;
    std::string got = describe(out);
    // The expected text is a C string and ends at its first NUL, so a real NUL in the result is
    // spelled as a backslash and a zero before comparing.
    for (size_t i = 0; (i = got.find('\0', i)) != std::string::npos;) got.replace(i, 1, "\\0");
    EXPECT_EQ(got, c.value) << c.js;
    EXPECT_FALSE(pending()) << c.js;
  }
}

TEST_F(ContainerTest, ValueReadersOfTheirOwnKinds) {
  JS::RootedValue v(cx());
  // The element that is already there is an integer and prints as i:0, which tells it apart from
  // the script numbers, read as doubles.
  ValueVector vec{Value(0)};
  val("[1, 2]", &v);
  ASSERT_TRUE(jsb_read_value_vector(cx(), v, &vec));
  EXPECT_EQ(describe(Value(vec)), "[i:0,d:1,d:2]");  // appended, not cleared
  // Only real arrays are accepted: neither an object with a length nor a string passes as one.
  for (const char* js : {"({0: 1, length: 1})", "5", "null", "'ab'"}) {
    val(js, &v);
    EXPECT_FALSE(jsb_read_value_vector(cx(), v, &vec)) << js;
  }

  ValueMap map{{"a", Value("old")}};
  val("({a: 'new', b: 2})", &v);
  ASSERT_TRUE(jsb_read_value_map(cx(), v, &map));
  EXPECT_EQ(describe(Value(map)), "{a:s:\"old\",b:d:2}");  // an existing key keeps its value
  // An array read as a map keeps its elements under their indices.
  val("[1, 2]", &v);
  map.clear();
  ASSERT_TRUE(jsb_read_value_map(cx(), v, &map));
  EXPECT_EQ(describe(Value(map)), "{0:d:1,1:d:2}");
  // Null and undefined count as a successful read of a map, while the vector reader above refuses
  // null.
  for (const char* js : {"null", "undefined"}) {
    val(js, &v);
    EXPECT_TRUE(jsb_read_value_map(cx(), v, &map)) << js;
  }
  for (const char* js : {"5", "'s'", "true"}) {
    val(js, &v);
    EXPECT_FALSE(jsb_read_value_map(cx(), v, &map)) << js;
  }

  ValueMapIntKey intMap;
  // A key is taken only if it is the usual decimal spelling of a 32-bit int. So 'x', '1.5', '05'
  // and '-0' are dropped, and so is '2147483648', one past the largest int, while '-2147483648'
  // just fits. Dropped keys raise no error.
  val("({3: 'a', 10: 'b', '-5': 'c', x: 1, '1.5': 2, '05': 3, '-0': 4, '2147483648': 5, '-2147483648': 6})", &v);
  ASSERT_TRUE(jsb_read_value_map_int_key(cx(), v, &intMap));
  EXPECT_EQ(describe(Value(intMap)), "i{-2147483648:d:6,-5:s:\"c\",3:s:\"a\",10:s:\"b\"}");
  EXPECT_FALSE(pending());
}

TEST_F(ContainerTest, ArgumentsVector) {
  JS::RootedValueArray<4> args(cx());
  args[0].setInt32(1);
  args[1].setNull();
  args[2].set(eval("[true]"));
  args[3].set(eval("'z'"));
  ValueVector out;
  ASSERT_TRUE(jsb_read_args_value_vector(cx(), args.begin(), 4, &out));
  // The null argument leaves no gap: four arguments give three values, so a position in the result
  // need not match the argument's position.
  EXPECT_EQ(describe(Value(out)), "[d:1,[b:true],s:\"z\"]");
}

TEST_F(ContainerTest, ValueMakers) {
  // 1.5 is exact as a float, and 4000000000 is too large for a signed 32-bit int, so it must come
  // out as a positive number and not wrap.
  ValueMap inner{{"n", Value(1.5f)}, {"u", Value(4000000000u)}};
  ValueVector items{Value(1), Value(0.1f), Value(true), Value("s"), Value(), Value(inner),
                    Value(ValueVector{Value(2)})};
  // The empty Value at index 4 keeps its place, so the length stays 7. It reads as undefined,
  // which JSON prints as null. The float 0.1 shows its widened value, 0.10000000149011612.
  JS::RootedValue v(cx(), jsb_make_value_vector(cx(), items));
  EXPECT_EQ(with(v, "__v.length + ':' + JSON.stringify(__v, Object.keys(__v[5]).sort().concat(Object.keys(__v))) +"
                    " ':' + (__v[4] === undefined)"),
            "7:[1,0.10000000149011612,true,\"s\",null,{\"n\":1.5,\"u\":4000000000},[2]]:true");

  // Maps are plain objects: a key that is an index is an ordinary property.
  ValueMap map{{"7", Value(1)}, {"", Value(2)}, {"name", Value("x")}, {"__proto__", Value(3)},
               {"caf\xC3\xA9", Value(4)}, {"bad\xFF", Value(5)}};
  // The "__proto__" entry must be defined as an own property, since a plain assignment would go to
  // the prototype setter. The key with the byte FF is not valid UTF-8 and is left out, without an
  // error.
  v = jsb_make_value_map(cx(), map);
  EXPECT_EQ(with(v,
                 "Array.isArray(__v) + ':' + __v.length + ':' + __v[7] + ':' + __v.name + ':' +"
                 " Object.getOwnPropertyDescriptor(__v, '__proto__').value + ':' +"
                 " (Object.getPrototypeOf(__v) === Object.prototype) + ':' + __v['caf\\u00e9'] + ':' +"
                 " Object.keys(__v).sort().join()"),
            "false:undefined:1:x:3:true:4:7,__proto__,caf\xC3\xA9,name");

  // Negative and positive int keys both become ordinary property names. The script sorts them as
  // text, which puts "-3" before "12".
  ValueMapIntKey intMap{{-3, Value("neg")}, {12, Value(ValueMap{{"k", Value(false)}})}};
  v = jsb_make_value_map_int_key(cx(), intMap);
  EXPECT_EQ(with(v, "__v['-3'] + ':' + __v[12].k + ':' + Object.keys(__v).sort().join()"), "neg:false:-3,12");

  // On its own an empty Value gives null, not the undefined it leaves in a vector. A byte Value
  // gives null as well.
  EXPECT_TRUE(jsb_make_value(cx(), Value()).isNull());
  EXPECT_TRUE(jsb_make_value(cx(), Value(static_cast<unsigned char>(9))).isNull());
  EXPECT_EQ(jsb_make_value(cx(), Value(7)).toInt32(), 7);
  // NaN has to arrive as a number and not as null.
  v = jsb_make_value(cx(), Value(std::nan("")));
  EXPECT_TRUE(std::isnan(v.toDouble()));
  EXPECT_FALSE(pending());
}

TEST_F(ContainerTest, ValuesRoundTrip) {
  JS::RootedValue v(cx());
  val("({list: [1, 'two', [true, {deep: 'x'}]], map: {a: {b: {c: 3.25}}}, text: 'caf\\u00e9'})", &v);
  Value read;
  ASSERT_TRUE(jsb_read_value(cx(), v, &read));
  JS::RootedValue made(cx(), jsb_make_value(cx(), read));
  Value again;
  ASSERT_TRUE(jsb_read_value(cx(), made, &again));
  // The first read has already turned the numbers into doubles, so going out to script and back
  // changes no kinds and the two trees can be compared directly.
  EXPECT_TRUE(read == again) << describe(read) << " became " << describe(again);
  EXPECT_EQ(with(made, "__v.map.a.b.c + __v.list[2][1].deep + __v.text + JSON.stringify(__v.map)"),
            "3.25xcaf\xC3\xA9{\"a\":{\"b\":{\"c\":3.25}}}");
}

TEST_F(ContainerTest, HostileContainersFailWithAClearError) {
  struct Case {
    const char* js;
    const char* error;
  };
  // The 600 nested arrays break the depth limit of 512. The 40 doubling steps stay far below it,
  // yet would expand to 2^40 leaves, so they need a limit of their own. Errors thrown by getters
  // and proxy traps must come through with the script's own message.
  const Case cases[] = {
      {"(() => { const a = []; a.push(1, a); return a; })()", "cyclic container cannot be converted"},
      {"(() => { const o = {}; o.self = {back: o}; return o; })()", "cyclic container cannot be converted"},
      {"(() => { let o = 1; for (let i = 0; i < 600; i++) o = [o]; return o; })()",
       "container nesting exceeds 512 levels"},
      {"(() => { let o = 1; for (let i = 0; i < 40; i++) o = [o, o]; return o; })()",  // 2^40 leaves
       "container repeats shared parts too often to be converted"},
      {"(() => { let o = {k: 1}; for (let i = 0; i < 40; i++) o = {a: o, b: o}; return o; })()",
       "container repeats shared parts too often to be converted"},
      {"({get bad() { throw new Error('getter'); }})", "getter"},
      {"[{nested: {get bad() { throw new Error('deep getter'); }}}]", "deep getter"},
      {"new Proxy({}, {ownKeys() { throw new Error('ownKeys'); }})", "ownKeys"},
      {"new Proxy([1, 2], {get(t, k) { if (k === '1') throw new Error('element'); return t[k]; }})", "element"},
  };
  for (const Case& c : cases) {
    JS::RootedValue v(cx());
    val(c.js, &v);
    // Filled in beforehand to show that a failed read leaves the output as it was, even when the
    // error strikes deep inside a container that is partly read.
    Value out(42);
    EXPECT_FALSE(jsb_read_value(cx(), v, &out)) << c.js;
    EXPECT_EQ(describe(out), "i:42") << c.js;
    EXPECT_EQ(takeError(), c.error) << c.js;
  }
  // A shared (acyclic) child is read twice, not taken for a cycle.
  JS::RootedValue v(cx());
  val("(() => { const s = {k: 1}; return [s, s]; })()", &v);
  Value out;
  ASSERT_TRUE(jsb_read_value(cx(), v, &out));
  EXPECT_EQ(describe(out), "[{k:d:1},{k:d:1}]");
}

TEST_F(ContainerTest, DeeplyNestedValuesAreCutAtTheDepthLimit) {
  Value nested(1);
  // Moving the tree into its new wrapper avoids copying all the inner levels on each of the 600
  // rounds.
  for (int i = 0; i < 600; ++i) nested = Value(ValueVector{std::move(nested)});
  JS::RootedValue v(cx(), jsb_make_value(cx(), nested));
  ASSERT_TRUE(v.isObject());
  // Going to script, too much depth is not an error as it is when reading: the walk finds 512
  // arrays and then null in place of the rest.
  EXPECT_EQ(with(v, "let d = 0, o = __v; while (Array.isArray(o)) { o = o[0]; d++; } d + ':' + o"), "512:null");
  EXPECT_FALSE(pending());
}

TEST_F(ContainerTest, HugeSparseArraysAllocateNothingForTheirHoles) {
  JS::RootedValue v(cx());
  // The length is close to the largest an array can have, 2^32 - 1, while a single element exists.
  // Reserving memory by length, or visiting each index, would show here at once.
  val("(() => { const a = [1.5]; a.length = 4e9; return a; })()", &v);
  std::vector<float> floats;
  EXPECT_FALSE(jsb_read_float_vector(cx(), v, &floats));  // the first hole is no number
  EXPECT_EQ(takeError(), "not supported type in array");
  // The element read before the failure stays in the output, so a caller cannot take a failed read
  // to mean an unchanged vector.
  EXPECT_EQ(floats, std::vector<float>{1.5f});
  Vec2* points = nullptr;
  int count = -1;
  EXPECT_FALSE(jsb_read_point_array(cx(), v, &points, &count));
  // This reader leaves the count alone when it fails, and it reports no script error, unlike the
  // float reader above.
  EXPECT_EQ(count, -1);
  EXPECT_FALSE(pending());
  // Holes add nothing to a value vector: only the elements that are there
  // are read (an element the prototype supplies included).
  val("(() => { const a = [1.5]; a[3e9] = 'far'; a.length = 4e9; return a; })()", &v);
  ValueVector values;
  ASSERT_TRUE(jsb_read_value_vector(cx(), v, &values));
  EXPECT_EQ(describe(Value(values)), "[d:1.5,s:\"far\"]");
  val("(() => { const a = []; a.length = 4e9; a[7] = 2; Array.prototype[5] = 'inherited'; return a; })()", &v);
  values.clear();
  // The result is kept for later because a failing assertion would leave the test at once, with
  // the extra element still on Array.prototype for later tests.
  bool read = jsb_read_value_vector(cx(), v, &values);
  val("delete Array.prototype[5]", &v);
  ASSERT_TRUE(read);
  // Elements come in index order wherever they are found: the inherited one at 5 comes before the
  // array's own at 7.
  EXPECT_EQ(describe(Value(values)), "[s:\"inherited\",d:2]");
  __Array* refs = nullptr;
  val("(() => { const a = ['x']; a.length = 4e9; return a; })()", &v);
  ASSERT_TRUE(jsb_read_ref_array(cx(), v, &refs));
  ASSERT_NE(refs, nullptr);
  // Only the string counts: the holes add neither objects nor empty entries.
  EXPECT_EQ(refs->count(), 1);
  EXPECT_FALSE(pending());
  PoolManager::getInstance()->getCurrentPool()->clear();  // the array and its string go
}

TEST_F(ContainerTest, ContainersLargerThanAMillionElementsAreRead) {
  JS::RootedValue v(cx());
  val("Array.from({length: 1100000}, (_, i) => i)", &v);
  ValueVector values;
  ASSERT_TRUE(jsb_read_value_vector(cx(), v, &values));
  ASSERT_EQ(values.size(), 1100000u);
  // The numbers run from 0 to 1099999, so the last one shows that the read went to the end and did
  // not stop at some round limit.
  EXPECT_EQ(values.back().asDouble(), 1099999.0);
  // A shared part read again and again, past the first allowance of
  // repeated elements: 2^20 + 2^16 references to one small record.
  val("(() => { const s = {k: 1}; return Array.from({length: (1 << 20) + (1 << 16)}, () => s); })()", &v);
  // The reader appends, so without this the size below would include the first 1100000 elements.
  values.clear();
  ASSERT_TRUE(jsb_read_value_vector(cx(), v, &values));
  EXPECT_EQ(values.size(), (1u << 20) + (1u << 16));
  EXPECT_FALSE(pending());
}

TEST_F(ContainerTest, StringMapAndStandardVectors) {
  JS::RootedValue v(cx());
  // The old entry is there to be replaced: this reader overwrites an existing key, whereas the
  // ValueMap reader keeps the old value. The number under b is skipped without failing the read.
  std::map<std::string, std::string> strings{{"a", "old"}};
  val("({a: 'x', b: 2, c: 'caf\\u00e9', 1: 'index'})", &v);
  ASSERT_TRUE(jsb_read_string_map(cx(), v, &strings));
  EXPECT_EQ(strings, (std::map<std::string, std::string>{{"1", "index"}, {"a", "x"}, {"c", "caf\xC3\xA9"}}));
  JS::RootedValue made(cx(), jsb_make_string_map(cx(), {{"k", "v"}, {"", "skipped"}}));
  EXPECT_EQ(json(made), "{\"k\":\"v\"}");

  // The last field is the number of elements left in the output, also after a failure. An empty
  // error text means that no script error is raised, whatever the read returns.
  struct VectorCase {
    const char* js;
    bool ok;
    const char* error;
    size_t appended;
  };
  // The failures come in two forms. A bad element or a hole inside a real array raises an error
  // and keeps what came before it, so [1, '2'] leaves one element. Something that is not a plain
  // array, such as a typed array, is refused quietly with nothing appended.
  const VectorCase floatCases[] = {{"[1, 2.5, -0]", true, "", 3},
                                   {"[1, '2']", false, "not supported type in array", 1},
                                   {"[1, , 3]", false, "not supported type in array", 1},
                                   {"new Float32Array(2)", false, "", 0},
                                   {"({length: 2, 0: 1, 1: 2})", false, "", 0}};
  for (const VectorCase& c : floatCases) {
    val(c.js, &v);
    std::vector<float> floats;
    std::vector<int> ints;
    EXPECT_EQ(jsb_read_float_vector(cx(), v, &floats), c.ok) << c.js;
    // Taken between the two reads, so the error checked after the int read is its own.
    EXPECT_EQ(takeError(), c.error) << c.js;
    EXPECT_EQ(floats.size(), c.appended) << c.js;
    EXPECT_EQ(jsb_read_int_vector(cx(), v, &ints), c.ok) << c.js;
    EXPECT_EQ(takeError(), c.error) << c.js;
    EXPECT_EQ(ints.size(), c.appended) << c.js;
  }
  val("[1.9, -1.9, 3e9, NaN]", &v);
  std::vector<int> ints;
  ASSERT_TRUE(jsb_read_int_vector(cx(), v, &ints));
  // Fractions are cut toward zero, so 1.9 gives 1 and -1.9 gives -1. A number outside the int
  // range and NaN both give INT32_MIN instead of failing.
  EXPECT_EQ(ints, (std::vector<int>{1, -1, INT32_MIN, INT32_MIN}));

  std::vector<std::string> texts;
  val("['a', 'b\\u0000c', '\\ud83d\\ude00']", &v);
  ASSERT_TRUE(jsb_read_std_string_vector(cx(), v, &texts));
  // A text is cut at an embedded NUL here, so the second string is just "b", while the Value
  // reader keeps the whole string. The surrogate pair becomes one four-byte UTF-8 character.
  EXPECT_EQ(texts, (std::vector<std::string>{"a", "b", "\xF0\x9F\x98\x80"}));
  val("['a', 5]", &v);
  EXPECT_FALSE(jsb_read_std_string_vector(cx(), v, &texts));
  EXPECT_EQ(takeError(), "not supported type in array");
  // Three texts from the read before, plus the "a" that was appended before the number stopped
  // this one.
  EXPECT_EQ(texts.size(), 4u);

  made = jsb_make_float_vector(cx(), {0.1f, 2});
  EXPECT_EQ(json(made), "[0.10000000149011612,2]");
  made = jsb_make_int_vector(cx(), {-1, 7});
  EXPECT_EQ(json(made), "[-1,7]");
  // The text that is not valid UTF-8 keeps its place in the array, shown as null, so the other
  // elements do not shift.
  made = jsb_make_std_string_vector(cx(), {"x", "caf\xC3\xA9", "bad\xFF"});
  EXPECT_EQ(json(made), "[\"x\",\"caf\xC3\xA9\",null]");
  made = jsb_make_vec2_vector(cx(), {Vec2(1, 2), Vec2(3, 4)});
  EXPECT_EQ(json(made), "[{\"x\":1,\"y\":2},{\"x\":3,\"y\":4}]");
}

TEST_F(ContainerTest, PointVectorsAndArrays) {
  JS::RootedValue v(cx());
  std::vector<Vec2> points;
  val("[{x: 1, y: 2}, 5, {x: 3, y: 4}]", &v);
  EXPECT_FALSE(jsb_read_vec2_vector(cx(), v, &points));
  // The bad element fails the read as a whole but does not end it: a zero point takes its place
  // and the third point is still read, at its own index.
  EXPECT_EQ(points, (std::vector<Vec2>{Vec2(1, 2), Vec2(0, 0), Vec2(3, 4)}));
  points.clear();
  val("[{x: 1, y: 2}, {get x() { throw new Error('stop'); }}]", &v);
  EXPECT_FALSE(jsb_read_vec2_vector(cx(), v, &points));
  // A throwing getter is a different kind of failure from a wrong element: the script's own error
  // is passed on to the caller.
  EXPECT_EQ(takeError(), "stop");
  // A sparse list of 2^32 - 1 holes fails at once, not after walking them.
  points.clear();
  val("(() => { const a = []; a.length = 4294967295; return a; })()", &v);
  EXPECT_FALSE(jsb_read_vec2_vector(cx(), v, &points));
  EXPECT_TRUE(points.empty());

  Vec2* array = nullptr;
  int count = -1;
  val("[]", &v);
  ASSERT_TRUE(jsb_read_point_array(cx(), v, &array, &count));
  EXPECT_EQ(count, 0);
  // The caller owns the array it gets back and frees it with delete[], here for the empty result
  // too.
  delete[] array;
  array = nullptr;
  val("[{x: 1, y: 2}, {x: NaN}]", &v);
  ASSERT_TRUE(jsb_read_point_array(cx(), v, &array, &count));
  ASSERT_EQ(count, 2);
  EXPECT_EQ(array[0], Vec2(1, 2));
  // A NaN coordinate does not fail the read, and neither does the missing y, whose value is left
  // unchecked.
  EXPECT_TRUE(std::isnan(array[1].x));
  delete[] array;
  array = nullptr;
  count = -1;
  val("[{x: 1, y: 2}, 7]", &v);
  EXPECT_FALSE(jsb_read_point_array(cx(), v, &array, &count));
  // With a bad element neither output is written, so there is nothing to free. The vector reader
  // above hands out its partial result instead.
  EXPECT_EQ(array, nullptr);
  EXPECT_EQ(count, -1);
}

// The engine's create functions return objects held by the current autorelease pool. Clearing it
// before the base teardown lets them go even when a failed assertion left the test early.
class RefContainerTest : public ConversionTest {
 protected:
  void TearDown() override {
    PoolManager::getInstance()->getCurrentPool()->clear();
    ConversionTest::TearDown();
  }
};

TEST_F(RefContainerTest, EngineContainersToScript) {
  // Compared again once the pool is cleared. An object leaked by a conversion, or a reference not
  // given back, would leave the count higher.
  int64_t before = Ref::liveObjectCount();
  {
    __Array* array = __Array::create();
    __Dictionary* dict = __Dictionary::create();
    dict->setObject(__String::create("v"), "k");
    dict->setObject(__Integer::create(3), "");
    dict->setObject(__Integer::create(4), intptr_t(9));
    array->addObject(__String::create("caf\xC3\xA9"));
    array->addObject(__Integer::create(-2));
    array->addObject(__Float::create(0.1f));
    array->addObject(__Double::create(0.1));
    array->addObject(__Bool::create(true));
    array->addObject(dict);
    array->addObject(__Array::createWithObject(__Integer::create(1)));
    array->addObject(array);  // holds itself
    JS::RootedValue v(cx(), jsb_make_ref_array(cx(), array));
    // The array inside itself comes out as null, where reading a cycle from script is an error. Of
    // the dictionary only "k" is passed on, so the entry stored under the int key 9 does not reach
    // the script.
    EXPECT_EQ(json(v), "[\"caf\xC3\xA9\",-2,0.10000000149011612,0.1,true,{\"k\":\"v\"},[1],null]");
    array->removeAllObjects();  // break the cycle
    // A null container gives an empty array or object rather than null, so script can loop over
    // the result without a check.
    v = jsb_make_ref_array(cx(), nullptr);
    EXPECT_EQ(json(v), "[]");
    v = jsb_make_ref_dictionary(cx(), nullptr);
    EXPECT_EQ(json(v), "{}");
  }
  PoolManager::getInstance()->getCurrentPool()->clear();
  EXPECT_EQ(Ref::liveObjectCount(), before);
}

TEST_F(RefContainerTest, ScriptToEngineContainers) {
  int64_t before = Ref::liveObjectCount();
  __String* native = new __String("bound");
  JS::RootedObject bound(cx(), JS_NewPlainObject(cx()));
  // Links the native string to a script object, so that the object stands for it in the containers
  // below.
  ProxyRecord* record = jsb_link_proxy(native, bound);
  ASSERT_NE(record, nullptr);
  JS::RootedValue boundValue(cx(), JS::ObjectValue(*bound));
  // Makes the linked object reachable by name from the evaluated scripts.
  JS_SetProperty(cx(), global(), "__bound", boundValue);
  {
    JS::RootedValue v(cx());
    val("[__bound, [1, 'x'], {k: true, n: null}, 2.5, null, undefined, {}]", &v);
    __Array* array = nullptr;
    ASSERT_TRUE(jsb_read_ref_array(cx(), v, &array));
    ASSERT_EQ(array->count(), 4);  // {} gives no dictionary; null and undefined are skipped
    // The pointers are compared: a linked object must come back as the same native object, not as
    // a copy with equal text.
    EXPECT_EQ(array->getObjectAtIndex(0), native);
    auto* nested = dynamic_cast<__Array*>(array->getObjectAtIndex(1));
    ASSERT_NE(nested, nullptr);
    // Inside containers script numbers become __Double, also when they are whole.
    EXPECT_EQ(dynamic_cast<__Double*>(nested->getObjectAtIndex(0))->getValue(), 1.0);
    EXPECT_EQ(dynamic_cast<__String*>(nested->getObjectAtIndex(1))->getString(), "x");
    auto* dict = dynamic_cast<__Dictionary*>(array->getObjectAtIndex(2));
    ASSERT_NE(dict, nullptr);
    // The null under n makes no entry, just as null elements are skipped in arrays.
    EXPECT_EQ(dict->count(), 1u);
    EXPECT_TRUE(dynamic_cast<__Bool*>(dict->objectForKey("k"))->getValue());
    // Round trip.
    JS::RootedValue back(cx(), jsb_make_ref_array(cx(), array));
    // The first element is the linked object, which has no plain JSON form to compare, so it is
    // sliced off.
    EXPECT_EQ(with(back, "JSON.stringify(__v.slice(1))"), "[[1,\"x\"],{\"k\":true},2.5]");

    // A non-null marker that is not dereferenced: finding null afterwards proves that the reader
    // wrote the output and did not just leave it alone.
    __Dictionary* out = reinterpret_cast<__Dictionary*>(1);
    for (const char* js : {"null", "undefined", "({})", "[]"}) {
      val(js, &v);
      ASSERT_TRUE(jsb_read_ref_dictionary(cx(), v, &out)) << js;
      EXPECT_EQ(out, nullptr) << js;  // no property: no dictionary
    }
    // Names that look like array indices are keys as any other.
    val("({0: 'zero', 42: [1]})", &v);
    ASSERT_TRUE(jsb_read_ref_dictionary(cx(), v, &out));
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->count(), 2u);
    EXPECT_EQ(dynamic_cast<__String*>(out->objectForKey("0"))->getString(), "zero");
    EXPECT_NE(dynamic_cast<__Array*>(out->objectForKey("42")), nullptr);
    val("5", &v);
    EXPECT_FALSE(jsb_read_ref_dictionary(cx(), v, &out));
    val("({a: __bound, b: {c: 'd'}})", &v);
    ASSERT_TRUE(jsb_read_ref_dictionary(cx(), v, &out));
    EXPECT_EQ(out->objectForKey("a"), native);

    val("(() => { const a = [1]; a.push(a); return a; })()", &v);
    EXPECT_FALSE(jsb_read_ref_array(cx(), v, &array));
    EXPECT_EQ(takeError(), "cyclic container cannot be converted");

    JS::RootedValueArray<5> args(cx());
    args[0].setDouble(2.7);
    args[1].set(eval("'s'"));
    args[2].setObject(*bound);
    args[3].setBoolean(true);
    args[4].set(eval("({})"));
    __Array* argArray = nullptr;
    ASSERT_TRUE(jsb_read_args_ref_array(cx(), args.begin(), 5, &argArray));
    ASSERT_EQ(argArray->count(), 3);
    // Arguments follow other rules than elements: 2.7 becomes an __Integer of 2, not a __Double.
    // The boolean and the empty object add nothing, so five arguments give three objects.
    EXPECT_EQ(dynamic_cast<__Integer*>(argArray->getObjectAtIndex(0))->getValue(), 2);
    EXPECT_EQ(argArray->getObjectAtIndex(2), native);
  }
  // The order matters. The pool goes first, as its containers still hold the native string. The
  // link is undone while the string is alive, and then the test's own reference is released, which
  // brings the count back.
  PoolManager::getInstance()->getCurrentPool()->clear();
  jsb_unlink_proxy(record);
  native->release();
  EXPECT_EQ(Ref::liveObjectCount(), before);
}

// A C-structure class as the physics bindings make them: one reserved slot
// for the record, freed by the finalizer.
void finalizeTestStruct(JS::GCContext*, JSObject* obj) { jsb_detach_cstruct_proxy(obj); }
// The seventh entry is the finalizer, and the other hooks stay at their defaults.
const JSClassOps kTestStructOps = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, finalizeTestStruct};
// The foreground flag makes the collector run the finalizer on the thread that owns the runtime
// and not on a background one.
const JSClass kTestStructClass = {"TestStruct", JSCLASS_HAS_RESERVED_SLOTS(1) | JSCLASS_FOREGROUND_FINALIZE,
                                  &kTestStructOps};

TEST_F(ContainerTest, CStructObjects) {
  // Only the address matters, as the key under which the script object is registered. Static
  // storage keeps it from being reused while that object may still wait for collection.
  static int structure = 0;
  JS::RootedObject proto(cx(), JS_NewPlainObject(cx()));
  JS::RootedValue v(cx(), jsb_make_c_object(cx(), &structure, proto, &kTestStructClass));
  ASSERT_TRUE(v.isObject());
  EXPECT_EQ(JS::GetClass(&v.toObject()), &kTestStructClass);
  JS::RootedValue again(cx(), jsb_make_c_object(cx(), &structure, proto, &kTestStructClass));
  EXPECT_EQ(&again.toObject(), &v.toObject());  // the registered object

  void* handle = nullptr;
  CStructProxy* record = nullptr;
  // Reads the object back to its structure's address and also hands out the record, whose flags
  // are checked below.
  ASSERT_TRUE(jsval_to_c_class(cx(), v, &handle, &record));
  EXPECT_EQ(handle, &structure);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->flags, static_cast<uint32_t>(JSB_CSTRUCT_REFERENCE));

  // Objects that carry no record (or use their slots otherwise) never read as one.
  for (const char* js : {"({})", "new Date(0)", "new Int8Array(4)", "new Map()", "[1]", "5",
                         "new Proxy({}, {})", "(function () {})"}) {
    val(js, &v);
    // Set again on each round, so the check after the call can tell that a refused object leaves
    // the output alone.
    handle = &structure;
    EXPECT_FALSE(jsval_to_c_class(cx(), v, &handle, nullptr)) << js;
    EXPECT_EQ(handle, &structure) << js;
  }
  EXPECT_FALSE(pending());
  val("null", &v);
  // Null is refused with a script error and a log entry, while the objects above are refused
  // quietly.
  EXPECT_FALSE(jsval_to_c_class(cx(), v, &handle, nullptr));
  EXPECT_EQ(takeError(), "Error converting jsval to object");
  EXPECT_TRUE(loggedReport(testhost::takeLogs(), "jsval_to_c_class", "Error converting jsval to object"));
  // Takes the address out of the registry, so a later lookup does not find the object made by this
  // test.
  jsb_unregister_handle_object(&structure);
}

}  // namespace
