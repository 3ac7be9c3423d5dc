#pragma once
// Texts that the network classes send as data.
#include <jsapi.h>

#include <string>

// A string's (or a number's ToString) whole text as UTF-8, NUL characters
// included; false for other values, or with an exception pending when the
// text cannot be made.
bool jsb_read_whole_string(JSContext* cx, JS::HandleValue v, std::string* out);
