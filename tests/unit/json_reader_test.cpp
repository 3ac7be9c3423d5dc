// The shared JSON reader: nesting up to json::kMaxDepth is read, deeper is
// refused like malformed text (a null document and the reason), whatever
// the depth, without recursion on the native stack.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "base/ccJson.h"

using namespace cocos2d;

namespace {

// Levels of 3 give "[[[]]]": the innermost array is empty, so the depth equals the argument
// exactly.
std::string arrays(size_t levels) { return std::string(levels, '[') + std::string(levels, ']'); }

// Used for openings that stay unclosed; two copies of {"a": give {"a":{"a": and the caller appends
// the innermost value and the closing braces.
std::string repeated(const std::string& part, size_t times) {
  std::string text;
  for (size_t i = 0; i < times; ++i) text += part;
  return text;
}

TEST(JsonReaderTest, NestingUpToTheLimitIsReadDeeperIsRefused) {
  struct Case {
    std::string text;
    bool read;
    // Compared only for refused texts, so rows that are read leave it empty.
    std::string reason;
  };
  const std::string deepObjects = repeated("{\"a\":", json::kMaxDepth) + "1" + std::string(json::kMaxDepth, '}');
  // Offsets count bytes from 0 and point at the first bracket too deep. After 512 one-byte "["
  // that is offset 512; each {"a": takes five bytes, so the 513th "{" is at 512 * 5 = 2560.
  const Case cases[] = {
      {arrays(json::kMaxDepth), true, ""},
      {deepObjects, true, ""},
      {arrays(json::kMaxDepth + 1), false, "JSON parse error at offset 512: nested deeper than 512 levels"},
      {"[" + arrays(1000000) + "]", false, "JSON parse error at offset 512: nested deeper than 512 levels"},
      {repeated("{\"a\":", 1000000), false, "JSON parse error at offset 2560: nested deeper than 512 levels"},
      {"[1,]", false, "JSON parse error at offset 3: Invalid value."},
      {"", false, "JSON parse error at offset 0: The document is empty."},
      {"\xEF\xBB\xBF{\"a\": [1, 2.5, \"x\", null, true]}", true, ""},
  };
  for (const Case& c : cases) {
    cocos2d::json::Document doc;
    // Starts as an object, so a null document after a refusal must come from parse itself.
    doc.SetObject();
    std::string reason = "untouched";
    // The message shows 40 bytes at most, because some texts run to millions.
    EXPECT_EQ(json::parse(doc, c.text, &reason), c.read) << c.text.substr(0, 40);
    if (c.read) {
      EXPECT_EQ(reason, "untouched");
      EXPECT_FALSE(doc.IsNull());
    } else {
      EXPECT_EQ(reason, c.reason) << c.text.substr(0, 40);
      EXPECT_TRUE(doc.IsNull());
    }
  }
}

TEST(JsonReaderTest, TheDepthScanCountsBracketsOutsideStrings) {
  const std::string deepObjects = repeated("{\"a\":", json::kMaxDepth) + "1" + std::string(json::kMaxDepth, '}');
  // Some rows are not valid JSON, such as the one starting with "]]]]", because only the scan runs
  // here. Two full-depth arrays side by side pass since the depth falls back to 0 between them.
  const std::pair<std::string, bool> cases[] = {
      {arrays(json::kMaxDepth), true},
      {deepObjects, true},
      {arrays(json::kMaxDepth + 1), false},
      {"{" + deepObjects + "}", false},
      {"[" + arrays(1000000) + "]", false},
      // Brackets in strings, escaped quotes and closings past the opening count nothing.
      {"[\"" + arrays(1000) + "\"]", true},
      {"[\"\\\"" + std::string(1000, '[') + "\"]", true},
      {"]]]]" + arrays(json::kMaxDepth), true},
      {arrays(json::kMaxDepth) + arrays(json::kMaxDepth), true},
      {"", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(json::withinDepth(c.first.data(), c.first.size()), c.second) << c.first.substr(0, 40);
  }
}

TEST(JsonReaderTest, TheDocumentHoldsWhatWasRead) {
  cocos2d::json::Document doc;
  ASSERT_TRUE(json::parse(doc, "{\"a\": [1, 2.5, \"x\\u00e9\", null, true], \"b\": {}}"));
  ASSERT_TRUE(doc.IsObject());
  // Refers into the document, so it must not be used once doc is parsed again.
  const cocos2d::json::Value& a = doc["a"];
  ASSERT_TRUE(a.IsArray());
  ASSERT_EQ(a.Size(), 5u);
  EXPECT_EQ(a[0].GetInt(), 1);
  EXPECT_EQ(a[1].GetDouble(), 2.5);
  EXPECT_STREQ(a[2].GetString(), "x\xC3\xA9");
  EXPECT_TRUE(a[3].IsNull());
  EXPECT_TRUE(a[4].GetBool());
  EXPECT_TRUE(doc["b"].IsObject());
  // A document read again holds only the new value; a failed read leaves null.
  ASSERT_TRUE(json::parse(doc, "7"));
  EXPECT_EQ(doc.GetInt(), 7);
  // The document held 7 until here, so null shows that the old value was dropped.
  EXPECT_FALSE(json::parse(doc, "[1"));
  EXPECT_TRUE(doc.IsNull());
}

}  // namespace
