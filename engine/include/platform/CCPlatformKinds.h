#pragma once
// Platform services without behaviour of their own yet: images, touches,
// the SAX parser and property files. Stand-ins: each class grows the methods its bindings call.
#include "base/CCRef.h"

NS_CC_BEGIN

class Image : public Ref {
 public:
  Image() = default;
};

class Touch : public Ref {
 public:
  Touch() = default;
};

NS_CC_END
