// Node-name patterns (base/ccNamePattern.h) against the standard library's
// ECMAScript regular expressions on small texts, where the library is safe:
// the same patterns are valid, and the same names match; and the limits.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "base/ccNamePattern.h"

using cocos2d::NamePattern;

namespace {

// Invalid patterns such as "(a", "[z-a]" and "a{3,1}" are listed on purpose. No expected result is
// written down: the standard library decides which are valid.
const std::vector<std::string> kPatterns = {
    "a*", "a+b", "(ab)*c?", "a|b|cd", "x.y", "[a-c]+", "[^a-c]*", "\\d{2,3}", "\\w+\\s\\W", "^ab$", "a{2}", "a{2,}",
    "(?:ab|a)b", "\\bfoo\\b", "a\\Bb", "[\\d_]+", "[[:alpha:]]+", "[-a]", "[a-]", "a**", "a*?*", "a+{2}", "*a", "(a",
    "a)", "[z-a]", "a{3,1}", "a{", "a{,2}", "\\x41", "\\u0041", "\\0", "]", "}", "[]]", "a??", "a+?", "(a|)*",
    "(a*)*b", "\\q", ".*", "node_[0-9]+", "$a", "a^", "(|a)+", "[\\b]", "\\.", "a{0}b", "(a{1,2}){2}", "item.*",
    "[[:digit:][:upper:]]+", "[[:foo:]]", "[\\w-]", "a|", "|", "()", "(?x)", "\\",
};
// The NUL name is built with a count because the literal "\0" would convert to an empty string.
// "x\ny" checks that a dot doesn't match a newline, and "\b" is the backspace that "[\\b]" stands
// for.
const std::vector<std::string> kNames = {
    "", "a", "aa", "aaa", "ab", "b", "cd", "abab", "ababc", "x\ny", "xzy", "abc", "12", "123", "1234", "ab c!", "foo",
    "a_1", "ABC", "-", "]", "}", "A", std::string(1, '\0'), "a?", "node_12", "node_", ".", "aab", "\b", "item3", "1A",
};

TEST(NamePattern, AgreesWithTheStandardLibraryOnSmallTexts) {
  for (const std::string& pattern : kPatterns) {
    NamePattern ours(pattern);
    std::regex theirs;
    bool valid = true;
    try {
      theirs = std::regex(pattern);
    } catch (const std::regex_error&) {
      valid = false;
    }
    // Validity is settled first, since an invalid pattern leaves theirs without an expression to
    // compare. The names are then compared by regex_match, which needs the whole name to match,
    // not a part of it.
    ASSERT_EQ(ours.status() == NamePattern::Status::Ok, valid) << pattern;
    if (!valid) continue;
    for (const std::string& name : kNames)
      EXPECT_EQ(ours.matches(name), std::regex_match(name, theirs)) << "/" << pattern << "/ on \"" << name << "\"";
  }
}

TEST(NamePattern, LongTextsAndHostilePatterns) {
  const std::string as(200000, 'a');
  EXPECT_TRUE(NamePattern("a*").matches(as));
  // A run of n letters splits into a and aa in Fibonacci many ways, 8 for n = 5, and the missing c
  // would make a backtracking matcher try them all.
  EXPECT_FALSE(NamePattern("(a|aa)*c").matches(as));  // exponential for a backtracking matcher
  EXPECT_TRUE(NamePattern("(a*)*b").matches(as + "b"));
  EXPECT_TRUE(NamePattern("(.*a){20}").matches(as));

  struct Case {
    std::string pattern;
    NamePattern::Status status;
    const char* reason;
  };
  // The limits are tested from both sides: 256 characters pass, and 40 * 40 = 1600 repetitions fit
  // under 2048 while doubling them to 3200 doesn't. The count of 1000000000000 is too large for 32
  // bits, so it must not wrap into a small one.
  const Case cases[] = {
      {std::string(20000, '(') + std::string(20000, ')'), NamePattern::Status::Refused, "longer than 256 characters"},
      {std::string(256, 'a'), NamePattern::Status::Ok, ""},
      {"(a{40}){40}", NamePattern::Status::Ok, ""},
      {"((a{40}){40}){2}", NamePattern::Status::Refused, "its repetitions expand past 2048 steps"},
      {"a{1000000000000}", NamePattern::Status::Refused, "its repetitions expand past 2048 steps"},
      {"(a)\\1", NamePattern::Status::Refused, "back references are not supported"},
      {"a(?=b)", NamePattern::Status::Refused, "lookahead is not supported"},
      {"a(?!b)", NamePattern::Status::Refused, "lookahead is not supported"},
      {"(a", NamePattern::Status::Invalid, ""},
  };
  for (const Case& c : cases) {
    NamePattern pattern(c.pattern);
    // Only the first 40 characters are printed, because one pattern is 40000 characters long.
    EXPECT_EQ(pattern.status(), c.status) << c.pattern.substr(0, 40);
    EXPECT_EQ(pattern.reason(), c.reason) << c.pattern.substr(0, 40);
    if (c.status != NamePattern::Status::Ok) {
      // A pattern that isn't Ok can still be asked for a match, and the answer is false even for
      // the empty name.
      EXPECT_FALSE(pattern.matches(""));
    }
  }
}

}  // namespace
