#include "base/CCProperties.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <utility>

#include "math/CCMathBase.h"
#include "platform/CCCommon.h"
#include "platform/CCFileUtils.h"

NS_CC_BEGIN

namespace {

std::string trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

bool isName(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (std::isspace(static_cast<unsigned char>(c)) || c == '{' || c == '}' || c == '=' || c == ':') return false;
  }
  return true;
}

std::vector<std::string> words(const std::string& s) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    size_t b = i;
    while (i < s.size() && !std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    if (i > b) out.push_back(s.substr(b, i - b));
  }
  return out;
}

// One finite number that fills the whole text (surrounding blanks allowed).
bool parseNumber(const std::string& text, float* out) {
  std::string t = trim(text);
  if (t.empty()) return false;
  char* end = nullptr;
  errno = 0;
  float v = std::strtof(t.c_str(), &end);
  if (*end != '\0' || !std::isfinite(v)) return false;
  *out = v;
  return true;
}

// Exactly `count` comma-separated numbers; -1 when the text is not a list of
// numbers at all, else how many it holds.
int parseNumbers(const char* str, float* out, int count) {
  if (!str) return -1;
  std::string s(str);
  int n = 0;
  size_t start = 0;
  while (true) {
    size_t comma = s.find(',', start);
    float v;
    if (!parseNumber(s.substr(start, comma == std::string::npos ? std::string::npos : comma - start), &v)) return -1;
    if (n < count) out[n] = v;
    ++n;
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return n;
}

bool parseFloats(const char* str, float* out, int count) {
  return parseNumbers(str, out, count) == count;
}

bool parseHexColor(const char* str, float* out, int components) {
  if (!str || str[0] != '#' || std::strlen(str) != static_cast<size_t>(1 + 2 * components)) return false;
  for (int i = 0; i < components; ++i) {
    int value = 0;
    for (int k = 0; k < 2; ++k) {
      char c = str[1 + 2 * i + k];
      if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
      value = value * 16 + (std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::tolower(c) - 'a' + 10);
    }
    out[i] = value / 255.0f;
  }
  return true;
}

std::string directoryOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

// Reads the text line by line into a tree; the first problem is logged and
// ends the reading.
class Properties::Reader {
 public:
  Reader(const std::string& text, const std::string& origin) : _origin(origin) { splitLines(text); }

  std::unique_ptr<Properties> read() {
    auto top = std::make_unique<Properties>();
    top->_origin = _origin;
    std::vector<Properties*> open{top.get()};
    std::string pendingHeader;
    size_t pendingLine = 0;
    for (size_t i = 0; i < _lines.size(); ++i) {
      const std::string& line = _lines[i];
      if (line.empty()) continue;
      _line = _lineNumbers[i];
      if (!pendingHeader.empty()) {
        std::swap(_line, pendingLine);
        if (!openNamespace(pendingHeader, open)) return nullptr;
        std::swap(_line, pendingLine);
        pendingHeader.clear();
        if (!trim(line.substr(1)).empty()) return fail("text after '{'", _line);
        continue;
      }
      if (line == "}") {
        if (open.size() == 1) return fail("unexpected '}'", _line);
        open.pop_back();
        _openedAt.pop_back();
        continue;
      }
      size_t eq = line.find('=');
      if (line.back() == '{' && (eq == std::string::npos || eq > line.find('{'))) {
        if (!openNamespace(trim(line.substr(0, line.size() - 1)), open)) return nullptr;
        continue;
      }
      if (eq != std::string::npos) {
        std::string name = trim(line.substr(0, eq));
        if (!isName(name)) return fail("bad property name '" + name + "'", _line);
        if (!addValue(open.back(), name, trim(line.substr(eq + 1)))) return nullptr;
        continue;
      }
      if (nextLineOpens(i)) {
        pendingHeader = line;
        pendingLine = _line;
        continue;
      }
      std::vector<std::string> w = words(line);
      if (w.size() < 2 || !isName(w[0])) return fail("'" + line + "' is neither a property nor a namespace", _line);
      if (!addValue(open.back(), w[0], trim(line.substr(line.find(w[0]) + w[0].size())))) return nullptr;
    }
    if (open.size() != 1) {
      return fail("missing '}' of namespace '" + std::string(open.back()->getNamespace()) + "'", _openedAt.back());
    }
    if (_blockCommentLine) return fail("unterminated comment", _blockCommentLine);
    indexIds(top.get());
    if (!resolveInheritance(top.get())) return nullptr;
    // A file of one namespace is that namespace.
    if (top->_properties.empty() && top->_variables.empty() && top->_namespaces.size() == 1) {
      std::unique_ptr<Properties> only = std::move(top->_namespaces.front());
      only->_parent = nullptr;
      return only;
    }
    return top;
  }

 private:
  // Splits into trimmed lines without comments.
  void splitLines(const std::string& text) {
    const size_t lines = std::count(text.begin(), text.end(), '\n') + 1;
    _lines.reserve(lines);
    _lineNumbers.reserve(lines);
    std::string current;
    size_t lineNo = 1;
    bool inBlock = false;
    for (size_t i = 0; i < text.size(); ++i) {
      char c = text[i];
      if (inBlock) {
        if (c == '*' && i + 1 < text.size() && text[i + 1] == '/') {
          inBlock = false;
          _blockCommentLine = 0;
          ++i;
        } else if (c == '\n') {
          push(current, lineNo++);
        }
        continue;
      }
      if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
        while (i < text.size() && text[i] != '\n') ++i;
        push(current, lineNo++);
        continue;
      }
      if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
        inBlock = true;
        _blockCommentLine = lineNo;
        ++i;
        continue;
      }
      if (c == '\n') {
        push(current, lineNo++);
      } else if (c != '\r') {
        current += c;
      }
    }
    push(current, lineNo);
  }
  void push(std::string& line, size_t number) {
    _lines.push_back(trim(line));
    _lineNumbers.push_back(number);
    line.clear();
  }

  bool nextLineOpens(size_t i) const {
    for (size_t k = i + 1; k < _lines.size(); ++k) {
      if (!_lines[k].empty()) return _lines[k][0] == '{';
    }
    return false;
  }

  bool openNamespace(const std::string& header, std::vector<Properties*>& open) {
    std::string left = header, parentId;
    size_t colon = header.find(':');
    if (colon != std::string::npos) {
      left = trim(header.substr(0, colon));
      std::vector<std::string> p = words(header.substr(colon + 1));
      if (p.size() != 1) return fail("bad parent in namespace '" + header + "'", _line) != nullptr;
      parentId = p[0];
    }
    std::vector<std::string> w = words(left);
    if (w.empty() || w.size() > 2 || !isName(w[0]) || (w.size() == 2 && !isName(w[1]))) {
      return fail("bad namespace '" + header + "'", _line) != nullptr;
    }
    if (open.size() > kMaxDepth) return fail("namespaces nested deeper than " + std::to_string(kMaxDepth), _line) != nullptr;
    auto child = std::make_unique<Properties>();
    child->_namespace = w[0];
    if (w.size() == 2) child->_id = w[1];
    child->_parentId = parentId;
    child->_origin = _origin;
    Properties* raw = child.get();
    open.back()->adopt(std::move(child));
    open.push_back(raw);
    _openedAt.push_back(_line);
    ++_opened;
    return true;
  }

  bool addValue(Properties* into, const std::string& name, const std::string& value) {
    if (name[0] == '$') {
      if (name.size() == 1) return fail("variable without a name", _line) != nullptr;
      into->setVariable(name.c_str() + 1, value.c_str());
    } else {
      into->setString(name.c_str(), value.c_str());
    }
    return true;
  }

  // Depth first, in file order; a namespace is resolved before it is copied.
  bool resolveInheritance(Properties* ns) {
    if (!ns->_parentId.empty()) {
      if (std::find(_resolving.begin(), _resolving.end(), ns) != _resolving.end()) {
        return fail("namespace '" + ns->_id + "' inherits from itself", 0) != nullptr;
      }
      Properties* base = findById(ns->_parentId, ns);
      if (!base) return fail("no namespace '" + ns->_parentId + "' to inherit from", 0) != nullptr;
      if (_resolving.size() >= kMaxDepth) return fail("inheritance deeper than " + std::to_string(kMaxDepth), 0) != nullptr;
      _resolving.push_back(ns);
      bool ok = resolveInheritance(base);
      _resolving.pop_back();
      if (!ok) return false;
      // Copies can multiply (a namespace of copies copied again): the whole
      // file gets a budget of copied entries.
      size_t cost = entries(*base);
      if (cost > _copyBudget) return fail("inheritance makes the tree too large", 0) != nullptr;
      _copyBudget -= cost;
      ns->inheritFrom(*base);
      ns->_parentId.clear();
    }
    for (auto& child : ns->_namespaces) {
      if (!resolveInheritance(child.get())) return false;
    }
    return true;
  }

  static size_t entries(const Properties& ns) {
    size_t n = ns._properties.size() + ns._variables.size() + 1;
    for (const auto& child : ns._namespaces) n += entries(*child);
    return n;
  }

  // Numbers the namespaces as written (depth first, in file order) and lists
  // them by id, so that finding the one a namespace inherits from takes no
  // walk of the tree.
  void indexIds(Properties* top) {
    // Sized once: tables grown step by step churn the heap of a large file.
    _order.reserve(_opened + 1);
    _byId.reserve(_opened + 1);
    std::vector<std::pair<Properties*, size_t>> open{{top, 0}};
    while (!open.empty()) {
      Properties* ns = open.back().first;
      const size_t next = open.back().second;
      if (next == 0) {
        _order[ns].first = _count++;
        if (!ns->_id.empty()) _byId[ns->_id].emplace_back(_order[ns].first, ns);
      }
      if (next < ns->_namespaces.size()) {
        ++open.back().second;
        open.emplace_back(ns->_namespaces[next].get(), 0);
      } else {
        _order[ns].second = _count;
        open.pop_back();
      }
    }
  }

  // The first namespace written with that id that is neither `except` nor
  // inside it.
  Properties* findById(const std::string& id, const Properties* except) const {
    auto found = _byId.find(id);
    if (found == _byId.end()) return nullptr;
    const std::vector<std::pair<size_t, Properties*>>& all = found->second;
    auto span = _order.find(except);
    if (span == _order.end() || all.front().first < span->second.first ||
        all.front().first >= span->second.second) {
      return all.front().second;
    }
    // The ones numbered within `except` come together: skip past them.
    auto after = std::lower_bound(all.begin(), all.end(), span->second.second,
                                  [](const std::pair<size_t, Properties*>& a, size_t end) { return a.first < end; });
    return after == all.end() ? nullptr : after->second;
  }

  std::unique_ptr<Properties> fail(const std::string& what, size_t line) {
    if (line) {
      log("Properties: %s in '%s' line %zu", what.c_str(), _origin.c_str(), line);
    } else {
      log("Properties: %s in '%s'", what.c_str(), _origin.c_str());
    }
    return nullptr;
  }

  std::string _origin;
  std::vector<std::string> _lines;
  std::vector<size_t> _lineNumbers;
  static constexpr size_t kMaxDepth = 100;
  size_t _copyBudget = 1u << 20;
  size_t _blockCommentLine = 0;  // where an unterminated block comment starts
  std::vector<size_t> _openedAt;  // the line of each open namespace
  std::vector<Properties*> _resolving;
  size_t _line = 0;
  // Written order of each namespace and one past its last descendant's.
  std::unordered_map<const Properties*, std::pair<size_t, size_t>> _order;
  std::unordered_map<std::string, std::vector<std::pair<size_t, Properties*>>> _byId;
  size_t _count = 0;
  size_t _opened = 0;  // namespaces read
};

