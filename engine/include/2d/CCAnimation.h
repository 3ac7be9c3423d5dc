#pragma once
// Frame animations: animation frames, animations, the animation cache and
// the Animate action that plays an animation on a sprite.
//
// An AnimationFrame is a sprite frame shown for a number of delay units,
// with a map of user data. An Animation is an ordered list of frames, the
// length of one delay unit in seconds, a loop count and whether the sprite's
// original frame comes back when the animation ends. Its total delay units
// and duration follow its frames: they are summed when asked, so a frame's
// delay changed later still counts.
//
// The AnimationCache names animations. It reads animation property lists in
// two formats:
//   1 (no "properties"): "animations" maps names to {"frames": [frame names],
//     "delay": seconds}; every frame lasts one unit, the animation loops once.
//   2 ("properties" {"format": 2, "spritesheets": [plists]}): "animations"
//     maps names to {"frames": [{"spriteframe", "delayUnits", "notification"}],
//     "delayPerUnit", "loops" (1 when missing), "restoreOriginalFrame"}; the
//     sprite sheets are loaded into the sprite-frame cache first, by path
//     relative to the animation list.
// Frame names are looked up in the sprite-frame cache; unknown names are
// logged and skipped, and an animation without any known frame is not added.
#include <string>
#include <unordered_map>
#include <vector>

#include "2d/CCActionInterval.h"
#include "base/CCValue.h"
#include "base/CCVector.h"
#include "base/ccNativeMemory.h"
#include "math/CCGeometry.h"

NS_CC_BEGIN

class Node;
class SpriteFrame;
class Texture2D;

// The name of the custom event an Animate sends when it shows a frame that
// carries user data; the event's user data is an AnimationFrame::DisplayedEventInfo.
extern const char* AnimationFrameDisplayedNotification;

class AnimationFrame : public Ref {
 public:
  struct DisplayedEventInfo {
    Node* target;
    const ValueMap* userInfo;
  };

  static AnimationFrame* create(SpriteFrame* spriteFrame, float delayUnits, const ValueMap& userInfo);
  AnimationFrame() = default;
  ~AnimationFrame() override;

  // A null sprite frame is allowed: the frame then shows nothing new.
  bool initWithSpriteFrame(SpriteFrame* spriteFrame, float delayUnits, const ValueMap& userInfo);

  SpriteFrame* getSpriteFrame() const { return _spriteFrame; }
  void setSpriteFrame(SpriteFrame* frame);
  float getDelayUnits() const { return _delayUnits; }
  void setDelayUnits(float delayUnits) { _delayUnits = delayUnits; }
  const ValueMap& getUserInfo() const { return _userInfo; }
  ValueMap& getUserInfo() { return _userInfo; }
  void setUserInfo(const ValueMap& userInfo) {
    _userInfo = userInfo;
    counted();
  }

  // A new frame (autoreleased) with the same sprite frame, delay and data.
  AnimationFrame* clone() const;

 private:
  // What the frame keeps, counted: itself (an animation makes one per
  // frame) and the entries of its user data as last set.
  void counted();
  Held<SpriteFrame> _spriteFrame{this};
  float _delayUnits = 0;
  ValueMap _userInfo;
  CountedBytes _heldBytes;
};

class Animation : public Ref {
 public:
  static Animation* create();
  static Animation* create(const Vector<AnimationFrame*>& frames, float delayPerUnit, unsigned int loops = 1);
  static Animation* createWithSpriteFrames(const Vector<SpriteFrame*>& frames, float delay = 0.0f,
                                           unsigned int loops = 1);
  Animation() = default;

  // Empty, no delay, one loop.
  bool init();
  // Every sprite frame lasts one unit.
  bool initWithSpriteFrames(const Vector<SpriteFrame*>& frames, float delay = 0.0f, unsigned int loops = 1);
  bool initWithAnimationFrames(const Vector<AnimationFrame*>& frames, float delayPerUnit, unsigned int loops);

  // Appends a frame of one unit: the sprite frame, a frame of a whole image
  // file (loaded through the texture cache), or a rectangle of a texture.
  // A missing file or a null texture is logged and adds nothing.
  void addSpriteFrame(SpriteFrame* frame);
  void addSpriteFrameWithFile(const std::string& filename);
  void addSpriteFrameWithTexture(Texture2D* texture, const Rect& rect);

  const Vector<AnimationFrame*>& getFrames() const { return _frames; }
  void setFrames(const Vector<AnimationFrame*>& frames) { _frames = frames; }
  float getDelayPerUnit() const { return _delayPerUnit; }
  void setDelayPerUnit(float delayPerUnit) { _delayPerUnit = delayPerUnit; }
  unsigned int getLoops() const { return _loops; }
  void setLoops(unsigned int loops) { _loops = loops; }
  bool getRestoreOriginalFrame() const { return _restoreOriginalFrame; }
  void setRestoreOriginalFrame(bool restore) { _restoreOriginalFrame = restore; }

  // The sum of the frames' delay units, and that many units in seconds (one
  // loop).
  float getTotalDelayUnits() const;
  float getDuration() const { return getTotalDelayUnits() * _delayPerUnit; }

  // A new animation (autoreleased) with copies of the frames.
  Animation* clone() const;

 private:
  Vector<AnimationFrame*> _frames;
  float _delayPerUnit = 0;
  unsigned int _loops = 1;
  bool _restoreOriginalFrame = false;
};

class AnimationCache : public Ref {
 public:
  // The engine's shared cache, made on first use.
  static AnimationCache* getInstance();
  static void destroyInstance();
  AnimationCache() = default;
  ~AnimationCache() override;

  bool init() { return true; }
  // A null animation or an empty name adds nothing; a name given again
  // replaces the animation it named.
  void addAnimation(Animation* animation, const std::string& name);
  void removeAnimation(const std::string& name);
  // Null for an unknown name.
  Animation* getAnimation(const std::string& name) const;
  // An animation list read already; `plist` is its path, which sprite-sheet
  // paths of format 2 are relative to.
  void addAnimationsWithDictionary(const ValueMap& dictionary, const std::string& plist);
  void addAnimationsWithFile(const std::string& plist);

  size_t getAnimationCount() const { return _animations.size(); }

 private:
  void parseVersion1(const ValueMap& animations);
  void parseVersion2(const ValueMap& animations);

  std::unordered_map<std::string, Animation*> _animations;
};

// Plays an animation on its target sprite: frame i is shown from its start
// time (its share of the animation's delay units) on, each loop in turn.
// A target that is not a sprite is only timed. With the animation's restore
// flag, stopping shows the sprite frame the target had when it started.
// An animation without frames gives an action that shows nothing.
class Animate : public ActionInterval {
 public:
  // Null for a null animation.
  static Animate* create(Animation* animation);
  Animate() = default;
  ~Animate() override;

  // False (nothing changes) for a null animation.
  bool initWithAnimation(Animation* animation);
  Animation* getAnimation() const { return _animation; }
  // The animation is played from the next start on; its duration is kept.
  void setAnimation(Animation* animation);
  int getCurrentFrameIndex() const { return _currentFrameIndex; }

  Animate* clone() const override;
  Animate* reverse() const override;
  void startWithTarget(Node* target) override;
  void stop() override;
  void update(float t) override;

 private:
  void takeSplitTimes();

  Held<Animation> _animation{this};
  CountedVector<float> _splitTimes;
  Held<SpriteFrame> _origFrame{this};
  int _nextFrame = 0;
  int _currentFrameIndex = 0;
  unsigned int _executedLoops = 0;
};

NS_CC_END
