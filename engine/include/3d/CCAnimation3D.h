#pragma once
// Skeletal animations. An Animation3D holds the key frames of one animation
// of a model file, per bone; the cache keeps one per file and name. An
// Animate3D is the interval action that poses a sprite's bones from them.
//
// The last Animate3D started on a sprite poses its bones. When another one
// still runs there, the new one cross-fades from it: over the transition
// time (getTransitionTime, at most the new one's duration) each bone goes
// from the outgoing animation's pose (as it plays on) to the incoming
// one's; a channel only one of them animates blends with the bone's rest
// pose. The outgoing action is then removed from the sprite's actions (with
// whatever action holds it). A transition time of 0 switches at once.
#include <map>
#include <string>
#include <unordered_map>

#include "2d/CCActionInterval.h"
#include "3d/CCBundle3DData.h"
#include "base/CCHeld.h"
#include "base/CCRef.h"
#include "base/CCValue.h"

NS_CC_BEGIN

class Bone3D;
class Sprite3D;

class Animation3D : public Ref {
 public:
  // One bone's key frames.
  class Curve {
   public:
    explicit Curve(const AnimationCurveData& data) : _data(data) {}
    // The pose at a time in seconds (clamped to the keys); false for a
    // channel without keys.
    bool evaluateTranslation(float time, Vec3* out) const;
    bool evaluateRotation(float time, Quaternion* out) const;
    bool evaluateScale(float time, Vec3* out) const;

   private:
    AnimationCurveData _data;
  };

  // The cached animation of that file and name (the first for an empty
  // name); null, with a log line, when the file or the animation is missing.
  static Animation3D* create(const std::string& filename, const std::string& animationName = "");
  Animation3D() = default;
  ~Animation3D() override;

  bool initWithFile(const std::string& filename, const std::string& animationName);
  bool init(const Animation3DData& data);
  float getDuration() const { return _duration; }
  Curve* getBoneCurveByName(const std::string& name) const;
  const std::map<std::string, Curve*>& getBoneCurves() const { return _curves; }

 private:
  float _duration = 0.0f;
  std::map<std::string, Curve*> _curves;
};

class Animation3DCache {
 public:
  static Animation3DCache* getInstance();
  static void destroyInstance();
  Animation3D* getAnimation(const std::string& key) const;
  void addAnimation(const std::string& key, Animation3D* animation);
  void removeAllAnimations();
  ~Animation3DCache();

 private:
  std::unordered_map<std::string, Animation3D*> _animations;
};

enum class Animate3DQuality { QUALITY_NONE = 0, QUALITY_LOW, QUALITY_HIGH };

class Animate3D : public ActionInterval {
 public:
  // The whole animation; null for a null animation.
  static Animate3D* create(Animation3D* animation);
  // From `fromTime` for `duration` seconds of the animation.
  static Animate3D* create(Animation3D* animation, float fromTime, float duration);
  // Frames start .. end at `frameRate` frames a second.
  static Animate3D* createWithFrames(Animation3D* animation, int startFrame, int endFrame, float frameRate = 30.0f);
  static float getTransitionTime() { return _transTime; }
  // Ignored below 0.
  static void setTransitionTime(float transTime) {
    if (transTime >= 0.0f) _transTime = transTime;
  }

  Animate3D() = default;
  ~Animate3D() override;

  bool init(Animation3D* animation);
  bool init(Animation3D* animation, float fromTime, float duration);
  bool initWithFrames(Animation3D* animation, int startFrame, int endFrame, float frameRate);

  float getSpeed() const { return _speed; }
  // The duration becomes getOriginInterval() / |speed|; a negative speed
  // plays backwards. 0 is refused.
  void setSpeed(float speed);
  float getWeight() const { return _weight; }
  void setWeight(float weight);
  float getOriginInterval() const { return _originInterval; }
  void setOriginInterval(float interval);
  Animate3DQuality getQuality() const { return _quality; }
  void setQuality(Animate3DQuality quality) { _quality = quality; }
  void setKeyFrameUserInfo(int keyFrame, const ValueMap& userInfo) { _keyFrameUserInfos[keyFrame] = userInfo; }
  // Forgets the sprite it played on (the engine's bookkeeping): a later
  // Animate3D there does not fade from it.
  void removeFromMap();
  // The Animate3D posing that sprite's bones (the last one started there
  // that has not stopped), or null.
  static Animate3D* getPlaying(const Node* sprite);
  // Called as a 3D sprite dies.
  static void spriteDestroyed(const Node* sprite);
  Animation3D* getAnimation() const { return _animation; }

  void startWithTarget(Node* target) override;
  void stop() override;
  void update(float t) override;
  Animate3D* clone() const override;
  Animate3D* reverse() const override;

 private:
  void fadeOutOf(Node* sprite, Animate3D* outgoing);
  void endFade();

  static float _transTime;
  Held<Animation3D> _animation{this};
  float _start = 0.0f;  // seconds into the animation
  float _last = 0.0f;   // seconds played at speed 1
  float _speed = 1.0f;
  float _weight = 1.0f;
  float _originInterval = 0.0f;
  Animate3DQuality _quality = Animate3DQuality::QUALITY_HIGH;
  std::map<int, ValueMap> _keyFrameUserInfos;
  float _time = 0.0f;                   // seconds into the animation as of the last update
  const Node* _playingOn = nullptr;     // the sprite this is registered on as playing
  Held<Animate3D> _fadeFrom{this};      // while fading in from it
  float _fadeTime = 0.0f;               // seconds of this action's time the fade takes
  bool _superseded = false;             // a later Animate3D poses the sprite
};

NS_CC_END
