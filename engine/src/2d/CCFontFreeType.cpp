// FontFreeType (declared in 2d/CCFontFreeType.h).
#include "2d/CCFontFreeType.h"

#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cerrno>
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

using FontKey = std::tuple<std::string, int, float, int, std::string>;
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

// fontconfig, started once (its configuration is given back when the process ends).
bool fontconfigReady() {
  static std::once_flag started;
  static bool ready = false;
  std::call_once(started, [] {
    ready = FcInit() == FcTrue;
    if (ready) std::atexit(&FcFini);
  });
  return ready;
}

// A family name as fontconfig matches it (the default sans-serif for none).
FcPattern* familyPattern(const std::string& family) {
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family.empty() ? "sans-serif" : family.c_str()));
  if (!pattern) return nullptr;
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  return pattern;
}

// The fonts a family falls back to: at most this many of fontconfig's
// ranking, which leaves out the fonts that add no character to those before.
constexpr size_t kRankedFonts = 32;
}  // namespace

// A family's fonts in fontconfig's order, each with the characters it has
// (copied out of fontconfig: pages of 256 code points, as bit maps).
struct FontFreeType::Ranked {
  struct Page {
    FcChar32 base;
    FcChar32 bits[FC_CHARSET_MAP_SIZE];
  };
  struct Font {
    std::string file;
    int index = 0;
    std::vector<Page> pages;  // by base
    bool has(char32_t c) const {
      const FcChar32 base = static_cast<FcChar32>(c) & ~0xFFu;
      auto at = std::lower_bound(pages.begin(), pages.end(), base,
                                 [](const Page& page, FcChar32 b) { return page.base < b; });
      if (at == pages.end() || at->base != base) return false;
      return (at->bits[(c & 0xFF) >> 5] >> (c & 31)) & 1u;
    }
  };
  std::vector<Font> fonts;
};

namespace {

std::shared_ptr<const FontFreeType::Ranked> rankFamily(const std::string& family) {
  auto ranked = std::make_shared<FontFreeType::Ranked>();
  FcPattern* pattern = familyPattern(family);
  if (!pattern) return ranked;
  FcResult result = FcResultNoMatch;
  FcFontSet* set = FcFontSort(nullptr, pattern, FcTrue, nullptr, &result);
  FcPatternDestroy(pattern);
  if (!set) return ranked;
  for (int i = 0; i < set->nfont && ranked->fonts.size() < kRankedFonts; ++i) {
    FcChar8* file = nullptr;
    FcCharSet* charset = nullptr;
    if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch || !file ||
        FcPatternGetCharSet(set->fonts[i], FC_CHARSET, 0, &charset) != FcResultMatch || !charset)
      continue;
    FontFreeType::Ranked::Font font;
    font.file = reinterpret_cast<const char*>(file);
    if (FcPatternGetInteger(set->fonts[i], FC_INDEX, 0, &font.index) != FcResultMatch) font.index = 0;
    FontFreeType::Ranked::Page page;
    FcChar32 next = 0;
    for (page.base = FcCharSetFirstPage(charset, page.bits, &next); page.base != FC_CHARSET_DONE;
         page.base = FcCharSetNextPage(charset, page.bits, &next))
      font.pages.push_back(page);
    ranked->fonts.push_back(std::move(font));
  }
  FcFontSetDestroy(set);
  return ranked;
}

// A family's ranked fonts, kept for up to 64 families as their matches are.
std::shared_ptr<const FontFreeType::Ranked> rankedFonts(const std::string& family) {
  if (!fontconfigReady()) return nullptr;
  static std::mutex keptLock;
  static std::unordered_map<std::string, std::shared_ptr<const FontFreeType::Ranked>> kept;
  {
    std::lock_guard<std::mutex> hold(keptLock);
    auto found = kept.find(family);
    if (found != kept.end()) return found->second;
  }
  auto ranked = rankFamily(family);
  if (family.size() <= kKeptFamilyName) {
    std::lock_guard<std::mutex> hold(keptLock);
    if (kept.size() >= kKeptFamilies) kept.clear();
    kept.emplace(family, ranked);
  }
  return ranked;
}

}  // namespace

namespace {
// Whether a font file that FreeType could not open failed for want of
// memory: FreeType maps the file whole (or reads it into a block of its
// size), and it names that failure as it names a file of no known format.
bool shortOfMemoryFor(const std::string& path, FT_Error error) {
  if (error == FT_Err_Out_Of_Memory) return true;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool shortOfMemory = false;
  struct stat st;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
    void* mapped = mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    if (mapped == MAP_FAILED) {
      shortOfMemory = errno == ENOMEM;
    } else {
      munmap(mapped, static_cast<size_t>(st.st_size));
    }
  }
  ::close(fd);
  return shortOfMemory;
}
}  // namespace

struct FontFreeType::Face {
  FT_Face face = nullptr;
  ~Face() {
    if (face) FT_Done_Face(face);
  }
};

FontFreeType::~FontFreeType() = default;

std::shared_ptr<FontFreeType> FontFreeType::get(const std::string& fullPath, float size, int outline,
                                                const std::string& family) {
  auto font = load(fullPath, 0, size, outline, family);
  if (font) keepFont(font);
  return font;
}

