// The conversion layer: numbers, strings and opaque handles.
#include <cmath>
#include <cstring>
#include <limits>

#include "conversions_test_util.h"
#include "deprecated/CCString.h"
#include "jsb_utf8.h"

namespace {

using NumberTest = ConversionTest;
using StringTest = ConversionTest;

// Checks how script values become C++ integers, text and opaque pointers, and how those travel
// back. Most tests hold a table of JavaScript snippets: a row is evaluated into a rooted value and
// handed to a reader, then the return flag and the output variable are compared. The output starts
// from a known value, so that a store on failure, or a missing store on success, shows up. Makers
// are checked from the other side, by the kind of JS::Value they return or by reading that value
// back.
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
// Differs from the expected results in the tables and fits in 16 bits, so the cast to uint16_t
// keeps it and a leftover can be told from a real store.
constexpr int32_t kUntouched = 12345;

struct IntCase {
  const char* js;
  bool ok;
  // Wide enough for both kMin and 4294967295; ignored when ok is false.
  int64_t expected;
};

// Runs one reader over a table; `out` starts as kUntouched.
template <class T, class Reader>
void runIntTable(NumberTest* t, const char* name, Reader reader, const std::vector<IntCase>& cases,
                 T onFailure = static_cast<T>(kUntouched)) {
  for (const IntCase& c : cases) {
    // Rooted because evaluating the snippet and converting its value can both run script, and so
    // the garbage collector.
    JS::RootedValue v(t->cx());
    t->val(c.js, &v);
    // Set again for each row, so that the result of an earlier row cannot pass for this one.
    T out = static_cast<T>(kUntouched);
    bool ok = reader(t->cx(), v, &out);
    EXPECT_EQ(ok, c.ok) << name << "(" << c.js << ")";
    if (c.ok) {
      // Widening to int64_t keeps 4294967295 from an unsigned reader positive instead of letting
      // it compare as -1.
      EXPECT_EQ(static_cast<int64_t>(out), c.expected) << name << "(" << c.js << ")";
    } else {
      // Compared with onFailure and not with kUntouched directly, because a reader may have a
      // fixed failure value; the ssize run passes 0.
      EXPECT_EQ(out, onFailure) << name << "(" << c.js << ") must not store";
    }
    // A failed conversion may leave an exception behind, which would otherwise be pending while
    // the next row is evaluated.
    JS_ClearPendingException(t->cx());
  }
}

// The value goes through script number conversion and is then cut toward zero. The cut comes
// before the range check: 2147483647.9 still reads as 2147483647, while 2147483648 does not fit
// and gives kMin instead of wrapping. The rows that fail are those that convert to NaN.
TEST_F(NumberTest, Int32TruncatesTowardZeroAndRefusesNaN) {
  // An array converts through its text, so [7] becomes '7' and reads as 7, while {} becomes
  // '[object Object]' and ends as NaN.
  const std::vector<IntCase> cases = {
      {"undefined", false, 0},
      {"null", true, 0},
      {"true", true, 1},
      {"'12.9'", true, 12},
      {"' 42 '", true, 42},
      {"-7.9", true, -7},
      {"-0", true, 0},
      {"2147483647", true, 2147483647},
      {"2147483647.9", true, 2147483647},
      {"-2147483648.9", true, kMin},
      {"2147483648", true, kMin},
      {"-2147483649", true, kMin},
      {"3e9", true, kMin},
      {"Infinity", true, kMin},
      {"-Infinity", true, kMin},
      {"NaN", false, 0},
      {"'letters'", false, 0},
      {"({valueOf() { return 5.5; }})", true, 5},
      {"[7]", true, 7},
      {"({})", false, 0},
  };
  // These readers share one table because they must agree row for row.
  runIntTable<int32_t>(this, "jsb_read_int32", jsb_read_int32, cases);
  runIntTable<int32_t>(this, "jsb_read_int32_copy", jsb_read_int32_copy, cases);
  runIntTable<int>(this, "jsb_read_int", jsb_read_int, cases);
  // ssize writes 0 when it fails.
  runIntTable<ssize_t>(this, "jsb_read_ssize", jsb_read_ssize, cases, 0);
}

TEST_F(NumberTest, UnsignedReadersKeepTheLowBits) {
  // The results match a path through int32: 4294967296 is out of range and becomes kMin, whose
  // bits read as 2147483648 when unsigned. The uint32 reader gives 0 for the same input, so the
  // two are not interchangeable.
  runIntTable<unsigned int>(this, "jsb_read_uint", jsb_read_uint,
                            {{"-1", true, 4294967295LL}, {"4294967296", true, 2147483648LL}, {"NaN", false, 0}});
  // The number is cut toward zero and its low 32 bits are kept: 4294967301 is 2^32 + 5 and gives
  // 5, and -2.5 becomes -2 and then 4294967294. 1e19 lies beyond the int64 range and gives 0,
  // though its own low 32 bits are not zero.
  runIntTable<uint32_t>(this, "jsb_read_uint32", jsb_read_uint32,
                        {{"-1", true, 4294967295LL},
                         {"4294967296", true, 0},
                         {"4294967301", true, 5},
                         {"3e9", true, 3000000000LL},
                         {"-2.5", true, 4294967294LL},
                         {"Infinity", true, 0},
                         {"1e19", true, 0},
                         {"NaN", false, 0},
                         {"'0x10'", true, 16}});
  // 3e9 gives 0 because it becomes kMin, 0x80000000, before the low 16 bits are taken; its own low
  // bits would be 0x5E00.
  runIntTable<uint16_t>(this, "jsb_read_uint16", jsb_read_uint16,
                        {{"65537", true, 1}, {"-1", true, 65535}, {"3e9", true, 0}, {"NaN", false, 0}});
  runIntTable<unsigned short>(this, "jsb_read_ushort", jsb_read_ushort, {{"65537", true, 1}, {"-1", true, 65535}});
}

TEST_F(NumberTest, ThrowingValueOfFailsWithItsExceptionPending) {
  JS::RootedValue v(cx());
  val("({valueOf() { throw new Error('from valueOf'); }})", &v);
  int32_t out = kUntouched;
  EXPECT_FALSE(jsb_read_int32(cx(), v, &out));
  EXPECT_EQ(out, kUntouched);
  EXPECT_EQ(takeError(), "from valueOf");
  // Symbols and BigInts do not convert.
  for (const char* js : {"Symbol('s')", "10n"}) {
    val(js, &v);
    // The cast merely reuses the storage of out; what counts here is the failure and the
    // exception.
    EXPECT_FALSE(jsb_read_uint32(cx(), v, reinterpret_cast<uint32_t*>(&out))) << js;
    // The wording belongs to the engine, so the test asks only that there is a message.
    EXPECT_NE(takeError(), "") << js;
  }
}

TEST_F(NumberTest, SizeTReadsOnlyNumbers) {
  // Strings, booleans and null fail here although the int32 reader converts them. -1 gives its
  // 32-bit pattern, 4294967295, and not the largest size_t. The 2^40 row needs a 64-bit size_t.
  runIntTable<size_t>(this, "jsb_read_size_t", jsb_read_size_t,
                      {{"5", true, 5},
                       {"5.9", true, 5},
                       {"-1", true, 4294967295LL},
                       {"3e9", true, 3000000000LL},
                       {"1099511627776", true, 1099511627776LL},  // 2^40: no 32-bit truncation
                       {"'5'", false, 0},
                       {"true", false, 0},
                       {"null", false, 0},
                       {"NaN", false, 0},
                       {"Infinity", false, 0}});
  JS::RootedValue v(cx(), JS::Int32Value(3));
  // A null output pointer is refused even though the value itself is readable.
  EXPECT_FALSE(jsb_read_size_t(cx(), v, nullptr));
}

// A number that fits int32 gets the int32 form and a larger one becomes a double, so 2147483647
// and 2147483648 fall on different sides. Script cannot tell the forms apart, hence the separate
// check of the tag.
TEST_F(NumberTest, MakersChooseInt32OrExactDouble) {
  struct Case {
    JS::Value v;
    bool isInt32;
    double number;
  };
  // The values can sit unrooted in a plain array because numbers refer to nothing on the
  // collector's heap.
  const Case cases[] = {
      {jsb_make_uint32(2147483647u), true, 2147483647.0},
      {jsb_make_uint32(2147483648u), false, 2147483648.0},
      {jsb_make_uint32(4294967295u), false, 4294967295.0},
      {jsb_make_uint(cx(), 7u), true, 7},
      {jsb_make_ushort(cx(), 65535), true, 65535},
      {jsb_make_size_t(cx(), 5000000000ull), false, 5000000000.0},
      {jsb_make_int32(cx(), -5), true, -5},
      {jsb_make_long(cx(), -5), true, -5},
      {jsb_make_long(cx(), 1L << 40), false, 1099511627776.0},
      {jsb_make_ssize(cx(), -1), true, -1},
      {jsb_make_double(0.5), false, 0.5},
  };
  for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
    EXPECT_EQ(cases[i].v.isInt32(), cases[i].isInt32) << "case " << i;
    // Exact comparison works because 0.5 and these integers, all below 2^53, have exact doubles.
    EXPECT_EQ(cases[i].v.toNumber(), cases[i].number) << "case " << i;
  }
}

