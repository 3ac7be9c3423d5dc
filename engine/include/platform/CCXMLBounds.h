#pragma once
// The one way the engine hands XML text to the XML library (tinyxml2): the
// property lists, tile maps and tilesets, cc.PlistParser and rich text all
// parse through `xml::parse`.
//
// The library checks each attribute of an element against every one before
// it, so an element of n attributes costs n * n / 2 name comparisons: 100,000
// attributes (1.5 MB) take minutes. No format read here needs more than a few
// attributes on an element, so a text with an element (or an end tag) of more
// than kMaxAttributes attributes is refused after one linear pass over it,
// before the library sees it.
#include <cstddef>
#include <string>

#include "platform/CCPlatformMacros.h"

namespace tinyxml2 {
class XMLDocument;
}

NS_CC_BEGIN
namespace xml {

constexpr size_t kMaxAttributes = 64;
// The library reads elements nested at most this deep (the outermost one
// counted as 1) and refuses deeper ones, with no recursion past it.
constexpr int kMaxDepth = 98;

// True when no tag of `text` holds more than kMaxAttributes attributes;
// otherwise false, and why in `error`. One pass over the text, no recursion.
bool attributesWithinBound(const char* text, size_t length, std::string* error = nullptr);

// `text` parsed into `doc`: false, and why in `error`, for text refused by
// attributesWithinBound (nothing is parsed then) or nested deeper than
// kMaxDepth (`*refused` is set true for both), or not well-formed (`*refused`
// false).
bool parse(tinyxml2::XMLDocument& doc, const char* text, size_t length, std::string* error = nullptr,
           bool* refused = nullptr);

}  // namespace xml
NS_CC_END
