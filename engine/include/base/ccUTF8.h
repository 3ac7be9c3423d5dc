#pragma once
// UTF-8 and UTF-16 conversions of the engine. UTF-8 input is checked
// strictly: overlong forms, encoded surrogates, code points above U+10FFFF and
// truncated sequences are refused.
#include <string>

#include "platform/CCPlatformMacros.h"

NS_CC_BEGIN

namespace StringUtils {
bool UTF8ToUTF16(const std::string& utf8, std::u16string& outUtf16);
bool UTF8ToUTF16(const char* utf8, size_t length, std::u16string& outUtf16);
// Unpaired surrogates are refused.
bool UTF16ToUTF8(const std::u16string& utf16, std::string& outUtf8);
// Whether `length` bytes form valid UTF-8.
bool isValidUTF8(const char* utf8, size_t length);
// The number of UTF-16 units of valid UTF-8 text, or -1 when it is not valid.
long getUTF16LengthOfUTF8(const char* utf8, size_t length);
// Converts valid UTF-8 into `out`, which must hold getUTF16LengthOfUTF8 units.
bool convertUTF8ToUTF16Buffer(const char* utf8, size_t length, char16_t* out);
}  // namespace StringUtils

// Converts `length` bytes (-1: up to the NUL) of UTF-8 into a new[]'d,
// NUL-terminated UTF-16 buffer whose unit count goes to `rUtf16Size`; null
// when the text is not valid UTF-8. The caller releases it with delete[].
char16_t* cc_utf8_to_utf16(const char* str, int length = -1, int* rUtf16Size = nullptr);
// The reverse: a new[]'d, NUL-terminated UTF-8 buffer, or null.
char* cc_utf16_to_utf8(const char16_t* str, int length = -1, int* rUtf8Size = nullptr);

NS_CC_END
