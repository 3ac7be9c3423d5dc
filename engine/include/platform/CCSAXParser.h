#pragma once
// The engine's SAX parser of XML text. Stand-in: the property-list bindings
// grow it.
#include <string>

#include "platform/CCPlatformMacros.h"

NS_CC_BEGIN

class SAXParser {
 public:
  SAXParser() = default;
  bool init(const char* encoding) { return encoding != nullptr; }
};

NS_CC_END