// SpiderMonkey packs type tags into NaN bit patterns, so a double with a foreign NaN payload could
// be taken for another kind of value. The makers must therefore reduce any NaN to one pattern.
TEST_F(NumberTest, DoubleMakerCanonicalisesNaN) {
  const uint64_t payloads[] = {0x7FF8000000000001ull, 0xFFF8000000000000ull, 0x7FF0000000000001ull};
  for (uint64_t bits : payloads) {
    double d;
    std::memcpy(&d, &bits, sizeof d);
    for (JS::Value v : {jsb_make_double(d), jsb_make_double_copy(d)}) {
      ASSERT_TRUE(v.isDouble());
      double out = v.toDouble();
      uint64_t outBits;
      std::memcpy(&outBits, &out, sizeof out);
      // Compared as bits, since a NaN is unequal even to itself.
      EXPECT_EQ(outBits, 0x7FF8000000000000ull);
    }
  }
}

TEST_F(NumberTest, LongLongCrossesAsDecimalText) {
  // 9007199254740993 is 2^53 + 1, the first positive integer a double cannot hold; passing it as a
  // number would lose the final 1.
  const long long values[] = {0, -1, 9007199254740993LL, std::numeric_limits<long long>::max(),
                              std::numeric_limits<long long>::min()};
  for (long long n : values) {
    JS::RootedValue v(cx(), jsb_make_long_long(cx(), n));
    ASSERT_TRUE(v.isString());
    EXPECT_EQ(str(v), std::to_string(n));
    long long back = 0;
    EXPECT_TRUE(jsval_to_long_long(cx(), v, &back));
    EXPECT_EQ(back, n);
  }
  struct Case {
    const char* js;
    long long expected;
  };
  // The value is turned into text and parsed from the front: leading spaces are skipped, parsing
  // stops at the first character that is no digit, and overflow clamps to the limits. So null
  // becomes 'null' and gives 0, and 12.7 stops at the point.
  const Case cases[] = {{"'  -42abc'", -42},
                        {"'letters'", 0},
                        {"12.7", 12},
                        {"'99999999999999999999'", std::numeric_limits<long long>::max()},
                        {"'-99999999999999999999'", std::numeric_limits<long long>::min()},
                        {"null", 0},
                        {"'\\u0131'", 1}};  // one byte per character: U+0131 keeps its low byte 0x31
  for (const Case& c : cases) {
    JS::RootedValue v(cx());
    val(c.js, &v);
    // Starts at 1 so that the rows expecting 0 prove that something was stored.
    long long out = 1;
    EXPECT_TRUE(jsval_to_long_long(cx(), v, &out)) << c.js;
    EXPECT_EQ(out, c.expected) << c.js;
  }
}

