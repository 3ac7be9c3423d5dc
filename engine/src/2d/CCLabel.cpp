// Label (declared in 2d/CCLabel.h): fonts, layout and effects.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <unordered_map>

#include "2d/CCFontFreeType.h"
#include "2d/CCLabel.h"
#include "CCLabelSupport.h"
#include "base/ccAutoreleaseIf.h"
#include "2d/CCSprite.h"
#include "base/CCDirector.h"
#include "base/CCEngineRoots.h"
#include "platform/CCCommon.h"
#include "renderer/CCRenderer.h"
#include "renderer/CCTexture2D.h"
#include "platform/CCFileUtils.h"

NS_CC_BEGIN

// --- helpers -------------------------------------------------------------------------

namespace labelsupport {

std::u32string decodeUtf8(const std::string& text) {
  std::u32string out;
  out.reserve(text.size());
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  size_t n = text.size(), i = 0;
  while (i < n) {
    unsigned char b = s[i];
    int extra = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
    char32_t c = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
    bool ok = extra >= 0 && i + extra < n;
    for (int k = 1; ok && k <= extra; ++k) {
      if ((s[i + k] & 0xC0) != 0x80) {
        ok = false;
      } else {
        c = (c << 6) | (s[i + k] & 0x3F);
      }
    }
    if (!ok) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    out.push_back(c);
    i += extra + 1;
  }
  return out;
}

size_t countUtf8Characters(const std::string& text) {
  size_t count = 0;
  for (unsigned char b : text)
    if ((b & 0xC0) != 0x80) ++count;
  return count;
}

size_t utf8OffsetOfCharacter(const std::string& text, size_t index) {
  size_t seen = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      if (seen == index) return i;
      ++seen;
    }
  }
  return text.size();
}

std::string existingFile(const std::string& file, const char* what) {
  FileUtils* files = FileUtils::getInstance();
  std::string path = file.empty() ? std::string() : files->fullPathForFilename(file);
  if (path.empty() || !files->isFileExist(path)) {
    log("%s: cannot find the file \"%s\"", what, logName(file).c_str());
    return {};
  }
  return path;
}

bool pngSize(const std::string& fullPath, Size* size) {
  unsigned char header[24];
  FILE* f = std::fopen(fullPath.c_str(), "rb");
  if (!f) return false;
  size_t got = std::fread(header, 1, sizeof header, f);
  std::fclose(f);
  static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (got != sizeof header || std::memcmp(header, signature, 8) != 0 || std::memcmp(header + 12, "IHDR", 4) != 0)
    return false;
  auto be32 = [&](int at) {
    return (uint32_t(header[at]) << 24) | (uint32_t(header[at + 1]) << 16) | (uint32_t(header[at + 2]) << 8) |
           uint32_t(header[at + 3]);
  };
  *size = Size(static_cast<float>(be32(16)), static_cast<float>(be32(20)));
  return true;
}

namespace {

bool isTextSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// The text of `text` from `from` up to the next '<' without the white space
// around it, when that '<' begins `closing`; `*end` is the place after it.
bool trimmedUpTo(const std::string& text, size_t from, const std::string& closing, std::string* out, size_t* end) {
  size_t open = text.find('<', from);
  if (open == std::string::npos || text.compare(open, closing.size(), closing) != 0) return false;
  size_t first = from, last = open;
  while (first < last && isTextSpace(text[first])) ++first;
  while (last > first && isTextSpace(text[last - 1])) --last;
  *out = text.substr(first, last - first);
  *end = open + closing.size();
  return true;
}

// The `<key>name</key> <string|integer|real>value</...>` pairs of a property
// list's text, wherever they stand, white space around names and values
// left out; a pair that does not have this shape is skipped.
std::map<std::string, std::string> plistScalarPairs(const std::string& text) {
  static const std::string kKey = "<key>";
  std::map<std::string, std::string> values;
  size_t at = text.find(kKey);
  while (at != std::string::npos) {
    size_t next = at + 1;  // where to look for a pair when this one fails
    std::string name, value;
    size_t pos = 0;
    if (trimmedUpTo(text, at + kKey.size(), "</key>", &name, &pos)) {
      while (pos < text.size() && isTextSpace(text[pos])) ++pos;
      for (const char* tag : {"string", "integer", "real"}) {
        std::string open = std::string("<") + tag + ">";
        if (text.compare(pos, open.size(), open) != 0) continue;
        size_t end = 0;
        if (trimmedUpTo(text, pos + open.size(), std::string("</") + tag + ">", &value, &end)) {
          values[name] = value;
          next = end;
        }
        break;
      }
    }
    at = text.find(kKey, next);
  }
  return values;
}

}  // namespace

bool readCharMapPlist(const std::string& plistFile, CharMapInfo* info) {
  std::string path = existingFile(plistFile, "Label char map");
  if (path.empty()) return false;
  std::string text = FileUtils::getInstance()->getStringFromFile(path);
  std::map<std::string, std::string> values = plistScalarPairs(text);
  for (const char* key : {"textureFilename", "itemWidth", "itemHeight", "firstChar"}) {
    if (!values.count(key)) {
      log("Label char map: \"%s\" has no \"%s\"", logName(plistFile).c_str(), key);
      return false;
    }
  }
  // The texture is found beside the description.
  std::string dir = path.substr(0, path.find_last_of('/') + 1);
  std::string texture = values["textureFilename"];
  info->textureFile = existingFile(texture.empty() || texture[0] == '/' ? texture : dir + texture, "Label char map");
  info->itemWidth = std::atoi(values["itemWidth"].c_str());
  info->itemHeight = std::atoi(values["itemHeight"].c_str());
  info->firstChar = std::atoi(values["firstChar"].c_str());
  return !info->textureFile.empty();
}

}  // namespace labelsupport

using namespace labelsupport;

// --- glyph sources -----------------------------------------------------------------------

// Where a label's glyph metrics come from. Boxes: x from the pen, y up from
// the baseline, in the source's own pixels.
struct Label::Source {
  virtual ~Source() = default;
  virtual float fontSize() const = 0;
  virtual float lineHeight() const = 0;
  virtual float ascender() const = 0;
  virtual bool glyph(char32_t c, float* advance, Rect* box) = 0;
  virtual float kerning(char32_t, char32_t) { return 0; }
  // Whether a glyph asked for so far has ink above the ascender.
  virtual bool inkAboveAscender() const { return false; }
  // How far the lit pixels of a glyph lie inside its box's top and bottom (rendered glyphs).
  virtual void litRows(char32_t, float* unlitTop, float* unlitBottom) { *unlitTop = *unlitBottom = 0; }
  // Fonts drawn from an image: the image, and a glyph's rectangle in its pixels.
  virtual Texture2D* page() { return nullptr; }
  virtual bool pageRect(char32_t, Rect*) { return false; }
};

namespace {

// A label's source whose answers for one text are remembered in the order
// the layout asks for them, and given again from the start after rewind()
// (the inner source is asked again should a question differ).
struct ReplayedSource : Label::Source {
  struct GlyphAnswer {
    char32_t c;
    bool present;
    float advance;
    Rect box;
  };
  struct KerningAnswer {
    char32_t a, b;
    float value;
  };
  std::shared_ptr<Label::Source> inner;
  std::vector<GlyphAnswer> glyphs;
  std::vector<KerningAnswer> kernings;
  size_t nextGlyph = 0, nextKerning = 0;

  explicit ReplayedSource(std::shared_ptr<Label::Source> source) : inner(std::move(source)) {}
  void rewind() { nextGlyph = nextKerning = 0; }
  float fontSize() const override { return inner->fontSize(); }
  float lineHeight() const override { return inner->lineHeight(); }
  float ascender() const override { return inner->ascender(); }
  bool glyph(char32_t c, float* advance, Rect* box) override {
    if (nextGlyph < glyphs.size() && glyphs[nextGlyph].c == c) {
      const GlyphAnswer& g = glyphs[nextGlyph++];
      *advance = g.advance;
      *box = g.box;
      return g.present;
    }
    GlyphAnswer g{c, false, 0, Rect()};
    g.present = inner->glyph(c, &g.advance, &g.box);
    if (nextGlyph == glyphs.size()) {
      glyphs.push_back(g);
      ++nextGlyph;
    }
    *advance = g.advance;
    *box = g.box;
    return g.present;
  }
  float kerning(char32_t a, char32_t b) override {
    if (nextKerning < kernings.size() && kernings[nextKerning].a == a && kernings[nextKerning].b == b)
      return kernings[nextKerning++].value;
    const float value = inner->kerning(a, b);
    if (nextKerning == kernings.size()) {
      kernings.push_back({a, b, value});
      ++nextKerning;
    }
    return value;
  }
  bool inkAboveAscender() const override { return inner->inkAboveAscender(); }
  void litRows(char32_t c, float* unlitTop, float* unlitBottom) override { inner->litRows(c, unlitTop, unlitBottom); }
  Texture2D* page() override { return inner->page(); }
  bool pageRect(char32_t c, Rect* rect) override { return inner->pageRect(c, rect); }
};

// A font image from the director's texture cache, held by a glyph source
// (font data, which labels may share: kept as the caches keep it).
struct PageTexture {
  Texture2D* texture = nullptr;
  PageTexture() = default;
  PageTexture(const PageTexture&) = delete;
  PageTexture& operator=(const PageTexture&) = delete;
  ~PageTexture() { set(nullptr); }
  void set(Texture2D* t) {
    if (t) rootRetain(EngineRoot::kCaches, t);
    if (texture) rootRelease(EngineRoot::kCaches, texture);
    texture = t;
  }
  void load(const std::string& fullPath) {
    Director* director = Director::getInstance();
    TextureCache* cache = director ? director->getTextureCache() : nullptr;
    set(cache && !fullPath.empty() ? cache->addImage(fullPath) : nullptr);
  }
};

struct FreeTypeSource : Label::Source {
  std::shared_ptr<FontFreeType> font;
  bool restricted = false;
  std::set<char32_t> allowed;  // the glyph collection, when restricted

