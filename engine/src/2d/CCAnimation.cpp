/*
 * Describes sprite animations as lists of timed frames, shares them by name and plays them on
 * sprites. The cache is filled through addAnimation, either directly or by parsing a plist whose
 * frame names are looked up in SpriteFrameCache. To play an animation, Animate spans all its loops
 * with one interval and works out at which share of a loop each frame begins. Its update then
 * shows the frames that are due and sends an event for those with user data, and stop can put the
 * sprite's earlier frame back.
 */
#include "2d/CCAnimation.h"
#include "base/CCEngineRoots.h"

#include <algorithm>

#include "2d/CCSprite.h"
#include "2d/CCSpriteFrame.h"
#include "CCActionSupport.h"
#include "base/CCDirector.h"
#include "base/CCEvent.h"
#include "base/CCEventDispatcher.h"
#include "platform/CCCommon.h"
#include "platform/CCFileUtils.h"
#include "renderer/CCTexture2D.h"

NS_CC_BEGIN

const char* AnimationFrameDisplayedNotification = "CCAnimationFrameDisplayedNotification";

namespace {

AnimationCache* s_sharedAnimationCache = nullptr;

// Returns a shared null Value for a missing key, so callers can read optional entries without a
// lookup test of their own. It is static because the result is a reference that must outlive the
// call. A found entry is valid only as long as the map it came from.
const Value& entry(const ValueMap& map, const char* key) {
  static const Value kNone;
  auto it = map.find(key);
  return it == map.end() ? kNone : it->second;
}

}  // namespace

// --- AnimationFrame ------------------------------------------------------------------------

AnimationFrame* AnimationFrame::create(SpriteFrame* spriteFrame, float delayUnits, const ValueMap& userInfo) {
  return makeAction<AnimationFrame>(
      [&](AnimationFrame* f) { return f->initWithSpriteFrame(spriteFrame, delayUnits, userInfo); });
}

AnimationFrame::~AnimationFrame() = default;

bool AnimationFrame::initWithSpriteFrame(SpriteFrame* spriteFrame, float delayUnits, const ValueMap& userInfo) {
  setSpriteFrame(spriteFrame);
  _delayUnits = delayUnits;
  _userInfo = userInfo;
  // Has to follow the assignment of _userInfo, whose size goes into the figure.
  counted();
  return true;
}

void AnimationFrame::counted() {
  // Each entry of the user data: its node in the map, with its key and value.
  constexpr size_t kEntryBytes = sizeof(std::pair<const std::string, Value>) + 2 * sizeof(void*);
  // This is an estimate: memory that long strings or nested values allocate for themselves is not
  // included.
  _heldBytes.set(sizeof(AnimationFrame) + _userInfo.size() * kEntryBytes);
}

void AnimationFrame::setSpriteFrame(SpriteFrame* frame) {
  _spriteFrame = frame;
}

// The copy refers to the same SpriteFrame as this frame.
AnimationFrame* AnimationFrame::clone() const { return create(_spriteFrame, _delayUnits, _userInfo); }

// --- Animation ------------------------------------------------------------------------------

Animation* Animation::create() {
  return makeAction<Animation>([](Animation* a) { return a->init(); });
}

Animation* Animation::create(const Vector<AnimationFrame*>& frames, float delayPerUnit, unsigned int loops) {
  return makeAction<Animation>([&](Animation* a) { return a->initWithAnimationFrames(frames, delayPerUnit, loops); });
}

Animation* Animation::createWithSpriteFrames(const Vector<SpriteFrame*>& frames, float delay, unsigned int loops) {
  return makeAction<Animation>([&](Animation* a) { return a->initWithSpriteFrames(frames, delay, loops); });
}

bool Animation::init() { return initWithAnimationFrames(Vector<AnimationFrame*>(), 0.0f, 1); }

