#pragma once
// Fonts read with FreeType, and the font files of system font families
// (found with fontconfig). Used by the labels to measure their text.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "math/CCGeometry.h"
#include "platform/CCPlatformMacros.h"

NS_CC_BEGIN

class FontFreeType {
 public:
  struct Glyph {
    bool present = false;  // the font has a glyph for the character
    float advance = 0;     // pixels
    Rect box;              // the glyph's ink box with its outline (empty without ink): x from the pen, y up from the baseline
    unsigned int index = 0;  // the font's glyph index (0: none)
    unsigned char from = 0;  // 0: this font's own; k: its k-th fallback's (see get's family)
    // How far the lit rows of the rendered glyph lie inside its box's top and bottom (rows of
    // coverage too faint to light a pixel); -1 until litRows() renders it.
    float unlitTop = -1, unlitBottom = 0;
  };

  // The font at `fullPath` in `size` pixels, with an outline of `outline`
  // pixels around each glyph (0: none). Shared while anyone holds it; null
  // (and a log line) when the file cannot be read as a font. With a
  // `family` (of which the file is fontconfig's match) a character the font
  // lacks is taken from the first font fontconfig ranks for the family that
  // has it, as a system text renderer does; its glyph, at the same size,
  // has no kerning with its neighbours.
  static std::shared_ptr<FontFreeType> get(const std::string& fullPath, float size, int outline = 0,
                                           const std::string& family = std::string());

  // The font file (a full path) of a font family such as "Arial" or
  // "sans-serif", or of a font file name; empty when nothing matches.
  static std::string fileForFamily(const std::string& family);

  ~FontFreeType();
  FontFreeType(const FontFreeType&) = delete;
  FontFreeType& operator=(const FontFreeType&) = delete;

  float getSize() const { return _size; }
  int getOutline() const { return _outline; }
  // Distance between baselines, ascender and descender (negative), in pixels.
  float getLineHeight() const { return _lineHeight; }
  float getAscender() const { return _ascender; }
  float getDescender() const { return _descender; }
  const Glyph& glyph(char32_t c) { return entry(c); }
  // Extra advance between two characters (usually negative).
  float kerning(char32_t left, char32_t right);
  // How many rows of a glyph's box (from its top, and from its bottom) its rendered pixels leave
  // unlit: the box is the glyph's outline's, rounded out to whole pixels, which may pass its ink
  // by a row whose coverage is too faint to show. Renders the glyph the first time.
  void litRows(char32_t c, float* unlitTop, float* unlitBottom);
  // Whether a glyph measured so far (with glyph()) has ink above the ascender (with the outline).
  bool hasInkAboveAscender() const { return _inkAboveAscender; }

  // A glyph rendered without outline: 8-bit coverage, rows from the top;
  // its top left corner is `left` pixels right of the pen and `top` pixels
  // above the baseline.
  struct Bitmap {
    int width = 0, rows = 0, left = 0, top = 0;
    std::vector<unsigned char> coverage;
  };
  // False when the font has no glyph for the character.
  bool renderGlyph(char32_t c, Bitmap* out);

  // A family's fonts in fontconfig's order for it (shared by its sizes).
  struct Ranked;

 private:
  FontFreeType() = default;
  static std::shared_ptr<FontFreeType> load(const std::string& fullPath, int faceIndex, float size, int outline,
                                            const std::string& family);
  // The glyph of `c`, measured the first time.
  Glyph& entry(char32_t c);
  // The glyph of `c` from the fallbacks (`g.present` false when none has it).
  void fallBack(char32_t c, Glyph* g);
  struct Face;
  std::unique_ptr<Face> _face;
  std::string _path;
  // The family's ranked fonts and those of them opened at this size (null: not yet or unreadable).
  std::shared_ptr<const Ranked> _ranked;
  std::vector<std::shared_ptr<FontFreeType>> _fallbacks;
  std::vector<bool> _fallbackTried;
  float _size = 0;
  int _outline = 0;
  float _lineHeight = 0, _ascender = 0, _descender = 0;
  bool _hasKerning = false;
  bool _inkAboveAscender = false;
  std::unordered_map<char32_t, Glyph> _glyphs;  // (entries are never removed: their addresses hold)
  // The right glyph of the pair kerning() was last asked for: a text's next pair's left.
  char32_t _kernedRight = 0;
  const Glyph* _kernedRightGlyph = nullptr;
};

NS_CC_END
