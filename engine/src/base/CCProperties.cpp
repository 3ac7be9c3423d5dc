/*
 * Turns a text of nested namespaces, properties and $variables into a tree of Properties and
 * answers typed lookups on it. Reader strips comments, builds the tree line by line, then indexes
 * the ids that others inherit from and resolves the inheritance, in that order, because resolving
 * adds copied namespaces that were never written. Entry lists are shared between a namespace and
 * its copies until unshare() splits them for a write. Inherited children stay in a shared snapshot
 * until materialize() clones them, so code that touches _namespaces has to materialize first. The
 * getters fetch text through find() and resolved() and parse it on each call.
 */
#include "base/CCProperties.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "math/CCMathBase.h"
#include "platform/CCCommon.h"
#include "platform/CCFileUtils.h"

NS_CC_BEGIN

namespace {

// The result points into the caller's characters, so it lives no longer than they do. Text of
// blanks alone gives an empty view. The casts to unsigned char are needed because isspace() is
// undefined for negative char values.
std::string_view trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

// Refuses the characters the format uses as separators, so that a name can't be confused with a
// header, a brace or an assignment.
bool isName(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (std::isspace(static_cast<unsigned char>(c)) || c == '{' || c == '}' || c == '=' || c == ':') return false;
  }
  return true;
}

// The blank-separated words of `s`: the first `max` into `out`; answers how
// many there are in all.
size_t splitWords(std::string_view s, std::string_view* out, size_t max) {
  size_t n = 0, i = 0;
  while (i < s.size()) {
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    size_t b = i;
    while (i < s.size() && !std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    if (i > b) {
      // Words past `max` are counted but not stored, which lets a caller ask for one or two words
      // and still notice that there are too many.
      if (n < max) out[n] = s.substr(b, i - b);
      ++n;
    }
  }
  return n;
}

// One finite number that fills the whole text (surrounding blanks allowed).
bool parseNumber(std::string_view text, float* out) {
  // strtof() needs a terminated string and a view has no terminator, hence the copy.
  std::string t(trim(text));
  // For an empty string strtof() would stop at the terminator at once and the test of *end below
  // would take it for a number.
  if (t.empty()) return false;
  char* end = nullptr;
  errno = 0;
  float v = std::strtof(t.c_str(), &end);
  // Trailing characters such as the "px" of "12px" leave *end non-zero. The finite test turns away
  // "inf", "nan" and values too large for a float.
  if (*end != '\0' || !std::isfinite(v)) return false;
  *out = v;
  return true;
}

// Exactly `count` comma-separated numbers; -1 when the text is not a list of
// numbers at all, else how many it holds.
int parseNumbers(const char* str, float* out, int count) {
  if (!str) return -1;
  std::string_view s(str);
  int n = 0;
  size_t start = 0;
  while (true) {
    size_t comma = s.find(',', start);
    float v;
    // An empty piece is not a number, so "1,,2" and "1,2," both give -1.
    if (!parseNumber(s.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start), &v)) {
      return -1;
    }
    // Numbers beyond `count` are still parsed and counted: "1,2,3" with a count of 2 stores 1 and
    // 2 and returns 3.
    if (n < count) out[n] = v;
    ++n;
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return n;
}

// On false `out` may be partly written, so callers have to look at the result before using the
// numbers.
bool parseFloats(const char* str, float* out, int count) {
  return parseNumbers(str, out, count) == count;
}

// Wants '#' and exactly two hex digits per component: 7 characters for three components, 9 for
// four. As with parseFloats(), `out` may be half filled on false.
bool parseHexColor(const char* str, float* out, int components) {
  if (!str || str[0] != '#' || std::strlen(str) != static_cast<size_t>(1 + 2 * components)) return false;
  for (int i = 0; i < components; ++i) {
    int value = 0;
    for (int k = 0; k < 2; ++k) {
      char c = str[1 + 2 * i + k];
      if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
      // For "#ff8000" the pairs give 15 * 16 + 15 = 255, 8 * 16 + 0 = 128 and 0, which become 1.0,
      // about 0.502 and 0.0.
      value = value * 16 + (std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::tolower(c) - 'a' + 10);
    }
    out[i] = value / 255.0f;
  }
  return true;
}

// Keeps the slash, so a relative path can be appended directly: "a/b.txt" gives "a/" and "b.txt"
// gives an empty string.
std::string directoryOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The block for a change: a fresh one when there is none, a copy of its own
// when others share it.
template <class Block>
Block& unshare(std::shared_ptr<Block>& block) {
  if (!block) {
    block = std::make_shared<Block>();
  } else if (block.use_count() > 1) {
    block = std::make_shared<Block>(*block);
  }
  return *block;
}

}  // namespace

// A list of name and value pairs in the order they were added, with a hash index beside it once it
// is long enough. Names are unique because set() overwrites. Entries are not removed, so the
// positions kept in the index stay right.
class Properties::Entries {
 public:
  const std::vector<Entry>& list() const { return _list; }
  size_t size() const { return _list.size(); }
  Entry& at(size_t i) { return _list[i]; }

