/*
 * Plays skeletal animations on 3D sprites. An Animation3D holds one curve per bone name, is loaded
 * through Bundle3D and is shared through Animation3DCache; an Animate3D is the action that samples
 * those curves at its current time and sets the poses on the sprite's skeleton. A map records
 * which Animate3D poses which sprite, so that starting a second one supersedes the first and fades
 * in from it. While that fade lasts the first action keeps running just to advance its time, which
 * the second reads. The map holds plain pointers, so both actions and sprites have to leave it
 * before they are gone.
 */
#include "3d/CCAnimation3D.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "2d/CCActionManager.h"
#include "3d/CCBundle3D.h"
#include "3d/CCSkeleton3D.h"
#include "3d/CCSprite3D.h"
#include "base/CCEngineRoots.h"
#include "platform/CCCommon.h"
#include "platform/CCFileUtils.h"

NS_CC_BEGIN

namespace {

// The key pair around `time` and the blend between them (clamped at the ends).
template <class T, class Blend>
bool evaluate(const std::vector<float>& times, const std::vector<T>& values, bool step, float time, T* out,
              Blend blend) {
  // Times and values may differ in number; the shorter list sets how many keys count.
  const size_t n = std::min(times.size(), values.size());
  if (n == 0) return false;
  if (n == 1 || time <= times[0]) {
    *out = values[0];
    return true;
  }
  if (time >= times[n - 1]) {
    *out = values[n - 1];
    return true;
  }
  // Here time lies strictly between the first and last key, so with sorted times hi is within
  // 1..n-1 and lo is valid. Times 0, 1, 2 at 1.5 give hi = 2, lo = 1 and a blend of 0.5.
  size_t hi = static_cast<size_t>(std::upper_bound(times.begin(), times.begin() + n, time) - times.begin());
  size_t lo = hi - 1;
  if (step) {
    *out = values[lo];
    return true;
  }
  float span = times[hi] - times[lo];
  float f = span > 0 ? (time - times[lo]) / span : 0.0f;
  *out = blend(values[lo], values[hi], f);
  return true;
}

Vec3 lerpVec(const Vec3& a, const Vec3& b, float f) { return a + (b - a) * f; }

Quaternion slerpQuat(const Quaternion& a, const Quaternion& b, float f) {
  Quaternion q;
  Quaternion::slerp(a, b, f, &q);
  return q;
}

}  // namespace

bool Animation3D::Curve::evaluateTranslation(float time, Vec3* out) const {
  return evaluate(_data.translationTimes, _data.translations, _data.translationStep, time, out, lerpVec);
}

bool Animation3D::Curve::evaluateRotation(float time, Quaternion* out) const {
  return evaluate(_data.rotationTimes, _data.rotations, _data.rotationStep, time, out, slerpQuat);
}

bool Animation3D::Curve::evaluateScale(float time, Vec3* out) const {
  return evaluate(_data.scaleTimes, _data.scales, _data.scaleStep, time, out, lerpVec);
}

// --- Animation3D -----------------------------------------------------------------------

Animation3D* Animation3D::create(const std::string& filename, const std::string& animationName) {
  const std::string full = FileUtils::getInstance()->fullPathForFilename(filename);
  // The resolved path and the animation name together make the key, so two animations of one file
  // are cached apart, and two spellings that resolve to the same path share an entry.
  const std::string key = full + "#" + animationName;
  Animation3DCache* cache = Animation3DCache::getInstance();
  if (Animation3D* cached = cache->getAnimation(key)) return cached;
  auto* animation = new (std::nothrow) Animation3D();
  if (!animation) return nullptr;
  if (!animation->initWithFile(filename, animationName)) {
    delete animation;
    return nullptr;
  }
  animation->autorelease();
  cache->addAnimation(key, animation);
  return animation;
}

Animation3D::~Animation3D() {
  for (auto& entry : _curves) delete entry.second;
}

