#include "platform/CCXMLBounds.h"

#include <tinyxml2.h>

#include <cstring>

NS_CC_BEGIN
namespace xml {

namespace {

bool xmlMarkAt(const char* p, const char* end, const char* mark) {
  const size_t n = strlen(mark);
  return static_cast<size_t>(end - p) >= n && memcmp(p, mark, n) == 0;
}

// Just past the first `mark` at or after `p`, or `end` when there is none.
const char* pastXmlMark(const char* p, const char* end, const char* mark) {
  const size_t n = strlen(mark);
  const void* found = memmem(p, static_cast<size_t>(end - p), mark, n);
  return found ? static_cast<const char*>(found) + n : end;
}

// The library counts the document and the element being read in its depth.
static_assert(kMaxDepth == TINYXML2_MAX_ELEMENT_DEPTH - 2, "the library's depth bound has changed");

}  // namespace

// The text is walked as the library walks it: every '<' outside a tag,
// comment, CDATA section, declaration or quoted value starts a node. Comments,
// CDATA sections, declarations and doctypes end at their first terminator
// (as the library ends them); any other node is a start or end tag (the library
// reads attributes on both), whose attributes each have one quoted value: the
// quoted values of a tag are at least as many as the attributes the library
// would read from it, whatever the text.
bool attributesWithinBound(const char* text, size_t length, std::string* error) {
  if (!text) return true;
  const char* p = text;
  const char* const end = text + length;
  // A tag of more than kMaxAttributes quoted values holds at least
  // 2 * kMaxAttributes + 1 quotes: a text with fewer in all (most texts: a
  // property list has a handful) needs no walk.
  size_t quotes = 0;
  for (const char quote : {'"', '\''}) {
    for (const char* q = text; quotes <= 2 * kMaxAttributes; ++q, ++quotes) {
      q = static_cast<const char*>(memchr(q, quote, static_cast<size_t>(end - q)));
      if (!q) break;
    }
  }
  if (quotes <= 2 * kMaxAttributes) return true;
  while (p < end) {
    const void* open = memchr(p, '<', static_cast<size_t>(end - p));
    if (!open) break;
    p = static_cast<const char*>(open) + 1;
    if (p == end) break;
    if (*p != '!' && *p != '?') {
      // A start or end tag.
      size_t quoted = 0;
      while (p < end && *p != '>') {
        if (*p != '"' && *p != '\'') {
          ++p;
          continue;
        }
        if (++quoted > kMaxAttributes) {
          if (error) *error = "an element has more than " + std::to_string(kMaxAttributes) + " attributes";
          return false;
        }
        const void* close = memchr(p + 1, *p, static_cast<size_t>(end - p - 1));
        if (!close) return true;  // an open quote: the library stops there
        p = static_cast<const char*>(close) + 1;
      }
    } else if (xmlMarkAt(p, end, "!--")) {
      p = pastXmlMark(p + 3, end, "-->");
    } else if (xmlMarkAt(p, end, "![CDATA[")) {
      p = pastXmlMark(p + 8, end, "]]>");
    } else if (*p == '?') {
      p = pastXmlMark(p + 1, end, "?>");
    } else {  // "<!" of a doctype or other declaration
      p = pastXmlMark(p + 1, end, ">");
    }
  }
  return true;
}

bool parse(tinyxml2::XMLDocument& doc, const char* text, size_t length, std::string* error, bool* refused) {
  if (refused) *refused = false;
  if (!text) length = 0;
  if (!attributesWithinBound(text, length, error)) {
    if (refused) *refused = true;
    return false;
  }
  const tinyxml2::XMLError result = doc.Parse(text, length);
  if (result == tinyxml2::XML_SUCCESS) return true;
  if (result == tinyxml2::XML_ELEMENT_DEPTH_EXCEEDED) {
    // Well-formed, but deeper than the library reads: refused, not malformed.
    if (refused) *refused = true;
    if (error) *error = "elements nest deeper than " + std::to_string(kMaxDepth) + " levels";
    return false;
  }
  if (error) *error = doc.ErrorStr() ? doc.ErrorStr() : "malformed XML";
  return false;
}

}  // namespace xml
NS_CC_END