  float fontSize() const override { return font->getSize(); }
  float lineHeight() const override { return font->getLineHeight(); }
  float ascender() const override { return font->getAscender() + font->getOutline(); }
  bool glyph(char32_t c, float* advance, Rect* box) override {
    if (restricted && !allowed.count(c)) return false;
    const FontFreeType::Glyph& g = font->glyph(c);
    if (!g.present) return false;
    *advance = g.advance;
    *box = g.box;
    return true;
  }
  float kerning(char32_t a, char32_t b) override { return font->kerning(a, b); }
  bool inkAboveAscender() const override { return font->hasInkAboveAscender(); }
  void litRows(char32_t c, float* unlitTop, float* unlitBottom) override {
    if (restricted && !allowed.count(c)) {
      *unlitTop = *unlitBottom = 0;
      return;
    }
    font->litRows(c, unlitTop, unlitBottom);
  }
};

// A bitmap font's ".fnt" description (the text form).
struct BMFontSource : Label::Source {
  struct Char {
    float x, y, width, height, xoffset, yoffset, xadvance;
  };
  using CharPair = std::pair<char32_t, char32_t>;
  float size = 0, lineHeightPx = 0, base = 0;
  // Each label keeps its own description: its tables are counted.
  std::unordered_map<char32_t, Char, std::hash<char32_t>, std::equal_to<char32_t>,
                     CountingAllocator<std::pair<const char32_t, Char>>>
      chars;
  std::map<CharPair, float, std::less<CharPair>, CountingAllocator<std::pair<const CharPair, float>>> kernings;
  std::string pageFile;
  PageTexture pageTexture;

  float fontSize() const override { return size; }
  float lineHeight() const override { return lineHeightPx; }
  float ascender() const override { return base; }
  bool glyph(char32_t c, float* advance, Rect* box) override {
    auto it = chars.find(c);
    if (it == chars.end()) return false;
    const Char& ch = it->second;
    *advance = ch.xadvance;
    *box = Rect(ch.xoffset, base - ch.yoffset - ch.height, ch.width, ch.height);
    return true;
  }
  float kerning(char32_t a, char32_t b) override {
    auto it = kernings.find({a, b});
    return it == kernings.end() ? 0 : it->second;
  }
  Texture2D* page() override { return pageTexture.texture; }
  bool pageRect(char32_t c, Rect* rect) override {
    auto it = chars.find(c);
    if (it == chars.end()) return false;
    *rect = Rect(it->second.x, it->second.y, it->second.width, it->second.height);
    return true;
  }

  // Values of "key=value" pairs on one line of the description: a key is a
  // run of letters, digits and '_' right before '='; a value is quoted
  // (up to the next quote, spaces included) or runs to the next white space.
  // A later key overwrites an earlier one.
  static std::map<std::string, std::string> fields(const std::string& line) {
    std::map<std::string, std::string> out;
    auto isWord = [](char c) {
      return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    };
    size_t n = line.size(), i = 0;
    while (i < n) {
      if (!isWord(line[i])) {
        ++i;
        continue;
      }
      size_t keyEnd = i;
      while (keyEnd < n && isWord(line[keyEnd])) ++keyEnd;
      if (keyEnd == n || line[keyEnd] != '=') {
        i = keyEnd;
        continue;
      }
      size_t from = keyEnd + 1, to = from;
      size_t close = from < n && line[from] == '"' ? line.find('"', from + 1) : std::string::npos;
      if (close != std::string::npos) {
        to = close + 1;
      } else {
        while (to < n && !isTextSpace(line[to])) ++to;
      }
      if (to == from) {  // "key=" before white space or the end: no pair here
        i = keyEnd;
        continue;
      }
      std::string value = line.substr(from, to - from);
      if (value.size() >= 2 && value.front() == '"') value = value.substr(1, value.size() - 2);
      out[line.substr(i, keyEnd - i)] = std::move(value);
      i = to;
    }
    return out;
  }

  static std::shared_ptr<BMFontSource> load(const std::string& file) {
    std::string path = existingFile(file, "Label bitmap font");
    if (path.empty()) return nullptr;
    std::istringstream in(FileUtils::getInstance()->getStringFromFile(path));
    auto source = std::make_shared<BMFontSource>();
    std::string line;
    bool sawCommon = false;
    // Metrics are pixels and character codes: a number that is not finite
    // or beyond kMaxFontNumber refuses the file (noted in `bad`).
    constexpr double kMaxFontNumber = 1e6;  // the lambda's default bounds
    std::string bad;
    auto number = [&bad](const std::map<std::string, std::string>& f, const char* key, double low = -1e6,
                         double high = 1e6) {
      auto it = f.find(key);
      if (it == f.end()) return 0.0f;
      const double v = std::atof(it->second.c_str());
      if (!(v >= low && v <= high)) {
        if (bad.empty()) bad = std::string(key) + "=" + it->second.substr(0, 40);
        return 0.0f;
      }
      return static_cast<float>(v);
    };
    constexpr double kLastCode = 0x10FFFF;
    while (std::getline(in, line)) {
      std::string tag = line.substr(0, line.find(' '));
      auto f = fields(line);
      if (tag == "info") {
        source->size = std::fabs(number(f, "size"));
      } else if (tag == "common") {
        source->lineHeightPx = number(f, "lineHeight");
        source->base = number(f, "base");
        sawCommon = true;
      } else if (tag == "page") {
        if (f.count("file") && source->pageFile.empty()) source->pageFile = f["file"];
      } else if (tag == "char") {
        source->chars[static_cast<char32_t>(number(f, "id", 0, kLastCode))] =
            Char{number(f, "x"), number(f, "y"), number(f, "width"), number(f, "height"),
                 number(f, "xoffset"), number(f, "yoffset"), number(f, "xadvance")};
      } else if (tag == "kerning") {
        source->kernings[{static_cast<char32_t>(number(f, "first", 0, kLastCode)),
                          static_cast<char32_t>(number(f, "second", 0, kLastCode))}] = number(f, "amount");
      }
      if (!bad.empty()) {
        log("Label bitmap font: \"%s\" has a number out of range (%s; at most %g, and finite)", logName(file).c_str(),
            bad.c_str(), kMaxFontNumber);
        return nullptr;
      }
    }
    if (!sawCommon || source->chars.empty()) {
      log("Label bitmap font: \"%s\" is not a bitmap font description", logName(file).c_str());
      return nullptr;
    }
    if (source->size <= 0) source->size = source->lineHeightPx;
    // The page image lies beside the description.
    if (!source->pageFile.empty()) {
      std::string page = source->pageFile[0] == '/' ? source->pageFile
                                                     : path.substr(0, path.find_last_of('/') + 1) + source->pageFile;
      source->pageTexture.load(existingFile(page, "Label bitmap font"));
    }
    return source;
  }
};

// A char map: items of one size, in character order from `first`.
struct CharMapSource : Label::Source {
  float itemWidth = 0, itemHeight = 0;
  char32_t first = 0;
  long items = -1;  // -1: unknown (no image size)
  PageTexture pageTexture;

  Texture2D* page() override { return pageTexture.texture; }
  bool pageRect(char32_t c, Rect* rect) override {
    Texture2D* texture = pageTexture.texture;
    if (!texture || c < first) return false;
    long columns = static_cast<long>(texture->getPixelsWide() / itemWidth);
    if (columns <= 0) return false;
    long index = static_cast<long>(c - first);
    *rect = Rect(static_cast<float>(index % columns) * itemWidth, static_cast<float>(index / columns) * itemHeight,
                 itemWidth, itemHeight);
    return true;
  }

  float fontSize() const override { return itemHeight; }
  float lineHeight() const override { return itemHeight; }
  float ascender() const override { return itemHeight; }
  bool glyph(char32_t c, float* advance, Rect* box) override {
    if (c < first || (items >= 0 && static_cast<long>(c - first) >= items)) return false;
    *advance = itemWidth;
    *box = Rect(0, 0, itemWidth, itemHeight);
    return true;
  }

  static std::shared_ptr<CharMapSource> make(int width, int height, int start, const Size* image) {
    if (width <= 0 || height <= 0) {
      log("Label char map: item size %d x %d", width, height);
      return nullptr;
    }
    auto source = std::make_shared<CharMapSource>();
    source->itemWidth = static_cast<float>(width);
    source->itemHeight = static_cast<float>(height);
    source->first = static_cast<char32_t>(start & 0xFF);
    if (image)
      source->items = static_cast<long>(image->width / width) * static_cast<long>(image->height / height);
    return source;
  }
};


bool isBreakingSpace(char32_t c) { return c == ' ' || c == '\t'; }

}  // namespace

// --- construction and factories ------------------------------------------------------------

Label::Label(TextHAlignment hAlignment, TextVAlignment vAlignment) : _hAlignment(hAlignment), _vAlignment(vAlignment) {
  setAnchorPoint(Vec2(0.5f, 0.5f));
  _blendFunc.src = 1;       // GL_ONE: premultiplied alpha
  _blendFunc.dst = 0x0303;  // GL_ONE_MINUS_SRC_ALPHA
}