bool Animation3D::initWithFile(const std::string& filename, const std::string& animationName) {
  Bundle3D bundle;
  if (!bundle.load(filename)) return false;
  Animation3DData data;
  if (!bundle.loadAnimationData(animationName, &data)) {
    log("Animation3D: \"%s\" has no animation \"%s\"", logName(filename).c_str(), logName(animationName).c_str());
    return false;
  }
  return init(data);
}

bool Animation3D::init(const Animation3DData& data) {
  // A second init replaces the curves, so pointers handed out earlier by getBoneCurveByName are
  // dead after it.
  for (auto& entry : _curves) delete entry.second;
  _curves.clear();
  _duration = data.duration;
  for (const auto& entry : data.curves) _curves[entry.first] = new Curve(entry.second);
  return true;
}

// The curve stays owned by this animation; null means the animation does not move that bone.
Animation3D::Curve* Animation3D::getBoneCurveByName(const std::string& name) const {
  auto it = _curves.find(name);
  return it == _curves.end() ? nullptr : it->second;
}

// --- Animation3DCache ------------------------------------------------------------------

namespace {
Animation3DCache* s_animationCache = nullptr;
}

Animation3DCache* Animation3DCache::getInstance() {
  if (!s_animationCache) s_animationCache = new Animation3DCache();
  return s_animationCache;
}

void Animation3DCache::destroyInstance() {
  delete s_animationCache;
  // With the pointer nulled, the next getInstance builds a fresh cache instead of returning the
  // deleted one.
  s_animationCache = nullptr;
}

Animation3D* Animation3DCache::getAnimation(const std::string& key) const {
  auto it = _animations.find(key);
  return it == _animations.end() ? nullptr : it->second;
}

void Animation3DCache::addAnimation(const std::string& key, Animation3D* animation) {
  // The first animation under a key stays. Overwriting the entry would lose the pointer whose hold
  // removeAllAnimations has to give back.
  if (!animation || _animations.count(key)) return;
  rootRetain(EngineRoot::kCaches, animation);
  _animations[key] = animation;
}

void Animation3DCache::removeAllAnimations() {
  for (auto& entry : _animations) rootRelease(EngineRoot::kCaches, entry.second);
  _animations.clear();
}

Animation3DCache::~Animation3DCache() { removeAllAnimations(); }

// --- Animate3D -------------------------------------------------------------------------

float Animate3D::_transTime = 0.1f;

Animate3D* Animate3D::create(Animation3D* animation) {
  auto* action = new (std::nothrow) Animate3D();
  if (!action) return nullptr;
  if (!action->init(animation)) {
    delete action;
    return nullptr;
  }
  action->autorelease();
  return action;
}

Animate3D* Animate3D::create(Animation3D* animation, float fromTime, float duration) {
  auto* action = new (std::nothrow) Animate3D();
  if (!action) return nullptr;
  if (!action->init(animation, fromTime, duration)) {
    delete action;
    return nullptr;
  }
  action->autorelease();
  return action;
}

Animate3D* Animate3D::createWithFrames(Animation3D* animation, int startFrame, int endFrame, float frameRate) {
  auto* action = new (std::nothrow) Animate3D();
  if (!action) return nullptr;
  if (!action->initWithFrames(animation, startFrame, endFrame, frameRate)) {
    delete action;
    return nullptr;
  }
  action->autorelease();
  return action;
}

Animate3D::~Animate3D() {
  // The map's entry is a plain pointer to this object, so it goes before anything else is torn
  // down.
  removeFromMap();
  _fadeFrom.reset();
  _animation.reset();
}

bool Animate3D::init(Animation3D* animation) {
  if (!animation) return false;
  return init(animation, 0.0f, animation->getDuration());
}

bool Animate3D::init(Animation3D* animation, float fromTime, float duration) {
  if (!animation || !std::isfinite(fromTime) || !std::isfinite(duration)) return false;
  const float total = animation->getDuration();
  // Both values are clamped to the animation: with a total of 2, a start of 1.5 and a duration of
  // 1 leave a section from 1.5 that lasts 0.5.
  fromTime = std::max(0.0f, std::min(fromTime, total));
  duration = std::max(0.0f, std::min(duration, total - fromTime));
  _animation = animation;
  _start = fromTime;
  _last = duration;
  _originInterval = duration;
  _speed = 1.0f;
  _weight = 1.0f;
  initWithDuration(duration);
  return true;
}

