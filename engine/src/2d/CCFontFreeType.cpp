// FontFreeType (declared in 2d/CCFontFreeType.h).
#include "2d/CCFontFreeType.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <map>
#include <mutex>
#include <tuple>

#include "platform/CCCommon.h"

NS_CC_BEGIN

namespace {
FT_Library library() {
  static FT_Library lib = [] {
    FT_Library l = nullptr;
    if (FT_Init_FreeType(&l) != 0) {
      log("FreeType: cannot start the library");
      return static_cast<FT_Library>(nullptr);
    }
    return l;
  }();
  return lib;
}

// Larger sizes are refused (their glyph metrics would overflow 26.6 fixed point).
constexpr float kMaxSize = 4096.0f;

float fromFixed(FT_Pos value) { return static_cast<float>(value) / 64.0f; }

using FontKey = std::tuple<std::string, float, int>;
std::map<FontKey, std::weak_ptr<FontFreeType>>& fontCache() {
  static std::map<FontKey, std::weak_ptr<FontFreeType>> cache;
  return cache;
}

// The fonts asked for last, most recent first, kept loaded when nothing else
// holds them: a label whose outline is turned on and off, or whose font goes
// back to an earlier one, finds its face open and its glyphs measured
// instead of reading the file again.
constexpr size_t kKeptFonts = 8;
std::deque<std::shared_ptr<FontFreeType>>& keptFonts() {
  static std::deque<std::shared_ptr<FontFreeType>> kept;
  return kept;
}

void keepFont(const std::shared_ptr<FontFreeType>& font) {
  auto& kept = keptFonts();
  auto at = std::find(kept.begin(), kept.end(), font);
  if (at == kept.begin() && at != kept.end()) return;
  if (at != kept.end()) kept.erase(at);
  kept.push_front(font);
  if (kept.size() > kKeptFonts) kept.pop_back();
}

// The font files of the families asked for (fontconfig's matching reads its
// whole font list each time): up to 64 names of up to 256 bytes; the
// configuration does not change while the process runs.
constexpr size_t kKeptFamilies = 64;
constexpr size_t kKeptFamilyName = 256;
}  // namespace

struct FontFreeType::Face {
  FT_Face face = nullptr;
  ~Face() {
    if (face) FT_Done_Face(face);
  }
};

FontFreeType::~FontFreeType() = default;

std::shared_ptr<FontFreeType> FontFreeType::get(const std::string& fullPath, float size, int outline) {
  if (fullPath.empty() || !library()) return nullptr;
  if (!(size > 0 && size <= kMaxSize)) {
    log("FreeType: no font size %g (sizes are above 0 and up to %g)", size, kMaxSize);
    return nullptr;
  }
  outline = std::max(0, std::min(outline, static_cast<int>(kMaxSize)));
  FontKey key(fullPath, size, outline);
  auto& cache = fontCache();
  auto found = cache.find(key);
  if (found != cache.end()) {
    if (auto font = found->second.lock()) {
      keepFont(font);
      return font;
    }
  }
  std::shared_ptr<FontFreeType> font(new FontFreeType());
  font->_face = std::make_unique<Face>();
  if (FT_New_Face(library(), fullPath.c_str(), 0, &font->_face->face) != 0) {
    log("FreeType: cannot read the font file \"%s\"", logName(fullPath).c_str());
    return nullptr;
  }
  FT_Face face = font->_face->face;
  FT_Select_Charmap(face, FT_ENCODING_UNICODE);
  if (FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(std::lround(size * 64.0f)), 72, 72) != 0) {
    log("FreeType: the font \"%s\" has no size %g", logName(fullPath).c_str(), size);
    return nullptr;
  }
  font->_size = size;
  font->_outline = outline;
  font->_ascender = fromFixed(face->size->metrics.ascender);
  font->_descender = fromFixed(face->size->metrics.descender);
  font->_lineHeight = fromFixed(face->size->metrics.height) + 2.0f * outline;
  font->_hasKerning = FT_HAS_KERNING(face);
  cache[key] = font;
  keepFont(font);
  return font;
}

const FontFreeType::Glyph& FontFreeType::glyph(char32_t c) {
  auto found = _glyphs.find(c);
  if (found != _glyphs.end()) return found->second;
  Glyph g;
  FT_Face face = _face->face;
  FT_UInt index = FT_Get_Char_Index(face, c);
  g.index = index;
  if (index != 0 && FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) == 0) {
    const FT_Glyph_Metrics& m = face->glyph->metrics;
    g.present = true;
    // The outline widens the glyph's step by twice its size; the box is the outline's, from the
    // pen's bearing on, with the glyph drawn `_outline` pixels inside it on every side.
    g.advance = fromFixed(face->glyph->advance.x) + 2.0f * _outline;
    g.box = Rect(fromFixed(m.horiBearingX), fromFixed(m.horiBearingY - m.height) - _outline,
                 fromFixed(m.width) + 2.0f * _outline, fromFixed(m.height) + 2.0f * _outline);
  }
  return _glyphs.emplace(c, g).first->second;
}

float FontFreeType::kerning(char32_t left, char32_t right) {
  if (!_hasKerning) return 0;
  unsigned int a = glyph(left).index, b = glyph(right).index;
  if (a == 0 || b == 0) return 0;
  FT_Vector delta{0, 0};
  if (FT_Get_Kerning(_face->face, a, b, FT_KERNING_DEFAULT, &delta) != 0) return 0;
  return fromFixed(delta.x);
}

bool FontFreeType::renderGlyph(char32_t c, Bitmap* out) {
  unsigned int index = glyph(c).index;
  FT_Face face = _face->face;
  if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_RENDER) != 0) return false;
  const FT_Bitmap& bitmap = face->glyph->bitmap;
  out->width = static_cast<int>(bitmap.width);
  out->rows = static_cast<int>(bitmap.rows);
  out->left = face->glyph->bitmap_left;
  out->top = face->glyph->bitmap_top;
  out->coverage.assign(static_cast<size_t>(out->width) * out->rows, 0);
  if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) return true;  // no coverage to copy
  for (int row = 0; row < out->rows; ++row) {
    const unsigned char* src = bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch;
    std::copy(src, src + out->width, out->coverage.begin() + static_cast<ptrdiff_t>(row) * out->width);
  }
  return true;
}

std::string FontFreeType::fileForFamily(const std::string& family) {
  static std::once_flag started;
  static bool ready = false;
  std::call_once(started, [] {
    ready = FcInit() == FcTrue;
    // fontconfig's configuration is given back when the process ends.
    if (ready) std::atexit(&FcFini);
  });
  if (!ready) return {};
  static std::mutex keptLock;
  static std::unordered_map<std::string, std::string> kept;
  {
    std::lock_guard<std::mutex> hold(keptLock);
    auto found = kept.find(family);
    if (found != kept.end()) return found->second;
  }
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family.empty() ? "sans-serif" : family.c_str()));
  if (!pattern) return {};
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  std::string path;
  FcChar8* file = nullptr;
  if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
    path = reinterpret_cast<const char*>(file);
  if (match) FcPatternDestroy(match);
  FcPatternDestroy(pattern);
  if (family.size() <= kKeptFamilyName) {
    std::lock_guard<std::mutex> hold(keptLock);
    if (kept.size() >= kKeptFamilies) kept.clear();
    kept.emplace(family, path);
  }
  return path;
}

NS_CC_END