TEST_F(NumberTest, LongLongReportsAFailingToString) {
  JS::RootedValue v(cx());
  val("({toString() { throw new Error('no text'); }})", &v);
  long long out = 3;
  EXPECT_FALSE(jsval_to_long_long(cx(), v, &out));
  EXPECT_EQ(out, 3);
  EXPECT_EQ(takeError(), "no text");  // the script's own exception, not the report's
  EXPECT_TRUE(loggedReport(testhost::takeLogs(), "jsval_to_long_long", "Error converting value to string"));
}

TEST_F(NumberTest, OpaqueHandlesGoThroughATable) {
  int a = 0, b = 0;
  JS::RootedValue ha(cx(), jsb_make_opaque_handle(cx(), &a));
  JS::RootedValue hb(cx(), jsb_make_opaque_handle(cx(), &b));
  ASSERT_TRUE(ha.isInt32());
  EXPECT_NE(ha.toInt32(), hb.toInt32());
  EXPECT_EQ(jsb_make_opaque_handle(cx(), &a).toInt32(), ha.toInt32());  // stable per pointer
  // Null has the fixed handle 0, which reads back as null in the table below.
  EXPECT_EQ(jsb_make_opaque_handle(cx(), nullptr).toInt32(), 0);

  void* out = nullptr;
  EXPECT_TRUE(jsb_read_opaque_handle(cx(), ha, &out));
  EXPECT_EQ(out, &a);
  // The int32 reader and the table agree (the handle API reads handles as int32).
  int32_t handle = 0;
  ASSERT_TRUE(jsb_read_int32_copy(cx(), hb, &handle));
  EXPECT_EQ(jsb_pointer_for_opaque_handle(handle), &b);

  // Plain integers (collision types, offsets) read as themselves; other kinds as null.
  struct Case {
    const char* js;
    uintptr_t expected;
  };
  // A number without a table entry becomes the address itself, so the rows for 7 hold only while
  // no handle 7 has been issued. -1 is extended with zeros to 0xFFFFFFFF, not with its sign.
  const Case cases[] = {{"0", 0}, {"7", 7}, {"7.9", 7}, {"-1", 0xFFFFFFFFu}, {"'7'", 0}, {"null", 0},
                        {"({})", 0}, {"NaN", 0}};
  for (const Case& c : cases) {
    JS::RootedValue v(cx());
    val(c.js, &v);
    // Starts non-null, so the rows expecting 0 show that null was really stored along with the
    // true result.
    out = &a;
    EXPECT_TRUE(jsb_read_opaque_handle(cx(), v, &out)) << c.js;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(out), c.expected) << c.js;
  }
  EXPECT_FALSE(pending());
}

