#pragma once
// A skeleton node driven by an animation state: tracks of animations that
// play, queue, mix, and tell the node's listeners when an entry starts,
// ends, completes a loop or passes an event key. A node in the running
// scene updates itself every frame.
#include <functional>
#include <memory>
#include <string>

#include "spine/AnimationState.h"
#include "spine/SkeletonRenderer.h"

namespace spine {

typedef std::function<void(int trackIndex)> StartListener;
typedef std::function<void(int trackIndex)> EndListener;
typedef std::function<void(int trackIndex, int loopCount)> CompleteListener;
typedef std::function<void(int trackIndex, spEvent* event)> EventListener;

class SkeletonAnimation : public SkeletonRenderer {
 public:
  static SkeletonAnimation* createWithFile(const std::string& skeletonDataFile, const std::string& atlasFile,
                                           float scale = 1);

  SkeletonAnimation();
  SkeletonAnimation(const std::string& skeletonDataFile, const std::string& atlasFile, float scale = 1);

  // A fresh animation state too (tracks and mixes dropped).
  void initialize() override;

  spAnimationState* getState() const { return _state.get(); }
  // Logs and changes nothing when either name is unknown.
  void setMix(const std::string& fromAnimation, const std::string& toAnimation, float duration);
  spTrackEntry* setAnimation(int trackIndex, const std::string& name, bool loop);
  spTrackEntry* addAnimation(int trackIndex, const std::string& name, bool loop, float delay = 0);
  spTrackEntry* getCurrent(int trackIndex = 0);
  void clearTracks();
  void clearTrack(int trackIndex = 0);

  void setStartListener(const StartListener& listener) { _startListener = listener; }
  void setEndListener(const EndListener& listener) { _endListener = listener; }
  void setCompleteListener(const CompleteListener& listener) { _completeListener = listener; }
  void setEventListener(const EventListener& listener) { _eventListener = listener; }

  // Advances the skeleton and the tracks by delta x the time scale, applies
  // the tracks, updates the world transforms, then tells the listeners.
  void update(float delta) override;
  std::string getDescription() const override;

 protected:
  ~SkeletonAnimation() override;
  void onSkeletonLoaded() override;
  void tell();

  std::unique_ptr<spAnimationState> _state;
  std::vector<std::unique_ptr<spAnimationState>> _oldStates;
  StartListener _startListener;
  EndListener _endListener;
  CompleteListener _completeListener;
  EventListener _eventListener;
};

}  // namespace spine
