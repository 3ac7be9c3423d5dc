/*
 * Reads XML into a complete tinyxml2 document, then walks it and reports elements and text to a
 * delegator in document order. Since parsing finishes before the walk starts, text that fails to
 * parse causes no callbacks at all. A delegator must be set beforehand, or parse returns false.
 */
#include "platform/CCSAXParser.h"

#include <strings.h>
#include <tinyxml2.h>

#include <cstring>
#include <vector>

#include "platform/CCCommon.h"
#include "platform/CCFileUtils.h"
#include "platform/CCXMLBounds.h"

NS_CC_BEGIN

namespace {

class Forwarder : public tinyxml2::XMLVisitor {
 public:
  Forwarder(SAXParser* parser, SAXDelegator* delegator) : _parser(parser), _delegator(delegator) {}

  bool VisitEnter(const tinyxml2::XMLElement& element, const tinyxml2::XMLAttribute* first) override {
    // Names and values alternate up to a closing null: a="1" b="2" gives a, 1, b, 2, null. The
    // buffer is reused for the next element, so a delegator must copy what it keeps.
    _atts.clear();
    for (const tinyxml2::XMLAttribute* a = first; a; a = a->Next()) {
      _atts.push_back(a->Name());
      _atts.push_back(a->Value());
    }
    _atts.push_back(nullptr);
    _delegator->startElement(_parser, element.Name(), _atts.data());
    // Returning false would make tinyxml2 skip the element's children.
    return true;
  }
  bool VisitExit(const tinyxml2::XMLElement& element) override {
    _delegator->endElement(_parser, element.Name());
    return true;
  }
  bool Visit(const tinyxml2::XMLText& text) override {
    const char* value = text.Value();
    if (value) _delegator->textHandler(_parser, value, strlen(value));
    return true;
  }

 private:
  SAXParser* _parser;
  SAXDelegator* _delegator;
  std::vector<const char*> _atts;
};

}  // namespace

bool SAXParser::init(const char* encoding) {
  return encoding && (strcasecmp(encoding, "UTF-8") == 0 || strcasecmp(encoding, "UTF8") == 0);
}

bool SAXParser::parse(const char* xmlData, size_t dataLength) { return parse(xmlData, dataLength, nullptr); }

// Sets notWellFormed only for malformed text; missing input and refused text leave it untouched.
bool SAXParser::parse(const char* xmlData, size_t dataLength, std::string* notWellFormed) {
  if (!_delegator || !xmlData || dataLength == 0) return false;
  tinyxml2::XMLDocument doc;
  std::string error;
  bool refused = false;
  if (!xml::parse(doc, xmlData, dataLength, &error, &refused)) {
    // Text that is not well-formed is the caller's to report; a refused one
    // says why here.
    if (refused)
      log("SAXParser: the XML text is not read: %s", error.c_str());
    else if (notWellFormed)
      *notWellFormed = error;
    return false;
  }
  Forwarder forwarder(this, _delegator);
  doc.Accept(&forwarder);
  return true;
}

bool SAXParser::parse(const std::string& filename) {
  // An empty result, as from an empty file, makes parse return false.
  std::string text = FileUtils::getInstance()->getStringFromFile(filename);
  return parse(text.data(), text.size());
}

NS_CC_END
