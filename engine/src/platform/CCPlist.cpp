#include "platform/CCPlist.h"

#include <tinyxml2.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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

Value readValue(const XMLElement* e);

ValueMap readDict(const XMLElement* dict) {
  ValueMap map;
  const XMLElement* child = dict->FirstChildElement();
  while (child) {
    if (strcmp(child->Name(), "key") != 0) {  // a value without its key
      child = child->NextSiblingElement();
      continue;
    }
    std::string key = textOf(child);
    const XMLElement* value = child->NextSiblingElement();
    if (!value) break;
    if (strcmp(value->Name(), "key") == 0) {  // a key without a value
      child = value;
      continue;
    }
    map[key] = readValue(value);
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
  if (strcmp(name, "dict") == 0) return Value(readDict(e));
  if (strcmp(name, "array") == 0) return Value(readArray(e));
  if (strcmp(name, "string") == 0 || strcmp(name, "date") == 0 || strcmp(name, "data") == 0)
    return Value(textOf(e));
  if (strcmp(name, "integer") == 0) return readInteger(textOf(e));
  if (strcmp(name, "real") == 0) return Value(strtod(textOf(e), nullptr));
  if (strcmp(name, "true") == 0) return Value(true);
  if (strcmp(name, "false") == 0) return Value(false);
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
  if (doc.Parse(text, length) != tinyxml2::XML_SUCCESS) {
    if (error) *error = doc.ErrorStr() ? doc.ErrorStr() : "malformed XML";
    return nullptr;
  }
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

void writeValue(tinyxml2::XMLPrinter& out, const Value& v);

void writeElement(tinyxml2::XMLPrinter& out, const char* name, const std::string& text) {
  out.OpenElement(name);
  out.PushText(text.c_str());
  out.CloseElement();
}

std::string keyText(const std::string& key) { return key; }
std::string keyText(int key) { return std::to_string(key); }

template <class Map>
void writeDict(tinyxml2::XMLPrinter& out, const Map& map) {
  out.OpenElement("dict");
  for (const auto& entry : map) {
    if (entry.second.isNull()) continue;
    writeElement(out, "key", keyText(entry.first));
    writeValue(out, entry.second);
  }
  out.CloseElement();
}

void writeValue(tinyxml2::XMLPrinter& out, const Value& v) {
  switch (v.getType()) {
    case Value::Type::NONE:
      break;
    case Value::Type::BYTE:
    case Value::Type::INTEGER:
      writeElement(out, "integer", std::to_string(v.asInt()));
      break;
    case Value::Type::UNSIGNED:
      writeElement(out, "integer", std::to_string(v.asUnsignedInt()));
      break;
    case Value::Type::FLOAT:
      writeElement(out, "real", formatReal(v.asFloat(), true));
      break;
    case Value::Type::DOUBLE:
      writeElement(out, "real", formatReal(v.asDouble(), false));
      break;
    case Value::Type::BOOLEAN:
      out.OpenElement(v.asBool() ? "true" : "false");
      out.CloseElement();
      break;
    case Value::Type::STRING:
      writeElement(out, "string", v.asString());
      break;
    case Value::Type::VECTOR:
      out.OpenElement("array");
      for (const auto& item : v.asValueVector()) writeValue(out, item);
      out.CloseElement();
      break;
    case Value::Type::MAP:
      writeDict(out, v.asValueMap());
      break;
    case Value::Type::INT_KEY_MAP:
      writeDict(out, v.asIntKeyMap());
      break;
  }
}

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

std::string write(const Value& root) {
  tinyxml2::XMLPrinter out;
  out.PushHeader(false, true);
  out.PushUnknown(
      "DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\"");
  out.OpenElement("plist");
  out.PushAttribute("version", "1.0");
  writeValue(out, root);
  out.CloseElement();
  return std::string(out.CStr(), out.CStrSize() > 0 ? out.CStrSize() - 1 : 0);
}

}  // namespace plist
NS_CC_END