bool Animation::initWithSpriteFrames(const Vector<SpriteFrame*>& frames, float delay, unsigned int loops) {
  Vector<AnimationFrame*> list;
  list.reserve(frames.size());
  // Every frame lasts one unit, so the delay per unit is the time each frame stays on screen.
  for (SpriteFrame* frame : frames) list.pushBack(AnimationFrame::create(frame, 1, ValueMap()));
  return initWithAnimationFrames(list, delay, loops);
}

bool Animation::initWithAnimationFrames(const Vector<AnimationFrame*>& frames, float delayPerUnit,
                                        unsigned int loops) {
  _frames = frames;
  _delayPerUnit = delayPerUnit;
  _loops = loops;
  return true;
}

void Animation::addSpriteFrame(SpriteFrame* frame) {
  AnimationFrame* animationFrame = AnimationFrame::create(frame, 1, ValueMap());
  _frames.pushBack(animationFrame);
}

void Animation::addSpriteFrameWithFile(const std::string& filename) {
  Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(filename);
  if (!texture) {
    log("Animation: cannot load the image %s", logName(filename).c_str());
    return;
  }
  // The frame covers the whole content size of the texture.
  Rect rect(Vec2::ZERO, texture->getContentSize());
  addSpriteFrame(SpriteFrame::createWithTexture(texture, rect));
}

void Animation::addSpriteFrameWithTexture(Texture2D* texture, const Rect& rect) {
  if (!texture) {
    log("Animation: a frame needs a texture");
    return;
  }
  addSpriteFrame(SpriteFrame::createWithTexture(texture, rect));
}

// Adds up units, not frames: delays of 1, 2 and 1 give 4. Animate divides by this sum to place
// each frame within a loop.
float Animation::getTotalDelayUnits() const {
  float total = 0;
  for (const AnimationFrame* frame : _frames) total += frame->getDelayUnits();
  return total;
}

Animation* Animation::clone() const {
  Vector<AnimationFrame*> frames;
  frames.reserve(_frames.size());
  // The frames are cloned too, so changing a delay in the copy does not reach this animation.
  for (const AnimationFrame* frame : _frames) frames.pushBack(frame->clone());
  Animation* copy = create(frames, _delayPerUnit, _loops);
  // The create call has no parameter for this flag, so it must be carried over separately or the
  // copy would lose it.
  if (copy) copy->setRestoreOriginalFrame(_restoreOriginalFrame);
  return copy;
}

// --- AnimationCache -------------------------------------------------------------------------

AnimationCache* AnimationCache::getInstance() {
  // Built on first use, so a call after destroyInstance starts again with a new cache that has
  // none of the earlier animations.
  if (!s_sharedAnimationCache) {
    s_sharedAnimationCache = new AnimationCache();
    s_sharedAnimationCache->init();
  }
  return s_sharedAnimationCache;
}

void AnimationCache::destroyInstance() { CC_SAFE_RELEASE_NULL(s_sharedAnimationCache); }

AnimationCache::~AnimationCache() {
  // Clears the global pointer also when the last reference is dropped by something other than
  // destroyInstance. Otherwise getInstance would hand out a destroyed object.
  if (s_sharedAnimationCache == this) s_sharedAnimationCache = nullptr;
  // Balances the rootRetain that addAnimation made for each entry.
  for (auto& named : _animations) rootRelease(EngineRoot::kCaches, named.second);
}

void AnimationCache::addAnimation(Animation* animation, const std::string& name) {
  if (!animation || name.empty()) return;
  // The new animation is retained before the old one is released. If the same object is added
  // again under its name, releasing first could free it while it is still needed.
  rootRetain(EngineRoot::kCaches, animation);
  auto it = _animations.find(name);
  if (it != _animations.end()) {
    Animation* old = it->second;
    it->second = animation;
    rootRelease(EngineRoot::kCaches, old);
  } else {
    _animations.emplace(name, animation);
  }
}

