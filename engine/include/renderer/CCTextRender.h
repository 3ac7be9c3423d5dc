#pragma once
// Text rendered into an 8-bit coverage bitmap (the texture path of
// Texture2D::initWithString), through the labels' FreeType fonts.
#include <string>
#include <vector>

#include "math/CCGeometry.h"

NS_CC_BEGIN

struct TextBitmap {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> alpha;  // width x height, rows from the top
};

// `fontName` is a font file found through FileUtils, else a font family
// (the system's match for it). Lines break at "\n". With zero
// dimensions the bitmap has the measured size of the text (at least 1 x 1);
// otherwise the given size, the text placed by the alignments (horizontal:
// 0 left, 1 centre, 2 right; vertical: 0 top, 1 centre, 2 bottom) and
// clipped. False when no font can be loaded or the size is not positive.
bool renderTextToBitmap(const std::string& text, const std::string& fontName, float fontSize,
                        const Size& dimensions, int hAlignment, int vAlignment, TextBitmap& out);

NS_CC_END