// --- strings -----------------------------------------------------------------

TEST_F(StringTest, StdStringReadsStringsAndNumbersOnly) {
  struct Case {
    const char* js;
    bool ok;
    const char* expected;
  };
  const Case cases[] = {
      {"'plain'", true, "plain"},
      {"'h\\u00e9llo'", true, "h\xC3\xA9llo"},
      {"'\\ud83d\\ude00'", true, "\xF0\x9F\x98\x80"},  // surrogate pair
      {"'\\ud800x'", true, "\xEF\xBF\xBDx"},          // unpaired surrogate
      {"'a\\u0000b'", true, "a"},                     // ends at the first NUL
      {"''", true, ""},
      {"42", true, "42"},
      {"1.5", true, "1.5"},
      {"-0", true, "0"},
      {"1e21", true, "1e+21"},
      {"true", false, nullptr},
      {"null", false, nullptr},
      {"undefined", false, nullptr},
      {"({toString() { return 'x'; }})", false, nullptr},
      {"new String('boxed')", false, nullptr},
  };
  for (const Case& c : cases) {
    JS::RootedValue v(cx());
    val(c.js, &v);
    std::string out = "untouched";
    EXPECT_EQ(jsb_read_std_string(cx(), v, &out), c.ok) << c.js;
    // Failing rows hold nullptr, which is not turned into a string because the condition picks the
    // other branch first.
    EXPECT_EQ(out, c.ok ? c.expected : "untouched") << c.js;
    EXPECT_FALSE(pending()) << c.js;
  }
}