  const Entry* find(std::string_view name) const {
    if (_slots.empty()) {
      for (const Entry& e : _list) {
        if (e.name == name) return &e;
      }
      return nullptr;
    }
    const uint32_t slot = _slots[slotOf(name)];
    return slot ? &_list[slot - 1] : nullptr;
  }

  // Replaces the value of `name`, or adds it at the end.
  void set(std::string_view name, std::string_view value) {
    // The const_cast only removes what the const find() added; the entry belongs to this object's
    // own list.
    if (Entry* e = const_cast<Entry*>(find(name))) {
      e->value.assign(value);
      return;
    }
    _list.push_back({std::string(name), std::string(value)});
    // The 16th entry builds the first index, with 64 slots. The 33rd makes 2 * 33 = 66 exceed 64,
    // and the rebuild then takes 256 slots, the first doubling that reaches 4 * 33 = 132.
    if (_slots.empty() ? _list.size() >= kIndexFrom : 2 * _list.size() > _slots.size()) {
      reindex();
    } else if (!_slots.empty()) {
      _slots[slotOf(name)] = static_cast<uint32_t>(_list.size());
    }
  }

 private:
  // Short lists are searched in order; longer ones get the index.
  static constexpr size_t kIndexFrom = 16;

  // Where `name` is in the index, else the free slot it would take.
  size_t slotOf(std::string_view name) const {
    // The slot count is a power of two, so the mask replaces a modulo. Probing goes on to the next
    // slot and wraps around; it ends because at least half of the slots are free.
    const size_t mask = _slots.size() - 1;
    size_t i = std::hash<std::string_view>()(name) & mask;
    while (_slots[i] && _list[_slots[i] - 1].name != name) i = (i + 1) & mask;
    return i;
  }

  // At most a quarter full after a rebuild, at most half before the next.
  void reindex() {
    size_t size = 64;
    while (size < 4 * _list.size()) size *= 2;
    _slots.assign(size, 0);
    for (size_t i = 0; i < _list.size(); ++i) _slots[slotOf(_list[i].name)] = static_cast<uint32_t>(i + 1);
  }

  std::vector<Entry> _list;
  std::vector<uint32_t> _slots;  // 1 + the index in _list, 0 when free
};

// Lets many namespaces that inherit from one base share a single frozen copy of its children. The
// copy is keyed by the base's address and not refreshed, so the base must be fully resolved before
// the first call. It is independent of the base, which may later change or be destroyed while
// heirs still hold the snapshot.
struct Properties::Snapshots {
  // The snapshot of `base`'s children, made on first use.
  std::shared_ptr<const Properties> of(const Properties& base) {
    std::shared_ptr<const Properties>& snapshot = _made[&base];
    if (!snapshot) {
      auto holder = std::make_shared<Properties>();
      holder->_namespaces.reserve(base._namespaces.size());
      // The clones share their entry lists with the originals, so a snapshot costs nodes rather
      // than strings.
      for (const auto& child : base._namespaces) holder->adopt(std::unique_ptr<Properties>(child->clone()));
      snapshot = std::move(holder);
    }
    return snapshot;
  }

 private:
  std::unordered_map<const Properties*, std::shared_ptr<const Properties>> _made;
};

// Reads the text line by line into a tree; the first problem is logged and
// ends the reading.
class Properties::Reader {
 public:
  // _text may view the caller's string or this object's own _stripped, so the text must outlive
  // the Reader and the Reader must not be copied or moved.
  Reader(const std::string& text, const std::string& origin)
      : _origin(std::make_shared<const std::string>(origin)) {
    stripComments(text);
  }

