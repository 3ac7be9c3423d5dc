#pragma once
// Conversions of string lists used by the hand-written file natives.
#include <jsapi.h>

#include <string>
#include <vector>

// A script array into strings: elements that are not strings are skipped.
// A value that is no object ("Error converting value to object") or no array
// ("Object must be an array") is reported in the logged form and fails.
bool jsval_to_string_vector(JSContext* cx, JS::HandleValue v, std::vector<std::string>* out);
// A new script array of the strings; a failed store ends it early; null when
// no array can be made.
JS::Value jsb_make_string_array(JSContext* cx, const std::vector<std::string>& strings);
