// Armature playback: the process base, the bones' tweens and the
// armature animation with its movement and frame events.
#include <cmath>
#include <cstdint>

#include "2d/CCTweenFunction.h"
#include "base/ccRefHold.h"
#include "base/CCHeldLoops.h"
#include "cocostudio/CCArmature.h"
#include "platform/CCCommon.h"

using namespace cocos2d;

namespace cocostudio {

namespace {

// Frames one update may move: a hostile speed scale (1e30, Infinity) must
// not make a single update loop or overflow.
constexpr float kMaxFramesPerUpdate = 1.0e6f;

// Turns seconds into frames at 60 a second. The result is finite and never negative: a step of
// 1/60 s at scale 1 gives 1.0, and a step under half a quantum (2^-21 frame) rounds to 0. NaN
// fails every comparison, hence the negated test.
float framesFor(float dt, float scale) {
  float frames = dt * 60.0f * scale;
  if (!(frames > 0)) return 0;  // NaN and backwards steps stand still
  // Also catches Infinity. The cap keeps the scaled value near 1.05e12, well inside int64_t, as
  // converting an out-of-range double would be undefined.
  if (frames > kMaxFramesPerUpdate) return kMaxFramesPerUpdate;
  // Quantised to 2^-20 frames, so n steps of 1/60 s make exactly n frames
  // (rounded half up: exact in double for frames below the limit).
  double scaled = static_cast<double>(frames) * 1048576.0 + 0.5;
  return static_cast<float>(static_cast<double>(static_cast<int64_t>(scaled)) / 1048576.0);
}

float lerp(float a, float b, float t) { return a + (b - a) * t; }

// The values of a pose that tweens mix (no reference counting: a
// temporary of the per-frame work).
struct Pose {
  // The defaults are the neutral pose (no offset, scale 1, opaque white). A bone without key
  // frames is posed with exactly these values.
  float x = 0, y = 0, skewX = 0, skewY = 0, scaleX = 1, scaleY = 1;
  int zOrder = 0;
  bool isUseColorInfo = false;
  int a = 255, r = 255, g = 255, b = 255;

  Pose() = default;
  explicit Pose(const BaseData& d)
      : x(d.x), y(d.y), skewX(d.skewX), skewY(d.skewY), scaleX(d.scaleX), scaleY(d.scaleY), zOrder(d.zOrder),
        isUseColorInfo(d.isUseColorInfo), a(d.a), r(d.r), g(d.g), b(d.b) {}
  // Writes every field, so nothing of the bone's previous pose survives.
  void storeIn(BaseData* d) const {
    d->x = x;
    d->y = y;
    d->skewX = skewX;
    d->skewY = skewY;
    d->scaleX = scaleX;
    d->scaleY = scaleY;
    d->zOrder = zOrder;
    d->isUseColorInfo = isUseColorInfo;
    d->a = a;
    d->r = r;
    d->g = g;
    d->b = b;
  }
};

// Mixes field by field, reading each value before writing it, so `out` may be the same object as
// `from`; poseBone relies on that.
template <class From, class To, class Out>
void mixPose(const From& from, const To& to, float t, Out* out) {
  out->x = lerp(from.x, to.x, t);
  out->y = lerp(from.y, to.y, t);
  out->skewX = lerp(from.skewX, to.skewX, t);
  out->skewY = lerp(from.skewY, to.skewY, t);
  out->scaleX = lerp(from.scaleX, to.scaleX, t);
  out->scaleY = lerp(from.scaleY, to.scaleY, t);
  // Depth does not blend: it stays that of `from` until the next key frame takes over.
  out->zOrder = from.zOrder;
  out->isUseColorInfo = from.isUseColorInfo || to.isUseColorInfo;
  // Without a tint on either side the colour fields of `out` stay as they were. With one, channels
  // round to the nearest integer: 255 to 0 at t = 0.5 is 127.5, stored as 128.
  if (out->isUseColorInfo) {
    out->a = static_cast<int>(std::lround(lerp(static_cast<float>(from.a), static_cast<float>(to.a), t)));
    out->r = static_cast<int>(std::lround(lerp(static_cast<float>(from.r), static_cast<float>(to.r), t)));
    out->g = static_cast<int>(std::lround(lerp(static_cast<float>(from.g), static_cast<float>(to.g), t)));
    out->b = static_cast<int>(std::lround(lerp(static_cast<float>(from.b), static_cast<float>(to.b), t)));
  }
}

// Bones held for one update, in a list kept between updates when given
// (else a list of its own).
class HeldBones {
 public:
  // A kept list must come in empty, because the destructor ends a hold on everything in it. `_own`
  // is declared before `_list` so that it is constructed by the time the reference binds to it.
  explicit HeldBones(std::vector<Bone*>* kept) : _list(kept ? *kept : _own) {}
  // Ends one hold for each retain made in hold(). clear() leaves the vector's capacity in place,
  // so a kept list need not allocate again on the next update.
  ~HeldBones() {
    for (Bone* bone : _list) bone->endCallHold();
    _list.clear();
  }
  // A copy would end the same holds twice.
  HeldBones(const HeldBones&) = delete;
  HeldBones& operator=(const HeldBones&) = delete;
  // Copies the pointers, so the loops over this list stay valid when a handler changes the
  // armature's own list of bones.
  void hold(const std::vector<Bone*>& bones) {
    for (Bone* bone : bones) {
      bone->retain();
      _list.push_back(bone);
    }
  }
  const std::vector<Bone*>& bones() const { return _list; }

