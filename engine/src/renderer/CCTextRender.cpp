/*
 * Turns a UTF-8 string into a coverage bitmap of one byte per pixel, rows stored from the top. The
 * text is split into lines and every line is measured before anything is drawn, because both the
 * bitmap's size and the alignment of a line depend on those widths. Glyphs are then drawn line by
 * line and merged into the bitmap. Lines break only at newline characters: text too large for a
 * fixed size is clipped, not wrapped.
 */
#include "renderer/CCTextRender.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "2d/CCFontFreeType.h"
#include "base/ccUTF8.h"
#include "platform/CCCommon.h"
#include "platform/CCFileUtils.h"

NS_CC_BEGIN

namespace {

bool hasFontExtension(const std::string& name) {
  auto dot = name.rfind('.');
  if (dot == std::string::npos) return false;
  std::string ext = name.substr(dot);
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext == ".ttf" || ext == ".otf" || ext == ".ttc";
}

// A font file found through FileUtils, else the system's font for a family
// (`family` set: the fonts fontconfig ranks for it supply what it lacks).
std::string fontFile(const std::string& fontName, std::string* family) {
  // A name such as "Foo.TTF" is tried as a file first. When no such file is found it falls through
  // and is looked up as a family name, extension included.
  if (hasFontExtension(fontName)) {
    std::string full = FileUtils::getInstance()->fullPathForFilename(fontName);
    if (!full.empty()) return full;
  }
  *family = fontName.empty() ? "sans-serif" : fontName;
  return FontFreeType::fileForFamily(fontName);
}

std::vector<std::u32string> splitLines(const std::string& text) {
  std::u16string utf16;
  StringUtils::UTF8ToUTF16(text, utf16);
  // Starting with one line means empty text still measures one line high, and a trailing newline
  // adds an empty line: "a\n" gives two.
  std::vector<std::u32string> lines(1);
  for (size_t i = 0; i < utf16.size(); ++i) {
    char32_t c = utf16[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < utf16.size()) {
      char32_t low = utf16[i + 1];
      if (low >= 0xDC00 && low < 0xE000) {
        // Joins a surrogate pair: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A
        // surrogate without its partner is passed on as it is.
        c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        ++i;
      }
    }
    if (c == U'\n') {
      lines.emplace_back();
    } else {
      lines.back().push_back(c);
    }
  }
  return lines;
}

// The pen advance of a line, kerning included (capped far past any texture).
float lineWidth(FontFreeType& font, const std::u32string& line) {
  float width = 0;
  for (size_t i = 0; i < line.size() && width < 1e7f; ++i) {
    width += font.glyph(line[i]).advance;
    if (i > 0) width += font.kerning(line[i - 1], line[i]);
  }
  return width;
}

}  // namespace

bool renderTextToBitmap(const std::string& text, const std::string& fontName, float fontSize,
                        const Size& dimensions, int hAlignment, int vAlignment, TextBitmap& out) {
  // Written as a negated comparison so that a NaN size is refused too.
  if (!(fontSize > 0.0f) || fontSize > 4096.0f) return false;
  std::string family;
  std::string file = fontFile(fontName, &family);
  std::shared_ptr<FontFreeType> font = file.empty() ? nullptr : FontFreeType::get(file, fontSize, 0, family);
  if (!font) {
    log("Texture2D: no font for \"%s\"", logName(fontName).c_str());
    return false;
  }
  const float ascender = std::ceil(font->getAscender());
  const float lineHeight = std::ceil(font->getLineHeight());
  std::vector<std::u32string> lines = splitLines(text);
  std::vector<float> widths;
  float textWidth = 0;
  for (const auto& line : lines) {
    widths.push_back(std::ceil(lineWidth(*font, line)));
    textWidth = std::max(textWidth, widths.back());
  }
  const double textHeight = static_cast<double>(lineHeight) * lines.size();
  // Both sides must be positive for a fixed size; 200 x 0 is sized from the text on both axes.
  const bool fixed = dimensions.width > 0.0f && dimensions.height > 0.0f;
  const double width = fixed ? std::floor(dimensions.width) : std::max(1.0f, textWidth);
  const double height = fixed ? std::floor(dimensions.height) : std::max(1.0, textHeight);
  // A bitmap of at most 16 million pixels (and 16384 on a side).
  if (!(width >= 1 && height >= 1 && width <= 16384 && height <= 16384 && width * height <= 16777216.0)) {
    log("Texture2D: a text texture of %.0f x %.0f pixels is refused", width, height);
    return false;
  }
  out.width = static_cast<int>(width);
  out.height = static_cast<int>(height);
  out.alpha.assign(static_cast<size_t>(out.width) * out.height, 0);

  double top = 0;
  // Text taller than the bitmap gives a negative top: 60 pixels of text centred in 40 start at
  // -10, so both ends are clipped.
  if (vAlignment == 1) top = std::floor((out.height - textHeight) / 2);
  if (vAlignment == 2) top = out.height - textHeight;
  FontFreeType::Bitmap glyph;
  for (size_t i = 0; i < lines.size(); ++i) {
    const double baseline = top + static_cast<double>(i) * lineHeight + ascender;
    if (baseline - lineHeight > out.height) break;  // the lines below are clipped away
    double pen = 0;
    if (hAlignment == 1) pen = std::floor((out.width - widths[i]) / 2);
    if (hAlignment == 2) pen = out.width - widths[i];
    const std::u32string& line = lines[i];
    for (size_t k = 0; k < line.size() && pen < out.width; ++k) {
      if (k > 0) pen += font->kerning(line[k - 1], line[k]);
      if (font->renderGlyph(line[k], &glyph)) {
        const int gx = static_cast<int>(std::lround(pen)) + glyph.left;
        const int gy = static_cast<int>(std::lround(baseline)) - glyph.top;
        for (int row = 0; row < glyph.rows; ++row) {
          const int y = gy + row;
          if (y < 0 || y >= out.height) continue;
          for (int col = 0; col < glyph.width; ++col) {
            const int x = gx + col;
            if (x < 0 || x >= out.width) continue;
            unsigned char& dst = out.alpha[static_cast<size_t>(y) * out.width + x];
            // The larger value is kept because kerned glyph boxes can overlap: storing would let a
            // glyph's empty corner erase its neighbour, and adding could overflow the byte.
            dst = std::max(dst, glyph.coverage[static_cast<size_t>(row) * glyph.width + col]);
          }
        }
      }
      // The pen moves on even when renderGlyph drew nothing, so the following glyphs keep their
      // places.
      pen += font->glyph(line[k]).advance;
    }
  }
  return true;
}

NS_CC_END
