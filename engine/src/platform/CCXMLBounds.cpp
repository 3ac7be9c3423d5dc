#include "platform/CCXMLBounds.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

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

// The text is walked as the library walks it: every '<' outside a tag,
// comment, CDATA section, declaration or quoted value starts a node. Comments,
// CDATA sections, declarations and doctypes end at their first terminator
// (as the library ends them); any other node is a start or end tag (the library
// reads attributes on both), whose attributes each have one quoted value: the
// quoted values of a tag are at least as many as the attributes the library
// would read from it, whatever the text.
//
// Plain stretches of 64 bytes (most of a tile map's tiles or a property
// list) are walked at once, from masks of their quotes, '<' and '>': where
// no value holds '<' or '>', every double quote is in a tag and no
// apostrophe, '!' or '?' is there, which bytes are in a value and which in
// a tag follow from the parity of the quotes and of the '<' and '>' before
// them, and a tag no longer than kShortTag bytes is within the bound. Any
// other stretch, or a tag the masks leave in doubt (from its '<' on), is
// walked a byte at a time.
// A tag of at most this many bytes holds no more quoted values than allowed.
constexpr ptrdiff_t kShortTag = 2 * kMaxAttributes;

// Node by node from `p` (in text) until past `until`, ending in text: false
// when a tag holds too many quoted values.
bool walkBytes(const char*& p, const char* until, const char* end) {
  while (p < until) {
    const void* open = memchr(p, '<', static_cast<size_t>(end - p));
    if (!open) {
      p = end;
      break;
    }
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
        if (++quoted > kMaxAttributes) return false;
        const void* close = memchr(p + 1, *p, static_cast<size_t>(end - p - 1));
        if (!close) {
          p = end;  // an open quote: the library stops there
          break;
        }
        p = static_cast<const char*>(close) + 1;
      }
      if (p < end) ++p;  // past its '>'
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

#if defined(__x86_64__)
// The walk between plain blocks: which bytes of the last one are in a value
// and in a tag (the top bits say where it ends), and the '<' of the tag open
// at its end.
struct Blocks {
  uint64_t inValue;
  uint64_t inTag;
  const char* tag;
};

inline uint64_t allOrNone(bool set) { return set ? ~uint64_t{0} : 0; }

// One block at `p`, given the masks of its quotes, '<' and '>', and of the
// bytes at or after an odd number of quotes and of '<' and '>' in it: false
// (nothing changed) when the block is not plain or leaves a long tag open.
inline bool stepBlock(const char* p, uint64_t quotes, uint64_t opens, uint64_t closes, uint64_t quoteParity,
                      uint64_t bracketParity, Blocks& b) {
  const uint64_t events = opens | closes;
  const uint64_t inValue = quoteParity ^ allOrNone(b.inValue >> 63);
  const uint64_t inTag = bracketParity ^ allOrNone(b.inTag >> 63);
  if ((inValue & events) | (opens & ~inTag) | (closes & inTag) | (quotes & ~inTag)) return false;
  const char* tag = b.tag;
  if (events) {
    if (b.inTag >> 63 && p + __builtin_ctzll(events) - tag > kShortTag) return false;
    tag = p + (63 - __builtin_clzll(events));
  }
  if (inTag >> 63 && p + 64 - tag > kShortTag) return false;
  b = {inValue, inTag, tag};
  return true;
}

// Each bit set where an odd number of bits are set at or below it.
inline uint64_t prefixXor(uint64_t x) {
  x ^= x << 1;
  x ^= x << 2;
  x ^= x << 4;
  x ^= x << 8;
  x ^= x << 16;
  x ^= x << 32;
  return x;
}

inline uint64_t mask16(__m128i bytes, __m128i c, int shift) {
  return static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, c)))) << shift;
}

