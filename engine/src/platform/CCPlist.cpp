#include "platform/CCPlist.h"

#include <tinyxml2.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/CCXMLBounds.h"

NS_CC_BEGIN
namespace plist {

namespace {

using tinyxml2::XMLElement;

const char* textOf(const XMLElement* e) {
  const char* text = e->GetText();
  return text ? text : "";
}

Value readInteger(const char* text) {
  errno = 0;
  char* end = nullptr;
  long long v = strtoll(text, &end, 10);
  if (end == text) return Value(0);
  if (errno == ERANGE || v < INT_MIN || v > INT_MAX) return Value(strtod(text, nullptr));
  return Value(static_cast<int>(v));
}

// Whether an element's name is `tag`: the first letter tells most names
// apart without a call.
inline bool named(const char* name, const char* tag) { return name[0] == tag[0] && strcmp(name, tag) == 0; }

Value readValue(const XMLElement* e);

ValueMap readDict(const XMLElement* dict) {
  ValueMap map;
  const XMLElement* child = dict->FirstChildElement();
  while (child) {
    if (!named(child->Name(), "key")) {  // a value without its key
      child = child->NextSiblingElement();
      continue;
    }
    std::string key = textOf(child);
    const XMLElement* value = child->NextSiblingElement();
    if (!value) break;
    if (named(value->Name(), "key")) {  // a key without a value
      child = value;
      continue;
    }
    map[std::move(key)] = readValue(value);
    child = value->NextSiblingElement();
  }
  return map;
}

ValueVector readArray(const XMLElement* array) {
  ValueVector vector;
  for (const XMLElement* child = array->FirstChildElement(); child; child = child->NextSiblingElement()) {
    Value v = readValue(child);
    if (!v.isNull()) vector.push_back(std::move(v));
  }
  return vector;
}

Value readValue(const XMLElement* e) {
  const char* name = e->Name();
  if (named(name, "dict")) return Value(readDict(e));
  if (named(name, "array")) return Value(readArray(e));
  if (named(name, "string") || named(name, "date") || named(name, "data")) return Value(textOf(e));
  if (named(name, "integer")) return readInteger(textOf(e));
  if (named(name, "real")) return Value(strtod(textOf(e), nullptr));
  if (named(name, "true")) return Value(true);
  if (named(name, "false")) return Value(false);
  return Value();
}

// The container element of the document: the first element inside <plist>,
// or the root itself when it is not a <plist>.
const XMLElement* rootContainer(tinyxml2::XMLDocument& doc, const char* text, size_t length, const char* kind,
                                std::string* error) {
  if (length == 0) {
    if (error) *error = "empty text";
    return nullptr;
  }
  if (!xml::parse(doc, text, length, error)) return nullptr;
  const XMLElement* root = doc.RootElement();
  if (root && strcmp(root->Name(), "plist") == 0) root = root->FirstChildElement();
  if (!root || strcmp(root->Name(), kind) != 0) {
    if (error) *error = std::string("the root is not a ") + kind;
    return nullptr;
  }
  return root;
}

// Shortest text that reads back as the same double (or float).
std::string formatReal(double v, bool single) {
  if (std::isnan(v)) return "nan";
  if (std::isinf(v)) return v > 0 ? "+infinity" : "-infinity";
  char buffer[40];
  for (int precision = single ? 6 : 15; precision <= 17; ++precision) {
    snprintf(buffer, sizeof buffer, "%.*g", precision, v);
    double back = strtod(buffer, nullptr);
    if (single ? static_cast<float>(back) == static_cast<float>(v) : back == v) break;
  }
  return buffer;
}

// The document is written as the XML printer of earlier versions wrote it
// (four spaces of indentation per level, a scalar's text on its element's
// line), with two differences that make every text read back as it was:
// carriage returns are written as character references (the XML reader
// turns a written one, with any line feed after it, into a line feed), and
// a text of white space alone begins with a reference (the XML reader drops
// white space that runs up to the next tag).
class PlistWriter {
 public:
  std::string& text() { return _out; }
  // A container was nested deeper than kMaxDepth (and left out).
  bool tooDeep() const { return _tooDeep; }