TEST_F(StringTest, VeryLongStringsConvertBothWays) {
  JS::RootedValue v(cx());
  val("'\\u00e9'.repeat(1 << 22) + 'end'", &v);  // a rope of 4M two-byte-in-UTF-8 characters
  std::string out;
  ASSERT_TRUE(jsb_read_std_string(cx(), v, &out));
  // Two bytes for each of the 2^22 characters plus three for 'end' make 8388611.
  EXPECT_EQ(out.size(), (size_t(1) << 23) + 3);
  // The literal is split because the e of 'end' is a hex digit and would be read as part of the
  // \xA9 escape.
  EXPECT_EQ(out.substr(out.size() - 5), "\xC3\xA9" "end");

  JS::RootedValue back(cx(), jsb_make_std_string(cx(), out));
  ASSERT_TRUE(back.isString());
  // Length counts UTF-16 units, so each accented character is one here although it took two bytes.
  EXPECT_EQ(JS_GetStringLength(back.toString()), (size_t(1) << 22) + 3);
  EXPECT_EQ(with(back, "__v.endsWith('\\u00e9end') && __v.length"), std::to_string((1 << 22) + 3));
}

TEST_F(StringTest, Utf8MakerIsStrict) {
  struct Case {
    const char* name;
    // A std::string and not a char pointer, so that the row with an embedded NUL keeps its full
    // length of 3.
    std::string bytes;
    bool valid;
    const char* jsExpected;  // JSON of the result when valid
  };
  // F4 8F BF BF is U+10FFFF, the last code point; the next sequence, F4 90 80 80, must already be
  // refused.
  const Case cases[] = {
      {"ascii", "abc", true, "\"abc\""},
      {"two-byte", "\xC3\xA9", true, "\"\xC3\xA9\""},
      {"four-byte", "\xF0\x9F\x98\x80", true, "\"\xF0\x9F\x98\x80\""},
      {"embedded NUL", std::string("a\0b", 3), true, "\"a\\u0000b\""},
      {"max code point", "\xF4\x8F\xBF\xBF", true, nullptr},
      {"bad continuation", "\xC3\x28", false, nullptr},
      {"overlong slash", "\xC0\xAF", false, nullptr},
      {"overlong three-byte", "\xE0\x80\xAF", false, nullptr},
      {"encoded surrogate", "\xED\xA0\x80", false, nullptr},
      {"above U+10FFFF", "\xF4\x90\x80\x80", false, nullptr},
      {"truncated", "\xE2\x82", false, nullptr},
      {"lone continuation", "\x80", false, nullptr},
      {"invalid after ascii", "abc\xFF", false, nullptr},
  };
  for (const Case& c : cases) {
    JS::RootedValue v(cx(), jsb_make_std_string(cx(), c.bytes));
    EXPECT_EQ(v.isString(), c.valid) << c.name;
    // Bad input gives script null, with no replacement characters and no exception, so the caller
    // has to look at the result.
    EXPECT_EQ(v.isNull(), !c.valid) << c.name;
    if (c.valid && c.jsExpected) {
      EXPECT_EQ(json(v), c.jsExpected) << c.name;
    }
    EXPECT_FALSE(pending()) << c.name;
  }
  EXPECT_TRUE(jsb_make_utf8_string(cx(), nullptr, 3).isNull());
  // With a valid pointer, length 0 means an empty string and not null; the length decides, not the
  // bytes behind it.
  JS::RootedValue empty(cx(), jsb_make_utf8_string(cx(), "xyz", 0));
  ASSERT_TRUE(empty.isString());
  EXPECT_EQ(JS_GetStringLength(empty.toString()), 0u);
  JS::RootedValue z(cx(), jsb_make_cstring(cx(), "upto\0hidden"));
  EXPECT_EQ(str(z), "upto");
  // Beyond the stack buffer: a long non-ASCII text.
  std::string long_text;
  for (int i = 0; i < 1000; ++i) long_text += "\xE2\x82\xAC";  // euro sign
  JS::RootedValue euros(cx(), jsb_make_std_string(cx(), long_text));
  // The 3000 bytes come back as 1000 units, since the euro sign takes three bytes in UTF-8 and one
  // unit in UTF-16.
  EXPECT_EQ(with(euros, "__v.length + ':' + (__v === '\\u20ac'.repeat(1000))"), "1000:true");
}