bool Animate3D::initWithFrames(Animation3D* animation, int startFrame, int endFrame, float frameRate) {
  if (!animation || !(frameRate > 0.0f) || !std::isfinite(frameRate) || endFrame < startFrame) return false;
  // Frames become seconds: 30 to 60 at 30 per second is a start of 1 and a duration of 1.
  return init(animation, startFrame / frameRate, (endFrame - startFrame) / frameRate);
}

void Animate3D::setSpeed(float speed) {
  // Zero is refused because the duration is divided by the speed. The sign gives the direction and
  // the size the pace: an interval of 2 at speed -2 plays backwards in 1 second.
  if (!std::isfinite(speed) || speed == 0.0f) return;
  _speed = speed;
  _duration = _originInterval / std::fabs(speed);
}

void Animate3D::setWeight(float weight) {
  if (std::isfinite(weight) && weight >= 0.0f) _weight = weight;
}

void Animate3D::setOriginInterval(float interval) {
  if (!std::isfinite(interval) || interval < 0.0f) return;
  // _last stays as it was, so the same section of the animation is stretched or squeezed into the
  // new interval.
  _originInterval = interval;
  _duration = interval / std::fabs(_speed);
}

namespace {

// The Animate3D posing each 3D sprite (weak both ways: an Animate3D leaves
// as it stops or dies, a sprite as it dies).
std::unordered_map<const Node*, Animate3D*>& playingAnimates() {
  // Allocated once and never deleted, so an Animate3D destroyed late in the program's exit can
  // still look itself up.
  static auto* playing = new std::unordered_map<const Node*, Animate3D*>();
  return *playing;
}

// One bone's pose from a curve at a time: the channels the curve has.
struct BonePose {
  Vec3 translation, scale;
  Quaternion rotation;
  bool hasT = false, hasR = false, hasS = false;
};

BonePose sampleCurve(const Animation3D::Curve* curve, float time) {
  BonePose pose;
  // A missing curve gives a pose without channels, which crossFade reads as the bone's rest pose.
  if (!curve) return pose;
  pose.hasT = curve->evaluateTranslation(time, &pose.translation);
  pose.hasR = curve->evaluateRotation(time, &pose.rotation);
  pose.hasS = curve->evaluateScale(time, &pose.scale);
  return pose;
}

// From `from` to `to` by k; a channel one side lacks takes the bone's rest
// value there.
BonePose crossFade(const BonePose& from, const BonePose& to, const Bone3D& bone, float k) {
  BonePose pose;
  pose.hasT = from.hasT || to.hasT;
  pose.hasR = from.hasR || to.hasR;
  pose.hasS = from.hasS || to.hasS;
  if (pose.hasT)
    pose.translation = lerpVec(from.hasT ? from.translation : bone.getOriTranslation(),
                               to.hasT ? to.translation : bone.getOriTranslation(), k);
  if (pose.hasS)
    pose.scale = lerpVec(from.hasS ? from.scale : bone.getOriScale(), to.hasS ? to.scale : bone.getOriScale(), k);
  if (pose.hasR)
    pose.rotation = slerpQuat(from.hasR ? from.rotation : bone.getOriRotation(),
                              to.hasR ? to.rotation : bone.getOriRotation(), k);
  return pose;
}

// Sets the pose on the bone, blended with its current pose by the weight.
void applyPose(Bone3D* bone, BonePose pose, float weight) {
  // Below full weight the result lies between the bone's current pose and the sampled one: at
  // weight 0.25 a translation from 0 towards 8 ends at 2. Channels the pose lacks are not blended
  // and go on as null.
  if (weight < 1.0f) {
    Mat4 local = bone->getLocalPose();
    Vec3 t0, s0;
    Quaternion r0;
    local.decompose(&s0, &r0, &t0);
    if (pose.hasT) pose.translation = t0 + (pose.translation - t0) * weight;
    if (pose.hasS) pose.scale = s0 + (pose.scale - s0) * weight;
    if (pose.hasR) Quaternion::slerp(r0, pose.rotation, weight, &pose.rotation);
  }
  bone->setAnimationValue(pose.hasT ? &pose.translation : nullptr, pose.hasR ? &pose.rotation : nullptr,
                          pose.hasS ? &pose.scale : nullptr);
}

}  // namespace