// The plain blocks from `p` on: where the first one that is not plain (or
// the last, shorter stretch) starts.
const char* walkBlocks(const char* p, const char* end, Blocks& b) {
  const __m128i quote = _mm_set1_epi8('"'), open = _mm_set1_epi8('<'), close = _mm_set1_epi8('>');
  const __m128i apostrophe = _mm_set1_epi8('\''), bang = _mm_set1_epi8('!'), question = _mm_set1_epi8('?');
  for (; end - p >= 64; p += 64) {
    __m128i v[4];
    __m128i other = _mm_setzero_si128();
    for (int i = 0; i < 4; ++i) {
      v[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
      other = _mm_or_si128(other, _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v[i], apostrophe), _mm_cmpeq_epi8(v[i], bang)),
                                               _mm_cmpeq_epi8(v[i], question)));
    }
    if (_mm_movemask_epi8(other)) break;
    uint64_t quotes = 0, opens = 0, closes = 0;
    for (int i = 0; i < 4; ++i) {
      quotes |= mask16(v[i], quote, 16 * i);
      opens |= mask16(v[i], open, 16 * i);
      closes |= mask16(v[i], close, 16 * i);
    }
    if (!stepBlock(p, quotes, opens, closes, prefixXor(quotes), prefixXor(opens | closes), b)) break;
  }
  return p;
}

__attribute__((target("avx2"))) inline uint64_t mask64(__m256i low, __m256i high, __m256i c) {
  return static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(low, c))) |
         static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(high, c)))) << 32;
}

// prefixXor in one carry-less multiplication.
__attribute__((target("avx2,pclmul"))) inline uint64_t prefixXorClmul(uint64_t x) {
  return static_cast<uint64_t>(_mm_cvtsi128_si64(
      _mm_clmulepi64_si128(_mm_cvtsi64_si128(static_cast<long long>(x)), _mm_set1_epi8(-1), 0)));
}

// The same, 32 bytes at a time where the processor can.
__attribute__((target("avx2,pclmul"))) const char* walkBlocksAvx2(const char* p, const char* end, Blocks& b) {
  const __m256i quote = _mm256_set1_epi8('"'), open = _mm256_set1_epi8('<'), close = _mm256_set1_epi8('>');
  // By its low four bits, the one byte of apostrophe, '!' and '?' that has
  // them, and no byte for the others (a byte of 128 or more shuffles to 0).
  const __m256i others = _mm256_setr_epi8(1, '!', 3, 4, 5, 6, 7, '\'', 9, 10, 11, 12, 13, 14, 15, '?',  //
                                          1, '!', 3, 4, 5, 6, 7, '\'', 9, 10, 11, 12, 13, 14, 15, '?');
  for (; end - p >= 64; p += 64) {
    const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
    const __m256i other = _mm256_or_si256(_mm256_cmpeq_epi8(_mm256_shuffle_epi8(others, low), low),
                                          _mm256_cmpeq_epi8(_mm256_shuffle_epi8(others, high), high));
    if (!_mm256_testz_si256(other, other)) break;
    const uint64_t quotes = mask64(low, high, quote), opens = mask64(low, high, open),
                   closes = mask64(low, high, close);
    if (!stepBlock(p, quotes, opens, closes, prefixXorClmul(quotes), prefixXorClmul(opens | closes), b)) break;
  }
  return p;
}
#endif

}  // namespace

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
#if defined(__x86_64__)
  static const bool wide = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("pclmul");
#endif
  // Bytes walked node by node before blocks are tried again: more after
  // each block that is not plain, so that a text of few plain stretches (an
  // element's apostrophe-quoted values) is not tried every 64 bytes.
  ptrdiff_t stretch = 64;
  while (p < end) {
#if defined(__x86_64__)
    Blocks b = {0, 0, nullptr};  // in text
    const char* const from = p;
    p = wide ? walkBlocksAvx2(p, end, b) : walkBlocks(p, end, b);
    if (p == end) break;
    stretch = p == from ? std::min<ptrdiff_t>(2 * stretch, 4096) : 64;
    if (b.inTag >> 63) p = b.tag;  // a tag the blocks left open, from its '<'
#endif
    if (!walkBytes(p, end - p > stretch ? p + stretch : end, end)) {
      if (error) *error = "an element has more than " + std::to_string(kMaxAttributes) + " attributes";
      return false;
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