namespace {
size_t g_liveCount = 0;
}

Properties::Properties() { ++g_liveCount; }
Properties::~Properties() { --g_liveCount; }
size_t Properties::getLiveCount() { return g_liveCount; }

Properties* Properties::createFromText(const std::string& text, const std::string& origin) {
  return Reader(text, origin).read().release();
}

Properties* Properties::createNonRefCounted(const std::string& url) {
  size_t hash = url.find('#');
  std::string path = url.substr(0, hash);
  FileUtils* files = FileUtils::getInstance();
  if (path.empty() || !files->isFileExist(path)) {
    log("Properties: cannot read '%s'", path.c_str());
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
    if (id.empty()) {
      at = nullptr;
    } else if (!first || at->_id != id) {
      at = at->getNamespace(id.c_str(), false, false);
    }
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  if (!at) {
    log("Properties: no namespace '%s' in '%s'", fragment.c_str(), path.c_str());
    return nullptr;
  }
  if (at == top.get()) return top.release();
  Properties* holder = at->_parent;
  for (auto& child : holder->_namespaces) {
    if (child.get() == at) {
      child.release();
      break;
    }
  }
  holder->_namespaces.erase(std::remove(holder->_namespaces.begin(), holder->_namespaces.end(), nullptr),
                            holder->_namespaces.end());
  at->_parent = nullptr;
  return at;
}

void Properties::adopt(std::unique_ptr<Properties> child) {
  child->_parent = this;
  _namespaces.push_back(std::move(child));
}

void Properties::inheritFrom(const Properties& base) {
  std::vector<Entry> merged = base._properties;
  std::unordered_map<std::string, size_t> at;
  for (size_t i = 0; i < merged.size(); ++i) at.emplace(merged[i].name, i);
  for (const Entry& own : _properties) {
    auto found = at.find(own.name);
    if (found != at.end()) {
      merged[found->second].value = own.value;
    } else {
      at.emplace(own.name, merged.size());
      merged.push_back(own);
    }
  }
  _properties = std::move(merged);
  for (const Entry& v : base._variables) {
    if (!getVariable(v.name.c_str())) setVariable(v.name.c_str(), v.value.c_str());
  }
  std::vector<std::unique_ptr<Properties>> children;
  // Own namespaces by name and id (the last written of each).
  std::unordered_map<std::string, Properties*> ownByKey;
  for (auto& c : _namespaces)
    if (c) ownByKey[c->_namespace + '\0' + c->_id] = c.get();
  for (const auto& inherited : base._namespaces) {
    auto found = ownByKey.find(inherited->_namespace + '\0' + inherited->_id);
    Properties* own = found == ownByKey.end() ? nullptr : found->second;
    if (own) {
      own->inheritFrom(*inherited);
    } else {
      children.emplace_back(inherited->clone());
      children.back()->_parent = this;
    }
  }
  for (auto& c : _namespaces) children.push_back(std::move(c));
  _namespaces = std::move(children);
  rewind();
}

Properties* Properties::clone() const {
  auto* copy = new Properties();
  copy->_namespace = _namespace;
  copy->_id = _id;
  copy->_parentId = _parentId;
  copy->_origin = _origin;
  copy->_properties = _properties;
  copy->_variables = _variables;
  for (const auto& child : _namespaces) copy->adopt(std::unique_ptr<Properties>(child->clone()));
  return copy;
}

const char* Properties::getNextProperty() {
  if (_nextProperty < _properties.size()) return _properties[_nextProperty++].name.c_str();
  _nextProperty = _properties.size() + 1;
  return nullptr;
}

Properties* Properties::getNextNamespace() {
  if (_nextNamespace < _namespaces.size()) return _namespaces[_nextNamespace++].get();
  _nextNamespace = _namespaces.size() + 1;
  return nullptr;
}

void Properties::rewind() {
  _nextProperty = 0;
  _nextNamespace = 0;
}

Properties* Properties::getNamespace(const char* id, bool searchNames, bool recurse) const {
  if (!id) return nullptr;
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

const Properties::Entry* Properties::find(const char* name) const {
  if (!name) return current();
  for (const Entry& e : _properties) {
    if (e.name == name) return &e;
  }
  return nullptr;
}

const Properties::Entry* Properties::current() const {
  return (_nextProperty > 0 && _nextProperty <= _properties.size()) ? &_properties[_nextProperty - 1] : nullptr;
}

const char* Properties::resolved(const Entry& e) const {
  const std::string& v = e.value;
  if (v.size() > 3 && v.compare(0, 2, "${") == 0 && v.back() == '}') {
    return getVariable(v.substr(2, v.size() - 3).c_str(), v.c_str());
  }
  return v.c_str();
}

bool Properties::exists(const char* name) const { return name && find(name) != nullptr; }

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

const char* Properties::getString(const char* name, const char* defaultValue) const {
  const Entry* e = find(name);
  return e ? resolved(*e) : defaultValue;
}

bool Properties::setString(const char* name, const char* value) {
  if (!value) return false;
  if (!name) {
    if (!current()) return false;
    _properties[_nextProperty - 1].value = value;
    return true;
  }
  for (Entry& e : _properties) {
    if (e.name == name) {
      e.value = value;
      return true;
    }
  }
  _properties.push_back({name, value});
  return true;
}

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
  std::string t = trim(v);
  char* end = nullptr;
  errno = 0;
  long n = std::strtol(t.c_str(), &end, 10);
  if (t.empty() || *end != '\0' || errno == ERANGE) {
    log("Properties: '%s' is not an integer", v);
    return 0;
  }
  return n;
}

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
    log("Properties: '%s' is not a number", v);
    return 0;
  }
  return f;
}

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