Animate3D* Animate3D::getPlaying(const Node* sprite) {
  auto it = playingAnimates().find(sprite);
  return it == playingAnimates().end() ? nullptr : it->second;
}

void Animate3D::spriteDestroyed(const Node* sprite) {
  auto it = playingAnimates().find(sprite);
  if (it == playingAnimates().end()) return;
  // The action outlives the sprite here, so its pointer back is cleared before the entry goes;
  // otherwise removeFromMap would later look up a dead address.
  it->second->_playingOn = nullptr;
  playingAnimates().erase(it);
}

void Animate3D::removeFromMap() {
  // Another Animate3D may have taken over the sprite's entry since, and that entry must stay.
  if (_playingOn && getPlaying(_playingOn) == this) playingAnimates().erase(_playingOn);
  _playingOn = nullptr;
}

void Animate3D::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  // A negative speed plays from the end of the section back to its start.
  _time = _speed >= 0.0f ? _start : _start + _last;
  if (!dynamic_cast<Sprite3D*>(target)) return;
  Animate3D* playing = getPlaying(target);
  // A restart (a repeat) of the one playing, or of the one it fades in from,
  // changes nothing.
  if (playing == this && _playingOn == target) return;
  if (playing && playing != this && playing->_fadeFrom == this) return;
  // endFade reads _superseded, so it has to run before the flag is cleared on the next line.
  endFade();
  _superseded = false;
  removeFromMap();
  playingAnimates()[target] = this;
  _playingOn = target;
  if (playing && playing != this) {
    // The map entry already names this action, so the replaced one loses its link without erasing
    // anything.
    playing->_playingOn = nullptr;
    fadeOutOf(target, playing);
  }
}

// `outgoing` stops posing the sprite. When it still runs there and there is
// time for a fade, this one fades in from it; otherwise it leaves the
// sprite's actions now.
void Animate3D::fadeOutOf(Node* sprite, Animate3D* outgoing) {
  // Marked before endFade, which then just gives up its hold on a still earlier action and removes
  // nothing from the sprite.
  outgoing->_superseded = true;
  outgoing->endFade();
  ActionManager* manager = sprite->getActionManager();
  // The outgoing action may sit inside a sequence or another composite, so what can be removed
  // from the manager is the running action that holds it.
  Action* holder = manager ? manager->getRunningActionHolding(outgoing, sprite) : nullptr;
  if (!holder || outgoing->getTarget() != sprite || outgoing->isDone()) return;
  // When one composite holds both actions, no fade is set up and the composite is not removed,
  // because that would end this action too.
  if (_transTime > 0.0f && _duration > 0.0f && !holder->holds(this)) {
    _fadeFrom = outgoing;
    // The fade never lasts longer than this action: 0.1 seconds of fade in an action of 0.05
    // become 0.05.
    _fadeTime = std::min(_transTime, _duration);
    return;
  }
  if (holder != this && !holder->holds(this)) manager->removeAction(holder);
}

// Ends a fade (done or cut short): the outgoing action leaves the sprite's
// actions when the fade is done.
void Animate3D::endFade() {
  if (!_fadeFrom) return;
  // yield empties the member and passes its reference to this function. It is released at the very
  // end, since outgoing is used until then.
  Animate3D* outgoing = _fadeFrom.yield();
  _fadeTime = 0.0f;
  if (_target && outgoing->getTarget() == _target && _superseded == false) {
    ActionManager* manager = _target->getActionManager();
    Action* holder = manager ? manager->getRunningActionHolding(outgoing, _target) : nullptr;
    if (holder && !holder->holds(this)) manager->removeAction(holder);
  }
  outgoing->release();
}

