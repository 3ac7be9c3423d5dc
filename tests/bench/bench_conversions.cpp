// Cost of the hot conversions, each against the bare JavaScript engine doing
// the same work without the conversion layer:
//   numbers   jsb_read_int32 / jsb_make_double    vs JS::ToInt32 / JS::NumberValue
//   strings   jsb_read_std_string / jsb_make_std_string
//             vs JS_EncodeStringToUTF8 + std::string / JS_NewStringCopyUTF8N
//   point     jsb_read_point / jsb_make_point
//             vs two JS_GetProperty + ToNumber / JS_NewPlainObject + two JS_DefineProperty
//   vector    jsb_read_value_vector / jsb_make_value_vector of 100 numbers
//             vs a JS_GetElement loop into a ValueVector / an array filled by JS_SetElement
// Each iteration is one conversion.
#include <benchmark/benchmark.h>
#include <js/CharacterEncoding.h>

#include <string>

#include "js_manual_conversions.h"
#include "test_host.h"

namespace {

// Times each conversion in pairs: a _Layer benchmark goes through the conversion functions, and
// its _Bare twin does the same work with plain engine calls. main starts the engine, evaluates the
// inputs once into this struct and publishes it through the host pointer. Both halves of a read
// pair then take the same stored value, so script evaluation stays out of the timings. The
// persistent roots keep those values alive, and updated if the collector moves them, for as long
// as the benchmarks run.
struct Host {
  JSContext* cx;
  JS::PersistentRootedObject global;
  JS::PersistentRootedValue intValue, doubleValue, asciiString, longString, point, vector;