Label::~Label() {
  for (auto& entry : _letterSprites) letGoHold(this, entry.second);
  _textTexture.reset();
  _outlineTexture.reset();
  _glowTexture.reset();
}

Label* Label::create() {
  auto* label = new (std::nothrow) Label();
  return autoreleaseIf(label, label != nullptr);
}

Label* Label::createWithSystemFont(const std::string& text, const std::string& font, float fontSize,
                                   const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment) {
  auto* label = new (std::nothrow) Label(hAlignment, vAlignment);
  if (!label) return nullptr;
  label->_systemFont = font;
  label->_systemFontSize = fontSize;
  label->requestSystemFontRefresh();
  bool ok = label->hasFont();
  if (ok) {
    label->setDimensions(dimensions.width, dimensions.height);
    label->setString(text);
  }
  return autoreleaseIf(label, ok);
}

Label* Label::createWithTTF(const std::string& text, const std::string& fontFilePath, float fontSize,
                            const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment) {
  auto* label = new (std::nothrow) Label(hAlignment, vAlignment);
  return autoreleaseIf(label, label && label->initWithTTF(text, fontFilePath, fontSize, dimensions, hAlignment, vAlignment));
}

Label* Label::createWithTTF(const TTFConfig& ttfConfig, const std::string& text, TextHAlignment hAlignment,
                            int maxLineWidth) {
  auto* label = new (std::nothrow) Label(hAlignment);
  return autoreleaseIf(label, label && label->initWithTTF(ttfConfig, text, hAlignment, maxLineWidth));
}

Label* Label::createWithBMFont(const std::string& bmfontPath, const std::string& text, const TextHAlignment& hAlignment,
                               int maxLineWidth, const Vec2& imageOffset) {
  auto* label = new (std::nothrow) Label(hAlignment);
  bool ok = label && label->setBMFontFilePath(bmfontPath, imageOffset);
  if (ok) {
    label->setMaxLineWidth(static_cast<float>(maxLineWidth));
    label->setString(text);
  }
  return autoreleaseIf(label, ok);
}

Label* Label::createWithCharMap(const std::string& charMapFile, int itemWidth, int itemHeight, int startCharMap) {
  auto* label = new (std::nothrow) Label();
  return autoreleaseIf(label, label && label->setCharMap(charMapFile, itemWidth, itemHeight, startCharMap));
}

Label* Label::createWithCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap) {
  auto* label = new (std::nothrow) Label();
  return autoreleaseIf(label, label && label->setCharMap(texture, itemWidth, itemHeight, startCharMap));
}

Label* Label::createWithCharMap(const std::string& plistFile) {
  auto* label = new (std::nothrow) Label();
  return autoreleaseIf(label, label && label->setCharMap(plistFile));
}

// --- fonts ---------------------------------------------------------------------------------

bool Label::hasFont() const { return _source != nullptr; }

bool Label::useSource(std::shared_ptr<Source> source, LabelType type) {
  if (!source) return false;
  _source = std::move(source);
  _currentLabelType = type;
  _systemFontDirty = false;
  _contentDirty = true;
  updateContent();
  return true;
}

bool Label::setTTFConfig(const TTFConfig& ttfConfig) {
  std::string path = existingFile(ttfConfig.fontFilePath, "Label TTF font");
  if (path.empty()) return false;
  auto font = FontFreeType::get(path, ttfConfig.fontSize, std::max(ttfConfig.outlineSize, 0));
  if (!font) return false;
  auto source = std::make_shared<FreeTypeSource>();
  source->font = font;
  if (ttfConfig.glyphs == GlyphCollection::CUSTOM && ttfConfig.customGlyphs && *ttfConfig.customGlyphs) {
    source->restricted = true;
    for (char32_t c : decodeUtf8(ttfConfig.customGlyphs)) source->allowed.insert(c);
  } else if (ttfConfig.glyphs == GlyphCollection::ASCII || ttfConfig.glyphs == GlyphCollection::NEHE) {
    source->restricted = true;
    char32_t last = ttfConfig.glyphs == GlyphCollection::ASCII ? 255 : 126;
    for (char32_t c = 32; c <= last; ++c) source->allowed.insert(c);
  }
  _customGlyphs = ttfConfig.customGlyphs ? ttfConfig.customGlyphs : "";
  _fontConfig = ttfConfig;
  _fontConfig.customGlyphs = ttfConfig.customGlyphs ? _customGlyphs.c_str() : nullptr;
  _outlineSize = ttfConfig.outlineSize > 0 ? ttfConfig.outlineSize : 0;
  if (_outlineSize > 0) _currLabelEffect = LabelEffect::OUTLINE;
  _italicsEnabled = ttfConfig.italics;
  _boldEnabled = ttfConfig.bold;
  _underlineEnabled = ttfConfig.underline;
  _strikethroughEnabled = ttfConfig.strikethrough;
  return useSource(source, LabelType::TTF);
}

bool Label::initWithTTF(const std::string& text, const std::string& fontFilePath, float fontSize,
                        const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment) {
  TTFConfig config(fontFilePath, fontSize);
  if (!setTTFConfig(config)) return false;
  _hAlignment = hAlignment;
  _vAlignment = vAlignment;
  setDimensions(dimensions.width, dimensions.height);
  setString(text);
  return true;
}

bool Label::initWithTTF(const TTFConfig& ttfConfig, const std::string& text, TextHAlignment hAlignment,
                        int maxLineWidth) {
  if (!setTTFConfig(ttfConfig)) return false;
  _hAlignment = hAlignment;
  setMaxLineWidth(static_cast<float>(maxLineWidth));
  setString(text);
  return true;
}

bool Label::setBMFontFilePath(const std::string& bmfontFilePath, const Vec2& imageOffset, float fontSize) {
  auto source = BMFontSource::load(bmfontFilePath);
  if (!source) return false;
  _bmFontPath = bmfontFilePath;
  _bmOriginalSize = source->size;
  _bmFontSize = fontSize > 0 ? fontSize : source->size;
  return useSource(source, LabelType::BMFONT);
}

void Label::setBMFontSize(float fontSize) {
  _bmFontSize = fontSize;
  _contentDirty = true;
  updateContent();
}

float Label::getBMFontSize() const { return _bmFontSize; }

bool Label::setCharMap(const std::string& charMapFile, int itemWidth, int itemHeight, int startCharMap) {
  std::string path = existingFile(charMapFile, "Label char map");
  if (path.empty()) return false;
  Size image;
  bool known = pngSize(path, &image);
  auto source = CharMapSource::make(itemWidth, itemHeight, startCharMap, known ? &image : nullptr);
  if (source) source->pageTexture.load(path);
  return useSource(source, LabelType::CHARMAP);
}

bool Label::setCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap) {
  if (!texture) {
    log("Label char map: no texture");
    return false;
  }
  auto source = CharMapSource::make(itemWidth, itemHeight, startCharMap, nullptr);
  if (source) source->pageTexture.set(texture);
  return useSource(source, LabelType::CHARMAP);
}

bool Label::setCharMap(const std::string& plistFile) {
  CharMapInfo info;
  if (!readCharMapPlist(plistFile, &info)) return false;
  return setCharMap(info.textureFile, info.itemWidth, info.itemHeight, info.firstChar);
}

void Label::setSystemFontName(const std::string& font) {
  if (font == _systemFont && _currentLabelType == LabelType::STRING_TEXTURE) return;
  _systemFont = font;
  requestSystemFontRefresh();
}

void Label::setSystemFontSize(float fontSize) {
  if (fontSize == _systemFontSize && _currentLabelType == LabelType::STRING_TEXTURE) return;
  _systemFontSize = fontSize;
  requestSystemFontRefresh();
}

void Label::requestSystemFontRefresh() {
  _currentLabelType = LabelType::STRING_TEXTURE;
  _systemFontDirty = true;
  _contentDirty = true;
  updateContent();
}

void Label::loadSystemFont() {
  _systemFontDirty = false;
  _source.reset();
  // A file name is used as it is; a family name goes through fontconfig,
  // which also names the fonts for the characters its match lacks.
  std::string file, family;
  FileUtils* files = FileUtils::getInstance();
  std::string direct = _systemFont.empty() ? std::string() : files->fullPathForFilename(_systemFont);
  if (!direct.empty() && files->isFileExist(direct)) {
    file = direct;
  } else {
    file = FontFreeType::fileForFamily(_systemFont);
    family = _systemFont.empty() ? "sans-serif" : _systemFont;
  }
  // An outline makes room for itself around each glyph, as a TTF configuration's does.
  std::shared_ptr<FontFreeType> font =
      file.empty() ? nullptr : FontFreeType::get(file, _systemFontSize, _outlineSize, family);
  if (!font) {
    log("Label: no font for the system font \"%s\" of size %g", logName(_systemFont).c_str(), _systemFontSize);
    return;
  }
  auto source = std::make_shared<FreeTypeSource>();
  source->font = font;
  _source = source;
}

// --- text and layout --------------------------------------------------------------------

void Label::setString(const std::string& text) {
  if (text == _utf8Text && !_letters.empty()) return;
  _utf8Text = text;
  _utf32Text = decodeUtf8(text);
  _contentDirty = true;
  updateContent();
}

bool Label::canAppendInPlace(const std::u32string& added) const {
  if (_contentDirty || !_source || _letters.empty() || _numberOfLines != 1 || _letters.size() != _utf32Text.size())
    return false;
  if (_labelWidth > 0 || _labelHeight > 0 || _maxLineWidth > 0 || _overflow != Overflow::NONE || _clipEnabled)
    return false;
  if (_currentLabelType == LabelType::STRING_TEXTURE && _systemFontDirty) return false;
  for (char32_t c : added)
    if (c == '\n') return false;
  return true;
}