  void value(const Value& v, int depth) {
    if (_tooDeep) return;
    switch (v.getType()) {
      case Value::Type::NONE:
        break;
      case Value::Type::BYTE:
      case Value::Type::INTEGER:
        element("integer", std::to_string(v.asInt()), depth);
        break;
      case Value::Type::UNSIGNED:
        element("integer", std::to_string(v.asUnsignedInt()), depth);
        break;
      case Value::Type::FLOAT:
        element("real", formatReal(v.asFloat(), true), depth);
        break;
      case Value::Type::DOUBLE:
        element("real", formatReal(v.asDouble(), false), depth);
        break;
      case Value::Type::BOOLEAN:
        indent(depth);
        _out += v.asBool() ? "<true/>" : "<false/>";
        break;
      case Value::Type::STRING:
        element("string", v.asString(), depth);
        break;
      case Value::Type::VECTOR: {
        const ValueVector& items = v.asValueVector();
        bool empty = true;
        for (const auto& item : items) empty = empty && item.isNull();
        if (!open("array", empty, depth)) break;
        for (const auto& item : items) value(item, depth + 1);
        close("array", depth);
        break;
      }
      case Value::Type::MAP:
        dict(v.asValueMap(), depth);
        break;
      case Value::Type::INT_KEY_MAP:
        dict(v.asIntKeyMap(), depth);
        break;
    }
  }

 private:
  static std::string keyText(const std::string& key) { return key; }
  static std::string keyText(int key) { return std::to_string(key); }

  template <class Map>
  void dict(const Map& map, int depth) {
    bool empty = true;
    for (const auto& entry : map) empty = empty && entry.second.isNull();
    if (!open("dict", empty, depth)) return;
    for (const auto& entry : map) {
      if (entry.second.isNull()) continue;
      element("key", keyText(entry.first), depth + 1);
      value(entry.second, depth + 1);
    }
    close("dict", depth);
  }

  void indent(int depth) {
    _out += '\n';
    _out.append(static_cast<size_t>(depth) * 4, ' ');
  }

  // An empty container is one tag, and false. (`depth` counts from 1 at the
  // root.)
  bool open(const char* name, bool empty, int depth) {
    if (depth > kMaxDepth) {
      _tooDeep = true;
      return false;
    }
    indent(depth);
    _out += '<';
    _out += name;
    _out += empty ? "/>" : ">";
    return !empty;
  }

  void close(const char* name, int depth) {
    indent(depth);
    _out += "</";
    _out += name;
    _out += '>';
  }

  void element(const char* name, const std::string& content, int depth) {
    indent(depth);
    _out += '<';
    _out += name;
    _out += '>';
    escaped(content);
    _out += "</";
    _out += name;
    _out += '>';
  }

  // The text up to its first NUL (which XML cannot carry).
  void escaped(const std::string& content) {
    const char* p = content.c_str();
    if (*p && isBlankText(p)) {
      char ref[8];
      snprintf(ref, sizeof ref, "&#%d;", *p);
      _out += ref;
      ++p;
    }
    const char* run = p;
    for (; *p; ++p) {
      const char* entity;
      switch (*p) {
        case '&': entity = "&amp;"; break;
        case '<': entity = "&lt;"; break;
        case '>': entity = "&gt;"; break;
        case '\r': entity = "&#13;"; break;
        default: continue;
      }
      _out.append(run, static_cast<size_t>(p - run));
      _out += entity;
      run = p + 1;
    }
    _out.append(run, static_cast<size_t>(p - run));
  }

  // White space as the XML reader skips it, alone.
  static bool isBlankText(const char* p) {
    for (; *p; ++p) {
      if (*p != ' ' && *p != '\t' && *p != '\n' && *p != '\r' && *p != '\v' && *p != '\f') return false;
    }
    return true;
  }

  std::string _out;
  bool _tooDeep = false;
};

}  // namespace

bool readValueMap(const char* text, size_t length, ValueMap* out, std::string* error) {
  tinyxml2::XMLDocument doc;
  const XMLElement* root = rootContainer(doc, text, length, "dict", error);
  if (!root) return false;
  *out = readDict(root);
  return true;
}

bool readValueVector(const char* text, size_t length, ValueVector* out, std::string* error) {
  tinyxml2::XMLDocument doc;
  const XMLElement* root = rootContainer(doc, text, length, "array", error);
  if (!root) return false;
  *out = readArray(root);
  return true;
}

std::string write(const Value& root, std::string* error) {
  PlistWriter out;
  out.text() =
      "<?xml version=\"1.0\"?>\n"
      "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
      "<plist version=\"1.0\">";
  out.value(root, 1);
  if (out.tooDeep()) {
    if (error) *error = "lists and maps nest deeper than " + std::to_string(kMaxDepth) + " levels";
    return std::string();
  }
  out.text() += "\n</plist>\n";
  return std::move(out.text());
}

}  // namespace plist
NS_CC_END
