// `testFonts`: what FreeType itself says of a font, for checking the labels' layout against it.
//
//   testFonts.kerning(file, size, left, right)   the kerning FreeType gives the pair (pixels; 0 for none)
//   testFonts.metrics(file, size)                {ascender, descender, height} (pixels)
//   testFonts.glyph(file, size, character)       {advance, left, top, width, rows, ink}: the glyph's
//                                                advance, its rendered bitmap's place (from the pen,
//                                                up from the baseline) and size, and its pixels
//                                                with any coverage
//   testFonts.line(file, size, text, above = 0)  {w, h, alpha}: one line of text drawn by FreeType
//                                                alone, each glyph at the pen moved by its pair's
//                                                kerning; as wide as its advances and kernings, a
//                                                line and `above` pixels high, the baseline at the
//                                                ascender below those; alpha rows from the top
//   testFonts.match(family)                      the font file fontconfig matches for a family
//
// The font is opened at `size` pixels (72 dpi), as the labels open it, without the engine's code.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <jsapi.h>
#include <js/Array.h>
#include <js/experimental/TypedData.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "harness_natives.h"
#include "test_host.h"

namespace {

// Owns the library and the face opened from it, so every return path of the callers releases both.
// The face goes first, because FT_Done_FreeType also destroys the faces still open in its library.
// The null defaults cover an opening that failed halfway.
struct TestFontFace {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  ~TestFontFace() {
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }
};

// FreeType gives these distances in 26.6 fixed point, 64 units to the pixel: 96 becomes 1.5.
float fontPixels(FT_Pos value) { return static_cast<float>(value) / 64.0f; }

// The font named by the first two arguments, or false with an exception.
bool openTestFont(JSContext* cx, const JS::CallArgs& args, TestFontFace* font) {
  std::string file;
  double size = 0;
  // Written as a negated range so that NaN, which fails both comparisons, is refused along with
  // zero, negative and oversized values.
  if (args.length() < 2 || !harness_to_utf8(cx, args[0], file) || !JS::ToNumber(cx, args[1], &size) ||
      !(size > 0 && size <= 4096)) {
    JS_ReportErrorASCII(cx, "testFonts: (file, size, ...) expected");
    return false;
  }
  // At 72 dpi a point is a pixel, so the size goes in as 64ths of a pixel: 12.5 becomes 800. A
  // width of 0 means the same as the height.
  if (FT_Init_FreeType(&font->library) != 0 || FT_New_Face(font->library, file.c_str(), 0, &font->face) != 0 ||
      FT_Set_Char_Size(font->face, 0, static_cast<FT_F26Dot6>(std::lround(size * 64)), 72, 72) != 0) {
    JS_ReportErrorASCII(cx, "testFonts: cannot open the font");
    return false;
  }
  // The glyph lookups below pass Unicode code points, so the Unicode map is asked for explicitly.
  FT_Select_Charmap(font->face, FT_ENCODING_UNICODE);
  return true;
}

// The first character of a string argument.
bool fontCharacterArg(JSContext* cx, JS::HandleValue value, char32_t* c) {
  std::string utf8;
  if (!harness_to_utf8(cx, value, utf8) || utf8.empty()) {
    JS_ReportErrorASCII(cx, "testFonts: a character expected");
    return false;
  }
  const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
  // The lead byte tells how many continuation bytes follow, and each of those adds six bits. The
  // bytes C3 A9 have one: 0x03 shifted by six, with 0x29 put in, gives 0xE9.
  const int extra = s[0] < 0x80 ? 0 : s[0] < 0xE0 ? 1 : s[0] < 0xF0 ? 2 : 3;
  char32_t out = extra == 0 ? s[0] : extra == 1 ? (s[0] & 0x1F) : extra == 2 ? (s[0] & 0x0F) : (s[0] & 0x07);
  // The size check ends the loop when a sequence is cut short by the end of the string.
  for (int k = 1; k <= extra && k < static_cast<int>(utf8.size()); ++k) out = (out << 6) | (s[k] & 0x3F);
  *c = out;
  return true;
}

// Decodes the whole string by the same lead-byte rule, stepping over each sequence: E2 82 AC
// becomes the single character 0x20AC. It expects UTF-8 that starts on a lead byte; a sequence cut
// short at the end still yields one character from the bytes present.
std::u32string fontDecoded(const std::string& utf8) {
  std::u32string out;
  const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
  for (size_t i = 0; i < utf8.size();) {
    const int extra = s[i] < 0x80 ? 0 : s[i] < 0xE0 ? 1 : s[i] < 0xF0 ? 2 : 3;
    char32_t c = extra == 0 ? s[i] : extra == 1 ? (s[i] & 0x1F) : extra == 2 ? (s[i] & 0x0F) : (s[i] & 0x07);
    for (int k = 1; k <= extra && i + k < utf8.size(); ++k) c = (c << 6) | (s[i + k] & 0x3F);
    out.push_back(c);
    i += extra + 1;
  }
  return out;
}

// The result is 0 for a font without kerning data and for a failed lookup alike.
// FT_KERNING_DEFAULT asks for distances scaled to the opened size and fitted to the pixel grid; a
// negative value pulls the pair together.
float freetypePairKerning(FT_Face face, char32_t left, char32_t right) {
  FT_Vector delta{0, 0};
  if (!FT_HAS_KERNING(face) ||
      FT_Get_Kerning(face, FT_Get_Char_Index(face, left), FT_Get_Char_Index(face, right), FT_KERNING_DEFAULT, &delta) != 0)
    return 0;
  return fontPixels(delta.x);
}

// Stops at the first property that cannot be defined and returns false, which the callers pass on
// to the engine.
bool defineFontNumbers(JSContext* cx, JS::HandleObject record, std::initializer_list<std::pair<const char*, double>> fields) {
  for (const auto& f : fields)
    if (!JS_DefineProperty(cx, record, f.first, f.second, JSPROP_ENUMERATE)) return false;
  return true;
}

// A new record of `fields` as the call's result.
bool returnFontNumbers(JSContext* cx, const JS::CallArgs& args, std::initializer_list<std::pair<const char*, double>> fields) {
  JS::RootedObject record(cx, JS_NewPlainObject(cx));
  if (!record || !defineFontNumbers(cx, record, fields)) return false;
  args.rval().setObject(*record);
  return true;
}

// Opens the font anew on each call and keeps nothing between calls; `font` releases it on success
// and failure alike.
bool fontKerning(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  TestFontFace font;
  char32_t left = 0, right = 0;
  if (!openTestFont(cx, args, &font) || !fontCharacterArg(cx, args.get(2), &left) || !fontCharacterArg(cx, args.get(3), &right))
    return false;
  args.rval().setNumber(freetypePairKerning(font.face, left, right));
  return true;
}

bool fontMetrics(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  TestFontFace font;
  if (!openTestFont(cx, args, &font)) return false;
  // These are the metrics scaled to the opened size, not the font's design units. The descender
  // keeps FreeType's sign, normally negative for below the baseline.
  const FT_Size_Metrics& m = font.face->size->metrics;
  return returnFontNumbers(cx, args, {{"ascender", fontPixels(m.ascender)}, {"descender", fontPixels(m.descender)},
                                      {"height", fontPixels(m.height)}});
}

bool fontGlyph(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  TestFontFace font;
  char32_t c = 0;
  if (!openTestFont(cx, args, &font) || !fontCharacterArg(cx, args.get(2), &c)) return false;
  FT_UInt index = FT_Get_Char_Index(font.face, c);
  // Index 0 is the font's missing glyph, so a character the font lacks answers null and not the
  // measurements of a placeholder.
  if (index == 0 || FT_Load_Glyph(font.face, index, FT_LOAD_RENDER) != 0) {
    args.rval().setNull();
    return true;
  }
  // The slot belongs to the face and lives only as long as `font`, so its numbers are copied into
  // the result before returning.
  const FT_GlyphSlot slot = font.face->glyph;
  double ink = 0;
  // Rows lie `pitch` bytes apart, which can be more than the width because of padding. Each
  // comparison adds 1 for a covered pixel, however faint, so `ink` is a count and not a sum of
  // coverage.
  for (unsigned row = 0; row < slot->bitmap.rows; ++row)
    for (unsigned col = 0; col < slot->bitmap.width; ++col) ink += slot->bitmap.buffer[row * slot->bitmap.pitch + col] > 0;
  return returnFontNumbers(cx, args, {{"advance", fontPixels(slot->advance.x)}, {"left", slot->bitmap_left},
                                      {"top", slot->bitmap_top}, {"width", slot->bitmap.width},
                                      {"rows", slot->bitmap.rows}, {"ink", ink}});
}

// Goes over the text twice: the first pass only measures, which fixes the pens and the bitmap's
// size, and the second renders each glyph into that bitmap.
bool fontLine(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  TestFontFace font;
  std::string utf8;
  double above = 0;
  if (!openTestFont(cx, args, &font) || !harness_to_utf8(cx, args.get(2), utf8) ||
      (args.length() > 3 && !JS::ToNumber(cx, args[3], &above)))
    return false;
  // NaN and infinities become 0; other values are rounded to whole pixels and held to 0..4096, so
  // 2.6 gives 3 and -5 gives 0.
  above = std::clamp(std::isfinite(above) ? std::round(above) : 0.0, 0.0, 4096.0);
  const std::u32string text = fontDecoded(utf8);
  FT_Face face = font.face;
  // The pens first: each glyph's, moved by its kerning with the one before.
  std::vector<float> pens;
  float pen = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (i > 0) pen += freetypePairKerning(face, text[i - 1], text[i]);
    pens.push_back(pen);
    // The pen was stored before this load, so a glyph that fails to load adds no advance but
    // `pens` still matches `text` index by index.
    if (FT_Load_Char(face, text[i], FT_LOAD_DEFAULT) == 0) pen += fontPixels(face->glyph->advance.x);
  }
  // With advances of 10 and 9 and a kerning of -1, the pens are 0 and 9 and the width is 18.
  const int w = static_cast<int>(std::ceil(pen));
  const int h = static_cast<int>(std::ceil(fontPixels(face->size->metrics.height)) + above);
  const float baseline = fontPixels(face->size->metrics.ascender) + static_cast<float>(above);
  // Empty text has width 0 and ends here. The area is multiplied as double so that it cannot
  // overflow int before the limit of 4096 x 4096 pixels is checked.
  if (w <= 0 || h <= 0 || static_cast<double>(w) * h > 16777216.0) {
    JS_ReportErrorASCII(cx, "testFonts.line: no line to draw");
    return false;
  }
  std::vector<unsigned char> alpha(static_cast<size_t>(w) * h, 0);
  for (size_t i = 0; i < text.size(); ++i) {
    // Loaded a second time because the face's slot holds only the last glyph loaded.
    if (FT_Load_Char(face, text[i], FT_LOAD_RENDER) != 0) continue;
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    // The copy below reads one coverage byte per pixel, so bitmaps in other formats, such as
    // one-bit or colour ones, are left out.
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) continue;
    const long x0 = std::lround(pens[i]) + face->glyph->bitmap_left;
    // bitmap_top counts upwards from the baseline while rows count downwards, hence the
    // subtraction: a baseline at 19 and a top of 12 start the glyph at row 7.
    const long y0 = std::lround(baseline) - face->glyph->bitmap_top;
    for (long row = 0; row < static_cast<long>(bitmap.rows); ++row) {
      for (long col = 0; col < static_cast<long>(bitmap.width); ++col) {
        const long x = x0 + col, y = y0 + row;
        // A glyph can reach outside its advance or the line's height, for example left of the
        // first pen; those pixels are dropped, which keeps the index below in range.
        if (x < 0 || y < 0 || x >= w || y >= h) continue;
        unsigned char& to = alpha[static_cast<size_t>(y) * w + x];
        // Where neighbouring glyphs overlap, the stronger coverage stays; a sum could wrap around
        // in a byte.
        to = std::max(to, bitmap.buffer[row * bitmap.pitch + col]);
      }
    }
  }
  JS::RootedObject array(cx, JS_NewUint8Array(cx, alpha.size()));
  if (!array) return false;
  {
    // A garbage collection could move the array's data, so the pointer is used only inside this
    // block, where nothing may allocate JS objects.
    bool shared = false;
    JS::AutoCheckCannotGC nogc;
    uint8_t* data = JS_GetUint8ArrayData(array, &shared, nogc);
    std::copy(alpha.begin(), alpha.end(), data);
  }
  JS::RootedObject record(cx, JS_NewPlainObject(cx));
  JS::RootedValue arrayValue(cx, JS::ObjectValue(*array));
  if (!record || !defineFontNumbers(cx, record, {{"w", w}, {"h", h}}) ||
      !JS_DefineProperty(cx, record, "alpha", arrayValue, JSPROP_ENUMERATE))
    return false;
  args.rval().setObject(*record);
  return true;
}

