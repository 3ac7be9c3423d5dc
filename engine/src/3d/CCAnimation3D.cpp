#include "3d/CCAnimation3D.h"

#include <algorithm>
#include <cmath>

#include "3d/CCBundle3D.h"
#include "3d/CCSkeleton3D.h"
#include "3d/CCSprite3D.h"
#include "platform/CCCommon.h"
#include "platform/CCFileUtils.h"

NS_CC_BEGIN

namespace {

// The key pair around `time` and the blend between them (clamped at the ends).
template <class T, class Blend>
bool evaluate(const std::vector<float>& times, const std::vector<T>& values, bool step, float time, T* out,
              Blend blend) {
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
    log("Animation3D: \"%s\" has no animation \"%s\"", filename.c_str(), animationName.c_str());
    return false;
  }
  return init(data);
}

bool Animation3D::init(const Animation3DData& data) {
  for (auto& entry : _curves) delete entry.second;
  _curves.clear();
  _duration = data.duration;
  for (const auto& entry : data.curves) _curves[entry.first] = new Curve(entry.second);
  return true;
}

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
  s_animationCache = nullptr;
}

Animation3D* Animation3DCache::getAnimation(const std::string& key) const {
  auto it = _animations.find(key);
  return it == _animations.end() ? nullptr : it->second;
}

void Animation3DCache::addAnimation(const std::string& key, Animation3D* animation) {
  if (!animation || _animations.count(key)) return;
  animation->retain();
  _animations[key] = animation;
}

void Animation3DCache::removeAllAnimations() {
  for (auto& entry : _animations) entry.second->release();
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

Animate3D::~Animate3D() { CC_SAFE_RELEASE(_animation); }

bool Animate3D::init(Animation3D* animation) {
  if (!animation) return false;
  return init(animation, 0.0f, animation->getDuration());
}

bool Animate3D::init(Animation3D* animation, float fromTime, float duration) {
  if (!animation || !std::isfinite(fromTime) || !std::isfinite(duration)) return false;
  const float total = animation->getDuration();
  fromTime = std::max(0.0f, std::min(fromTime, total));
  duration = std::max(0.0f, std::min(duration, total - fromTime));
  animation->retain();
  CC_SAFE_RELEASE(_animation);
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
  return init(animation, startFrame / frameRate, (endFrame - startFrame) / frameRate);
}

void Animate3D::setSpeed(float speed) {
  if (!std::isfinite(speed) || speed == 0.0f) return;
  _speed = speed;
  _duration = _originInterval / std::fabs(speed);
}

void Animate3D::setWeight(float weight) {
  if (std::isfinite(weight) && weight >= 0.0f) _weight = weight;
}

void Animate3D::setOriginInterval(float interval) {
  if (!std::isfinite(interval) || interval < 0.0f) return;
  _originInterval = interval;
  _duration = interval / std::fabs(_speed);
}

void Animate3D::startWithTarget(Node* target) { ActionInterval::startWithTarget(target); }

void Animate3D::stop() { ActionInterval::stop(); }

void Animate3D::update(float t) {
  if (!_target || !_animation) return;
  auto* sprite = dynamic_cast<Sprite3D*>(_target);
  Skeleton3D* skeleton = sprite ? sprite->getSkeleton() : nullptr;
  if (!skeleton) return;
  if (!std::isfinite(t)) return;
  t = std::max(0.0f, std::min(1.0f, t));
  const float fraction = _speed >= 0.0f ? t : 1.0f - t;
  const float time = _start + fraction * _last;
  const float w = std::min(_weight, 1.0f);
  for (const auto& entry : _animation->getBoneCurves()) {
    Bone3D* bone = skeleton->getBoneByName(entry.first);
    if (!bone) continue;
    Vec3 translation, scale;
    Quaternion rotation;
    bool hasT = entry.second->evaluateTranslation(time, &translation);
    bool hasR = entry.second->evaluateRotation(time, &rotation);
    bool hasS = entry.second->evaluateScale(time, &scale);
    if (w < 1.0f) {
      // Blend with the bone's rest pose by the weight.
      Bone3D* rest = bone;
      Mat4 local = rest->getLocalPose();
      Vec3 t0, s0;
      Quaternion r0;
      local.decompose(&s0, &r0, &t0);
      if (hasT) translation = t0 + (translation - t0) * w;
      if (hasS) scale = s0 + (scale - s0) * w;
      if (hasR) Quaternion::slerp(r0, rotation, w, &rotation);
    }
    bone->setAnimationValue(hasT ? &translation : nullptr, hasR ? &rotation : nullptr, hasS ? &scale : nullptr);
  }
  skeleton->updateBoneMatrix();
  sprite->onAABBDirty();
}

Animate3D* Animate3D::clone() const {
  auto* copy = new (std::nothrow) Animate3D();
  if (!copy) return nullptr;
  if (_animation) copy->init(_animation, _start, _last);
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
  if (copy) copy->_speed = -_speed;
  return copy;
}

NS_CC_END
