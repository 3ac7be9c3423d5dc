#pragma once
// The engine's SAX parser of XML text: the document is read whole and its
// elements and texts are handed to a delegator in document order.
#include <cstddef>
#include <string>

#include "platform/CCPlatformMacros.h"

NS_CC_BEGIN

class SAXDelegator {
 public:
  virtual ~SAXDelegator() = default;
  // `atts` is a null-terminated list of name, value, name, value, ...
  virtual void startElement(void* ctx, const char* name, const char** atts) = 0;
  virtual void endElement(void* ctx, const char* name) = 0;
  // `s` is not null-terminated.
  virtual void textHandler(void* ctx, const char* s, size_t len) = 0;
};

class SAXParser {
 public:
  SAXParser() = default;
  // Only UTF-8 text is read: true for "UTF-8" (in any case, with or
  // without the dash), false otherwise.
  bool init(const char* encoding);
  bool init(const std::string& encoding) { return init(encoding.c_str()); }
  void setDelegator(SAXDelegator* delegator) { _delegator = delegator; }
  // False for text that is not well-formed XML (nothing is delivered then)
  // or when there is no delegator.
  bool parse(const char* xmlData, size_t dataLength);
  // As above; for text that is not well-formed, why in `notWellFormed` (a
  // text refused for its bounds is logged here in either form).
  bool parse(const char* xmlData, size_t dataLength, std::string* notWellFormed);
  bool parse(const std::string& filename);

 private:
  SAXDelegator* _delegator = nullptr;
};

NS_CC_END