void AnimationCache::removeAnimation(const std::string& name) {
  auto it = _animations.find(name);
  if (it == _animations.end()) return;
  Animation* old = it->second;
  // The entry leaves the map before the release, so the map never holds a pointer to an animation
  // that the release has freed.
  _animations.erase(it);
  rootRelease(EngineRoot::kCaches, old);
}

// The reference stays with the cache. A caller that keeps the result beyond the removal or
// replacement of that name must retain it.
Animation* AnimationCache::getAnimation(const std::string& name) const {
  auto it = _animations.find(name);
  return it == _animations.end() ? nullptr : it->second;
}

void AnimationCache::addAnimationsWithFile(const std::string& plist) {
  if (plist.empty()) {
    log("AnimationCache: an animation list needs a file name");
    return;
  }
  std::string path = FileUtils::getInstance()->fullPathForFilename(plist);
  if (path.empty()) {
    log("AnimationCache: %s is not found", logName(plist).c_str());
    return;
  }
  ValueMap dictionary = FileUtils::getInstance()->getValueMapFromFile(path);
  if (dictionary.empty()) {
    log("AnimationCache: %s holds no animation list", logName(plist).c_str());
    return;
  }
  // The name as given is passed on, not the resolved path. It serves as the base for relative
  // sprite sheet names and appears in log messages.
  addAnimationsWithDictionary(dictionary, plist);
}

void AnimationCache::addAnimationsWithDictionary(const ValueMap& dictionary, const std::string& plist) {
  const Value& animations = entry(dictionary, "animations");
  if (animations.getType() != Value::Type::MAP) {
    log("AnimationCache: no animations were found in the dictionary of %s", logName(plist).c_str());
    return;
  }
  // A list without properties or without a format entry is read as format 1.
  int version = 1;
  const Value& properties = entry(dictionary, "properties");
  if (properties.getType() == Value::Type::MAP) {
    const ValueMap& props = properties.asValueMap();
    const Value& format = entry(props, "format");
    if (!format.isNull()) version = format.asInt();
    // The sprite sheets are loaded before any animation is parsed, because the parsers find frames
    // by name in SpriteFrameCache. In the opposite order, frames from these sheets would be
    // dropped as unknown.
    for (const Value& sheet : entry(props, "spritesheets").asValueVector()) {
      std::string name = sheet.asString();
      if (name.empty()) continue;
      SpriteFrameCache::getInstance()->addSpriteFramesWithFile(
          FileUtils::getInstance()->fullPathFromRelativeFile(name, plist));
    }
  }
  if (version == 1) {
    parseVersion1(animations.asValueMap());
  } else if (version == 2) {
    parseVersion2(animations.asValueMap());
  } else {
    log("AnimationCache: animation list format %d of %s is not supported", version, logName(plist).c_str());
  }
}

namespace {

// The sprite frame of a name, or null (logged).
SpriteFrame* namedFrame(const std::string& animation, const std::string& frame) {
  SpriteFrame* spriteFrame = SpriteFrameCache::getInstance()->getSpriteFrameByName(frame);
  if (!spriteFrame) {
    log("AnimationCache: animation %s names the sprite frame '%s', which is not in the sprite frame cache",
        logName(animation).c_str(), logName(frame).c_str());
  }
  return spriteFrame;
}

}  // namespace

// In format 1 the frames are a plain list of names with one delay for the whole animation. Each
// frame counts one unit and the animation plays once.
void AnimationCache::parseVersion1(const ValueMap& animations) {
  for (const auto& [name, value] : animations) {
    const ValueMap& description = value.asValueMap();
    const ValueVector& names = entry(description, "frames").asValueVector();
    Vector<AnimationFrame*> frames;
    frames.reserve(names.size());
    for (const Value& frameName : names) {
      // An unknown frame is left out and the rest close up, so the animation gets shorter instead
      // of showing a gap.
      if (SpriteFrame* spriteFrame = namedFrame(name, frameName.asString())) {
        frames.pushBack(AnimationFrame::create(spriteFrame, 1, ValueMap()));
      }
    }
    // Skipping the entry also means that an animation already cached under this name stays in
    // place.
    if (frames.empty()) {
      log("AnimationCache: animation %s has no frame that can be shown; it is not added", logName(name).c_str());
      continue;
    }
    addAnimation(Animation::create(frames, entry(description, "delay").asFloat(), 1), name);
  }
}

