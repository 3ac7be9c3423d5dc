#pragma once
// Regular expressions of the ECMAScript form, matched against a whole text
// of bytes (as node-name patterns are: `Node::enumerateChildren`), in time
// proportional to the text times the pattern and without recursion over the
// text: a long name or a pattern that backtracks badly cannot exhaust the
// stack or hang the caller.
//
// What is understood: literals and escapes (\t \n \v \f \r \0 \cX \xHH
// \uHHHH, any other escaped character as itself), `.` (any byte but \n and
// \r), classes `[...]` and `[^...]` with ranges, \d \D \w \W \s \S (also
// inside classes) and `[:alpha:]`-style names inside classes, anchors `^`
// `$` \b \B, groups `(...)` and `(?:...)`, alternation `|`, and the
// quantifiers `*` `+` `?` `{n}` `{n,}` `{n,m}` (greedy or lazy: the same
// for a whole-text match). Back references and lookahead are refused, and
// so is a pattern longer than kMaxLength characters or one whose
// repetitions expand past kMaxProgram steps.
#include <cstddef>
#include <memory>
#include <string>

namespace cocos2d {

class NamePattern {
 public:
  static constexpr size_t kMaxLength = 256;
  static constexpr size_t kMaxProgram = 2048;

  enum class Status {
    Ok,       // matches() answers
    Invalid,  // not a regular expression (unbalanced, nothing to repeat, ...)
    Refused,  // a regular expression past the limits above; reason() says which
  };

  explicit NamePattern(const std::string& pattern);
  ~NamePattern();
  NamePattern(NamePattern&&) noexcept;
  NamePattern& operator=(NamePattern&&) noexcept;

  Status status() const { return _status; }
  const std::string& reason() const { return _reason; }
  // Whether the whole of `text` matches (false unless the status is Ok).
  bool matches(const std::string& text) const;

 private:
  struct Program;
  Status _status = Status::Invalid;
  std::string _reason;
  std::unique_ptr<Program> _program;
};

}  // namespace cocos2d