void Animate3D::stop() {
  if (_fadeFrom && _target && _playingOn == _target) {
    // Stopped while fading in: the outgoing one poses the sprite again.
    Animate3D* outgoing = _fadeFrom.yield();
    // This action leaves the map before outgoing is entered for the same sprite; the other way
    // round the two would contend for one entry.
    removeFromMap();
    if (outgoing->getTarget() == _target) {
      outgoing->_superseded = false;
      outgoing->_playingOn = _target;
      playingAnimates()[_target] = outgoing;
    }
    outgoing->release();
  }
  removeFromMap();
  // The base class comes last, as the code above still needs _target.
  ActionInterval::stop();
}

void Animate3D::update(float t) {
  if (!_target || !_animation) return;
  if (!std::isfinite(t)) return;
  t = std::max(0.0f, std::min(1.0f, t));
  // Negative speed mirrors the progress. A start of 1 and a length of 2 at t = 0.25 give a time of
  // 1.5 forwards and 2.5 backwards.
  const float fraction = _speed >= 0.0f ? t : 1.0f - t;
  _time = _start + fraction * _last;
  if (_superseded) return;  // a later Animate3D poses the sprite (and reads _time while fading)
  auto* sprite = dynamic_cast<Sprite3D*>(_target);
  Skeleton3D* skeleton = sprite ? sprite->getSkeleton() : nullptr;
  if (!skeleton) return;
  const float w = std::min(_weight, 1.0f);
  Animate3D* from = _fadeFrom;
  // t * _duration is the time played so far. In an action of 2 seconds with a fade of 0.1, t =
  // 0.025 is 0.05 seconds, so k is 0.5.
  const float k = from && _fadeTime > 0.0f ? std::min(1.0f, t * _duration / _fadeTime) : 1.0f;
  if (from && from->_animation) {
    // The bones only the outgoing animation moves go to their rest pose.
    for (const auto& entry : from->_animation->getBoneCurves()) {
      // Bones that both animations move are blended in the loop below.
      if (_animation->getBoneCurveByName(entry.first)) continue;
      Bone3D* bone = skeleton->getBoneByName(entry.first);
      if (bone) applyPose(bone, crossFade(sampleCurve(entry.second, from->_time), BonePose(), *bone, k), w);
    }
  }
  for (const auto& entry : _animation->getBoneCurves()) {
    Bone3D* bone = skeleton->getBoneByName(entry.first);
    if (!bone) continue;
    BonePose pose = sampleCurve(entry.second, _time);
    if (from && from->_animation && k < 1.0f)
      pose = crossFade(sampleCurve(from->_animation->getBoneCurveByName(entry.first), from->_time), pose, *bone, k);
    applyPose(bone, pose, w);
  }
  // Once after the last bone is posed, so the matrices are built from a complete pose; the
  // sprite's bounds follow from them.
  skeleton->updateBoneMatrix();
  sprite->onAABBDirty();
  // Last, because endFade may release the action that from points to.
  if (from && k >= 1.0f) endFade();
}

Animate3D* Animate3D::clone() const {
  auto* copy = new (std::nothrow) Animate3D();
  if (!copy) return nullptr;
  if (_animation) copy->init(_animation, _start, _last);
  // Copied after init, which resets speed, weight and interval. The fields are set directly so
  // that the duration is taken over as it is.
  copy->_speed = _speed;
  copy->_weight = _weight;
  copy->_originInterval = _originInterval;
  copy->_quality = _quality;
  copy->_duration = _duration;
  copy->autorelease();
  return copy;
}

Animate3D* Animate3D::reverse() const {
  Animate3D* copy = clone();
  // The duration depends on the speed's size alone, so flipping the sign changes nothing but the
  // direction.
  if (copy) copy->_speed = -_speed;
  return copy;
}

NS_CC_END