void Label::appendString(const std::string& text) {
  if (text.empty()) return;
  const std::u32string added = decodeUtf8(text);
  if (!canAppendInPlace(added)) {
    setString(_utf8Text + text);
    return;
  }
  _utf8Text += text;
  // The new letters go on the one line after the pen, as layoutOnce places them.
  Source& src = *_source;
  const float scale = _fontScale;
  const float lineHeight = _lineHeight > 0 ? _lineHeight : src.lineHeight() * scale;
  const float ascender = src.ascender() * scale + (lineHeight - src.lineHeight() * scale) / 2;
  const float baseline = lineHeight - ascender;
  const bool rendered = _currentLabelType == LabelType::TTF || _currentLabelType == LabelType::STRING_TEXTURE;
  for (char32_t c : added) {
    const char32_t previous = _utf32Text.back();
    _utf32Text.push_back(c);
    float a = 0;
    Rect b;
    LabelLetter letter;
    letter.character = c;
    Rect box;
    if (src.glyph(c, &a, &b)) {
      box = Rect(b.origin.x * scale, b.origin.y * scale, b.size.width * scale, b.size.height * scale);
      letter.visible = box.size.width > 0 && box.size.height > 0;
    }
    // Rendered ink above the font's ascender that passes the line's top is drawn above it (see layoutOnce).
    if (letter.visible && box.getMaxY() > src.ascender() * scale + 0.01f && rendered)
      _inkAbove = std::max(_inkAbove, baseline + box.getMaxY() - lineHeight);
    // The pair's kerning moves the new letter.
    const float pen = _penX + (previous != '\n' ? src.kerning(previous, c) * scale : 0);
    letter.size = box.size;
    letter.position = Vec2(pen + box.origin.x + box.size.width / 2, baseline + box.origin.y + box.size.height / 2);
    _letters.push_back(letter);
    _penX = pen + a * scale + _additionalKerning;
    if (!isBreakingSpace(c)) _lineRight = _penX;
  }
  setContentSize(Size(_lineRight, lineHeight));
  _quadsDirty = true;
}

int Label::getStringLength() { return static_cast<int>(_utf32Text.size()); }

int Label::getStringNumLines() {
  updateContent();
  return _numberOfLines;
}

const CountedVector<LabelLetter>& Label::getLetters() {
  updateContent();
  return _letters;
}

float Label::getRenderingFontSize() {
  updateContent();
  return _source ? _source->fontSize() * _fontScale : 0;
}

float Label::getInkAbove() {
  updateContent();
  return _inkAbove;
}

void Label::setClipMarginEnabled(bool clipEnabled) {
  if (clipEnabled == _clipEnabled) return;
  _clipEnabled = clipEnabled;
  _contentDirty = true;
  updateContent();
}

void Label::setAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment) {
  if (hAlignment == _hAlignment && vAlignment == _vAlignment) return;
  _hAlignment = hAlignment;
  _vAlignment = vAlignment;
  _contentDirty = true;
  updateContent();
}

#define LABEL_SETTER(call, field, value) \
  do {                                   \
    if ((field) == (value)) return;      \
    (field) = (value);                   \
    _contentDirty = true;                \
    updateContent();                     \
  } while (0)

void Label::setLineBreakWithoutSpace(bool breakWithoutSpace) {
  LABEL_SETTER(setLineBreakWithoutSpace, _lineBreakWithoutSpaces, breakWithoutSpace);
}
void Label::setMaxLineWidth(float maxLineWidth) { LABEL_SETTER(setMaxLineWidth, _maxLineWidth, maxLineWidth); }
void Label::setLineSpacing(float height) { LABEL_SETTER(setLineSpacing, _lineSpacing, height); }
void Label::setAdditionalKerning(float space) { LABEL_SETTER(setAdditionalKerning, _additionalKerning, space); }
void Label::enableWrap(bool enable) { LABEL_SETTER(enableWrap, _enableWrap, enable); }
void Label::setOverflow(Overflow overflow) { LABEL_SETTER(setOverflow, _overflow, overflow); }
#undef LABEL_SETTER

void Label::setDimensions(float width, float height) {
  if (_overflow == Overflow::RESIZE_HEIGHT) height = 0;
  if (width == _labelWidth && height == _labelHeight) return;
  _labelWidth = width;
  _labelHeight = height;
  _labelDimensions = Size(width, height);
  _contentDirty = true;
  updateContent();
}

void Label::setLineHeight(float height) {
  if (_currentLabelType == LabelType::STRING_TEXTURE || height == _lineHeight) return;
  _lineHeight = height;
  _contentDirty = true;
  updateContent();
}

float Label::getLineHeight() const {
  if (_currentLabelType == LabelType::STRING_TEXTURE) return 0;
  if (_lineHeight > 0) return _lineHeight;
  return _source ? _source->lineHeight() * _fontScale : 0;
}

void Label::updateContent() {
  if (!_contentDirty) return;
  _contentDirty = false;
  if (_currentLabelType == LabelType::STRING_TEXTURE && _systemFontDirty) loadSystemFont();
  relayout();
}

void Label::relayout() {
  float scale = 1;
  if (_currentLabelType == LabelType::BMFONT && _bmOriginalSize > 0 && _bmFontSize > 0)
    scale = _bmFontSize / _bmOriginalSize;
  const bool fits = layoutOnce(scale);
  // Shrinking: the largest scale (in steps of 1/64 of the font size) at which
  // the text fits the dimensions, the smallest step when none does. (Which
  // sizes fit is not monotonic: a line broken elsewhere can bring a glyph
  // past the edge. So the steps are tried from the top.)
  if (_overflow == Overflow::SHRINK && _source && _labelWidth > 0 && _labelHeight > 0 && !fits) {
    // Every size tried asks the font for the same glyphs and kernings in
    // the same order: they are asked once and handed out again.
    struct Restore {
      std::shared_ptr<Source>& slot;
      std::shared_ptr<Source> font;
      ~Restore() { slot = font; }
    } restore{_source, _source};
    auto replay = std::make_shared<ReplayedSource>(_source);
    _source = replay;
    const float base = scale;
    bool fitting = false;
    for (int step = 63; step > 0 && !fitting; --step) {
      fitting = layoutOnce(base * step / 64.0f, step / 64.0f);
      replay->rewind();
    }
    // A shadow offset the box has no room for at any size: the text alone is fitted (its
    // shadow is cut at the box's edges), not shrunk to nothing.
    for (int step = 64; step > 0 && !fitting && _shadowEnabled; --step) {
      fitting = layoutOnce(base * step / 64.0f, step / 64.0f, false);
      replay->rewind();
    }
  }
  placeLetterSprites();
}

