#include "renderer/CCTextRender.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

#include "base/ccUTF8.h"
#include "platform/CCCommon.h"
#include "platform/CCFileUtils.h"

NS_CC_BEGIN

namespace {

const char* const kSystemFonts[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/TTF/DejaVuSans.ttf",
    "/usr/share/fonts/dejavu/DejaVuSans.ttf",
};

std::mutex s_mutex;
FT_Library s_library = nullptr;
std::map<std::string, FT_Face> s_faces;  // by file path; kept for the process

bool hasFontExtension(const std::string& name) {
  auto dot = name.rfind('.');
  if (dot == std::string::npos) return false;
  std::string ext = name.substr(dot);
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext == ".ttf" || ext == ".otf" || ext == ".ttc";
}

FT_Face faceFor(const std::string& fontName) {
  if (!s_library && FT_Init_FreeType(&s_library) != 0) {
    s_library = nullptr;
    return nullptr;
  }
  std::vector<std::string> candidates;
  if (hasFontExtension(fontName)) {
    std::string full = FileUtils::getInstance()->fullPathForFilename(fontName);
    if (!full.empty()) candidates.push_back(full);
  }
  for (const char* path : kSystemFonts) candidates.push_back(path);
  for (const std::string& path : candidates) {
    auto it = s_faces.find(path);
    if (it != s_faces.end()) return it->second;
    FT_Face face = nullptr;
    if (FT_New_Face(s_library, path.c_str(), 0, &face) == 0) {
      s_faces[path] = face;
      return face;
    }
  }
  return nullptr;
}

std::vector<std::u32string> splitLines(const std::string& text) {
  std::u16string utf16;
  StringUtils::UTF8ToUTF16(text, utf16);
  std::vector<std::u32string> lines(1);
  for (size_t i = 0; i < utf16.size(); ++i) {
    char32_t c = utf16[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < utf16.size()) {
      char32_t low = utf16[i + 1];
      if (low >= 0xDC00 && low < 0xE000) {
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

int lineWidth(FT_Face face, const std::u32string& line) {
  long width = 0;
  for (char32_t c : line) {
    if (FT_Load_Char(face, c, FT_LOAD_DEFAULT) == 0) width += face->glyph->advance.x;
    if (width > (1L << 30)) break;  // far past any texture's width
  }
  return static_cast<int>(std::min((width + 63) >> 6, 1L << 24));
}

}  // namespace

bool renderTextToBitmap(const std::string& text, const std::string& fontName, float fontSize,
                        const Size& dimensions, int hAlignment, int vAlignment, TextBitmap& out) {
  if (!(fontSize > 0.0f) || fontSize > 4096.0f) return false;
  std::lock_guard<std::mutex> lock(s_mutex);
  FT_Face face = faceFor(fontName);
  if (!face) {
    log("Texture2D: no font for \"%s\"", fontName.c_str());
    return false;
  }
  if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(std::lround(fontSize))) != 0) return false;
  const int ascender = static_cast<int>((face->size->metrics.ascender + 63) >> 6);
  const int lineHeight = static_cast<int>((face->size->metrics.height + 63) >> 6);
  std::vector<std::u32string> lines = splitLines(text);
  std::vector<int> widths;
  int textWidth = 0;
  for (const auto& line : lines) {
    widths.push_back(lineWidth(face, line));
    textWidth = std::max(textWidth, widths.back());
  }
  const int textHeight = lineHeight * static_cast<int>(std::min<size_t>(lines.size(), 1u << 16));
  const bool fixed = dimensions.width > 0.0f && dimensions.height > 0.0f;
  const double width = fixed ? std::floor(dimensions.width) : std::max(1, textWidth);
  const double height = fixed ? std::floor(dimensions.height) : std::max(1, textHeight);
  // A bitmap of at most 16 million pixels (and 16384 on a side).
  if (!(width >= 1 && height >= 1 && width <= 16384 && height <= 16384 && width * height <= 16777216.0)) {
    log("Texture2D: a text texture of %.0f x %.0f pixels is refused", width, height);
    return false;
  }
  out.width = static_cast<int>(width);
  out.height = static_cast<int>(height);
  out.alpha.assign(static_cast<size_t>(out.width) * out.height, 0);

  int top = 0;
  if (vAlignment == 1) top = (out.height - textHeight) / 2;
  if (vAlignment == 2) top = out.height - textHeight;
  for (size_t i = 0; i < lines.size(); ++i) {
    int x = 0;
    if (hAlignment == 1) x = (out.width - widths[i]) / 2;
    if (hAlignment == 2) x = out.width - widths[i];
    const int baseline = top + static_cast<int>(i) * lineHeight + ascender;
    long pen = static_cast<long>(x) << 6;
    for (char32_t c : lines[i]) {
      if (FT_Load_Char(face, c, FT_LOAD_RENDER) != 0) continue;
      FT_GlyphSlot g = face->glyph;
      const int gx = static_cast<int>(pen >> 6) + g->bitmap_left;
      const int gy = baseline - g->bitmap_top;
      for (unsigned row = 0; row < g->bitmap.rows; ++row) {
        const int y = gy + static_cast<int>(row);
        if (y < 0 || y >= out.height) continue;
        for (unsigned col = 0; col < g->bitmap.width; ++col) {
          const int px = gx + static_cast<int>(col);
          if (px < 0 || px >= out.width) continue;
          unsigned char v = g->bitmap.buffer[row * g->bitmap.pitch + col];
          unsigned char& dst = out.alpha[static_cast<size_t>(y) * out.width + px];
          dst = std::max(dst, v);
        }
      }
      pen += g->advance.x;
    }
  }
  return true;
}

NS_CC_END