  // `open` is the stack of namespaces being filled, with the unnamed top at the bottom. _openedAt
  // runs parallel to it without an entry for the top. Returning early frees what was built, since
  // `top` owns it all.
  std::unique_ptr<Properties> read() {
    auto top = std::make_unique<Properties>();
    top->_origin = _origin;
    std::vector<Properties*> open{top.get()};
    std::string_view pendingHeader;
    size_t pendingLine = 0;
    size_t pos = 0;
    for (size_t number = 1; pos <= _text.size(); ++number) {
      const std::string_view line = nextLine(pos);
      if (line.empty()) continue;
      _line = number;
      // The previous non-blank line was a header without a brace, and nextLineOpens() has already
      // seen that this one starts with '{'.
      if (!pendingHeader.empty()) {
        // While the namespace is opened, _line holds the header's line, so that errors and
        // _openedAt name the header and not the brace.
        std::swap(_line, pendingLine);
        if (!openNamespace(pendingHeader, open)) return nullptr;
        std::swap(_line, pendingLine);
        pendingHeader = {};
        if (!trim(line.substr(1)).empty()) return fail("text after '{'", _line);
        continue;
      }
      if (line == "}") {
        if (open.size() == 1) return fail("unexpected '}'", _line);
        // All descendants have been numbered by now, so _opened is one past the last. A namespace
        // numbered 4 with two descendants gets first 4 and end 7.
        if (open.back()->_inherits) _inheriting[open.back()->_inherits - 1].end = _opened;
        open.pop_back();
        _openedAt.pop_back();
        continue;
      }
      size_t eq = line.find('=');
      // An '=' before the first '{' makes the line a property: "a = {" sets a to "{", while "a {"
      // opens a namespace.
      if (line.back() == '{' && (eq == std::string_view::npos || eq > line.find('{'))) {
        if (!openNamespace(trim(line.substr(0, line.size() - 1)), open)) return nullptr;
        continue;
      }
      if (eq != std::string_view::npos) {
        std::string_view name = trim(line.substr(0, eq));
        if (!isName(name)) return fail("bad property name '" + logName(std::string(name)) + "'", _line);
        if (!addValue(open.back(), name, trim(line.substr(eq + 1)))) return nullptr;
        continue;
      }
      if (nextLineOpens(pos)) {
        pendingHeader = line;
        pendingLine = _line;
        continue;
      }
      std::string_view name;
      // The form without '=': "size 10 20" sets size to "10 20". A single word has no value and is
      // refused.
      if (splitWords(line, &name, 1) < 2 || !isName(name)) {
        return fail("'" + logName(std::string(line)) + "' is neither a property nor a namespace", _line);
      }
      // The first word starts the (trimmed) line.
      if (!addValue(open.back(), name, trim(line.substr(name.size())))) return nullptr;
    }
    if (open.size() != 1) {
      return fail("missing '}' of namespace '" + logName(open.back()->getNamespace()) + "'", _openedAt.back());
    }
    if (_blockCommentLine) return fail("unterminated comment", _blockCommentLine);
    // Has to run before any inheritance is resolved: the numbering counts the tree as written and
    // must agree with the first and end values noted while reading.
    indexIds(top.get());
    if (!resolveInheritance(top.get())) return nullptr;
    // A file of one namespace is that namespace.
    if (!top->_properties && !top->_variables && top->_namespaces.size() == 1) {
      std::unique_ptr<Properties> only = std::move(top->_namespaces.front());
      // The old top is destroyed on return, so the parent pointer to it has to go.
      only->_parent = nullptr;
      return only;
    }
    return top;
  }

 private:
  // A namespace written with ": parent": where it stands among the namespaces
  // in written order (depth first), and one past its last descendant.
  struct Inheriting {
    std::string_view parentId;
    uint32_t first = 0;
    uint32_t end = 0;
  };

  // The text without comments and carriage returns; every line break stays,
  // so lines keep their numbers. A text with neither is read where it is.
  void stripComments(const std::string& text) {
    if (text.find_first_of("/\r") == std::string::npos) {
      _text = text;
      return;
    }
    _stripped.reserve(text.size());
    size_t lineNo = 1;
    bool inBlock = false;
    for (size_t i = 0; i < text.size(); ++i) {
      const char c = text[i];
      const char next = i + 1 < text.size() ? text[i + 1] : '\0';
      if (inBlock) {
        // Block comments do not nest; the first closing mark ends the comment whatever was opened
        // inside it.
        if (c == '*' && next == '/') {
          inBlock = false;
          _blockCommentLine = 0;
          ++i;
        } else if (c == '\n') {
          _stripped += '\n';
          ++lineNo;
        }
      } else if (c == '/' && next == '/') {
        while (i + 1 < text.size() && text[i + 1] != '\n') ++i;
      } else if (c == '/' && next == '*') {
        inBlock = true;
        // Stays set when the text ends inside the comment, and read() reports it from there.
        _blockCommentLine = lineNo;
        ++i;
      } else if (c != '\r') {
        _stripped += c;
        if (c == '\n') ++lineNo;
      }
    }
    _text = _stripped;
  }

  // The trimmed line at `pos`; `pos` moves to the start of the next one (past
  // the end after the last).
  std::string_view nextLine(size_t& pos) const {
    size_t end = _text.find('\n', pos);
    if (end == std::string_view::npos) end = _text.size();
    std::string_view line = trim(_text.substr(pos, end - pos));
    pos = end + 1;
    return line;
  }

  // Looks ahead past blank lines on its own copy of `pos`, so the reader's position does not move.
  bool nextLineOpens(size_t pos) const {
    while (pos <= _text.size()) {
      std::string_view line = nextLine(pos);
      if (!line.empty()) return line[0] == '{';
    }
    return false;
  }

