/*
 * Converts between UTF-8 and UTF-16 and refuses malformed input instead of replacing it. UTF-8 is
 * read in two passes: getUTF16LengthOfUTF8 checks the text and counts its units, then
 * convertUTF8ToUTF16Buffer fills a buffer of that size. The string forms build their result aside
 * and swap it in, so a failed call leaves the output as it was. The cc_ functions return a
 * zero-terminated array from new[], which the caller must delete[], or null on failure.
 */
#include "base/ccUTF8.h"

#include <cstring>

NS_CC_BEGIN

namespace {

// Decodes one code point at `s` (strictly); returns the bytes used, 0 when
// the sequence is invalid.
inline size_t decodeOne(const unsigned char* s, size_t avail, char32_t* cp) {
  unsigned char c = s[0];
  if (c < 0x80) {
    *cp = c;
    return 1;
  }
  auto cont = [](unsigned char b) { return (b & 0xC0) == 0x80; };
  // C0 and C1 are left out, as they could only spell values below 0x80 in two bytes. C3 A9 gives
  // (3 << 6) | 0x29 = 0xE9.
  if (c >= 0xC2 && c <= 0xDF) {
    if (avail < 2 || !cont(s[1])) return 0;
    *cp = (char32_t(c & 0x1F) << 6) | (s[1] & 0x3F);
    return 2;
  }
  if (c >= 0xE0 && c <= 0xEF) {
    if (avail < 3 || !cont(s[1]) || !cont(s[2])) return 0;
    if (c == 0xE0 && s[1] < 0xA0) return 0;  // overlong
    if (c == 0xED && s[1] > 0x9F) return 0;  // surrogate
    *cp = (char32_t(c & 0x0F) << 12) | (char32_t(s[1] & 0x3F) << 6) | (s[2] & 0x3F);
    return 3;
  }
  if (c >= 0xF0 && c <= 0xF4) {
    if (avail < 4 || !cont(s[1]) || !cont(s[2]) || !cont(s[3])) return 0;
    if (c == 0xF0 && s[1] < 0x90) return 0;  // overlong
    if (c == 0xF4 && s[1] > 0x8F) return 0;  // above U+10FFFF
    *cp = (char32_t(c & 0x07) << 18) | (char32_t(s[1] & 0x3F) << 12) | (char32_t(s[2] & 0x3F) << 6) |
          (s[3] & 0x3F);
    return 4;
  }
  return 0;
}

}  // namespace

namespace StringUtils {

// Returns -1 at the first invalid sequence, so the count doubles as the validity test; empty text
// gives 0.
long getUTF16LengthOfUTF8(const char* utf8, size_t length) {
  const unsigned char* s = reinterpret_cast<const unsigned char*>(utf8);
  size_t i = 0;
  long units = 0;
  while (i < length) {
    if (s[i] < 0x80) {
      ++i;
      ++units;
      continue;
    }
    char32_t cp;
    size_t n = decodeOne(s + i, length - i, &cp);
    if (n == 0) return -1;
    i += n;
    units += cp >= 0x10000 ? 2 : 1;
  }
  return units;
}

bool isValidUTF8(const char* utf8, size_t length) { return getUTF16LengthOfUTF8(utf8, length) >= 0; }

// Does not check the room in `out`, which must hold the count from getUTF16LengthOfUTF8, and
// writes no terminator. When it returns false, the units before the bad sequence are already
// written.
bool convertUTF8ToUTF16Buffer(const char* utf8, size_t length, char16_t* out) {
  const unsigned char* s = reinterpret_cast<const unsigned char*>(utf8);
  size_t i = 0;
  while (i < length) {
    if (s[i] < 0x80) {
      *out++ = s[i++];
      continue;
    }
    char32_t cp;
    size_t n = decodeOne(s + i, length - i, &cp);
    if (n == 0) return false;
    i += n;
    // Splits into a surrogate pair: U+1F600 leaves 0xF600, whose top ten bits give D83D and low
    // ten bits DE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      *out++ = char16_t(0xD800 + (cp >> 10));
      *out++ = char16_t(0xDC00 + (cp & 0x3FF));
    } else {
      *out++ = char16_t(cp);
    }
  }
  return true;
}

bool UTF8ToUTF16(const char* utf8, size_t length, std::u16string& outUtf16) {
  long units = getUTF16LengthOfUTF8(utf8, length);
  if (units < 0) return false;
  std::u16string result(static_cast<size_t>(units), u'\0');
  if (!convertUTF8ToUTF16Buffer(utf8, length, &result[0])) return false;
  outUtf16.swap(result);
  return true;
}

bool UTF8ToUTF16(const std::string& utf8, std::u16string& outUtf16) {
  return UTF8ToUTF16(utf8.data(), utf8.size(), outUtf16);
}

bool UTF16ToUTF8(const std::u16string& utf16, std::string& outUtf8) {
  std::string result;
  // Exact for ASCII; other text makes the string grow.
  result.reserve(utf16.size());
  for (size_t i = 0; i < utf16.size(); ++i) {
    char32_t cp = utf16[i];
    if (cp >= 0xD800 && cp <= 0xDBFF) {
      // A high surrogate counts only with a low one right behind it; the pair is then consumed
      // together, hence the extra ++i.
      if (i + 1 >= utf16.size() || utf16[i + 1] < 0xDC00 || utf16[i + 1] > 0xDFFF) return false;
      cp = 0x10000 + ((cp - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
      return false;
    }
    if (cp < 0x80) {
      result += char(cp);
    } else if (cp < 0x800) {
      result += char(0xC0 | (cp >> 6));
      result += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      result += char(0xE0 | (cp >> 12));
      result += char(0x80 | ((cp >> 6) & 0x3F));
      result += char(0x80 | (cp & 0x3F));
    } else {
      result += char(0xF0 | (cp >> 18));
      result += char(0x80 | ((cp >> 12) & 0x3F));
      result += char(0x80 | ((cp >> 6) & 0x3F));
      result += char(0x80 | (cp & 0x3F));
    }
  }
  outUtf8.swap(result);
  return true;
}

}  // namespace StringUtils

char16_t* cc_utf8_to_utf16(const char* str, int length, int* rUtf16Size) {
  if (!str) return nullptr;
  // A negative length means zero-terminated text; a given length may span zeros inside the text.
  size_t len = length < 0 ? std::strlen(str) : static_cast<size_t>(length);
  long units = StringUtils::getUTF16LengthOfUTF8(str, len);
  if (units < 0) return nullptr;
  char16_t* out = new char16_t[static_cast<size_t>(units) + 1];
  // The result needs no test, since the length pass has just decoded the same bytes.
  StringUtils::convertUTF8ToUTF16Buffer(str, len, out);
  out[units] = 0;
  // The reported size leaves out the terminator.
  if (rUtf16Size) *rUtf16Size = static_cast<int>(units);
  return out;
}

char* cc_utf16_to_utf8(const char16_t* str, int length, int* rUtf8Size) {
  if (!str) return nullptr;
  size_t len = 0;
  if (length < 0) {
    while (str[len]) ++len;
  } else {
    len = static_cast<size_t>(length);
  }
  std::string utf8;
  if (!StringUtils::UTF16ToUTF8(std::u16string(str, len), utf8)) return nullptr;
  char* out = new char[utf8.size() + 1];
  std::memcpy(out, utf8.data(), utf8.size());
  out[utf8.size()] = 0;
  if (rUtf8Size) *rUtf8Size = static_cast<int>(utf8.size());
  return out;
}

NS_CC_END
