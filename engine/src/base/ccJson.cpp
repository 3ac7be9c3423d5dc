// Reading JSON documents with a bounded nesting depth (see base/ccJson.h).
#include "base/ccJson.h"

#include <rapidjson/encodedstream.h>
#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include <new>

#include "base/ccLibraryMemory.h"

NS_CC_BEGIN

namespace json {

void* CountedAllocator::Malloc(size_t size) {
  if (!size) return nullptr;
  void* block = LibraryMemory::allocate(size);
  if (!block) throw std::bad_alloc();
  return block;
}

void* CountedAllocator::Realloc(void* block, size_t, size_t newSize) {
  if (!newSize) {
    LibraryMemory::release(block);
    return nullptr;
  }
  void* grown = LibraryMemory::reallocate(block, newSize);
  if (!grown) throw std::bad_alloc();
  return grown;
}

void CountedAllocator::Free(void* block) noexcept { LibraryMemory::release(block); }

namespace {

// Hands the reader's events on to the document being built, counting the
// arrays and objects open; stops the reading at one too many.
class DepthLimitedBuilder {
 public:
  explicit DepthLimitedBuilder(Document& doc) : _doc(doc) {}

  bool Null() { return _doc.Null(); }
  bool Bool(bool b) { return _doc.Bool(b); }
  bool Int(int i) { return _doc.Int(i); }
  bool Uint(unsigned u) { return _doc.Uint(u); }
  bool Int64(int64_t i) { return _doc.Int64(i); }
  bool Uint64(uint64_t u) { return _doc.Uint64(u); }
  bool Double(double d) { return _doc.Double(d); }
  bool RawNumber(const char* s, rapidjson::SizeType n, bool copy) { return _doc.RawNumber(s, n, copy); }
  bool String(const char* s, rapidjson::SizeType n, bool copy) { return _doc.String(s, n, copy); }
  bool Key(const char* s, rapidjson::SizeType n, bool copy) { return _doc.Key(s, n, copy); }
  bool StartObject() { return open() && _doc.StartObject(); }
  bool EndObject(rapidjson::SizeType members) {
    --_depth;
    return _doc.EndObject(members);
  }
  bool StartArray() { return open() && _doc.StartArray(); }
  bool EndArray(rapidjson::SizeType elements) {
    --_depth;
    return _doc.EndArray(elements);
  }

  bool tooDeep() const { return _tooDeep; }

 private:
  bool open() {
    if (_depth == kMaxDepth) {
      _tooDeep = true;
      return false;
    }
    ++_depth;
    return true;
  }

  Document& _doc;
  unsigned _depth = 0;
  bool _tooDeep = false;
};

}  // namespace

bool parse(Document& doc, const char* text, size_t length, std::string* reason) {
  doc.SetNull();
  rapidjson::ParseResult result;
  bool tooDeep = false;
  // The iterative reader keeps its state on the heap, whatever the nesting,
  // in counted memory too.
  auto read = [&](Document& target) {
    DepthLimitedBuilder builder(target);
    rapidjson::MemoryStream bytes(text ? text : "", text ? length : 0);
    rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream> in(bytes);  // skips a BOM
    rapidjson::GenericReader<rapidjson::UTF8<>, rapidjson::UTF8<>, CountedAllocator> reader;
    result = reader.Parse<rapidjson::kParseIterativeFlag>(in, builder);
    tooDeep = builder.tooDeep();
    return !result.IsError();
  };
  try {
    doc.Populate(read);
  } catch (const std::bad_alloc&) {
    // What was built goes with the pool's chunks (the document is new to
    // this parse), so that the caller has room to say why.
    doc.SetNull();
    doc.GetAllocator().Clear();
    if (reason) *reason = "out of memory while reading JSON";
    return false;
  }
  if (!result.IsError()) return true;
  doc.SetNull();
  if (reason) {
    *reason = "JSON parse error at offset " + std::to_string(result.Offset()) + ": " +
              (tooDeep ? "nested deeper than " + std::to_string(kMaxDepth) + " levels"
                       : std::string(rapidjson::GetParseError_En(result.Code())));
  }
  return false;
}

bool withinDepth(const char* text, size_t length) {
  if (!text) return true;
  unsigned depth = 0;
  bool inString = false;
  for (size_t i = 0; i < length; ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') ++i;  // the escaped character cannot end the string
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > kMaxDepth) return false;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return true;
}

}  // namespace json

NS_CC_END
