#pragma once
// Reading JSON documents: every JSON text the host reads (data files,
// manifests, packets from peers, text handed in by scripts) goes through
// json::parse, which never recurses on the native stack and refuses a
// document nested deeper than json::kMaxDepth arrays and objects the way it
// refuses a malformed one. Code that walks a parsed document recursively may
// therefore count on at most kMaxDepth levels.
//
// Documents are json::Document: their memory (and the reader's) is counted
// in the engine's total as it is made and freed (base/ccLibraryMemory.h),
// and an allocation the system refuses fails the parse ("out of memory
// while reading JSON") instead of being used unchecked.
#include <cstddef>
#include <string>

#include <rapidjson/document.h>

#include "platform/CCPlatformMacros.h"

NS_CC_BEGIN

namespace json {

// RapidJSON's base allocator for the engine's documents: counted blocks
// (LibraryMemory); a block the system refuses throws std::bad_alloc, which
// parse() stops (RapidJSON itself would use the null it gets). Code that
// adds to a parsed document may meet it as it meets any std::bad_alloc.
class CountedAllocator {
 public:
  static const bool kNeedFree = true;
  void* Malloc(size_t size);
  void* Realloc(void* block, size_t oldSize, size_t newSize);
  static void Free(void* block) noexcept;
};

using PoolAllocator = rapidjson::MemoryPoolAllocator<CountedAllocator>;
using Document = rapidjson::GenericDocument<rapidjson::UTF8<>, PoolAllocator, CountedAllocator>;
using Value = rapidjson::GenericValue<rapidjson::UTF8<>, PoolAllocator>;

// The deepest nesting of arrays and objects a document may have (the
// outermost array or object is level 1).
constexpr unsigned kMaxDepth = 512;

// Parses `length` bytes of text into `doc`. False when the text is not one
// JSON value, nests deeper than kMaxDepth or cannot be held: `doc` is then
// null and `reason` (when given) says where and why, as "JSON parse error at
// offset 512: nested deeper than 512 levels", "JSON parse error at offset 7:
// Missing a comma or ']' after an array element." or "out of memory while
// reading JSON".
bool parse(Document& doc, const char* text, size_t length, std::string* reason = nullptr);

inline bool parse(Document& doc, const std::string& text, std::string* reason = nullptr) {
  return parse(doc, text.data(), text.size(), reason);
}

// True when `length` bytes of JSON text nest no deeper than kMaxDepth arrays
// and objects. A cheap scan that builds and checks nothing else, for text a
// library other than parse() is about to read: it counts the brackets that
// stand outside strings.
bool withinDepth(const char* text, size_t length);

}  // namespace json

NS_CC_END