 private:
  std::vector<Bone*> _own;
  std::vector<Bone*>& _list;
};

}  // namespace

// --- process base ------------------------------------------------------------------------------

void ProcessBase::play(int durationTo, int durationTween, int loop, int tweenEasing) {
  // Rewinds the clock and clears the flags. `_rawDuration` is left alone: Tween::play and
  // startMovement set it themselves after calling this.
  _isComplete = false;
  _isPause = false;
  _isPlaying = true;
  _currentFrame = 0;
  _curFrameIndex = 0;
  _currentPercent = 0;
  _durationTween = durationTween;
  _loopType = loop;
  _tweenEasing = tweenEasing;
  (void)durationTo;
}

void ProcessBase::pause() {
  _isPause = true;
  _isPlaying = false;
}

// Does not clear `_isComplete`, so a process that has run to its end still stands still in
// update().
void ProcessBase::resume() {
  _isPause = false;
  _isPlaying = true;
}

void ProcessBase::stop() {
  _isComplete = true;
  _isPlaying = false;
}

// Clamps to 0.._rawDuration: with a duration of 20, frame 50 becomes 20 and the percent 1. With a
// duration of 0 there is no upper limit and the percent is 0.
void ProcessBase::gotoFrame(int frameIndex) {
  if (frameIndex < 0) frameIndex = 0;
  if (_rawDuration > 0 && frameIndex > _rawDuration) frameIndex = _rawDuration;
  _currentFrame = static_cast<float>(frameIndex);
  _curFrameIndex = frameIndex;
  _currentPercent = _rawDuration > 0 ? _currentFrame / static_cast<float>(_rawDuration) : 0;
}

// Truncates, so frame 7.9 reports 7, and refreshes the cached index on the way.
int ProcessBase::getCurrentFrameIndex() {
  _curFrameIndex = static_cast<int>(_currentFrame);
  return _curFrameIndex;
}

// Advances the plain clock. Looping over 20 frames, 19.5 plus 1 wraps to 0.5; without a loop the
// frame stops at 20 and the process completes. updateHandler() comes last so that it sees the
// final frame and percent.
void ProcessBase::update(float dt) {
  if (_isComplete || _isPause || !_isPlaying) return;
  _currentFrame += framesFor(dt, _processScale);
  if (_rawDuration > 0 && _currentFrame >= static_cast<float>(_rawDuration)) {
    if (_loopType > 0) {
      _currentFrame = std::fmod(_currentFrame, static_cast<float>(_rawDuration));
    } else {
      _currentFrame = static_cast<float>(_rawDuration);
      _isComplete = true;
      _isPlaying = false;
    }
  }
  _currentPercent = _rawDuration > 0 ? _currentFrame / static_cast<float>(_rawDuration) : 0;
  updateHandler();
}

// --- tween -----------------------------------------------------------------------------------

Tween* Tween::create(Bone* bone) {
  auto* tween = new Tween();
  if (!tween->init(bone)) {
    delete tween;
    return nullptr;
  }
  tween->autorelease();
  return tween;
}

Tween::~Tween() {
  _movementBoneData.reset();
  _animation.reset();
}

void Tween::setAnimation(ArmatureAnimation* animation) { _animation = animation; }

// A null bone, or one not yet in an armature, is accepted and leaves the tween without an
// animation; startMovement sets the animation again on each play.
bool Tween::init(Bone* bone) {
  _bone = bone;
  setAnimation(bone && bone->getArmature() ? bone->getArmature()->getAnimation() : nullptr);
  return true;
}

// The duration is the frameID of the last key frame: keys at 0, 10 and 25 give 25. A null or empty
// track gives 0. `_keyFrame` has to restart because it indexes the track being replaced.
void Tween::play(MovementBoneData* movementBoneData, int durationTo, int durationTween, int loop, int tweenEasing) {
  ProcessBase::play(durationTo, durationTween, loop, tweenEasing);
  _movementBoneData = movementBoneData;
  _keyFrame = 0;
  _rawDuration = 0;
  if (_movementBoneData && !_movementBoneData->frameList.empty())
    _rawDuration = _movementBoneData->frameList.back()->frameID;
}

// Poses the bone at once with a blend of 1, so the jump shows without waiting for an update and
// ignores any held pose.
void Tween::gotoAndPlay(int frameIndex) {
  gotoFrame(frameIndex);
  _isPlaying = true;
  _isComplete = _isPause = false;
  poseAt(_currentFrame, _tweenEasing, 1);
}

void Tween::gotoAndPause(int frameIndex) {
  gotoFrame(frameIndex);
  pause();
  poseAt(_currentFrame, _tweenEasing, 1);
}

// Snapshots the bone's present pose as the start of a blend. poseBone mixes from it as long as its
// blend is below 1.
void Tween::holdPose() {
  if (Bone* bone = getBone()) _from.copy(bone->getTweenData());
}

void Tween::poseAt(float frame, int movementEasing, float blend) {
  if (Bone* bone = getBone()) poseBone(bone, frame, movementEasing, blend);
}

// Works out the pose at `frame` from the track, mixes it with the held pose if blending, and
// stores it in the bone. With keys at 0 (x = 0) and 10 (x = 100), frame 4 gives t = 0.4 and, with
// linear easing, x = 40. Key frames must be in ascending frameID order for the search to work.
void Tween::poseBone(Bone* bone, float frame, int movementEasing, float blend) {
  _currentFrame = frame;
  Pose target;
  int displayIndex = 0;
  bool hasTrack = _movementBoneData && !_movementBoneData->frameList.empty();
  if (hasTrack) {
    const auto& frames = _movementBoneData->frameList.items();
    // The key frame at or before `frame`: searched on from the last one
    // when the frame has not gone back before it.
    size_t i = _keyFrame < frames.size() && static_cast<float>(frames[_keyFrame]->frameID) <= frame ? _keyFrame : 0;
    while (i + 1 < frames.size() && static_cast<float>(frames[i + 1]->frameID) <= frame) ++i;
    // Before the first key frame the index is 0, so the first key's pose is held there.
    _keyFrame = i;
    FrameData* a = frames[i];
    target = Pose(*a);
    displayIndex = a->displayIndex;
    FrameData* b = i + 1 < frames.size() ? frames[i + 1] : nullptr;
    // The frameID test keeps the division below from being by zero. On the key itself, or ahead of
    // it, the key's own pose is used unmixed, so t starts above 0.
    if (a->isTween && b && b->frameID > a->frameID && frame > static_cast<float>(a->frameID)) {
      float t = (frame - static_cast<float>(a->frameID)) / static_cast<float>(b->frameID - a->frameID);
      // A key frame may leave the choice of easing to the movement.
      int easing = a->tweenEasing == FrameData::kUseMovementEasing ? movementEasing : a->tweenEasing;
      t = tweenfunc::tweenTo(t, static_cast<tweenfunc::TweenType>(easing), a->easingParams.data(),
                             static_cast<int>(a->easingParams.size()));
      Pose next(*b);
      // Whole extra turns on the way to the next key: from 0 to 30 degrees with a tweenRotate of
      // 1, the mix heads for 390. They drop out on reaching that key, whose own values are then
      // read directly.
      next.skewX += a->tweenRotate * 360.0f;
      next.skewY += a->tweenRotate * 360.0f;
      if (!a->isUseColorInfo && b->isUseColorInfo) target.isUseColorInfo = true;  // from untinted white
      mixPose(target, next, t, &target);
    }
  }
  BaseData* pose = bone->getTweenData();
  // Blending in after a play: 0 is the held pose, 1 the target alone. A negative blend counts as
  // 0.
  if (blend < 1) {
    Pose mixed;
    mixPose(Pose(_from), target, blend < 0 ? 0 : blend, &mixed);
    mixed.storeIn(pose);
  } else {
    target.storeIn(pose);
  }
  // The display switches in steps, at key `a`, and is not mixed. A bone without a track keeps the
  // display it has.
  if (hasTrack) bone->changeDisplayWithIndex(displayIndex, false);
  // These follow storeIn because the pose was written through a pointer into the bone's data,
  // without the bone taking part.
  bone->updateColorIfTinted();
  bone->updateZOrder();
  bone->setTransformDirty(true);
}

// Fires the events in the range (from, to], or (from, to) when `toExcluded`. From 3 to 6 fires
// frames 4, 5 and 6, as 3 belonged to the previous update; a negative `from` lets frame 0 in.
// Needs a track to be set.
void Tween::fireEventsIn(ArmatureAnimation* animation, Bone* bone, float from, float to, bool toExcluded,
                         int reached) {
  MovementBoneData* track = _movementBoneData;
  if (!animation || !bone) return;
  // Held: a handler may replay (replacing the track); the caller holds the
  // bone. A track's key frames never change.
  track->retain();
  for (FrameData* frame : track->eventFrames) {
    float index = static_cast<float>(frame->frameID);
    bool inside = (from < 0 ? index >= 0 : index > from) && (toExcluded ? index < to : index <= to);
    if (inside) animation->frameEvent(bone, frame->strEvent, frame->frameID, reached);
  }
  track->release();
}

// --- armature animation -----------------------------------------------------------------------

ArmatureAnimation* ArmatureAnimation::create(Armature* armature) {
  auto* animation = new ArmatureAnimation();
  if (!animation->init(armature)) {
    delete animation;
    return nullptr;
  }
  animation->autorelease();
  return animation;
}

// The watch is registered under the address of `_userObject`, so it has to be withdrawn before
// that memory goes away.
ArmatureAnimation::~ArmatureAnimation() {
  liveObjects<ArmatureAnimation>().erase(this);
  _animationData.reset();
  _movementData.reset();
  cocos2d::unwatchHeldLoop(&_userObject);
  _userObject.reset();
}

bool ArmatureAnimation::init(Armature* armature) {
  _armature = armature;
  return true;
}

void ArmatureAnimation::setUserObject(Ref* userObject) {
  _userObject = userObject;
  // The user object may hold this animation back (its armature).
  if (userObject) {
    cocos2d::watchHeldLoop(&_userObject);
  } else {
    cocos2d::unwatchHeldLoop(&_userObject);
  }
}

void ArmatureAnimation::setAnimationData(AnimationData* data) {
  _animationData = data;
}

void ArmatureAnimation::setSpeedScale(float speedScale) { _speedScale = speedScale; }

ssize_t ArmatureAnimation::getMovementCount() const {
  return _animationData ? static_cast<ssize_t>(_animationData->movementNames.size()) : 0;
}

// Empty once the movement has completed, although `_movementID` still keeps the name.
std::string ArmatureAnimation::getCurrentMovementID() const {
  if (_isComplete) return std::string();
  return _movementID;
}

// Common start for single plays and lists; `movement` must not be null. A negative `durationTo` or
// `loop` takes the movement's own setting. It poses nothing and calls no listener: the next update
// does both. A start from outside the list drops the list.
void ArmatureAnimation::startMovement(MovementData* movement, int durationTo, int loop, bool fromList) {
  if (!fromList) {
    _movementList = false;
    _movementNames.clear();
  }
  _movementData = movement;
  _movementID = movement->name;
  if (durationTo < 0) durationTo = movement->durationTo;
  if (loop < 0) loop = movement->loop ? 1 : 0;
  ProcessBase::play(durationTo, movement->durationTween, loop, movement->tweenEasing);
  _rawDuration = movement->duration;
  _durationTo = durationTo;
  _blendFrames = static_cast<float>(durationTo);
  // START goes out from the next update, so a listener set right after play still hears it.
  _startPending = true;
  // Below 0, so that events on frame 0 count as not yet passed.
  _passedFrame = -1;
  // Tells an update under way that its movement was replaced, so that it stops calling handlers.
  ++_playSerial;
  Armature* armature = getArmature();
  if (!armature) return;
  for (Bone* bone : armature->getBonesInOrder()) {
    Tween* tween = bone->getTween();
    tween->setAnimation(this);
    // Has to happen before anything poses the bone for the new movement, or the blend would start
    // from the wrong place.
    if (durationTo > 0) tween->holdPose();
    if (bone->isIgnoreMovementBoneData()) continue;
    // A movement with no data for this bone hands over a null track, which puts the bone in the
    // neutral pose.
    tween->play(movement->getMovementBoneData(bone->getName()), durationTo, movement->durationTween, loop,
                movement->tweenEasing);
  }
}

// An unknown name is logged and whatever is playing goes on.
void ArmatureAnimation::play(const std::string& animationName, int durationTo, int loop) {
  MovementData* movement = _animationData ? _animationData->getMovement(animationName) : nullptr;
  if (!movement) {
    log("ArmatureAnimation: no movement named %s", logName(animationName).c_str());
    return;
  }
  startMovement(movement, durationTo, loop, false);
}

void ArmatureAnimation::playWithIndex(int animationIndex, int durationTo, int loop) {
  if (!_animationData || animationIndex < 0 ||
      static_cast<size_t>(animationIndex) >= _animationData->movementNames.size()) {
    log("ArmatureAnimation: no movement at index %d", animationIndex);
    return;
  }
  play(_animationData->movementNames[static_cast<size_t>(animationIndex)], durationTo, loop);
}

// Unknown names are dropped; if none is left, the current movement plays on. Each movement starts
// with loop 0 because the list advances on completion, which a looping movement does not reach.
// `loop` repeats the list as a whole.
void ArmatureAnimation::playWithNames(const std::vector<std::string>& movementNames, int durationTo, bool loop) {
  _movementNames.clear();
  for (const std::string& name : movementNames)
    if (_animationData && _animationData->getMovement(name)) _movementNames.push_back(name);
  if (_movementNames.empty()) return;
  _movementList = true;
  _movementListLoop = loop;
  _movementListDurationTo = durationTo;
  _movementIndex = 0;
  startMovement(_animationData->getMovement(_movementNames[0]), durationTo, 0, true);
}

void ArmatureAnimation::playWithIndexes(const std::vector<int>& movementIndexes, int durationTo, bool loop) {
  std::vector<std::string> names;
  if (_animationData) {
    for (int index : movementIndexes)
      if (index >= 0 && static_cast<size_t>(index) < _animationData->movementNames.size())
        names.push_back(_animationData->movementNames[static_cast<size_t>(index)]);
  }
  playWithNames(names, durationTo, loop);
}

// Called by update after COMPLETE. In a looping list of three, index 2 goes to 3 and wraps to 0;
// otherwise the list ends and the animation stays complete.
void ArmatureAnimation::playNextInList() {
  if (!_movementList || _movementNames.empty() || !_animationData) return;
  ++_movementIndex;
  if (_movementIndex >= _movementNames.size()) {
    if (!_movementListLoop) {
      _movementList = false;
      return;
    }
    _movementIndex = 0;
  }
  // Looked up again by name, since setAnimationData may have swapped the data after the list was
  // checked.
  MovementData* movement = _animationData->getMovement(_movementNames[_movementIndex]);
  if (!movement) {
    _movementList = false;
    return;
  }
  startMovement(movement, _movementListDurationTo, 0, true);
}

// Cuts short any blend. Setting `_passedFrame` to the target means skipped events do not fire, nor
// does one on the target itself: after a jump to 10, the next to fire is at 11 or later.
void ArmatureAnimation::gotoAndPlay(int frameIndex) {
  if (!_movementData) return;
  gotoFrame(frameIndex);
  _isPlaying = true;
  _isComplete = _isPause = false;
  _blendFrames = 0;
  _passedFrame = _currentFrame;
  poseBones(1);
}

void ArmatureAnimation::gotoAndPause(int frameIndex) {
  if (!_movementData) return;
  gotoFrame(frameIndex);
  _isPause = true;
  _isPlaying = false;
  // Cleared so that resume() can play on from here, even after the movement had completed.
  _isComplete = false;
  _blendFrames = 0;
  _passedFrame = _currentFrame;
  poseBones(1);
}

void ArmatureAnimation::pause() { ProcessBase::pause(); }
void ArmatureAnimation::resume() {
  if (_movementData && !_isComplete) ProcessBase::resume();
}

// Ends the list too. The new serial makes an update under way, if stopped from a handler, call no
// further handlers.
void ArmatureAnimation::stop() {
  ProcessBase::stop();
  _movementList = false;
  ++_playSerial;
}

void ArmatureAnimation::poseBones(float blend) { poseBones(getArmature(), blend); }

// Poses all the bones first and updates the armature once afterwards. Bones that ignore movement
// data keep their pose but are still part of that update.
void ArmatureAnimation::poseBones(Armature* armature, float blend) {
  if (!armature || !_movementData) return;
  for (Bone* bone : armature->getBonesInOrder())
    if (!bone->isIgnoreMovementBoneData())
      bone->getTween()->poseBone(bone, _currentFrame, _movementData->tweenEasing, blend);
  armature->updateBones();
}

template <class Listener>
void ArmatureAnimation::replaceListener(std::shared_ptr<Listener>* slot, Listener&& listener) {
  // A listener may be replaced from inside its own call: it lives on until
  // the calls under way return.
  if (_listenerCalls > 0 && *slot) _replacedListeners.push_back(std::move(*slot));
  *slot = listener ? std::make_shared<Listener>(std::move(listener)) : nullptr;
}

// The slot must hold a listener. A raw pointer is enough because replaceListener parks a listener
// replaced during a call. Calls may nest, so the parked ones are freed when the outermost returns.
template <class Listener, class... Args>
void ArmatureAnimation::callListener(const std::shared_ptr<Listener>& slot, Args&&... args) {
  Listener* listener = slot.get();
  ++_listenerCalls;
  (*listener)(std::forward<Args>(args)...);
  if (--_listenerCalls == 0 && !_replacedListeners.empty()) _replacedListeners.clear();
}

void ArmatureAnimation::setMovementEventCallFunc(MovementListener listener) {
  replaceListener(&_movementEventListener, std::move(listener));
}

void ArmatureAnimation::setFrameEventCallFunc(FrameListener listener) {
  replaceListener(&_frameEventListener, std::move(listener));
}

void ArmatureAnimation::movementEvent(MovementEventType type) {
  // Only from update, which holds the armature: a set link is a live one.
  Armature* armature = _armature;
  if (_movementEventListener && armature) {
    // Update calls this only while the movement it started with plays; the
    // handler may play another.
    const std::string id = _movementID;
    // The id is a copy because it is passed by reference, and a handler that plays another
    // movement overwrites `_movementID`.
    callListener(_movementEventListener, armature, type, id);
  }
}

void ArmatureAnimation::frameEvent(Bone* bone, const std::string& eventName, int originFrameIndex,
                                   int currentFrameIndex) {
  // Only from update's tweens, which hold the armature: a set link is a live one.
  if (_frameEventListener && _armature) callListener(_frameEventListener, bone, eventName, originFrameIndex, currentFrameIndex);
}

// One step runs in a fixed order: pending START, blend, then movement, with the bones posed before
// their events fire. After each handler `changed` tells whether it played, stopped or detached the
// animation, and the rest is skipped if so.
void ArmatureAnimation::update(float dt) {
  Armature* armature = getArmature();
  if (!_isPlaying || _isPause || _isComplete || !_movementData || !armature) return;
  // Held: a handler may let the animation or the armature go.
  cocos2d::RefHold self(this);
  cocos2d::RefHold heldArmature(armature);
  // Above 1 when a handler calls update again. The inner call then uses its own bone list, as the
  // outer one is still walking the kept list.
  ++_updateDepth;
  const unsigned serial = _playSerial;
  float frames = framesFor(dt, _speedScale * _movementData->scale * _processScale);
  // The armature is held, so the link still names it unless it changed.
  auto changed = [&] { return serial != _playSerial || _armature != armature; };

  if (_startPending) {
    // Cleared first, so a handler that updates again does not send START twice.
    _startPending = false;
    movementEvent(START);
  }
  if (!changed() && _blendFrames > 0) {
    // Blending from the pose held at play toward the start of the movement.
    float used = std::min(frames, _blendFrames);
    // With a durationTo of 10 and steps of 4 frames, 6 are left and blend is 0.4, then 2 and 0.8.
    // The third step uses 2 and passes its other 2 on to the movement.
    _blendFrames -= used;
    frames -= used;
    float blend = _durationTo > 0 ? 1 - _blendFrames / static_cast<float>(_durationTo) : 1;
    if (_blendFrames > 0) {
      poseBones(armature, blend);
      // Zero would not do: a blend ending exactly on this step leaves 0 frames and must still pose
      // the movement's first frame and fire its events.
      frames = -1;  // nothing more this update
    }
  }
  if (!changed() && frames >= 0) {
    float duration = static_cast<float>(_rawDuration);
    float from = _passedFrame;
    float to = _currentFrame + frames;
    bool completed = false, wrapped = false;
    // A looping movement of length 0 does not wrap, which keeps the divisions by `duration` below
    // away from zero. Without a loop it completes at once.
    if (to >= duration && (_rawDuration > 0 || _loopType <= 0)) {
      if (_loopType > 0) {
        wrapped = true;
      } else {
        to = duration;
        completed = true;
      }
    }
    // The bones whose tracks may fire events (held: a handler may remove
    // them); the kept list is reused unless a handler updates again.
    HeldBones held(_updateDepth == 1 ? &_eventBones : nullptr);
    // Without frame events the list stays empty and the event loops below do nothing.
    if (_movementData->hasFrameEvents) held.hold(armature->getBonesInOrder());
    const std::vector<Bone*>& bones = held.bones();
    if (wrapped) {
      // One pass over the end (the usual case) subtracts exactly.
      float rest = to < 2 * duration ? to - duration : std::fmod(to, duration);
      // The passes ended by this update (at least one; the frame cap bounds them).
      double passes = std::round((static_cast<double>(to) - rest) / duration);
      // With a duration of 20, from 18 to 45: rest is 5 and passes 2. Frame 19 fires, then
      // LOOP_COMPLETE, frames 0 to 19, LOOP_COMPLETE, and at last frames 0 to 5.
      _currentFrame = rest;
      poseBones(armature, 1);
      // Frame, pose and passed frame are settled before any handler runs, so handlers see the
      // final state and a play from one of them is not overwritten.
      _passedFrame = rest;
      int reached = static_cast<int>(rest);
      // Each pass ended: its events (its last frame excluded: it is the next
      // pass's start), then its loop.
      for (double pass = 0; pass < passes && !changed(); ++pass) {
        // Nothing to call: nothing a handler could change either.
        if (!_frameEventListener && !_movementEventListener) break;
        // The first pass starts where the last update ended; later ones start at -1 to include
        // frame 0.
        for (Bone* bone : bones)
          if (!changed()) bone->getTween()->fireEvents(this, bone, pass == 0 ? from : -1, duration, true, reached);
        if (!changed() && _movementEventListener) movementEvent(LOOP_COMPLETE);
      }
      // The unfinished pass after the last wrap, with its end included.
      for (Bone* bone : bones)
        if (!changed()) bone->getTween()->fireEvents(this, bone, -1, rest, false, reached);
    } else {
      _currentFrame = to;
      _passedFrame = to;
      poseBones(armature, 1);
      int reached = static_cast<int>(to);
      for (Bone* bone : bones)
        if (!changed()) bone->getTween()->fireEvents(this, bone, from, to, false, reached);
      if (completed && !changed()) {
        // Set before COMPLETE goes out, because a handler may play again, which clears both flags.
        // The changed serial then also keeps the list from advancing over the handler's choice.
        _isComplete = true;
        _isPlaying = false;
        movementEvent(COMPLETE);
        if (!changed() && _movementList) playNextInList();
      }
    }
    // If playNextInList has just started a movement, the frame is back at 0 and so is the percent.
    _currentPercent = duration > 0 ? _currentFrame / duration : 0;
  }
  // Still safe to touch members here: the holds on the animation and armature end after this line,
  // when the locals go out of scope.
  --_updateDepth;
}

}  // namespace cocostudio