  explicit Host(JSContext* context)
      : cx(context), global(cx, testhost::global()), intValue(cx), doubleValue(cx), asciiString(cx),
        longString(cx), point(cx), vector(cx) {}
};

// Points at main's stack object and is set only around the input setup and the benchmark run, so
// nothing that uses it, HOST_SCOPE included, may run earlier or later.
Host* host = nullptr;

// Needs host set and a realm entered. A script that fails to compile or throws yields undefined,
// the same as one whose result is undefined. The returned value is unrooted, so store it in a root
// before anything else can allocate.
JS::Value evaluate(const char* text) {
  JS::CompileOptions options(host->cx);
  JS::SourceText<mozilla::Utf8Unit> source;
  JS::RootedValue result(host->cx);
  // Borrowed means the engine neither copies nor frees the text, so it must outlive the
  // evaluation; the callers pass literals.
  if (!source.init(host->cx, text, strlen(text), JS::SourceOwnership::Borrowed) ||
      !JS::Evaluate(host->cx, options, source, &result))
    return JS::UndefinedValue();
  return result;
}

// Expands to two declarations, so use it once per scope and as a full statement. The realm stays
// entered until the enclosing function returns.
#define HOST_SCOPE                 \
  JSContext* cx = host->cx;        \
  JSAutoRealm realm(cx, host->global)

// --- numbers -------------------------------------------------------------------

void BM_ReadInt32_Layer(benchmark::State& state) {
  HOST_SCOPE;
  int32_t out = 0;
  for (auto _ : state) {
    jsb_read_int32(cx, host->doubleValue, &out);
    benchmark::DoNotOptimize(out);
  }
}

void BM_ReadInt32_Bare(benchmark::State& state) {
  HOST_SCOPE;
  int32_t out = 0;
  for (auto _ : state) {
    // 12.7 is stored as a double, so this has to truncate (to 12) instead of just unpacking an
    // int32.
    JS::ToInt32(cx, host->doubleValue, &out);
    benchmark::DoNotOptimize(out);
  }
}

void BM_MakeDouble_Layer(benchmark::State& state) {
  double d = 0.5;
  for (auto _ : state) {
    benchmark::DoNotOptimize(jsb_make_double(d));
    // Changing d keeps the conversion from being folded to a constant. Starting at 0.5 and
    // stepping by 1 keeps a fraction (0.5, 1.5, 2.5), so NumberValue keeps a double and doesn't
    // switch to its int32 form.
    d += 1.0;
  }
}

void BM_MakeDouble_Bare(benchmark::State& state) {
  double d = 0.5;
  for (auto _ : state) {
    benchmark::DoNotOptimize(JS::NumberValue(d));
    d += 1.0;
  }
}

// --- strings -------------------------------------------------------------------

void readString(benchmark::State& state, JS::HandleValue v, bool layer) {
  HOST_SCOPE;
  // Declared outside the loop, so the bare path's assign can reuse the capacity left by earlier
  // iterations.
  std::string out;
  for (auto _ : state) {
    if (layer) {
      jsb_read_std_string(cx, v, &out);
    } else {
      // toString only unpacks a value that is already a string; it does no conversion.
      JS::RootedString str(cx, v.toString());
      JS::UniqueChars chars = JS_EncodeStringToUTF8(cx, str);
      // Copies up to the first NUL, which is enough here because neither input contains one. The
      // encoded buffer is freed at the end of each iteration, so that cost is timed too.
      out.assign(chars.get());
    }
    benchmark::DoNotOptimize(out.data());
  }
}

void BM_ReadShortString_Layer(benchmark::State& state) { readString(state, host->asciiString, true); }
void BM_ReadShortString_Bare(benchmark::State& state) { readString(state, host->asciiString, false); }
void BM_ReadLongString_Layer(benchmark::State& state) { readString(state, host->longString, true); }
void BM_ReadLongString_Bare(benchmark::State& state) { readString(state, host->longString, false); }

void makeString(benchmark::State& state, const std::string& text, bool layer) {
  HOST_SCOPE;
  for (auto _ : state) {
    JS::Value v;
    if (layer) {
      v = jsb_make_std_string(cx, text);
    } else {
      JSString* str = JS_NewStringCopyUTF8N(cx, JS::UTF8Chars(text.data(), text.size()));
      v = JS::StringValue(str);
    }
    benchmark::DoNotOptimize(v);
  }
}

const std::string kShort = "sprite_frame_042";
// Same text as the script's longString: 256 copies of 4 characters, the last taking two bytes in
// UTF-8, so 1024 characters become 5 * 256 = 1280 bytes.
const std::string kLong = [] {
  std::string s;
  for (int i = 0; i < 256; ++i) s += "caf\xC3\xA9";  // 1280 bytes, non-ASCII
  return s;
}();

void BM_MakeShortString_Layer(benchmark::State& state) { makeString(state, kShort, true); }
void BM_MakeShortString_Bare(benchmark::State& state) { makeString(state, kShort, false); }
void BM_MakeLongString_Layer(benchmark::State& state) { makeString(state, kLong, true); }
void BM_MakeLongString_Bare(benchmark::State& state) { makeString(state, kLong, false); }

// --- point record --------------------------------------------------------------

void BM_ReadPoint_Layer(benchmark::State& state) {
  HOST_SCOPE;
  cocos2d::Vec2 p;
  for (auto _ : state) {
    jsb_read_point(cx, host->point, &p);
    benchmark::DoNotOptimize(p);
  }
}

void BM_ReadPoint_Bare(benchmark::State& state) {
  HOST_SCOPE;
  cocos2d::Vec2 p;
  for (auto _ : state) {
    JS::RootedObject obj(cx, &host->point.toObject());
    JS::RootedValue x(cx), y(cx);
    double dx, dy;
    JS_GetProperty(cx, obj, "x", &x);
    JS_GetProperty(cx, obj, "y", &y);
    JS::ToNumber(cx, x, &dx);
    JS::ToNumber(cx, y, &dy);
    // Vec2 holds floats, so the doubles are narrowed; 1.5 and 2.5 survive exactly.
    p.set(static_cast<float>(dx), static_cast<float>(dy));
    benchmark::DoNotOptimize(p);
  }
}

void BM_MakePoint_Layer(benchmark::State& state) {
  HOST_SCOPE;
  cocos2d::Vec2 p(1.5f, 2.5f);
  for (auto _ : state) benchmark::DoNotOptimize(jsb_make_point(cx, p));
}

void BM_MakePoint_Bare(benchmark::State& state) {
  HOST_SCOPE;
  cocos2d::Vec2 p(1.5f, 2.5f);
  for (auto _ : state) {
    JS::RootedObject obj(cx, JS_NewPlainObject(cx));
    // The properties are enumerable and can't be deleted, but remain writable.
    JS_DefineProperty(cx, obj, "x", static_cast<double>(p.x), JSPROP_ENUMERATE | JSPROP_PERMANENT);
    JS_DefineProperty(cx, obj, "y", static_cast<double>(p.y), JSPROP_ENUMERATE | JSPROP_PERMANENT);
    benchmark::DoNotOptimize(obj.get());
  }
}

// --- 100-element value vector ----------------------------------------------------

void BM_ReadValueVector100_Layer(benchmark::State& state) {
  HOST_SCOPE;
  for (auto _ : state) {
    // A new vector each time, so allocating and destroying the elements is part of the measured
    // cost.
    cocos2d::ValueVector out;
    jsb_read_value_vector(cx, host->vector, &out);
    benchmark::DoNotOptimize(out.data());
  }
}

void BM_ReadValueVector100_Bare(benchmark::State& state) {
  HOST_SCOPE;
  for (auto _ : state) {
    cocos2d::ValueVector out;
    JS::RootedObject array(cx, &host->vector.toObject());
    uint32_t length = 0;
    JS::GetArrayLength(cx, array, &length);
    out.reserve(length);
    JS::RootedValue element(cx);
    for (uint32_t i = 0; i < length; ++i) {
      JS_GetElement(cx, array, i, &element);
      // toNumber accepts an int32 or a double but doesn't coerce, so the array must hold only
      // numbers.
      out.emplace_back(element.toNumber());
    }
    benchmark::DoNotOptimize(out.data());
  }
}

// Native counterpart of the script's vector: 0, 0.5, 1, up to 49.5.
cocos2d::ValueVector makeNumbers() {
  cocos2d::ValueVector v;
  for (int i = 0; i < 100; ++i) v.emplace_back(i * 0.5);
  return v;
}

void BM_MakeValueVector100_Layer(benchmark::State& state) {
  HOST_SCOPE;
  cocos2d::ValueVector numbers = makeNumbers();
  for (auto _ : state) benchmark::DoNotOptimize(jsb_make_value_vector(cx, numbers));
}

void BM_MakeValueVector100_Bare(benchmark::State& state) {
  HOST_SCOPE;
  cocos2d::ValueVector numbers = makeNumbers();
  for (auto _ : state) {
    JS::RootedObject array(cx, JS::NewArrayObject(cx, 0));
    JS::RootedValue element(cx);
    for (uint32_t i = 0; i < numbers.size(); ++i) {
      // setNumber stores whole values as int32, so the array gets a mix: index 1 gives the double
      // 0.5, index 2 the int32 1.
      element.setNumber(numbers[i].asDouble());
      JS_SetElement(cx, array, i, element);
    }
    benchmark::DoNotOptimize(array.get());
  }
}

BENCHMARK(BM_ReadInt32_Layer);
BENCHMARK(BM_ReadInt32_Bare);
BENCHMARK(BM_MakeDouble_Layer);
BENCHMARK(BM_MakeDouble_Bare);
BENCHMARK(BM_ReadShortString_Layer);
BENCHMARK(BM_ReadShortString_Bare);
BENCHMARK(BM_ReadLongString_Layer);
BENCHMARK(BM_ReadLongString_Bare);
BENCHMARK(BM_MakeShortString_Layer);
BENCHMARK(BM_MakeShortString_Bare);
BENCHMARK(BM_MakeLongString_Layer);
BENCHMARK(BM_MakeLongString_Bare);
BENCHMARK(BM_ReadPoint_Layer);
BENCHMARK(BM_ReadPoint_Bare);
BENCHMARK(BM_MakePoint_Layer);
BENCHMARK(BM_MakePoint_Bare);
BENCHMARK(BM_ReadValueVector100_Layer);
BENCHMARK(BM_ReadValueVector100_Bare);
BENCHMARK(BM_MakeValueVector100_Layer);
BENCHMARK(BM_MakeValueVector100_Bare);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (!testhost::start()) return 1;
  {
    // The inner block ends the realm and the persistent roots before testhost::stop, since roots
    // must not outlive their context.
    Host state(testhost::cx());
    // Must come before the evaluate calls, which take their context from host.
    host = &state;
    JSAutoRealm realm(state.cx, state.global);
    state.intValue = JS::Int32Value(12);
    state.doubleValue = evaluate("12.7");
    state.asciiString = evaluate("'sprite_frame_' + '042'");
    // The doubled backslash leaves the escape for the script parser, so the source text itself
    // stays ASCII.
    state.longString = evaluate("'caf\\u00e9'.repeat(256)");
    state.point = evaluate("({x: 1.5, y: 2.5})");
    state.vector = evaluate("Array.from({length: 100}, (_, i) => i * 0.5)");
    benchmark::RunSpecifiedBenchmarks();
    host = nullptr;
  }
  benchmark::Shutdown();
  testhost::stop();
  return 0;
}