TEST_F(StringTest, StringsRoundTrip) {
  // None of the texts contains a NUL, because the reader would stop there and the round trip would
  // not hold.
  const std::string texts[] = {"", "x", "caf\xC3\xA9", "\xF0\x9F\x98\x80 smile", "\xE4\xB8\xAD\xE6\x96\x87"};
  for (const std::string& text : texts) {
    JS::RootedValue v(cx(), jsb_make_std_string(cx(), text));
    std::string back;
    EXPECT_TRUE(jsb_read_std_string(cx(), v, &back));
    EXPECT_EQ(back, text);
  }
}

TEST_F(StringTest, CharPtrConvertsAnyValueThroughToString) {
  struct Case {
    const char* js;
    const char* expected;
  };
  const Case cases[] = {{"undefined", "undefined"}, {"null", "null"}, {"12.5", "12.5"},
                        {"({toString() { return 'obj'; }})", "obj"}, {"'\\u00e9'", "\xC3\xA9"}};
  for (const Case& c : cases) {
    JS::RootedValue v(cx());
    val(c.js, &v);
    const char* out = nullptr;
    ASSERT_TRUE(jsval_to_charptr(cx(), v, &out)) << c.js;
    EXPECT_STREQ(out, c.expected) << c.js;
  }
}

TEST_F(StringTest, CharPtrReportsAFailingToString) {
  JS::RootedValue v(cx());
  val("({toString() { throw new Error('no text'); }})", &v);
  const char* out = "untouched";
  EXPECT_FALSE(jsval_to_charptr(cx(), v, &out));
  EXPECT_STREQ(out, "untouched");
  EXPECT_EQ(takeError(), "no text");
  EXPECT_TRUE(loggedReport(testhost::takeLogs(), "jsval_to_charptr", "invalid string"));

  val("Symbol('s')", &v);
  EXPECT_FALSE(jsval_to_charptr(cx(), v, &out));
  EXPECT_NE(takeError(), "");
  EXPECT_TRUE(loggedReport(testhost::takeLogs(), "jsval_to_charptr", "invalid string"));
}

TEST_F(StringTest, HolderTextIsEmptyWithoutAString) {
  // Even 5 gives no text here, whereas jsb_read_std_string turns numbers into text.
  const char* values[] = {"5", "null", "undefined", "({})", "true"};
  for (const char* js : values) {
    JS::RootedValue v(cx());
    val(js, &v);
    JSUtf8Holder holder(v, cx());
    EXPECT_STREQ(holder.text(), "") << js;
    EXPECT_FALSE(holder.hasText()) << js;
  }
  JS::RootedValue s(cx());
  val("'a\\u0000b'", &s);
  JSUtf8Holder holder(s, cx());
  // The length covers the character after the NUL, but text() seen as a C string ends before it;
  // code that needs the whole string must use both.
  EXPECT_EQ(holder.length(), 3u);
  EXPECT_STREQ(holder.text(), "a");
  // Assigning a value that is no string must drop the earlier text instead of keeping it.
  holder.assignValue(JS::UndefinedHandleValue, cx());
  EXPECT_STREQ(holder.text(), "");
  JSUtf8Holder onHostContext(s, nullptr);  // no context given: the host's
  EXPECT_STREQ(onHostContext.text(), "a");
}

}  // namespace