  // Splits a header of the form "name id : parent", where the id and the parent are optional, and
  // pushes the new namespace onto `open`. False means the problem has been logged.
  bool openNamespace(std::string_view header, std::vector<Properties*>& open) {
    std::string_view left = header, parentId;
    size_t colon = header.find(':');
    if (colon != std::string_view::npos) {
      left = trim(header.substr(0, colon));
      // Exactly one word must follow the colon; "a : " and "a : b c" are both refused.
      if (splitWords(header.substr(colon + 1), &parentId, 1) != 1) {
        return fail("bad parent in namespace '" + logName(std::string(header)) + "'", _line) != nullptr;
      }
    }
    std::string_view w[2];
    const size_t n = splitWords(left, w, 2);
    if (n == 0 || n > 2 || !isName(w[0]) || (n == 2 && !isName(w[1]))) {
      return fail("bad namespace '" + logName(std::string(header)) + "'", _line) != nullptr;
    }
    // `open` counts the top as well, so 100 nested namespaces pass and the 101st is refused.
    // Cloning, counting and destroying the tree recurse once per level.
    if (open.size() > kMaxDepth) return fail("namespaces nested deeper than " + std::to_string(kMaxDepth), _line) != nullptr;
    if (_opened == UINT32_MAX) return fail("too many namespaces", _line) != nullptr;
    auto child = std::make_unique<Properties>();
    child->_namespace.assign(w[0]);
    child->_id.assign(w[1]);
    child->_origin = _origin;
    if (!parentId.empty()) {
      // Records the number this namespace is about to get, so it has to come before _opened is
      // raised. `end` is filled in at the closing brace.
      _inheriting.push_back({parentId, _opened, 0});
      // One more than the index in _inheriting, which leaves 0 to mean that there is no parent.
      child->_inherits = static_cast<uint32_t>(_inheriting.size());
    }
    ++_opened;
    Properties* raw = child.get();
    open.back()->adopt(std::move(child));
    open.push_back(raw);
    _openedAt.push_back(_line);
    return true;
  }

  // "$name" goes to the variables without the dollar sign, all else to the properties. A name
  // written twice keeps its first place and takes the last value.
  bool addValue(Properties* into, std::string_view name, std::string_view value) {
    if (name[0] == '$') {
      if (name.size() == 1) return fail("variable without a name", _line) != nullptr;
      unshare(into->_variables).set(name.substr(1), value);
    } else {
      unshare(into->_properties).set(name, value);
    }
    return true;
  }

  // Depth first, in file order; a namespace is resolved before it is copied.
  bool resolveInheritance(Properties* ns) {
    if (ns->_inherits) {
      const Inheriting& self = _inheriting[ns->_inherits - 1];
      // Reached when the bases lead back to `ns`, as with a : b and b : a. It also catches a base
      // that encloses `ns`, since resolving that base walks into its children and meets `ns`
      // again.
      if (std::find(_resolving.begin(), _resolving.end(), ns) != _resolving.end()) {
        return fail("namespace '" + logName(ns->_id) + "' inherits from itself", 0) != nullptr;
      }
      Properties* base = findById(self);
      if (!base) return fail("no namespace '" + logName(std::string(self.parentId)) + "' to inherit from", 0) != nullptr;
      // Limits the recursion when heirs are written before their bases; the length test below
      // covers the opposite order.
      if (_resolving.size() >= kMaxDepth) return tooDeep();
      _resolving.push_back(ns);
      bool ok = resolveInheritance(base);
      _resolving.pop_back();
      if (!ok) return false;
      // The chain's length, whichever order its namespaces are written in (a
      // base written first was resolved before, without the stack above).
      auto baseLength = _chainLength.find(base);
      // With b : a and c : b, a has no entry and counts as 0, b gets 1 and c gets 2.
      const uint32_t length = (baseLength == _chainLength.end() ? 0 : baseLength->second) + 1;
      if (length > kMaxDepth) return tooDeep();
      _chainLength.emplace(ns, length);
      // Copies can multiply (a namespace of copies copied again): the whole
      // file gets a budget of copied entries.
      size_t cost = entries(*base);
      if (cost > _copyBudget) return fail("inheritance makes the tree too large", 0) != nullptr;
      _copyBudget -= cost;
      ns->inheritFrom(*base, _snapshots);
      // Marks the namespace as done, so that a later visit, as the base of another one, does not
      // inherit again.
      ns->_inherits = 0;
    }
    // Runs for a base too, so its whole subtree is resolved before anything is copied from it.
    // Cloned children pass through, as clone() does not carry _inherits over.
    for (auto& child : ns->_namespaces) {
      if (!resolveInheritance(child.get())) return false;
    }
    return true;
  }

  bool tooDeep() { return fail("inheritance deeper than " + std::to_string(kMaxDepth), 0) != nullptr; }

  // A namespace counts 1 plus its properties and variables, so one with 3 properties and 1
  // variable costs 5, plus its descendants.
  static size_t entries(const Properties& ns) {
    size_t n = (ns._properties ? ns._properties->size() : 0) + (ns._variables ? ns._variables->size() : 0) + 1;
    for (const auto& child : ns._namespaces) n += entries(*child);
    // Children still waiting in a snapshot count as if copied, because materialize() may clone
    // them later.
    if (ns._inherited) {
      for (const auto& child : ns._inherited->_namespaces) n += entries(*child);
    }
    return n;
  }