// In format 2 each frame is a map with its own delay units and optional notification data, and the
// animation can set its loops and whether the original frame is restored.
void AnimationCache::parseVersion2(const ValueMap& animations) {
  for (const auto& [name, value] : animations) {
    const ValueMap& description = value.asValueMap();
    const ValueVector& list = entry(description, "frames").asValueVector();
    Vector<AnimationFrame*> frames;
    frames.reserve(list.size());
    for (const Value& item : list) {
      const ValueMap& frame = item.asValueMap();
      SpriteFrame* spriteFrame = namedFrame(name, entry(frame, "spriteframe").asString());
      if (!spriteFrame) continue;
      // The notification map becomes the frame's user data. If it is not empty, Animate sends an
      // event when the frame is shown.
      frames.pushBack(AnimationFrame::create(spriteFrame, entry(frame, "delayUnits").asFloat(),
                                             entry(frame, "notification").asValueMap()));
    }
    if (frames.empty()) {
      log("AnimationCache: animation %s has no frame that can be shown; it is not added", logName(name).c_str());
      continue;
    }
    // A missing entry means one pass, whereas an explicit 0 is handed on as 0.
    const Value& loops = entry(description, "loops");
    Animation* animation = Animation::create(frames, entry(description, "delayPerUnit").asFloat(),
                                             loops.isNull() ? 1u : loops.asUnsignedInt());
    animation->setRestoreOriginalFrame(entry(description, "restoreOriginalFrame").asBool());
    addAnimation(animation, name);
  }
}

// --- Animate --------------------------------------------------------------------------------

Animate* Animate::create(Animation* animation) {
  return makeAction<Animate>([&](Animate* a) { return a->initWithAnimation(animation); });
}

Animate::~Animate() {
  _animation.reset();
  _origFrame.reset();
}

bool Animate::initWithAnimation(Animation* animation) {
  if (!animation) return false;
  // The interval covers all loops: an animation of 0.5 seconds with 3 loops makes an action of 1.5
  // seconds. The update splits that time into loops again.
  initWithDuration(animation->getDuration() * static_cast<float>(animation->getLoops()));
  setAnimation(animation);
  _nextFrame = 0;
  _currentFrameIndex = 0;
  _executedLoops = 0;
  return true;
}

void Animate::setAnimation(Animation* animation) {
  _animation = animation;
  // The split times belong to one particular frame list, so they are rebuilt whenever the
  // animation is exchanged.
  takeSplitTimes();
}

// Each frame's start as a share of one loop: the delay units before it over
// all units (every frame at 0 when the animation has no time).
void Animate::takeSplitTimes() {
  _splitTimes.clear();
  if (!_animation) return;
  const Vector<AnimationFrame*>& frames = _animation->getFrames();
  float total = _animation->getTotalDelayUnits();
  float units = 0;
  _splitTimes.reserve(frames.size());
  for (const AnimationFrame* frame : frames) {
    // Stored before the frame's own units are added, so the first frame starts at 0. Units of 1, 2
    // and 1 give the starts 0, 0.25 and 0.75.
    _splitTimes.push_back(total > 0 ? units / total : 0.0f);
    units += frame->getDelayUnits();
  }
}

Animate* Animate::clone() const {
  // The new action gets an animation of its own, so later edits to one do not affect the other.
  Animation* copy = _animation ? _animation->clone() : nullptr;
  return copy ? create(copy) : nullptr;
}