bool Label::layoutOnce(float scale, float shrink, bool withShadow) {
  _fontScale = scale;
  const std::u32string& text = _utf32Text;
  _letters.assign(text.size(), LabelLetter());
  std::vector<float> lineWidths(1, 0.0f);
  int line = 0;
  if (!_source) {
    for (size_t i = 0; i < text.size(); ++i) {
      _letters[i].character = text[i];
      _letters[i].line = line;
      if (text[i] == '\n') {
        ++line;
        lineWidths.push_back(0);
      }
    }
    _numberOfLines = text.empty() ? 0 : line + 1;
    setContentSize(Size(_labelWidth, _labelHeight));
    return true;
  }
  Source& src = *_source;
  // A shrinking box shrinks the line height and spacing the label was given
  // with the font (lines of a fixed height would never fit a box too low for them).
  const float lineSpacing = _lineSpacing * shrink;
  float wrapWidth = 0;
  if (_enableWrap) wrapWidth = _labelWidth > 0 ? _labelWidth : _maxLineWidth;
  if (_overflow == Overflow::RESIZE_HEIGHT && _labelWidth > 0) wrapWidth = _labelWidth;

  // Pen positions per letter (x within its line); until a letter is placed, its kerning with
  // the one before. Until the last pass a letter's position holds its glyph box's origin.
  std::vector<float> penX(text.size(), 0.0f);
  // The pen's step from each character to the next: its advance, the extra kerning and its
  // kerning with the next, which moves the next (the pair's second) unless a line ends between.
  std::vector<float> steps(text.size(), 0.0f);
  // Glyphs of the first 256 code points looked up once for the whole text.
  struct Seen {
    bool known = false, present = false;
    float advance = 0;
    Rect box;
  };
  std::vector<Seen> low(text.size() > 256 ? 256 : 0);
  for (size_t i = 0; i < text.size(); ++i) {
    const char32_t c = text[i];
    LabelLetter& letter = _letters[i];
    if (c == '\n') continue;
    Seen fresh;
    Seen& g = c < low.size() ? low[c] : fresh;
    if (!g.known) {
      g.known = true;
      g.present = src.glyph(c, &g.advance, &g.box);
    }
    if (!g.present) continue;
    const Rect& b = g.box;
    letter.position = Vec2(b.origin.x * scale, b.origin.y * scale);
    letter.size = Size(b.size.width * scale, b.size.height * scale);
    letter.visible = b.size.width > 0 && b.size.height > 0;
    steps[i] = g.advance * scale;
  }
  for (size_t i = 0; i < text.size(); ++i) {
    if (i > 0 && text[i - 1] != '\n') {
      penX[i] = src.kerning(text[i - 1], text[i]) * scale;
      steps[i - 1] += penX[i];
    }
    steps[i] += _additionalKerning;
  }

  float x = 0;
  float lineRight = 0;  // pen after the line's last character that is not a space
  size_t i = 0;
  auto newLine = [&] {
    lineWidths[line] = lineRight;
    ++line;
    lineWidths.push_back(0);
    x = 0;
    lineRight = 0;
  };
  while (i < text.size()) {
    char32_t c = text[i];
    if (c == '\n') {
      _letters[i].line = line;
      penX[i] = x;
      newLine();
      ++i;
      continue;
    }
    if (isBreakingSpace(c)) {
      // The line's last letter ends where its advance does (the space is the pair's second).
      if (x > 0 && x == lineRight) lineRight -= penX[i];
      _letters[i].line = line;
      penX[i] = x;
      x += steps[i];
      ++i;
      continue;
    }
    // A word: characters up to the next space or line break (one character
    // when lines may break anywhere).
    size_t end = i + 1;
    if (!_lineBreakWithoutSpaces)
      while (end < text.size() && text[end] != '\n' && !isBreakingSpace(text[end])) ++end;
    float wordWidth = 0;
    for (size_t k = i; k < end; ++k) wordWidth += steps[k];
    if (wrapWidth > 0 && x > 0 && x + wordWidth > wrapWidth) newLine();
    for (size_t k = i; k < end; ++k) {
      float s = steps[k];
      // A word longer than a whole line breaks between its characters (the line's last
      // letter ends where its advance does: the kerning moved the letter now on the next line).
      if (wrapWidth > 0 && x > 0 && x + s > wrapWidth) {
        if (k > i) lineRight -= penX[k];
        newLine();
      }
      _letters[k].line = line;
      penX[k] = x;
      x += s;
      lineRight = x;
    }
    i = end;
  }
  lineWidths[line] = lineRight;
  _numberOfLines = text.empty() ? 0 : line + 1;
  _penX = x;
  _lineRight = lineRight;

  float lineHeight = _lineHeight > 0 ? _lineHeight * shrink : src.lineHeight() * scale;
  // The baseline sits where the font puts it within a line of its own height.
  const float ascender = src.ascender() * scale + (lineHeight - src.lineHeight() * scale) / 2;
  float textWidth = 0;
  for (float w : lineWidths) textWidth = std::max(textWidth, w);
  int lines = std::max(_numberOfLines, 0);
  float textHeight = lines > 0 ? lines * lineHeight + (lines - 1) * lineSpacing : 0;
  float width = _labelWidth > 0 ? _labelWidth : textWidth;
  float height = _labelHeight > 0 ? _labelHeight : textHeight;
  if (_overflow == Overflow::RESIZE_HEIGHT) height = textHeight;

  float top = height;
  if (height > textHeight) {
    if (_vAlignment == TextVAlignment::CENTER) top -= (height - textHeight) / 2;
    if (_vAlignment == TextVAlignment::BOTTOM) top -= height - textHeight;
  }
  auto shiftOf = [&](float lineWidth) {
    return _hAlignment == TextHAlignment::CENTER ? (width - lineWidth) / 2
           : _hAlignment == TextHAlignment::RIGHT ? width - lineWidth
                                                  : 0;
  };
  const bool boxed = _labelWidth > 0 && _labelHeight > 0;
  const bool rendered = _currentLabelType == LabelType::TTF || _currentLabelType == LabelType::STRING_TEXTURE;
  // The shadow of rendered text in a shrinking box is drawn inside the box too: the text's
  // image moved by the shadow's offset, so the ink the image holds (past the letters' cells
  // too) is judged at that offset; the text moves in from an edge its shadow would pass as far
  // as the other edge leaves room.
  Size shadow;
  if (rendered && _shadowEnabled && withShadow && boxed && _overflow == Overflow::SHRINK) shadow = _shadowOffset;
  const float shadowLeft = std::min(shadow.width, 0.0f), shadowRight = std::max(shadow.width, 0.0f);
  const float shadowDown = std::min(shadow.height, 0.0f), shadowUp = std::max(shadow.height, 0.0f);
  // Ink above the font's ascender (accents over capitals, and in some fonts "$" or tall
  // letters) leaves the lines where the font puts them: a label's size and baseline come
  // from its font alone. Such ink passing the label's top is drawn above it (the text's image
  // reaches up to hold it, as an outline or a shadow may pass a label's edges); a box, which
  // draws nothing outside it, moves the lines down as far as the ink would pass its top, but
  // never so far that a letter inside the box at the lines' own place would lose ink at its
  // bottom (or, in a clamping box, be dropped): where the box has no room below for both,
  // the ink above its top is cut, as a box of the label's own size cuts it.
  const float fontAscender = src.ascender() * scale;
  const bool tallInk = rendered && src.inkAboveAscender();  // letters may have such ink
  const bool clamping = _overflow == Overflow::CLAMP && boxed;
  float inkOver = 0;  // how far such ink passes the top
  float room = height;  // how far the lines may move down
  // In a box, the letters of such a font are judged by their lit pixels: a glyph's box, its
  // outline rounded out to whole pixels, may pass its ink by a row too faint to show (under a
  // descender, over an accent), which would keep the lines from the room they have below (an
  // outline's ring is ink: it reaches as far past the lit rows as past the box). A box whose
  // height follows its text keeps its lines where its font's boxes put them.
  const bool byLitRows = tallInk && boxed && _overflow != Overflow::RESIZE_HEIGHT;
  // The rows of letter k's box (at this scale) that its glyph leaves unlit, from its top and its bottom.
  struct Unlit {
    float top = 0, bottom = 0;
  };
  auto unlitOf = [&](size_t k) {
    Unlit unlit;
    src.litRows(text[k], &unlit.top, &unlit.bottom);
    unlit.top *= scale;
    unlit.bottom *= scale;
    return unlit;
  };
  if (tallInk) {
    for (size_t k = 0; k < text.size(); ++k) {
      const LabelLetter& letter = _letters[k];
      if (!letter.visible) continue;
      const Unlit unlit = byLitRows ? unlitOf(k) : Unlit();
      const float glyphTop = letter.position.y + letter.size.height;  // the box's origin, for now
      const float lineTop = top - letter.line * (lineHeight + lineSpacing);
      if (glyphTop > fontAscender + 0.01f)
        inkOver = std::max(inkOver, lineTop - ascender + glyphTop - unlit.top + shadowUp - height);
      if (!boxed || isBreakingSpace(text[k])) continue;
      // The letter's ink as judged below (within its cell): its bottom, and in a clamping
      // box whether its right is kept.
      const float bottom = std::max(lineTop - ascender + letter.position.y + unlit.bottom, lineTop - lineHeight);
      const float pen = shiftOf(lineWidths[letter.line]) + penX[k];
      const bool kept = bottom >= -0.01f &&
                        (!clamping || std::min(pen + letter.position.x + letter.size.width, pen + steps[k]) <= width + 0.01f);
      if (kept) room = std::min(room, std::max(bottom, 0.0f));
    }
  }
  const float drop = boxed ? std::min(inkOver, room) : 0;
  // Whether the text stays inside the box. A letter is judged by its ink
  // within its own cell: from its pen to the next letter's, over its line's
  // height. Ink past the cell (a bearing left of the pen, a hook past the
  // advance, a glyph taller than the line) is cut at the box's edge, as a
  // label without a box is cut at its content's; so a box at least the
  // label's own size (and as much higher as its ink above the font's ascender
  // passes its top: getInkAbove) takes every letter at full size wherever the
  // alignment puts the text, and more room never takes letters away. Ink
  // above the ascender is judged whole (the drop keeps it inside). Spaces are
  // not judged (nor dropped by a clamping box): a line's width leaves out its
  // trailing spaces, which lie past it (whatever ink a bitmap font gives them
  // is cut at the box's edge).
  // A letter's ink as judged (placed, at pen `pen` on a line whose top is `lineTop`): left,
  // right, bottom, top.
  struct Judged {
    float left, right, bottom, high;
  };
  // (Its ink reaching from `inkBottom` to `inkTop`.)
  auto judgedSpan = [&](const LabelLetter& letter, size_t k, float pen, float lineTop, float inkBottom, float inkTop) {
    return Judged{std::max(letter.position.x - letter.size.width / 2, pen),
                  std::min(letter.position.x + letter.size.width / 2, pen + steps[k]),
                  std::max(inkBottom, lineTop - lineHeight),
                  tallInk && inkTop > lineTop - ascender + fontAscender + 0.01f ? inkTop : std::min(inkTop, lineTop)};
  };
  auto judgedInk = [&](const LabelLetter& letter, size_t k, float pen, float lineTop) {
    return judgedSpan(letter, k, pen, lineTop, letter.position.y - letter.size.height / 2,
                      letter.position.y + letter.size.height / 2);
  };
  // Judged by its lit rows: its box less the rows its glyph leaves unlit.
  auto judgedLit = [&](const LabelLetter& letter, size_t k, float pen, float lineTop) {
    const Unlit unlit = unlitOf(k);
    return judgedSpan(letter, k, pen, lineTop, letter.position.y - letter.size.height / 2 + unlit.bottom,
                      letter.position.y + letter.size.height / 2 - unlit.top);
  };
  auto lineTopOf = [&](const LabelLetter& letter) { return top - drop - letter.line * (lineHeight + lineSpacing); };
  bool inside = true;
  const bool clampByBox = clamping && !byLitRows;  // (else clamped by the lit rows, below)
  for (size_t k = 0; k < text.size(); ++k) {
    LabelLetter& letter = _letters[k];
    letter.character = text[k];
    const float lineTop = lineTopOf(letter);
    const float pen = shiftOf(lineWidths[letter.line]) + penX[k];
    letter.position = Vec2(pen + letter.position.x + letter.size.width / 2,
                           lineTop - ascender + letter.position.y + letter.size.height / 2);
    if (!letter.visible || isBreakingSpace(text[k])) continue;
    const Judged ink = judgedInk(letter, k, pen, lineTop);
    inside = inside && ink.left >= -0.01f && ink.right <= width + 0.01f && ink.bottom >= -0.01f &&
             ink.high <= height + 0.01f;
    if (clampByBox) letter.visible = ink.right <= width + 0.01f && ink.bottom >= -0.01f;
  }
  if (byLitRows) {
    inside = true;
    for (size_t k = 0; k < text.size(); ++k) {
      LabelLetter& letter = _letters[k];
      if (!letter.visible || isBreakingSpace(text[k])) continue;
      const Judged ink = judgedLit(letter, k, shiftOf(lineWidths[letter.line]) + penX[k], lineTopOf(letter));
      inside = inside && ink.left >= -0.01f && ink.right <= width + 0.01f && ink.bottom >= -0.01f &&
               ink.high <= height + 0.01f;
      if (clamping) letter.visible = ink.right <= width + 0.01f && ink.bottom >= -0.01f;
    }
  }
  if (shadow.width != 0 || shadow.height != 0) {
    // The judged ink's extent, and the whole ink's.
    Judged all{0, 0, 0, 0};
    Rect whole;
    bool judged = false;
    for (size_t k = 0; k < text.size(); ++k) {
      const LabelLetter& letter = _letters[k];
      if (!letter.visible || isBreakingSpace(text[k])) continue;
      const float pen = shiftOf(lineWidths[letter.line]) + penX[k];
      const Judged ink = byLitRows ? judgedLit(letter, k, pen, lineTopOf(letter)) : judgedInk(letter, k, pen, lineTopOf(letter));
      const Rect box(letter.position.x - letter.size.width / 2, letter.position.y - letter.size.height / 2,
                     letter.size.width, letter.size.height);
      all = judged ? Judged{std::min(all.left, ink.left), std::max(all.right, ink.right), std::min(all.bottom, ink.bottom),
                            std::max(all.high, ink.high)}
                   : ink;
      whole = judged ? whole.unionWithRect(box) : box;
      judged = true;
    }
    if (judged) {
      if (shadowLeft < 0) all.left = std::min(all.left, whole.getMinX() + shadowLeft);
      if (shadowRight > 0) all.right = std::max(all.right, whole.getMaxX() + shadowRight);
      if (shadowDown < 0) all.bottom = std::min(all.bottom, whole.getMinY() + shadowDown);
      if (shadowUp > 0) all.high = std::max(all.high, whole.getMaxY() + shadowUp);
      // The move that brings [low, high] inside [0, size], or as near as the other end allows.
      auto inward = [](float low, float high, float size) {
        if (low < 0) return std::max(0.0f, std::min(-low, size - high));
        if (high > size) return std::min(0.0f, std::max(size - high, -low));
        return 0.0f;
      };
      const float dx = inward(all.left, all.right, width), dy = inward(all.bottom, all.high, height);
      for (LabelLetter& letter : _letters) letter.position += Vec2(dx, dy);
      inside = all.left + dx >= -0.01f && all.right + dx <= width + 0.01f && all.bottom + dy >= -0.01f &&
               all.high + dy <= height + 0.01f;
    }
  }
  _inkAbove = boxed ? 0 : inkOver;
  // Clipped margins (a label of no fixed height): the content reaches from
  // the lowest glyph's bottom to the highest one's top, not over the lines'
  // whole height.
  if (_clipEnabled && _labelHeight <= 0) {
    float low = 0, high = 0;
    bool any = false;
    for (const LabelLetter& letter : _letters) {
      if (!letter.visible) continue;
      const float bottom = letter.position.y - letter.size.height / 2, top = bottom + letter.size.height;
      low = any ? std::min(low, bottom) : bottom;
      high = any ? std::max(high, top) : top;
      any = true;
    }
    if (any) {
      for (LabelLetter& letter : _letters) letter.position.y -= low;
      height = high - low;
      _inkAbove = 0;
    }
  }
  setContentSize(Size(width, height));
  return inside;
}