  // Lists, in written order, the namespaces whose id some namespace inherits
  // from, so that finding one takes no walk of the tree.
  void indexIds(Properties* top) {
    // Registers the wanted ids first, so the walk below keeps only namespaces that something
    // inherits from.
    for (const Inheriting& i : _inheriting) _byId.try_emplace(i.parentId);
    if (_byId.empty()) return;
    // Written order is depth first; the top (not written) comes before all.
    std::vector<std::pair<Properties*, size_t>> open{{top, 0}};
    uint32_t count = 0;
    while (!open.empty()) {
      // Both values are copied out because emplace_back() below may move the stack's storage.
      Properties* ns = open.back().first;
      const size_t next = open.back().second;
      if (next < ns->_namespaces.size()) {
        ++open.back().second;
        Properties* child = ns->_namespaces[next].get();
        if (!child->_id.empty()) {
          auto found = _byId.find(child->_id);
          if (found != _byId.end()) found->second.emplace_back(count, child);
        }
        ++count;
        open.emplace_back(child, 0);
      } else {
        open.pop_back();
      }
    }
  }

  // The first namespace written with the parent id that is neither the
  // inheriting one nor inside it.
  Properties* findById(const Inheriting& self) const {
    auto found = _byId.find(self.parentId);
    if (found == _byId.end() || found->second.empty()) return nullptr;
    const std::vector<std::pair<uint32_t, Properties*>>& all = found->second;
    // Candidates are sorted by number. For a namespace with first 2 and end 5 and candidates 2, 4
    // and 7, the front lies inside, so the search goes on to 7; a front of 1 would be taken at
    // once.
    if (all.front().first < self.first || all.front().first >= self.end) return all.front().second;
    // The ones numbered within the inheriting namespace come together: skip past them.
    auto after = std::lower_bound(all.begin(), all.end(), self.end,
                                  [](const std::pair<uint32_t, Properties*>& a, uint32_t end) { return a.first < end; });
    return after == all.end() ? nullptr : after->second;
  }

  std::unique_ptr<Properties> fail(const std::string& what, size_t line) {
    if (line) {
      log("Properties: %s in '%s' line %zu", what.c_str(), logName(*_origin).c_str(), line);
    } else {
      log("Properties: %s in '%s'", what.c_str(), logName(*_origin).c_str());
    }
    return nullptr;
  }

  std::shared_ptr<const std::string> _origin;
  std::string _stripped;
  std::string_view _text;  // the text read: the caller's, or _stripped
  static constexpr size_t kMaxDepth = 100;
  // Charged by resolveInheritance() for each base, even where the entry lists end up shared.
  size_t _copyBudget = 1u << 20;
  size_t _blockCommentLine = 0;  // where an unterminated block comment starts
  std::vector<size_t> _openedAt;  // the line of each open namespace
  std::vector<Properties*> _resolving;
  // Per namespace that inherits: the links of its chain of bases.
  std::unordered_map<const Properties*, uint32_t> _chainLength;
  size_t _line = 0;
  std::vector<Inheriting> _inheriting;
  // Per id inherited from: the namespaces written with it, by written order.
  std::unordered_map<std::string_view, std::vector<std::pair<uint32_t, Properties*>>> _byId;
  uint32_t _opened = 0;  // namespaces read
  Snapshots _snapshots;
};

namespace {
// Counts every Properties object alive, including the clones and holders inside snapshots.
size_t g_liveCount = 0;
}

Properties::Properties() { ++g_liveCount; }
Properties::~Properties() { --g_liveCount; }
size_t Properties::getLiveCount() { return g_liveCount; }

// The caller owns the returned tree. Null means the text had a problem, which has been logged.
Properties* Properties::createFromText(const std::string& text, const std::string& origin) {
  return Reader(text, origin).read().release();
}

