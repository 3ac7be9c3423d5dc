#pragma once
// Shared by the label sources (CCLabel.cpp, CCLabelLegacy.cpp, CCTextFieldTTF.cpp).
#include <string>

#include "math/CCGeometry.h"
#include "platform/CCPlatformMacros.h"

NS_CC_BEGIN
namespace labelsupport {

// UTF-8 into code points; bytes that are not valid UTF-8 become U+FFFD.
std::u32string decodeUtf8(const std::string& text);
// The number of code points of UTF-8 text (bytes that start a character).
size_t countUtf8Characters(const std::string& text);
// Byte offset of character `index` (the text's length past the end).
size_t utf8OffsetOfCharacter(const std::string& text, size_t index);

// The full path of a resource file, or empty (with a log line naming `what`)
// when it does not exist.
std::string existingFile(const std::string& file, const char* what);

// The pixel size of a PNG image read from its header (the pixels are not
// decoded); false when the file is not a PNG image.
bool pngSize(const std::string& fullPath, Size* size);

// A char-map description (a property list with "textureFilename",
// "itemWidth", "itemHeight" and "firstChar"); false, with a log line, when
// the file is missing or lacks a key.
struct CharMapInfo {
  std::string textureFile;  // full path
  int itemWidth = 0, itemHeight = 0, firstChar = 0;
};
bool readCharMapPlist(const std::string& plistFile, CharMapInfo* info);

}  // namespace labelsupport
NS_CC_END
