/*
 * Flattens a script value's text, measures its UTF-8 length, then encodes it straight into the
 * caller's string.
 */
#include "jsb_network_text.h"

#include <js/CharacterEncoding.h>
#include <js/String.h>

#include <new>

bool jsb_read_whole_string(JSContext* cx, JS::HandleValue v, std::string* out) {
  if (!v.isString() && !v.isNumber()) return false;
  JS::RootedString str(cx, v.isString() ? v.toString() : JS::ToString(cx, v));
  if (!str) return false;
  JSLinearString* linear = JS_EnsureLinearString(cx, str);
  if (!linear) return false;
  try {
    // Counted in bytes, not characters: "é" needs two.
    out->resize(JS::GetDeflatedUTF8StringLength(linear));
    JS::DeflateStringToUTF8Buffer(linear, mozilla::Span<char>(&(*out)[0], out->size()));
  } catch (const std::bad_alloc&) {
    // A C++ exception must not cross into the engine, so it becomes a pending script error.
    out->clear();
    JS_ReportOutOfMemory(cx);
    return false;
  }
  return true;
}