// Loads a file and, for a url with '#', cuts one namespace out of its tree. The caller owns the
// result, which has no parent; null is returned after logging if the file, its text or the
// namespace fails.
Properties* Properties::createNonRefCounted(const std::string& url) {
  size_t hash = url.find('#');
  std::string path = url.substr(0, hash);
  FileUtils* files = FileUtils::getInstance();
  if (path.empty() || !files->isFileExist(path)) {
    log("Properties: cannot read '%s'", logName(path).c_str());
    return nullptr;
  }
  std::unique_ptr<Properties> top(createFromText(files->getStringFromFile(path), path));
  if (!top || hash == std::string::npos) return top.release();
  // "#a/b": the namespace with id a (the tree itself or one of its children),
  // then its child b; the rest of the tree goes.
  std::string fragment = url.substr(hash + 1);
  Properties* at = top.get();
  size_t start = 0;
  for (bool first = true; at; first = false) {
    size_t slash = fragment.find('/', start);
    std::string id = fragment.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    // An empty step finds nothing, so "#", "#a/" and "#a//b" all end in the error below.
    if (id.empty()) {
      at = nullptr;
    } else if (!first || at->_id != id) {
      at = at->getNamespace(id.c_str(), false, false);
    }
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  if (!at) {
    log("Properties: no namespace '%s' in '%s'", logName(fragment).c_str(), logName(path).c_str());
    return nullptr;
  }
  if (at == top.get()) return top.release();
  Properties* holder = at->_parent;
  for (auto& child : holder->_namespaces) {
    if (child.get() == at) {
      // Takes `at` out of its owner's hands without deleting it. The emptied pointer is erased
      // next, and the rest of the tree dies with `top` on return.
      child.release();
      break;
    }
  }
  holder->_namespaces.erase(std::remove(holder->_namespaces.begin(), holder->_namespaces.end(), nullptr),
                            holder->_namespaces.end());
  // The old parent is about to be destroyed. From here on variable lookups stop at this namespace.
  at->_parent = nullptr;
  return at;
}

// Pending inherited children are copied in first, so that the new child comes after them.
void Properties::adopt(std::unique_ptr<Properties> child) {
  materialize();
  child->_parent = this;
  _namespaces.push_back(std::move(child));
}

// Replaces the shared snapshot by clones of its children, placed before the namespace's own. It is
// const because reading triggers it, yet it changes _namespaces. The clones keep their own pending
// snapshots, so only one level is copied at a time.
void Properties::materialize() const {
  if (!_inherited) return;
  // Holds the snapshot alive while it is cloned, since this may be its last owner.
  const std::shared_ptr<const Properties> from = std::move(_inherited);
  _inherited.reset();
  std::vector<std::unique_ptr<Properties>> children;
  children.reserve(from->_namespaces.size() + _namespaces.size());
  for (const auto& inherited : from->_namespaces) {
    children.emplace_back(inherited->clone());
    children.back()->_parent = const_cast<Properties*>(this);
  }
  for (auto& c : _namespaces) children.push_back(std::move(c));
  _namespaces = std::move(children);
}

// Fills in from `base` what this namespace lacks; its own values win. The base must already be
// resolved.
void Properties::inheritFrom(const Properties& base, Snapshots& snapshots) {
  // The base's properties in its order, this one's values over them, this
  // one's new names after them. Nothing of its own: the base's list is shared.
  if (base._properties) {
    if (!_properties) {
      _properties = base._properties;
    } else {
      // With a=1, b=2 in the base and b=3, c=4 here, the result is a=1, b=3, c=4.
      auto merged = std::make_shared<Entries>(*base._properties);
      for (const Entry& own : _properties->list()) merged->set(own.name, own.value);
      _properties = std::move(merged);
    }
  }
  // The base's variables that neither this namespace nor an enclosing one
  // defines.
  if (base._variables) {
    // One hidden variable is enough to rule out sharing the base's list, since the shared list
    // would then override an enclosing definition. In that case the variables are added one by
    // one.
    bool shadowed = false;
    for (const Entry& v : base._variables->list()) {
      if (getVariable(v.name.c_str())) shadowed = true;
    }
    if (!_variables && !shadowed) {
      _variables = base._variables;
    } else {
      for (const Entry& v : base._variables->list()) {
        if (!getVariable(v.name.c_str())) unshare(_variables).set(v.name, v.value);
      }
    }
  }
  if (_namespaces.empty() && !_inherited) {
    // Nothing of its own: the base's children, copied when first asked for.
    if (base._namespaces.empty()) {
      _inherited = base._inherited;
    } else {
      _inherited = snapshots.of(base);
    }
  } else if (base._inherited || !base._namespaces.empty()) {
    // The loop below reads the base's children directly, so they have to be real ones and not a
    // pending snapshot.
    base.materialize();
    std::vector<std::unique_ptr<Properties>> children;
    children.reserve(base._namespaces.size() + _namespaces.size());
    // Own namespaces by name and id (the last written of each).
    std::unordered_map<std::string, Properties*> ownByKey;
    // The zero character keeps name "ab" with id "c" apart from name "a" with id "bc".
    for (auto& c : _namespaces) ownByKey[c->_namespace + '\0' + c->_id] = c.get();
    for (const auto& inherited : base._namespaces) {
      auto found = ownByKey.find(inherited->_namespace + '\0' + inherited->_id);
      if (found != ownByKey.end()) {
        // A matching own child is merged and keeps its place among the own ones. With base
        // children x, y and own children y, z the order becomes x, y, z.
        found->second->inheritFrom(*inherited, snapshots);
      } else {
        children.emplace_back(inherited->clone());
        children.back()->_parent = this;
      }
    }
    for (auto& c : _namespaces) children.push_back(std::move(c));
    _namespaces = std::move(children);
  }
  // The lists may have changed under the iteration positions, so both start over.
  rewind();
}

// The copy has no parent until the caller sets one. Entry lists are shared with the original, and
// whichever side writes first gets its own through unshare().
Properties* Properties::clone() const {
  auto* copy = new Properties();
  copy->_namespace = _namespace;
  copy->_id = _id;
  copy->_origin = _origin;
  copy->_properties = _properties;
  copy->_variables = _variables;
  copy->_namespaces.reserve(_namespaces.size());
  for (const auto& child : _namespaces) copy->adopt(std::unique_ptr<Properties>(child->clone()));
  copy->_inherited = _inherited;  // after the children: adopting would copy them
  return copy;
}

// After a call _nextProperty is one past the index of the property returned, which is how
// current() finds it. After the last property it becomes count + 1, so nothing is current and
// further calls return null until rewind().
const char* Properties::getNextProperty() {
  const size_t count = _properties ? _properties->size() : 0;
  if (_nextProperty < count) return _properties->list()[_nextProperty++].name.c_str();
  _nextProperty = static_cast<uint32_t>(count + 1);
  return nullptr;
}

Properties* Properties::getNextNamespace() {
  materialize();
  if (_nextNamespace < _namespaces.size()) return _namespaces[_nextNamespace++].get();
  _nextNamespace = static_cast<uint32_t>(_namespaces.size() + 1);
  return nullptr;
}

void Properties::rewind() {
  _nextProperty = 0;
  _nextNamespace = 0;
}

// Looks at all direct children before going deeper, then searches each child's subtree in turn.
// With `recurse` the search also turns pending inherited children into real ones along its way.
Properties* Properties::getNamespace(const char* id, bool searchNames, bool recurse) const {
  if (!id) return nullptr;
  materialize();
  for (const auto& child : _namespaces) {
    if (child->_id == id || (searchNames && child->_namespace == id)) return child.get();
  }
  if (recurse) {
    for (const auto& child : _namespaces) {
      if (Properties* found = child->getNamespace(id, searchNames, true)) return found;
    }
  }
  return nullptr;
}

const char* Properties::getNamespace() const { return _namespace.c_str(); }
const char* Properties::getId() const { return _id.c_str(); }

// A null name means the property last returned by getNextProperty(); the getters built on this
// take null in the same way.
const Properties::Entry* Properties::find(const char* name) const {
  if (!name) return current();
  return _properties ? _properties->find(name) : nullptr;
}

const Properties::Entry* Properties::current() const {
  const size_t count = _properties ? _properties->size() : 0;
  return (_nextProperty > 0 && _nextProperty <= count) ? &_properties->list()[_nextProperty - 1] : nullptr;
}

const std::string& Properties::origin() const {
  static const std::string none;
  return _origin ? *_origin : none;
}

// Replaces a value that is a variable reference as a whole: "${x}" gives the value of x, "a${x}"
// stays as it is. An unknown variable gives the reference text itself, and a variable's value is
// not resolved again.
const char* Properties::resolved(const Entry& e) const {
  const std::string& v = e.value;
  if (v.size() > 3 && v.compare(0, 2, "${") == 0 && v.back() == '}') {
    return getVariable(v.substr(2, v.size() - 3).c_str(), v.c_str());
  }
  return v.c_str();
}

bool Properties::exists(const char* name) const { return name && find(name) != nullptr; }

// Judged by the text alone: "1, 2, 3" is VECTOR3, while five numbers, or a list with one bad
// piece, is STRING. A missing property is NONE.
Properties::Type Properties::getType(const char* name) const {
  const Entry* e = find(name);
  if (!e) return NONE;
  float scratch[16];
  switch (parseNumbers(resolved(*e), scratch, 16)) {
    case 1: return NUMBER;
    case 2: return VECTOR2;
    case 3: return VECTOR3;
    case 4: return VECTOR4;
    case 16: return MATRIX;
    default: return STRING;
  }
}

// The pointer leads into the stored strings or is the default. Setting a property or variable
// later may invalidate it, so copy the text if it has to last.
const char* Properties::getString(const char* name, const char* defaultValue) const {
  const Entry* e = find(name);
  return e ? resolved(*e) : defaultValue;
}

bool Properties::setString(const char* name, const char* value) {
  if (!value) return false;
  if (!name) {
    if (!current()) return false;
    // Only the value changes. If the list was shared, unshare() copies it in the same order, so
    // the position still fits.
    unshare(_properties).at(_nextProperty - 1).value = value;
    return true;
  }
  unshare(_properties).set(name, value);
  return true;
}

// Only the exact words count; "True" or "1" gives the default.
bool Properties::getBool(const char* name, bool defaultValue) const {
  const char* v = getString(name);
  if (!v) return defaultValue;
  if (std::strcmp(v, "true") == 0) return true;
  if (std::strcmp(v, "false") == 0) return false;
  return defaultValue;
}

long Properties::getLong(const char* name) const {
  const char* v = getString(name);
  if (!v) return 0;
  std::string t(trim(v));
  char* end = nullptr;
  errno = 0;
  long n = std::strtol(t.c_str(), &end, 10);
  // The empty test is needed because strtol() would leave *end at the terminator. ERANGE marks
  // numbers that do not fit a long.
  if (t.empty() || *end != '\0' || errno == ERANGE) {
    log("Properties: '%s' is not an integer", logName(v).c_str());
    return 0;
  }
  return n;
}

// Where long has 64 bits, 3000000000 passes getLong() and is turned into 0 here, with a log entry.
int Properties::getInt(const char* name) const {
  long n = getLong(name);
  if (n < INT32_MIN || n > INT32_MAX) {
    log("Properties: '%ld' is out of the int range", n);
    return 0;
  }
  return static_cast<int>(n);
}

float Properties::getFloat(const char* name) const {
  const char* v = getString(name);
  if (!v) return 0;
  float f = 0;
  if (!parseNumber(v, &f)) {
    log("Properties: '%s' is not a number", logName(v).c_str());
    return 0;
  }
  return f;
}

// A failed read leaves the identity in `out`. `out` may be null to test the value only.
bool Properties::getMat4(const char* name, Mat4* out) const {
  float m[16];
  bool ok = parseFloats(getString(name), m, 16);
  if (out) {
    if (ok) {
      out->set(m);
    } else {
      out->setIdentity();
    }
  }
  return ok;
}

bool Properties::getVec2(const char* name, Vec2* out) const { return parseVec2(getString(name), out); }
bool Properties::getVec3(const char* name, Vec3* out) const { return parseVec3(getString(name), out); }
bool Properties::getVec4(const char* name, Vec4* out) const { return parseVec4(getString(name), out); }
bool Properties::getQuaternionFromAxisAngle(const char* name, Quaternion* out) const {
  return parseAxisAngle(getString(name), out);
}
bool Properties::getColor(const char* name, Vec3* out) const { return parseColor(getString(name), out); }
bool Properties::getColor(const char* name, Vec4* out) const { return parseColor(getString(name), out); }

// Tries the path as written, then relative to the directory of the file the tree came from. `path`
// is written only on success.
bool Properties::getPath(const char* name, std::string* path) const {
  const char* v = getString(name);
  if (!v || !*v) return false;
  FileUtils* files = FileUtils::getInstance();
  std::string found;
  if (files->isFileExist(v)) {
    found = v;
  } else {
    std::string relative = directoryOf(origin()) + v;
    // Equal strings mean the origin has no directory part, and that path has just been tried.
    if (relative == v || !files->isFileExist(relative)) return false;
    found = relative;
  }
  if (path) *path = found;
  return true;
}

// Searches from this namespace outwards, so the nearest definition wins.
const char* Properties::getVariable(const char* name, const char* defaultValue) const {
  if (!name) return defaultValue;
  for (const Properties* p = this; p; p = p->_parent) {
    if (!p->_variables) continue;
    if (const Entry* e = p->_variables->find(name)) return e->value.c_str();
  }
  return defaultValue;
}

// Sets the variable here even if an enclosing namespace defines it, which hides that one for this
// namespace and those inside it. A null value is stored as empty text.
void Properties::setVariable(const char* name, const char* value) {
  if (!name) return;
  unshare(_variables).set(name, value ? value : "");
}

// Like the other vector and color parsers, accepts a null `out` and stores a default-constructed
// value on failure, so `out` never keeps an old one.
bool Properties::parseVec2(const char* str, Vec2* out) {
  float v[2] = {0, 0};
  bool ok = parseFloats(str, v, 2);
  if (out) *out = ok ? Vec2(v[0], v[1]) : Vec2();
  return ok;
}

bool Properties::parseVec3(const char* str, Vec3* out) {
  float v[3] = {0, 0, 0};
  bool ok = parseFloats(str, v, 3);
  if (out) *out = ok ? Vec3(v[0], v[1], v[2]) : Vec3();
  return ok;
}

bool Properties::parseVec4(const char* str, Vec4* out) {
  float v[4] = {0, 0, 0, 0};
  bool ok = parseFloats(str, v, 4);
  if (out) *out = ok ? Vec4(v[0], v[1], v[2], v[3]) : Vec4();
  return ok;
}

// Three axis numbers and an angle in degrees: "0, 2, 0, 90" is a quarter turn about (0, 1, 0). A
// zero axis is refused because it has no direction to normalize.
bool Properties::parseAxisAngle(const char* str, Quaternion* out) {
  float v[4];
  bool ok = parseFloats(str, v, 4) && !Vec3(v[0], v[1], v[2]).isZero();
  if (out) {
    if (ok) {
      Vec3 axis(v[0], v[1], v[2]);
      axis.normalize();
      Quaternion::createFromAxisAngle(axis, MATH_DEG_TO_RAD(v[3]), out);
    } else {
      *out = Quaternion();
    }
  }
  return ok;
}

bool Properties::parseColor(const char* str, Vec3* out) {
  float v[3] = {0, 0, 0};
  bool ok = parseHexColor(str, v, 3);
  if (out) *out = ok ? Vec3(v[0], v[1], v[2]) : Vec3();
  return ok;
}

// Needs all eight digits; a six-digit color fails here and is read by the Vec3 form.
bool Properties::parseColor(const char* str, Vec4* out) {
  float v[4] = {0, 0, 0, 0};
  bool ok = parseHexColor(str, v, 4);
  if (out) *out = ok ? Vec4(v[0], v[1], v[2], v[3]) : Vec4();
  return ok;
}

NS_CC_END
