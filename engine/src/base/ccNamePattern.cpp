// Name patterns: a parser that turns the pattern into a program of byte
// tests and jumps (Thompson's construction, jumps relative so that a
// repeated part is copied as it stands), and a matcher that runs every
// thread of the program side by side over the text, one byte at a time.
#include "base/ccNamePattern.h"

#include <bitset>
#include <cstdint>
#include <utility>
#include <vector>

namespace cocos2d {

namespace namepattern {

// Byte and Set consume one byte of the text; the others only steer a thread or test its position.
enum class Op : uint8_t { Byte, Set, Split, Jump, Begin, End, WordEdge, NotWordEdge, Match };

struct Inst {
  Op op;
  int x = 0;    // Jump, Split: a target, relative to this instruction
  int y = 0;    // Split: the other target
  int arg = 0;  // Byte: the byte; Set: the set's index
};

using Code = std::vector<Inst>;
using ByteSet = std::bitset<256>;

bool isWordByte(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Tests 0 to 127 only, so bytes from 128 up are in no such set, and flipping one (\D, \W, \S) puts
// them all in.
ByteSet byteSetOf(bool (*member)(int)) {
  ByteSet set;
  for (int c = 0; c < 128; ++c)
    if (member(c)) set.set(static_cast<size_t>(c));
  return set;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Recursive descent: alternation() calls sequence(), that term(), that atom(), which comes back to
// alternation() for a group. Each builds a piece of code that is entered at its first instruction
// and left by running past its last, so pieces join by plain appending. A method that returns
// false has set `_status`, and its callers only pass the false on.
class Parser {
 public:
  Parser(const std::string& pattern, std::vector<ByteSet>& sets) : _p(pattern), _sets(sets) {}

  NamePattern::Status parse(Code& out, std::string& reason) {
    // The bound on the length also bounds how deep nested groups can take the recursion.
    if (_p.size() > NamePattern::kMaxLength) {
      reason = "longer than " + std::to_string(NamePattern::kMaxLength) + " characters";
      return NamePattern::Status::Refused;
    }
    if (alternation(out) && _at != _p.size()) invalid();  // a ')' without its '('
    // A jump out of the last piece lands one past its end, which is this Match.
    if (_status == NamePattern::Status::Ok) out.push_back(Inst{Op::Match});
    reason = _reason;
    return _status;
  }

 private:
  // The first failure stays: a later one changes neither status nor reason. The false it returns
  // lets callers write `return invalid()`.
  bool invalid() {
    if (_status == NamePattern::Status::Ok) _status = NamePattern::Status::Invalid;
    return false;
  }
  bool refuse(const std::string& why) {
    if (_status == NamePattern::Status::Ok) {
      _status = NamePattern::Status::Refused;
      _reason = why;
    }
    return false;
  }
  bool atEnd() const { return _at >= _p.size(); }
  // Only valid when atEnd() is false.
  char peek() const { return _p[_at]; }

  static Inst jump(Op op, int x, int y = 0) {
    Inst in{op};
    in.x = x;
    in.y = y;
    return in;
  }
  static void append(Code& to, const Code& part) { to.insert(to.end(), part.begin(), part.end()); }
  int addSet(const ByteSet& set) {
    _sets.push_back(set);
    return static_cast<int>(_sets.size() - 1);
  }

  // a|b|...
  bool alternation(Code& out) {
    if (!sequence(out)) return false;
    while (!atEnd() && peek() == '|') {
      ++_at;
      Code other;
      if (!sequence(other)) return false;
      Code both;
      // For a|b this gives Split(1,3), a, Jump(2), b: the Split at 0 goes to 1 or 3, and the Jump
      // at 2 goes to 4, past both. For a|b|c the result so far becomes the left side of another
      // Split.
      both.push_back(jump(Op::Split, 1, static_cast<int>(out.size()) + 2));
      append(both, out);
      both.push_back(jump(Op::Jump, static_cast<int>(other.size()) + 1));
      append(both, other);
      out.swap(both);
      if (out.size() > NamePattern::kMaxProgram) return tooLarge();
    }
    return true;
  }

  // Stops in front of a '|' or ')' and leaves it to the caller. With nothing before it the code
  // stays empty and matches the empty text, as the right side of "a|" does.
  bool sequence(Code& out) {
    while (!atEnd() && peek() != '|' && peek() != ')') {
      Code part;
      if (!term(part)) return false;
      append(out, part);
      if (out.size() > NamePattern::kMaxProgram) return tooLarge();
    }
    return true;
  }

  bool tooLarge() { return refuse("its repetitions expand past " + std::to_string(NamePattern::kMaxProgram) + " steps"); }

  // An atom and its quantifiers (a repeated repetition repeats the whole).
  bool term(Code& out) {
    bool repeatable = true;
    if (!atom(out, repeatable)) return false;
    while (!atEnd()) {
      // The values as they stand are those of '?'.
      uint64_t min = 0, max = 1;
      bool unbounded = false;
      switch (peek()) {
        case '*':
        case '+':
          min = peek() == '+' ? 1 : 0;
          unbounded = true;
          ++_at;
          break;
        case '?':
          ++_at;
          break;
        case '{':
          if (!braces(min, max, unbounded)) return false;
          break;
        default:
          return true;
      }
      // Anchors and word edges take no quantifier, so "^*" is invalid.
      if (!repeatable) return invalid();
      if (!atEnd() && peek() == '?') ++_at;  // lazy: the same for a whole-text match
      if (!repeat(out, min, max, unbounded)) return false;
    }
    return true;
  }

  // {n}, {n,} or {n,m}; `_at` ends after the '}'.
  bool braces(uint64_t& min, uint64_t& max, bool& unbounded) {
    ++_at;
    auto number = [this](uint64_t& value) {
      size_t start = _at;
      value = 0;
      while (!atEnd() && peek() >= '0' && peek() <= '9') {
        value = value * 10 + static_cast<uint64_t>(peek() - '0');
        // The clamp also keeps the product above from wrapping, so a long run of digits cannot
        // come round to a small count.
        if (value > 1000000000ull) value = 1000000000ull;  // far past any program that is allowed
        ++_at;
      }
      return _at > start;
    };
    if (!number(min)) return invalid();
    max = min;
    if (!atEnd() && peek() == ',') {
      ++_at;
      // For {2,} number() finds no digit and leaves max at 0, which is why the comparison below is
      // skipped when there is no upper bound.
      if (!number(max)) unbounded = true;
    }
    if (atEnd() || peek() != '}') return invalid();
    ++_at;
    if (!unbounded && max < min) return invalid();
    return true;
  }

  // Replaces `part` by its repetition: `min` copies that must match, then a loop or the optional
  // copies. Copies share their sets, as a Set holds only an index. With {0} nothing is left, and
  // that matches the empty text.
  bool repeat(Code& part, uint64_t min, uint64_t max, bool unbounded) {
    uint64_t size = part.size();
    uint64_t copies = unbounded ? min + 1 : max;
    // Tested before any copying, so a huge count costs no memory. The 2 covers the Split and Jump
    // that may come with a copy.
    if (copies * (size + 2) > NamePattern::kMaxProgram) return tooLarge();
    Code out;
    for (uint64_t i = 0; i < min; ++i) append(out, part);
    int n = static_cast<int>(size);
    if (unbounded) {
      // For a{2,} the code is a, a, Split(1,3), a, Jump(-2): the Split at 2 enters the loop at 3
      // or leaves to 5, and the Jump at 4 returns to 2.
      out.push_back(jump(Op::Split, 1, n + 2));
      append(out, part);
      out.push_back(jump(Op::Jump, -(n + 1)));
    } else {
      for (uint64_t i = min; i < max; ++i) {
        // For a{1,3} the code is a, Split(1,2), a, Split(1,2), a. Declining a copy leads to the
        // next Split, which can decline in turn until the end.
        out.push_back(jump(Op::Split, 1, n + 1));
        append(out, part);
      }
    }
    part.swap(out);
    return true;
  }

  // Reads one unit of the pattern; the caller has checked that there is one. `repeatable` is only
  // ever cleared here.
  bool atom(Code& out, bool& repeatable) {
    char c = peek();
    ++_at;
    switch (c) {
      case '(': {
        // Groups capture nothing, so "(?:" is read just like "(". Other "(?" forms end the parse.
        if (!atEnd() && peek() == '?') {
          if (_at + 1 < _p.size() && (_p[_at + 1] == '=' || _p[_at + 1] == '!'))
            return refuse("lookahead is not supported");
          if (_at + 1 >= _p.size() || _p[_at + 1] != ':') return invalid();
          _at += 2;
        }
        if (!alternation(out)) return false;
        // alternation() succeeds only at the pattern's end or at a ')', so this tells an unclosed
        // group.
        if (atEnd() || peek() != ')') return invalid();
        ++_at;
        return true;
      }
      case '[': {
        ByteSet set;
        if (!bracket(set)) return false;
        out.push_back(Inst{Op::Set, 0, 0, addSet(set)});
        return true;
      }
      case '.': {
        ByteSet set;
        set.set();
        set.reset('\n');
        set.reset('\r');
        out.push_back(Inst{Op::Set, 0, 0, addSet(set)});
        return true;
      }
      case '^':
      case '$':
        repeatable = false;
        out.push_back(Inst{c == '^' ? Op::Begin : Op::End});
        return true;
      case '*':
      case '+':
      case '?':
      case '{':
        return invalid();  // nothing to repeat
      case '\\': {
        if (atEnd()) return invalid();
        char e = peek();
        if (e == 'b' || e == 'B') {
          ++_at;
          repeatable = false;
          out.push_back(Inst{e == 'b' ? Op::WordEdge : Op::NotWordEdge});
          return true;
        }
        ByteSet set;
        // Stays -1 when escape() fills the set instead, which is how the two results are told
        // apart.
        int byte = -1;
        if (!escape(false, set, byte)) return false;
        if (byte >= 0)
          out.push_back(Inst{Op::Byte, 0, 0, byte});
        else
          out.push_back(Inst{Op::Set, 0, 0, addSet(set)});
        return true;
      }
      default:
        // A ']' or '}' with nothing to close ends up here and stands for itself.
        out.push_back(Inst{Op::Byte, 0, 0, static_cast<unsigned char>(c)});
        return true;
    }
  }

  // After a '\': one byte (`byte` >= 0) or a class of them (`set`).
  bool escape(bool inClass, ByteSet& set, int& byte) {
    char e = peek();
    ++_at;
    switch (e) {
      case 'd':
      case 'D':
        set = byteSetOf([](int c) { return c >= '0' && c <= '9'; });
        if (e == 'D') set.flip();
        return true;
      case 'w':
      case 'W':
        set = byteSetOf([](int c) { return isWordByte(static_cast<unsigned char>(c)); });
        if (e == 'W') set.flip();
        return true;
      case 's':
      case 'S':
        set = byteSetOf([](int c) { return c == ' ' || (c >= '\t' && c <= '\r'); });
        if (e == 'S') set.flip();
        return true;
      case 't': byte = '\t'; return true;
      case 'n': byte = '\n'; return true;
      case 'v': byte = '\v'; return true;
      case 'f': byte = '\f'; return true;
      case 'r': byte = '\r'; return true;
      case 'b':  // only reached inside a class
        byte = '\b';
        return true;
      case '0':
        // A digit after \0 is rejected, not read as an octal number.
        if (!atEnd() && peek() >= '0' && peek() <= '9') return invalid();
        byte = 0;
        return true;
      case 'c': {
        if (atEnd()) return invalid();
        char letter = peek();
        if (!((letter >= 'a' && letter <= 'z') || (letter >= 'A' && letter <= 'Z'))) return invalid();
        ++_at;
        // Upper and lower case agree: 'J' is 74 and 'j' is 106, and both leave 10, the newline.
        byte = letter % 32;
        return true;
      }
      case 'x':
      case 'u': {
        int digits = e == 'x' ? 2 : 4, value = 0;
        for (int i = 0; i < digits; ++i) {
          if (atEnd() || hexValue(peek()) < 0) return invalid();
          // For \x41 the value goes from 4 to 4 * 16 + 1 = 65, an 'A'.
          value = value * 16 + hexValue(peek());
          ++_at;
        }
        byte = value & 0xFF;  // a code unit narrowed to the text's bytes
        return true;
      }
      default:
        if (e >= '1' && e <= '9') return inClass ? invalid() : refuse("back references are not supported");
        // Any other escaped byte stands for itself, as in "\." or "\\".
        byte = static_cast<unsigned char>(e);
        return true;
    }
  }

  // A class's name inside brackets ("[:alpha:]"), `_at` on the first ':'.
  bool namedClass(ByteSet& set) {
    size_t end = _p.find(":]", _at + 1);
    if (end == std::string::npos) return invalid();
    std::string name = _p.substr(_at + 1, end - _at - 1);
    // Goes past ":]" only: in "[[:alpha:]]" the last ']' is left for bracket() to close the class.
    _at = end + 2;
    static const std::pair<const char*, int (*)(int)> kNames[] = {
        {"alpha", [](int c) { return int((c | 32) >= 'a' && (c | 32) <= 'z'); }},
        {"digit", [](int c) { return int(c >= '0' && c <= '9'); }},
        {"alnum", [](int c) { return int(((c | 32) >= 'a' && (c | 32) <= 'z') || (c >= '0' && c <= '9')); }},
        {"space", [](int c) { return int(c == ' ' || (c >= '\t' && c <= '\r')); }},
        {"upper", [](int c) { return int(c >= 'A' && c <= 'Z'); }},
        {"lower", [](int c) { return int(c >= 'a' && c <= 'z'); }},
        {"xdigit", [](int c) { return int(hexValue(static_cast<char>(c)) >= 0); }},
        {"punct", [](int c) { return int(c > ' ' && c < 127 && (c == '_' || !isWordByte(static_cast<unsigned char>(c)))); }},
        {"blank", [](int c) { return int(c == ' ' || c == '\t'); }},
        {"cntrl", [](int c) { return int(c < 32 || c == 127); }},
        {"graph", [](int c) { return int(c > ' ' && c < 127); }},
        {"print", [](int c) { return int(c >= ' ' && c < 127); }},
        {"w", [](int c) { return int(isWordByte(static_cast<unsigned char>(c))); }},
    };
    // Names are compared exactly, and an unknown one makes the pattern invalid. Like byteSetOf(),
    // this leaves bytes from 128 up out.
    for (const auto& entry : kNames) {
      if (name != entry.first) continue;
      for (int c = 0; c < 128; ++c)
        if (entry.second(c)) set.set(static_cast<size_t>(c));
      return true;
    }
    return invalid();
  }

  // One member of a class: a byte (`byte` >= 0) or a class of them.
  bool classAtom(ByteSet& set, int& byte) {
    char c = peek();
    if (c == '\\') {
      ++_at;
      if (atEnd()) return invalid();
      return escape(true, set, byte);
    }
    // A '[' followed by anything else is an ordinary member. The "[." and "[=" forms are rejected.
    if (c == '[' && _at + 1 < _p.size() && (_p[_at + 1] == ':' || _p[_at + 1] == '.' || _p[_at + 1] == '=')) {
      if (_p[_at + 1] != ':') return invalid();
      ++_at;
      return namedClass(set);
    }
    ++_at;
    byte = static_cast<unsigned char>(c);
    return true;
  }

  // After a '[': the members up to the closing ']'.
  bool bracket(ByteSet& out) {
    bool negated = !atEnd() && peek() == '^';
    if (negated) ++_at;
    ByteSet set;
    while (true) {
      if (atEnd()) return invalid();
      // A ']' closes the class even in first place, so "[]" matches no byte and "[^]" matches
      // every one.
      if (peek() == ']') {
        ++_at;
        break;
      }
      ByteSet members;
      int low = -1;
      if (!classAtom(members, low)) return false;
      // A '-' makes a range only with a member after it: "[a-]" holds 'a' and '-'.
      if (!atEnd() && peek() == '-' && _at + 1 < _p.size() && _p[_at + 1] != ']') {
        ++_at;
        ByteSet upperSet;
        int high = -1;
        if (!classAtom(upperSet, high)) return false;
        // Both ends must be single bytes in rising order, so "[\d-z]" and "[z-a]" are invalid.
        if (low < 0 || high < 0 || low > high) return invalid();
        for (int c = low; c <= high; ++c) set.set(static_cast<size_t>(c));
        continue;
      }
      if (low >= 0)
        set.set(static_cast<size_t>(low));
      else
        set |= members;
    }
    out = negated ? ~set : set;
    return true;
  }

  // Held by reference, so the pattern and the sets must outlive the parser.
  const std::string& _p;
  std::vector<ByteSet>& _sets;
  size_t _at = 0;
  NamePattern::Status _status = NamePattern::Status::Ok;
  std::string _reason;
};

}  // namespace namepattern

// `code` refers to `sets` by index, so the two belong together.
struct NamePattern::Program {
  namepattern::Code code;
  std::vector<namepattern::ByteSet> sets;
};

NamePattern::NamePattern(const std::string& pattern) : _program(new Program()) {
  _status = namepattern::Parser(pattern, _program->sets).parse(_program->code, _reason);
  // Drops the half-built code of a failed parse; matches() looks at the status before it touches
  // the program.
  if (_status != Status::Ok) _program.reset();
}

// Defaulted here, where Program is a complete type, as deleting it requires.
NamePattern::~NamePattern() = default;
NamePattern::NamePattern(NamePattern&&) noexcept = default;
NamePattern& NamePattern::operator=(NamePattern&&) noexcept = default;

// The whole text has to match, not a part of it. A place waits at most once per byte, so the work
// grows with text length times program size, with no backtracking.
bool NamePattern::matches(const std::string& text) const {
  using namepattern::Inst;
  using namepattern::Op;
  if (_status != Status::Ok) return false;
  const namepattern::Code& code = _program->code;
  const auto& sets = _program->sets;
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  // Each list is the program places that wait for the next byte; a place is
  // taken once per list (`seen` holds the list's number), which also ends
  // loops of jumps that take no byte.
  std::vector<uint32_t> seen(code.size(), 0);
  uint32_t list = 0;
  std::vector<int> current, next, pending;
  bool matched = false;
  // Follows from `start` everything that takes no byte, at position `pos`, and puts the Byte and
  // Set places it reaches into `into`. `pending` is a stack of its own in place of recursion.
  // Skipping a place already seen loses nothing, since one list has one position and the tests
  // would come out the same.
  auto add = [&](std::vector<int>& into, int start, size_t pos) {
    pending.assign(1, start);
    while (!pending.empty()) {
      int pc = pending.back();
      pending.pop_back();
      if (seen[static_cast<size_t>(pc)] == list) continue;
      seen[static_cast<size_t>(pc)] = list;
      const Inst& in = code[static_cast<size_t>(pc)];
      auto atWordEdge = [&] {
        // Outside the text counts as no word byte: in "ab" there is an edge at 0 and at 2, none at
        // 1, and in an empty text none at all.
        return (pos > 0 && namepattern::isWordByte(bytes[pos - 1])) != (pos < n && namepattern::isWordByte(bytes[pos]));
      };
      switch (in.op) {
        case Op::Jump:
          pending.push_back(pc + in.x);
          break;
        case Op::Split:
          pending.push_back(pc + in.y);
          pending.push_back(pc + in.x);
          break;
        case Op::Begin:
          if (pos == 0) pending.push_back(pc + 1);
          break;
        case Op::End:
          if (pos == n) pending.push_back(pc + 1);
          break;
        case Op::WordEdge:
          if (atWordEdge()) pending.push_back(pc + 1);
          break;
        case Op::NotWordEdge:
          if (!atWordEdge()) pending.push_back(pc + 1);
          break;
        case Op::Match:
          // Reached too early, the thread just ends: pattern "a" on "ab" gets here at 1 while n is
          // 2.
          if (pos == n) matched = true;
          break;
        case Op::Byte:
        case Op::Set:
          into.push_back(pc);
          break;
      }
    }
  };
  // List numbers start at 1, because the 0 that fills `seen` has to mean not yet taken.
  ++list;
  add(current, 0, 0);
  // An empty text never enters the loop: the add() above has already settled it. With no thread
  // left the rest of the text cannot change the answer.
  for (size_t pos = 0; pos < n && !current.empty(); ++pos) {
    unsigned char c = bytes[pos];
    ++list;
    next.clear();
    for (int pc : current) {
      const Inst& in = code[static_cast<size_t>(pc)];
      // The lists hold only Byte and Set places, so whatever is not a Byte has a valid set index.
      bool takes = in.op == Op::Byte ? in.arg == c : sets[static_cast<size_t>(in.arg)][c];
      // `pc + 1` always exists, as the program ends in a Match.
      if (takes) add(next, pc + 1, pos + 1);
    }
    current.swap(next);
  }
  return matched;
}

}  // namespace cocos2d