void Label::placeLetterSprites() {
  for (auto it = _letterSprites.begin(); it != _letterSprites.end();) {
    int index = it->first;
    Sprite* sprite = it->second;
    if (index >= static_cast<int>(_letters.size()) || !_letters[index].visible) {
      removeChild(sprite, true);
      letGoHold(this, sprite);
      it = _letterSprites.erase(it);
      continue;
    }
    sprite->setPosition(_letters[index].position);
    sprite->setContentSize(_letters[index].size);
    ++it;
  }
  _quadsDirty = true;
}

Sprite* Label::getLetter(int letterIndex) {
  updateContent();
  if (letterIndex < 0 || letterIndex >= static_cast<int>(_letters.size()) || !_letters[letterIndex].visible)
    return nullptr;
  auto found = _letterSprites.find(letterIndex);
  if (found != _letterSprites.end()) return found->second;
  auto* sprite = new (std::nothrow) Sprite();
  if (!sprite) return nullptr;
  sprite->setPosition(_letters[letterIndex].position);
  sprite->setContentSize(_letters[letterIndex].size);
  addChild(sprite);
  takeHold(this, sprite);
  sprite->release();  // the reference of `new`: the label holds it now
  _letterSprites[letterIndex] = sprite;
  return sprite;
}

void Label::removeAllChildrenWithCleanup(bool cleanup) {
  Node::removeAllChildrenWithCleanup(cleanup);
  for (auto& entry : _letterSprites) letGoHold(this, entry.second);
  _letterSprites.clear();
}

// --- colour and effects ----------------------------------------------------------------

void Label::setTextColor(const Color4B& color) { _textColor = color; }

void Label::enableShadow(const Color4B& shadowColor, const Size& offset, int blurRadius) {
  const bool moved = !_shadowEnabled || !(offset.width == _shadowOffset.width && offset.height == _shadowOffset.height);
  _shadowEnabled = true;
  _shadowColor4F = Color4F(shadowColor);
  _shadowOffset = offset;
  _shadowBlurRadius = static_cast<float>(blurRadius);
  if (moved) shadowMoved();
}

// A shrinking box fits the text's shadow too.
void Label::shadowMoved() {
  if (_overflow != Overflow::SHRINK || _labelWidth <= 0 || _labelHeight <= 0) return;
  _contentDirty = true;
  updateContent();
}

void Label::enableOutline(const Color4B& outlineColor, int outlineSize) {
  _effectColorF = Color4F(outlineColor);
  if (outlineSize > 0 && (_currentLabelType == LabelType::TTF)) {
    if (_fontConfig.outlineSize != outlineSize) {
      TTFConfig config = _fontConfig;
      config.outlineSize = outlineSize;
      setTTFConfig(config);
    }
    _outlineSize = outlineSize;
  } else if (outlineSize > 0) {
    const bool resize = _currentLabelType == LabelType::STRING_TEXTURE && outlineSize != _outlineSize;
    _outlineSize = outlineSize;
    if (resize) requestSystemFontRefresh();
  }
  _currLabelEffect = LabelEffect::OUTLINE;
  _quadsDirty = true;
}

void Label::enableGlow(const Color4B& glowColor) {
  _effectColorF = Color4F(glowColor);
  _currLabelEffect = LabelEffect::GLOW;
  _quadsDirty = true;
}

void Label::enableItalics() {
  _italicsEnabled = true;
  setSkewX(12);
}

void Label::enableBold() { _boldEnabled = true; }
void Label::enableUnderline() { _underlineEnabled = true; }
void Label::enableStrikethrough() { _strikethroughEnabled = true; }

void Label::disableEffect() { disableEffect(LabelEffect::ALL); }

void Label::disableEffect(LabelEffect effect) {
  bool all = effect == LabelEffect::ALL;
  if ((all || effect == LabelEffect::SHADOW) && _shadowEnabled) {
    _shadowEnabled = false;
    shadowMoved();
  }
  if (all || effect == LabelEffect::ITALICS) {
    if (_italicsEnabled) setSkewX(0);
    _italicsEnabled = false;
  }
  if (all || effect == LabelEffect::BOLD) _boldEnabled = false;
  if (all || effect == LabelEffect::UNDERLINE) _underlineEnabled = false;
  if (all || effect == LabelEffect::STRIKETHROUGH) _strikethroughEnabled = false;
  if ((all || effect == LabelEffect::OUTLINE) && _currLabelEffect == LabelEffect::OUTLINE) {
    if (_currentLabelType == LabelType::TTF && _fontConfig.outlineSize > 0) {
      TTFConfig config = _fontConfig;
      config.outlineSize = 0;
      _currLabelEffect = LabelEffect::NORMAL;
      setTTFConfig(config);
    }
    const bool resize = _currentLabelType == LabelType::STRING_TEXTURE && _outlineSize > 0;
    _outlineSize = 0;
    _currLabelEffect = LabelEffect::NORMAL;
    if (resize) requestSystemFontRefresh();
    _quadsDirty = true;
  }
  if ((all || effect == LabelEffect::GLOW) && _currLabelEffect == LabelEffect::GLOW) {
    _currLabelEffect = LabelEffect::NORMAL;
    _quadsDirty = true;
  }
}

// --- drawing ------------------------------------------------------------------------------

