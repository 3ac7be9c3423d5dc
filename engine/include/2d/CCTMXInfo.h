#pragma once
// The records of a parsed tile map. Stand-ins: each class grows the methods its bindings call.
#include "base/CCRef.h"

NS_CC_BEGIN

class TMXMapInfo : public Ref {
 public:
  TMXMapInfo() = default;
};

class TMXLayerInfo : public Ref {
 public:
  TMXLayerInfo() = default;
};

class TMXTilesetInfo : public Ref {
 public:
  TMXTilesetInfo() = default;
};

class TMXObjectGroup : public Ref {
 public:
  TMXObjectGroup() = default;
};

NS_CC_END
