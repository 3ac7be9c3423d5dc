#pragma once
// Platform services without behaviour of their own yet: images, touches,
// the SAX parser and property files. Stand-ins: each class grows the methods its bindings call.
#include "base/CCRef.h"
#include "base/CCTouch.h"  // Touch has its own header

NS_CC_BEGIN

class Image : public Ref {
 public:
  Image() = default;
};

NS_CC_END