namespace {

// A quad over `rect` (node space) showing `uv` (texture coordinates, v down
// from the image's top row).
V3F_C4B_T2F_Quad quadOver(const Rect& rect, float u0, float v0, float u1, float v1) {
  V3F_C4B_T2F_Quad quad;
  float x1 = rect.origin.x, y1 = rect.origin.y, x2 = x1 + rect.size.width, y2 = y1 + rect.size.height;
  quad.bl.vertices = Vec3(x1, y1, 0);
  quad.br.vertices = Vec3(x2, y1, 0);
  quad.tl.vertices = Vec3(x1, y2, 0);
  quad.tr.vertices = Vec3(x2, y2, 0);
  quad.bl.texCoords = Tex2F(u0, v1);
  quad.br.texCoords = Tex2F(u1, v1);
  quad.tl.texCoords = Tex2F(u0, v0);
  quad.tr.texCoords = Tex2F(u1, v0);
  return quad;
}

// Cuts `quad` (as quadOver makes it), moved by `offset`, to a box of `size` at the origin: its
// corners and the part of its image that shows there. False when nothing of it is inside.
bool cutToBox(V3F_C4B_T2F_Quad* quad, const Size& offset, const Size& size) {
  const float x1 = quad->bl.vertices.x + offset.width, y1 = quad->bl.vertices.y + offset.height;
  const float x2 = quad->tr.vertices.x + offset.width, y2 = quad->tr.vertices.y + offset.height;
  if (x1 >= 0 && y1 >= 0 && x2 <= size.width && y2 <= size.height) return true;
  const float cx1 = std::max(x1, 0.0f), cy1 = std::max(y1, 0.0f);
  const float cx2 = std::min(x2, size.width), cy2 = std::min(y2, size.height);
  if (!(cx1 < cx2 && cy1 < cy2)) return false;
  // Texture coordinates run with x, and down from the quad's top (v0) to its bottom (v1).
  const float u0 = quad->tl.texCoords.u, v0 = quad->tl.texCoords.v;
  const float u1 = quad->br.texCoords.u, v1 = quad->br.texCoords.v;
  const float du = (u1 - u0) / (x2 - x1), dv = (v1 - v0) / (y2 - y1);
  *quad = quadOver(Rect(cx1 - offset.width, cy1 - offset.height, cx2 - cx1, cy2 - cy1), u0 + (cx1 - x1) * du,
                   v0 + (y2 - cy2) * dv, u0 + (cx2 - x1) * du, v0 + (y2 - cy1) * dv);
  return true;
}

}  // namespace

namespace {

// A white texture with `coverage` as its alpha (not premultiplied): luminance
// and alpha, which samples as RGBA white with that alpha in half the bytes.
Texture2D* coverageTexture(const std::vector<unsigned char>& coverage, int width, int height) {
  std::vector<unsigned char> pixels(coverage.size() * 2, 255);
  for (size_t i = 0; i < coverage.size(); ++i) pixels[i * 2 + 1] = coverage[i];
  auto* texture = new (std::nothrow) Texture2D();
  if (texture && !texture->initWithData(pixels.data(), static_cast<ssize_t>(pixels.size()), Texture2D::PixelFormat::AI88,
                                        width, height, Size(static_cast<float>(width), static_cast<float>(height)))) {
    texture->release();
    texture = nullptr;
  }
  return texture;
}

// Puts a texture just made (with the reference of `new`) in `slot`, which
// keeps that reference as its own.
void takeMade(Held<Texture2D>& slot, Texture2D* texture) { slot = Fresh<Texture2D>(texture); }

// `coverage` grown by `radius` pixels in every direction (a square max filter, rows then columns).
// Each pass takes the running maxima of blocks of the window's length from
// either end (van Herk / Gil-Werman): three comparisons a pixel whatever the radius.
std::vector<unsigned char> dilated(const std::vector<unsigned char>& coverage, int width, int height, int radius) {
  std::vector<unsigned char> rows(coverage.size()), out(coverage.size());
  const int span = 2 * radius + 1;
  std::vector<unsigned char> padded, fromStart, fromEnd;
  // Output i is the maximum of in[i - radius .. i + radius], zero outside.
  auto pass = [&](const unsigned char* in, unsigned char* to, int count, size_t step) {
    const size_t length = static_cast<size_t>(count) + 2 * radius;
    const size_t blocks = (length + span - 1) / span * span;
    padded.assign(blocks, 0);
    fromStart.resize(blocks);
    fromEnd.resize(blocks);
    for (int i = 0; i < count; ++i) padded[static_cast<size_t>(i) + radius] = in[static_cast<size_t>(i) * step];
    for (size_t b = 0; b < blocks; b += span) {
      unsigned char m = 0;
      for (size_t k = b; k < b + span; ++k) fromStart[k] = m = std::max(m, padded[k]);
      m = 0;
      for (size_t k = b + span; k-- > b;) fromEnd[k] = m = std::max(m, padded[k]);
    }
    for (int i = 0; i < count; ++i)
      to[static_cast<size_t>(i) * step] = std::max(fromEnd[static_cast<size_t>(i)], fromStart[static_cast<size_t>(i) + span - 1]);
  };
  for (int y = 0; y < height; ++y)
    pass(&coverage[static_cast<size_t>(y) * width], &rows[static_cast<size_t>(y) * width], width, 1);
  for (int x = 0; x < width; ++x) pass(&rows[static_cast<size_t>(x)], &out[static_cast<size_t>(x)], height, width);
  return out;
}

// `coverage` softened by a box filter of `radius` pixels, rows then columns
// (running sums: the cost does not grow with the radius).
std::vector<unsigned char> boxBlurred(const std::vector<unsigned char>& coverage, int width, int height, int radius) {
  std::vector<unsigned char> rows(coverage.size()), out(coverage.size());
  const int span = 2 * radius + 1;
  auto pass = [span, radius](const unsigned char* in, unsigned char* to, int count, size_t step) {
    int sum = 0;
    for (int k = 0; k < std::min(count, radius + 1); ++k) sum += in[static_cast<size_t>(k) * step];
    for (int i = 0; i < count; ++i) {
      to[static_cast<size_t>(i) * step] = static_cast<unsigned char>(sum / span);
      if (i + radius + 1 < count) sum += in[static_cast<size_t>(i + radius + 1) * step];
      if (i - radius >= 0) sum -= in[static_cast<size_t>(i - radius) * step];
    }
  };
  for (int y = 0; y < height; ++y)
    pass(&coverage[static_cast<size_t>(y) * width], &rows[static_cast<size_t>(y) * width], width, 1);
  for (int x = 0; x < width; ++x) pass(&rows[static_cast<size_t>(x)], &out[static_cast<size_t>(x)], height, width);
  return out;
}

}  // namespace

// The glow around rendered text: its coverage in an image `margin` pixels
// larger on every side, grown by half the margin and blurred by the other
// half, so that it fades out at the margin's edge.
void Label::renderGlowTexture(const std::vector<unsigned char>& coverage, int width, int height, float fontSize) {
  const int margin = std::clamp(static_cast<int>(std::lround(fontSize / 8)), 2, 16);
  const int w = width + 2 * margin, h = height + 2 * margin;
  std::vector<unsigned char> padded(static_cast<size_t>(w) * h, 0);
  for (int y = 0; y < height; ++y)
    std::copy_n(&coverage[static_cast<size_t>(y) * width], width,
                &padded[static_cast<size_t>(y + margin) * w + margin]);
  const int grow = margin / 2;
  takeMade(_glowTexture, coverageTexture(boxBlurred(dilated(padded, w, h, grow), w, h, margin - grow), w, h));
  // Image rows run down from the text image's top edge, `margin` above it.
  const float top = getContentSize().height + static_cast<float>(rowsAbove()) + static_cast<float>(margin);
  _glowQuad = quadOver(Rect(static_cast<float>(-margin), top - static_cast<float>(h), static_cast<float>(w),
                            static_cast<float>(h)),
                       0, 0, 1, 1);
}

namespace {
// Rendered glyphs one text image keeps for letters repeated in it.
constexpr size_t kRenderedGlyphBytes = 16u << 20;
}  // namespace

int Label::rowsAbove() const { return static_cast<int>(std::min(std::lround(_inkAbove), 16384L)); }