Animate* Animate::reverse() const {
  if (!_animation) return nullptr;
  const std::vector<AnimationFrame*>& frames = _animation->getFrames().asStdVector();
  Vector<AnimationFrame*> reversed;
  reversed.reserve(frames.size());
  // Each frame keeps its own delay units, so a frame that is held longer is held as long when
  // played backwards.
  for (auto it = frames.rbegin(); it != frames.rend(); ++it) reversed.pushBack((*it)->clone());
  Animation* animation = Animation::create(reversed, _animation->getDelayPerUnit(), _animation->getLoops());
  if (!animation) return nullptr;
  animation->setRestoreOriginalFrame(_animation->getRestoreOriginalFrame());
  return create(animation);
}

void Animate::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  // Taken again at each start, because frames or delays of the animation may have changed since
  // the action was created.
  takeSplitTimes();
  _origFrame.reset();
  if (_animation && _animation->getRestoreOriginalFrame()) {
    // Remembered before the first update replaces it, and only when the animation asks for it to
    // be restored.
    if (auto* sprite = dynamic_cast<Sprite*>(target)) _origFrame = sprite->getSpriteFrame();
  }
  _nextFrame = 0;
  _currentFrameIndex = 0;
  _executedLoops = 0;
}

void Animate::stop() {
  // The flag is tested again, so turning it off during the run leaves the last shown frame on the
  // sprite.
  if (_origFrame && _animation && _animation->getRestoreOriginalFrame()) {
    if (auto* sprite = dynamic_cast<Sprite*>(_target)) sprite->setSpriteFrame(_origFrame);
  }
  _origFrame.reset();
  // Comes last because restoring the frame needs _target to be still set.
  ActionInterval::stop();
}

void Animate::update(float t) {
  if (!_animation) return;
  // Listeners of the frame event run script: hold what this update uses.
  ActionHold hold(this, _animation);
  Animation* animation = _animation;
  // At t = 1 the split into loops is skipped. It would wrap round to the start of one more loop,
  // whereas a t of 1 makes all remaining frames of the last loop due and leaves its final frame
  // showing.
  if (t < 1.0f) {
    // Into the current loop; a new loop starts again at its first frame.
    double loopsDone = static_cast<double>(t) * animation->getLoops();
    // With 3 loops, t = 0.5 gives 1.5 loops done: loop 1 is running and t becomes 0.5 within it.
    auto loop = static_cast<unsigned long long>(loopsDone);
    // If a long step crosses several loops, the play position is reset just once. Frames not
    // reached in the loops left behind are neither shown nor announced.
    if (loop > _executedLoops) {
      _nextFrame = 0;
      _executedLoops = loop;
    }
    t = static_cast<float>(loopsDone - static_cast<double>(loop));
  }
  // Goes through every frame that has become due, not just the latest, so a long step within a
  // loop still sends the events of the frames it passes.
  for (size_t i = static_cast<size_t>(_nextFrame);; ++i) {
    const Vector<AnimationFrame*>& frames = animation->getFrames();
    // Tested anew for each frame, because a listener called below may exchange the animation or
    // change its frame list. As start times ascend, the first one still ahead of t ends the
    // search.
    if (_animation != animation || i >= frames.size() || i >= _splitTimes.size() || _splitTimes[i] > t) break;
    AnimationFrame* frame = frames.at(i);
    // Keeps the frame and its user data alive if a listener removes it from the animation during
    // the event.
    ActionHold frameHold(frame);
    _currentFrameIndex = static_cast<int>(i);
    // Moved on before the event goes out, so an update run from within a listener does not show
    // this frame a second time.
    _nextFrame = static_cast<int>(i + 1);
    if (auto* sprite = dynamic_cast<Sprite*>(_target)) {
      if (frame->getSpriteFrame()) sprite->setSpriteFrame(frame->getSpriteFrame());
    }
    if (!frame->getUserInfo().empty()) {
      // The info lives on the stack and points into the frame, so listeners may use it only during
      // the call.
      AnimationFrame::DisplayedEventInfo info{_target, &frame->getUserInfo()};
      Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(AnimationFrameDisplayedNotification, &info);
    }
  }
}

NS_CC_END
