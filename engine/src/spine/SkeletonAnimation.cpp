// The animated skeleton node: its animation state and listeners.
#include "spine/SkeletonAnimation.h"
#include "base/ccRefHold.h"

#include <cstdio>

#include "../2d/CCCreateSupport.h"
#include "platform/CCCommon.h"

using namespace cocos2d;

namespace spine {

SkeletonAnimation* SkeletonAnimation::createWithFile(const std::string& skeletonDataFile, const std::string& atlasFile,
                                                     float scale) {
  auto* node = new SkeletonAnimation();
  return finishCreate(node, node->initWithFile(skeletonDataFile, atlasFile, scale));
}

SkeletonAnimation::SkeletonAnimation() = default;

SkeletonAnimation::SkeletonAnimation(const std::string& skeletonDataFile, const std::string& atlasFile, float scale) {
  // The base constructor cannot reach this class's onSkeletonLoaded.
  initWithFile(skeletonDataFile, atlasFile, scale);
}

SkeletonAnimation::~SkeletonAnimation() = default;

void SkeletonAnimation::onSkeletonLoaded() {
  // initialize() (run by the load) made the state.
}

void SkeletonAnimation::initialize() {
  SkeletonRenderer::initialize();
  if (!_data) return;
  // Entries of the old state may still be read by whoever started the
  // change (a listener reinitializing the node): keep it until the next update.
  if (_state) _oldStates.push_back(std::move(_state));
  _state = std::make_unique<spAnimationState>(_data);
}

void SkeletonAnimation::setMix(const std::string& fromAnimation, const std::string& toAnimation, float duration) {
  if (!_state || !_state->setMix(fromAnimation, toAnimation, duration)) {
    log("SkeletonAnimation::setMix: no animations \"%s\" and \"%s\" to mix", logName(fromAnimation).c_str(),
        logName(toAnimation).c_str());
  }
}

spTrackEntry* SkeletonAnimation::setAnimation(int trackIndex, const std::string& name, bool loop) {
  if (!_state) return nullptr;
  spTrackEntry* entry = _state->setAnimation(trackIndex, name, loop);
  tell();
  return entry;
}

spTrackEntry* SkeletonAnimation::addAnimation(int trackIndex, const std::string& name, bool loop, float delay) {
  if (!_state) return nullptr;
  spTrackEntry* entry = _state->addAnimation(trackIndex, name, loop, delay);
  tell();
  return entry;
}

spTrackEntry* SkeletonAnimation::getCurrent(int trackIndex) { return _state ? _state->getCurrent(trackIndex) : nullptr; }

void SkeletonAnimation::clearTracks() {
  if (!_state) return;
  _state->clearTracks();
  tell();
}

void SkeletonAnimation::clearTrack(int trackIndex) {
  if (!_state) return;
  _state->clearTrack(trackIndex);
  tell();
}

void SkeletonAnimation::update(float delta) {
  RefHold self(this);  // a listener may let go of the node
  if (_telling == 0) _oldStates.clear();
  SkeletonRenderer::update(delta);
  if (_state && _skeleton) {
    delta *= _timeScale;
    _state->update(delta);
    _state->apply(_skeleton.get());
    _skeleton->updateWorldTransform();
    tell();
  }
}

// Tells the listeners what the state collected. A listener may change the
// node in any way (even reload it): what is told was copied first, and the
// skeleton data and state it refers to are kept meanwhile.
void SkeletonAnimation::tell() {
  if (!_state) return;
  std::vector<spNotification> notes = _state->takeNotifications();
  if (notes.empty()) return;
  RefHold self(this);
  std::shared_ptr<spSkeletonData> keepData = _data;
  spAnimationState* state = _state.get();
  state->beginTelling();
  ++_telling;
  for (spNotification& note : notes) {
    switch (note.type) {
      case spNotification::START:
        if (StartListener listener = _startListener) listener(note.trackIndex);
        break;
      case spNotification::END:
        if (EndListener listener = _endListener) listener(note.trackIndex);
        break;
      case spNotification::COMPLETE:
        if (CompleteListener listener = _completeListener) listener(note.trackIndex, note.loopCount);
        break;
      case spNotification::EVENT:
        if (EventListener listener = _eventListener) listener(note.trackIndex, &note.event);
        break;
    }
  }
  // The state told may have been replaced meanwhile; it is kept in
  // _oldStates until the next update.
  state->endTelling();
  --_telling;
}

std::string SkeletonAnimation::getDescription() const {
  char buffer[64];
  snprintf(buffer, sizeof(buffer), "<SkeletonAnimation | tag = %d>", _tag);
  return buffer;
}

}  // namespace spine