// Renders the laid-out glyphs of a FreeType font into an image of the
// content size (and the rows above it that ink above the font's ascender
// reaches): white, coverage as alpha (not premultiplied); the text colour is
// the quad's. Letters outside the image are not rendered.
void Label::renderTextTexture() {
  for (Held<Texture2D>* texture : {&_textTexture, &_outlineTexture, &_glowTexture}) texture->reset();
  auto* source = dynamic_cast<FreeTypeSource*>(_source.get());
  if (!source) return;
  // Image rows run down from `above` rows over the content's top edge.
  const Size content = getContentSize();
  const Size size(content.width, content.height + static_cast<float>(rowsAbove()));
  const double w = std::ceil(size.width), h = std::ceil(size.height);
  if (!(w >= 1 && h >= 1)) return;
  if (w > 16384 || h > 16384 || w * h > 16777216.0) {
    log("Label: a text texture of %.0f x %.0f pixels is refused", w, h);
    return;
  }
  const int width = static_cast<int>(w), height = static_cast<int>(h);
  std::vector<unsigned char> coverage(static_cast<size_t>(width) * height, 0);
  FontFreeType& font = *source->font;
  const float scale = _fontScale > 0 ? _fontScale : 1;
  const float outline = font.getOutline() * scale;
  // Glyphs rendered for this image by character, while they take little room.
  std::unordered_map<char32_t, FontFreeType::Bitmap> rendered;
  size_t renderedBytes = 0;
  FontFreeType::Bitmap fresh;
  bool inked = false;
  for (const LabelLetter& letter : _letters) {
    if (!letter.visible) continue;
    // Only letters whose box (a few pixels of slack for the rendered glyph's
    // rounding) reaches into the image are rendered.
    const float slack = 4 + std::fabs(outline);
    if (letter.position.x + letter.size.width / 2 + slack < 0 || letter.position.x - letter.size.width / 2 - slack > w ||
        letter.position.y + letter.size.height / 2 + slack < 0 || letter.position.y - letter.size.height / 2 - slack > h)
      continue;
    const FontFreeType::Bitmap* found = nullptr;
    auto cached = rendered.find(letter.character);
    if (cached != rendered.end()) {
      found = &cached->second;
    } else if (font.renderGlyph(letter.character, &fresh)) {
      found = &fresh;
      if (renderedBytes + fresh.coverage.size() <= kRenderedGlyphBytes) {
        renderedBytes += fresh.coverage.size();
        found = &rendered.emplace(letter.character, fresh).first->second;
      }
    }
    if (!found || found->width <= 0 || found->rows <= 0) continue;
    const FontFreeType::Bitmap& glyph = *found;
    // The glyph's top left corner: its box's, inside the outline; image rows
    // run down from the content's top edge. A glyph drawn at another scale spans
    // the pixels from its rounded left and top to its rounded right and bottom, so that its ink
    // stays where its box says (the fit of a shrinking box, and of its shadow, is judged so).
    const float left = letter.position.x - letter.size.width / 2 + outline;
    const float down = size.height - (letter.position.y + letter.size.height / 2 - outline);
    const long x0 = std::lround(left), y0 = std::lround(down);
    const long dw = scale == 1 ? glyph.width : std::max(1L, std::lround(left + glyph.width * scale) - x0);
    const long dh = scale == 1 ? glyph.rows : std::max(1L, std::lround(down + glyph.rows * scale) - y0);
    for (long row = std::max(0L, -y0); row < dh && y0 + row < height; ++row) {
      const long y = y0 + row;
      const long srcRow = std::min<long>(glyph.rows - 1, static_cast<long>(row / scale));
      for (long col = std::max(0L, -x0); col < dw && x0 + col < width; ++col) {
        const long x = x0 + col;
        const long srcCol = std::min<long>(glyph.width - 1, static_cast<long>(col / scale));
        unsigned char value = glyph.coverage[static_cast<size_t>(srcRow) * glyph.width + srcCol];
        unsigned char& dst = coverage[static_cast<size_t>(y) * width + x];
        if (value > dst) dst = value;
        inked = inked || value > 0;
      }
    }
  }
  if (!inked) return;
  takeMade(_textTexture, coverageTexture(coverage, width, height));
  // The outline: the one the font's boxes leave room for (TTF and system fonts alike).
  const int radius = std::min(static_cast<int>(std::lround(outline)), 64);  // outlines of at most 64 pixels
  if (_textTexture && radius > 0) takeMade(_outlineTexture, coverageTexture(dilated(coverage, width, height, radius), width, height));
  if (_textTexture && _currLabelEffect == LabelEffect::GLOW) renderGlowTexture(coverage, width, height, font.getSize() * scale);
}

void Label::rebuildQuads() {
  _quadsDirty = false;
  _quads.clear();
  if (dynamic_cast<FreeTypeSource*>(_source.get())) {
    renderTextTexture();
    if (!_textTexture) return;
    const Size content = getContentSize();
    const Size size(content.width, content.height + static_cast<float>(rowsAbove()));
    _quads.push_back(quadOver(Rect(Vec2::ZERO, size), 0, 0, size.width / _textTexture->getPixelsWide(),
                              size.height / _textTexture->getPixelsHigh()));
    return;
  }
  renderTextTexture();  // drops the rendered text of a font before
  Texture2D* page = _source ? _source->page() : nullptr;
  if (!page || page->getPixelsWide() <= 0 || page->getPixelsHigh() <= 0) return;
  const float pw = static_cast<float>(page->getPixelsWide()), ph = static_cast<float>(page->getPixelsHigh());
  // A box that shrinks or clamps its text cuts the letters at its edges, as
  // rendered text is cut: a quad passing it keeps the part inside, with the
  // part of the glyph's image that shows there.
  const Size box = getContentSize();
  const bool cut = _labelWidth > 0 && _labelHeight > 0 && (_overflow == Overflow::CLAMP || _overflow == Overflow::SHRINK);
  for (const LabelLetter& letter : _letters) {
    Rect r;
    if (!letter.visible || !_source->pageRect(letter.character, &r)) continue;
    Rect at(letter.position.x - letter.size.width / 2, letter.position.y - letter.size.height / 2, letter.size.width,
            letter.size.height);
    float u0 = r.origin.x / pw, v0 = r.origin.y / ph, u1 = (r.origin.x + r.size.width) / pw,
          v1 = (r.origin.y + r.size.height) / ph;
    const float x1 = at.origin.x, y1 = at.origin.y, x2 = x1 + at.size.width, y2 = y1 + at.size.height;
    if (cut && (x1 < 0 || y1 < 0 || x2 > box.width || y2 > box.height)) {
      const float cx1 = std::max(x1, 0.0f), cy1 = std::max(y1, 0.0f);
      const float cx2 = std::min(x2, box.width), cy2 = std::min(y2, box.height);
      if (!(cx1 < cx2 && cy1 < cy2)) continue;
      // Texture coordinates run with x, and down from the quad's top (v0) to its bottom (v1).
      const float du = (u1 - u0) / (x2 - x1), dv = (v1 - v0) / (y2 - y1);
      const float nu0 = u0 + (cx1 - x1) * du, nu1 = u0 + (cx2 - x1) * du;
      const float nv0 = v0 + (y2 - cy2) * dv, nv1 = v0 + (y2 - cy1) * dv;
      at = Rect(cx1, cy1, cx2 - cx1, cy2 - cy1);
      u0 = nu0, u1 = nu1, v0 = nv0, v1 = nv1;
    }
    _quads.push_back(quadOver(at, u0, v0, u1, v1));
  }
}

Texture2D* Label::getDrawTexture() {
  updateContent();
  if (_quadsDirty) rebuildQuads();
  if (_textTexture) return _textTexture;
  return _source && !_quads.empty() ? _source->page() : nullptr;
}

void Label::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
  if (!renderer) return;
  Texture2D* texture = getDrawTexture();
  if (!texture || _quads.empty()) return;
  BlendFunc blend = _blendFunc;
  Color4B color(_displayedColor.r, _displayedColor.g, _displayedColor.b, _displayedOpacity);
  auto times = [](GLubyte a, GLubyte b) { return static_cast<GLubyte>(a * b / 255); };
  if (texture == _textTexture) {
    // Rendered text takes the text colour over the node's.
    color = Color4B(times(color.r, _textColor.r), times(color.g, _textColor.g), times(color.b, _textColor.b),
                    times(color.a, _textColor.a));
  }
  if (texture->hasPremultipliedAlpha()) {
    color.r = times(color.r, color.a);
    color.g = times(color.g, color.a);
    color.b = times(color.b, color.a);
  } else if (blend == BlendFunc::ALPHA_PREMULTIPLIED) {
    // The default blending assumes premultiplied pixels; these are not.
    blend = BlendFunc::ALPHA_NON_PREMULTIPLIED;
  }
  for (V3F_C4B_T2F_Quad& quad : _quads) quad.bl.colors = quad.br.colors = quad.tl.colors = quad.tr.colors = color;
  // Under rendered text: its shadow (offset, in the shadow colour), then its outline (the text
  // grown by the outline size, in the effect colour) or its glow (a soft halo in the effect colour).
  auto under = [&](Texture2D* drawn, V3F_C4B_T2F_Quad quad, const Color4F& tint, const Size& offset) {
    Color4B c(tint);
    c.a = times(c.a, _displayedOpacity);
    for (V3F_C4B_T2F* corner : {&quad.bl, &quad.br, &quad.tl, &quad.tr}) {
      corner->vertices.x += offset.width;
      corner->vertices.y += offset.height;
      corner->colors = c;
    }
    renderer->addQuads(drawn, blend, &quad, 1, transform);
  };
  // A box (a width and a height that its text does not resize) draws nothing outside it: the
  // shadow (which a shrinking box fits inside it, but for rounding or an offset larger than the
  // box) and the glow are cut at its edges, as the text is.
  const bool inBox = _labelWidth > 0 && _labelHeight > 0 && _overflow != Overflow::RESIZE_HEIGHT;
  if (texture == _textTexture && _shadowEnabled) {
    V3F_C4B_T2F_Quad shadow = _quads[0];
    if (!inBox || cutToBox(&shadow, _shadowOffset, getContentSize()))
      under(texture, shadow, _shadowColor4F, _shadowOffset);
  }
  if (texture == _textTexture && _outlineTexture && _currLabelEffect == LabelEffect::OUTLINE)
    under(_outlineTexture, _quads[0], _effectColorF, Size::ZERO);
  if (texture == _textTexture && _glowTexture && _currLabelEffect == LabelEffect::GLOW) {
    V3F_C4B_T2F_Quad glow = _glowQuad;
    if (!inBox || cutToBox(&glow, Size::ZERO, getContentSize())) under(_glowTexture, glow, _effectColorF, Size::ZERO);
  }
  renderer->addQuads(texture, blend, _quads.data(), _quads.size(), transform);
}

NS_CC_END
