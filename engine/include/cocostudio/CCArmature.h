#pragma once
// Armatures: the skeletal animation of the older editor format, with their
// bones, skins, batch node and the processes (animation, tweens) that play
// them. These are the classes' shells: construction and identity, so that
// scripts get objects of the right script class.
#include <string>

#include "2d/CCNode.h"
#include "2d/CCSprite.h"

namespace cocostudio {

class Armature;
class Bone;

// A process playing frames over time.
class ProcessBase : public cocos2d::Ref {
 public:
  ProcessBase() = default;
};

// Plays a bone's frames.
class Tween : public ProcessBase {
 public:
  Tween() = default;
};

// Plays an armature's movements.
class ArmatureAnimation : public ProcessBase {
 public:
  ArmatureAnimation() = default;
};

class Armature : public cocos2d::Node {
 public:
  Armature() = default;
};

class Bone : public cocos2d::Node {
 public:
  Bone() = default;
};

// Draws armatures that share a texture together.
class BatchNode : public cocos2d::Node {
 public:
  BatchNode() = default;
};

// A bone's sprite display.
class Skin : public cocos2d::Sprite {
 public:
  Skin() = default;
};

}  // namespace cocostudio
