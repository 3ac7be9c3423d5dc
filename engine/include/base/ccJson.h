#pragma once
// Reading JSON documents: every JSON text the host reads (data files,
// manifests, packets from peers, text handed in by scripts) goes through
// json::parse, which never recurses on the native stack and refuses a
// document nested deeper than json::kMaxDepth arrays and objects the way it
// refuses a malformed one. Code that walks a parsed document recursively may
// therefore count on at most kMaxDepth levels.
#include <cstddef>
#include <string>

#include <rapidjson/document.h>

#include "platform/CCPlatformMacros.h"

NS_CC_BEGIN

namespace json {

// The deepest nesting of arrays and objects a document may have (the
// outermost array or object is level 1).
constexpr unsigned kMaxDepth = 512;

// Parses `length` bytes of text into `doc`. False when the text is not one
// JSON value or nests deeper than kMaxDepth: `doc` is then null and
// `reason` (when given) says where and why, as "JSON parse error at offset
// 512: nested deeper than 512 levels" or "JSON parse error at offset 7:
// Missing a comma or ']' after an array element.".
bool parse(rapidjson::Document& doc, const char* text, size_t length, std::string* reason = nullptr);

inline bool parse(rapidjson::Document& doc, const std::string& text, std::string* reason = nullptr) {
  return parse(doc, text.data(), text.size(), reason);
}

// True when `length` bytes of JSON text nest no deeper than kMaxDepth arrays
// and objects. A cheap scan that builds and checks nothing else, for text a
// library other than parse() is about to read: it counts the brackets that
// stand outside strings.
bool withinDepth(const char* text, size_t length);

}  // namespace json

NS_CC_END