bool Properties::getPath(const char* name, std::string* path) const {
  const char* v = getString(name);
  if (!v || !*v) return false;
  FileUtils* files = FileUtils::getInstance();
  std::string found;
  if (files->isFileExist(v)) {
    found = v;
  } else {
    std::string relative = directoryOf(_origin) + v;
    if (relative == v || !files->isFileExist(relative)) return false;
    found = relative;
  }
  if (path) *path = found;
  return true;
}

const char* Properties::getVariable(const char* name, const char* defaultValue) const {
  if (!name) return defaultValue;
  for (const Properties* p = this; p; p = p->_parent) {
    for (const Entry& e : p->_variables) {
      if (e.name == name) return e.value.c_str();
    }
  }
  return defaultValue;
}

void Properties::setVariable(const char* name, const char* value) {
  if (!name) return;
  for (Entry& e : _variables) {
    if (e.name == name) {
      e.value = value ? value : "";
      return;
    }
  }
  _variables.push_back({name, value ? value : ""});
}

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

bool Properties::parseColor(const char* str, Vec4* out) {
  float v[4] = {0, 0, 0, 0};
  bool ok = parseHexColor(str, v, 4);
  if (out) *out = ok ? Vec4(v[0], v[1], v[2], v[3]) : Vec4();
  return ok;
}

NS_CC_END