std::shared_ptr<FontFreeType> FontFreeType::load(const std::string& fullPath, int faceIndex, float size, int outline,
                                                 const std::string& family) {
  if (fullPath.empty() || !library()) return nullptr;
  if (!(size > 0 && size <= kMaxSize)) {
    log("FreeType: no font size %g (sizes are above 0 and up to %g)", size, kMaxSize);
    return nullptr;
  }
  outline = std::max(0, std::min(outline, static_cast<int>(kMaxSize)));
  FontKey key(fullPath, faceIndex, size, outline, family);
  auto& cache = fontCache();
  auto found = cache.find(key);
  if (found != cache.end()) {
    if (auto font = found->second.lock()) return font;
  }
  std::shared_ptr<FontFreeType> font(new FontFreeType());
  font->_face = std::make_unique<Face>();
  if (FT_Error error = FT_New_Face(library(), fullPath.c_str(), faceIndex, &font->_face->face)) {
    if (shortOfMemoryFor(fullPath, error)) {
      log("FreeType: the font file \"%s\" cannot be read: out of memory", logName(fullPath).c_str());
    } else {
      log("FreeType: cannot read the font file \"%s\"", logName(fullPath).c_str());
    }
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
  font->_path = fullPath;
  if (!family.empty()) {
    font->_ranked = rankedFonts(family);
    const size_t count = font->_ranked ? font->_ranked->fonts.size() : 0;
    font->_fallbacks.resize(count);
    font->_fallbackTried.assign(count, false);
  }
  cache[key] = font;
  return font;
}

void FontFreeType::fallBack(char32_t c, Glyph* g) {
  // At most kRankedFonts fonts looked at, each opened once at this size.
  for (size_t k = 0; _ranked && k < _ranked->fonts.size(); ++k) {
    const Ranked::Font& ranked = _ranked->fonts[k];
    if ((ranked.file == _path && ranked.index == 0) || !ranked.has(c)) continue;
    if (!_fallbackTried[k]) {
      _fallbackTried[k] = true;
      _fallbacks[k] = load(ranked.file, ranked.index, _size, _outline, std::string());
    }
    if (!_fallbacks[k]) continue;
    const Glyph& found = _fallbacks[k]->glyph(c);
    if (!found.present) continue;
    *g = found;
    g->from = static_cast<unsigned char>(k + 1);
    return;
  }
}

FontFreeType::Glyph& FontFreeType::entry(char32_t c) {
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
    // pen's bearing on, with the glyph drawn `_outline` pixels inside it on every side. A glyph
    // without ink (a space) has no outline either: its box stays empty.
    g.advance = fromFixed(face->glyph->advance.x) + 2.0f * _outline;
    const float ring = m.width > 0 && m.height > 0 ? static_cast<float>(_outline) : 0.0f;
    g.box = Rect(fromFixed(m.horiBearingX), fromFixed(m.horiBearingY - m.height) - ring,
                 fromFixed(m.width) + 2.0f * ring, fromFixed(m.height) + 2.0f * ring);
  } else if (index == 0 && _ranked) {
    fallBack(c, &g);
  }
  if (g.present && g.box.getMaxY() > _ascender + static_cast<float>(_outline)) _inkAboveAscender = true;
  return _glyphs.emplace(c, g).first->second;
}

void FontFreeType::litRows(char32_t c, float* unlitTop, float* unlitBottom) {
  *unlitTop = *unlitBottom = 0;
  Glyph& g = entry(c);
  if (!g.present) return;
  if (g.unlitTop < 0) {
    g.unlitTop = 0;
    Bitmap bitmap;
    if (g.box.size.height > 0 && renderGlyph(c, &bitmap) && bitmap.width > 0 && bitmap.rows > 0) {
      const auto blank = [&bitmap](int row) {
        const auto from = bitmap.coverage.begin() + static_cast<ptrdiff_t>(row) * bitmap.width;
        return std::all_of(from, from + bitmap.width, [](unsigned char a) { return a == 0; });
      };
      int first = 0, last = bitmap.rows - 1;
      while (first <= last && blank(first)) ++first;
      while (last >= first && blank(last)) --last;
      // The bitmap's top row is drawn at the box's top inside the outline's ring (Label's
      // renderTextTexture); its ring reaches as far past its lit rows as past the box.
      if (first <= last) {
        g.unlitTop = static_cast<float>(first);
        g.unlitBottom = std::max(0.0f, g.box.size.height - 2.0f * _outline - static_cast<float>(last + 1));
      }
    }
  }
  *unlitTop = g.unlitTop;
  *unlitBottom = g.unlitBottom;
}

float FontFreeType::kerning(char32_t left, char32_t right) {
  if (!_hasKerning) return 0;
  const Glyph& first = _kernedRightGlyph && left == _kernedRight ? *_kernedRightGlyph : glyph(left);
  const Glyph& second = glyph(right);
  _kernedRight = right;
  _kernedRightGlyph = &second;
  // A fallback's glyph has no kerning with this font's.
  if (first.from != 0 || second.from != 0) return 0;
  unsigned int a = first.index, b = second.index;
  if (a == 0 || b == 0) return 0;
  FT_Vector delta{0, 0};
  if (FT_Get_Kerning(_face->face, a, b, FT_KERNING_DEFAULT, &delta) != 0) return 0;
  return fromFixed(delta.x);
}

bool FontFreeType::renderGlyph(char32_t c, Bitmap* out) {
  const Glyph& g = glyph(c);
  if (g.from != 0) return _fallbacks[g.from - 1]->renderGlyph(c, out);
  unsigned int index = g.index;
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
  if (!fontconfigReady()) return {};
  static std::mutex keptLock;
  static std::unordered_map<std::string, std::string> kept;
  {
    std::lock_guard<std::mutex> hold(keptLock);
    auto found = kept.find(family);
    if (found != kept.end()) return found->second;
  }
  FcPattern* pattern = familyPattern(family);
  if (!pattern) return {};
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
