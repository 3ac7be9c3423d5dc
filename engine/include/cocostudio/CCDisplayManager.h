#pragma once
// The displays of armature bones and their collision shapes (shells, as in
// CCArmature.h).
#include "base/CCRef.h"

namespace cocostudio {

class DisplayManager : public cocos2d::Ref {
 public:
  DisplayManager() = default;
};

class DecorativeDisplay : public cocos2d::Ref {
 public:
  DecorativeDisplay() = default;
};

class ColliderDetector : public cocos2d::Ref {
 public:
  ColliderDetector() = default;
};

class ColliderBody : public cocos2d::Ref {
 public:
  ColliderBody() = default;
};

// Which collision groups a body meets (not reference counted).
class ColliderFilter {
 public:
  ColliderFilter() = default;
  virtual ~ColliderFilter() = default;
};

}  // namespace cocostudio
