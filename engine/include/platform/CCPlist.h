#pragma once
// Apple property-list XML, read into and written from the engine's values.
//
// Reading: dict -> ValueMap, array -> ValueVector, string, date and data ->
// string (their text), integer -> int (a double beyond the int range), real
// -> double, true/false -> bool. Elements of other names are skipped. A text
// that is not well-formed XML, or whose root holds no container of the kind
// asked for, is refused and leaves `out` untouched.
//
// Writing: every scalar kind to its element (byte, integer and unsigned as
// integer; float and double as real, written with the fewest digits that
// read back to the same number), containers to dict and array (keys of
// integer-keyed maps as their decimal text); null values are left out. The
// layout is that of earlier versions (four spaces a level); a carriage
// return is written as the reference "&#13;" and a text of white space alone
// begins with one ("&#32;  " for three spaces), so that every text and key
// reads back as it was (the XML reader turns written carriage returns into
// line feeds and drops white space that runs up to a tag). A text ends at
// its first NUL, which XML cannot carry.
#include <cstddef>
#include <string>

#include "base/CCValue.h"

NS_CC_BEGIN
namespace plist {

bool readValueMap(const char* text, size_t length, ValueMap* out, std::string* error = nullptr);
bool readValueVector(const char* text, size_t length, ValueVector* out, std::string* error = nullptr);
// The deepest nesting of lists and maps written (the root is the first
// level): the XML reader reads no deeper.
constexpr int kMaxDepth = 96;

// The whole document: header, doctype and <plist version="1.0"> around
// `root`; "" (and why in `error`) for containers nested deeper than
// kMaxDepth levels, which could not be read back.
std::string write(const Value& root, std::string* error = nullptr);

}  // namespace plist
NS_CC_END
