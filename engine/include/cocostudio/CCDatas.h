#pragma once
// The data records of armatures (shells, as in CCArmature.h).
#include "base/CCRef.h"

namespace cocostudio {

class BaseData : public cocos2d::Ref {
 public:
  BaseData() = default;
};

class ContourData : public cocos2d::Ref {
 public:
  ContourData() = default;
};

class TextureData : public cocos2d::Ref {
 public:
  TextureData() = default;
};

class MovementData : public cocos2d::Ref {
 public:
  MovementData() = default;
};

class AnimationData : public cocos2d::Ref {
 public:
  AnimationData() = default;
};

// Records that have no script class.
class ArmatureData : public cocos2d::Ref {
 public:
  ArmatureData() = default;
};

class DisplayData : public cocos2d::Ref {
 public:
  DisplayData() = default;
};

class MovementBoneData : public cocos2d::Ref {
 public:
  MovementBoneData() = default;
};

// The process-wide store of loaded armature data.
class ArmatureDataManager : public cocos2d::Ref {
 public:
  ArmatureDataManager() = default;
};

}  // namespace cocostudio