// A family that leads to no file gives an empty string, not null or an exception.
bool fontMatch(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  std::string family;
  if (!harness_to_utf8(cx, args.get(0), family)) return false;
  std::string path;
  if (FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family.c_str()))) {
    // Fontconfig expects both substitutions before a match: the configuration's rules first, then
    // defaults for what the pattern leaves open. The null argument means the current
    // configuration.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
      FcChar8* file = nullptr;
      // The string belongs to `match`, so it is copied into `path` before the pattern is
      // destroyed.
      if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) path = reinterpret_cast<const char*>(file);
      FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
  }
  JSString* out = JS_NewStringCopyN(cx, path.data(), path.size());
  if (!out) return false;
  args.rval().setString(out);
  return true;
}

// The numbers are only each function's `length` as scripts see it, not a check; `line` says 3 and
// still reads an optional fourth argument.
const JSFunctionSpec kFontFunctions[] = {
    JS_FN("kerning", fontKerning, 4, 0), JS_FN("metrics", fontMetrics, 2, 0), JS_FN("glyph", fontGlyph, 3, 0),
    JS_FN("line", fontLine, 3, 0),       JS_FN("match", fontMatch, 1, 0),     JS_FS_END,
};

void installFontHook(JSContext* cx, JS::HandleObject global) {
  JS::RootedObject hook(cx, JS_NewPlainObject(cx));
  if (!hook || !JS_DefineFunctions(cx, hook, kFontFunctions) || !JS_DefineProperty(cx, global, "testFonts", hook, 0))
    JS_ClearPendingException(cx);
}

testhost::RegistrarAdder addFontHook(&installFontHook);

}  // namespace
