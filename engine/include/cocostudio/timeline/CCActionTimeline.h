#pragma once
// The action that plays an editor timeline animation on a node tree.
//
// Time runs at 60 frames per second times the time speed; the frame
// position is kept in whole frames plus a fraction, so n steps of 1/60 s at
// speed 1 move exactly n frames. A play (gotoFrameAndPlay, play, start)
// sets the range and applies the state of its current frame; each later
// step enters, one by one, every frame it moves over (the first step after a
// play also the frame the play started at). Entering frame i: the current
// frame becomes i; each timeline, in adding order, takes the state of i and
// enters its key frames at i (event frames call the frame-event callback);
// then the frame-end callbacks of i run; at the end frame of the range the
// last-frame callback runs, then the animation-end callback of the named
// animation being played. After the end frame a looping play enters the
// start frame next; another stops there. Jumps (gotoFrameAndPause,
// setCurrentFrame) apply the state and fire nothing. The action is never
// done: it stays on its target until stopped.
//
// A callback may change the action (another play, a jump, removing
// timelines, stopping it): the step then ends after that callback.
#include <functional>
#include <map>
#include <set>
#include <string>

#include "2d/CCAction.h"
#include "base/CCProtocols.h"
#include "base/ccModuleRecords.h"
#include "cocostudio/timeline/CCTimeLine.h"

namespace cocostudio {
namespace timeline {

// The action tag of a node, as its user object.
class ActionTimelineData : public cocos2d::Ref {
 public:
  static ActionTimelineData* create(int actionTag);
  ActionTimelineData() = default;
  bool init(int actionTag) {
    _actionTag = actionTag;
    return true;
  }
  void setActionTag(int actionTag) { _actionTag = actionTag; }
  int getActionTag() const { return _actionTag; }

 private:
  int _actionTag = 0;
};

class ActionTimeline : public cocos2d::Action, public cocos2d::PlayableProtocol {
 public:
  typedef std::function<void(Frame*)> FrameEventCallFunc;

  // Frame positions move at most this many frames in one step (time speeds
  // beyond it are cut to it).
  static constexpr double kMaxFramesPerStep = 10000;

  static ActionTimeline* create();
  ActionTimeline();
  ~ActionTimeline() override;
  virtual bool init();

  // Plays to the duration, looping.
  void gotoFrameAndPlay(int startIndex);
  // Plays to the duration.
  void gotoFrameAndPlay(int startIndex, bool loop);
  void gotoFrameAndPlay(int startIndex, int endIndex, bool loop);
  void gotoFrameAndPlay(int startIndex, int endIndex, int currentFrameIndex, bool loop);
  // Plays the named animation's range (nothing, with a log line, for an
  // unknown name).
  void play(const std::string& animationName, bool loop);
  void gotoFrameAndPause(int startIndex);
  void pause();
  void resume();
  bool isPlaying() const { return _playing; }
  // gotoFrameAndPlay(0).
  void start() override;
  void stop() override;

  void setTimeSpeed(float speed) { _timeSpeed = speed; }
  float getTimeSpeed() const { return _timeSpeed; }
  void setDuration(int duration) { _duration = duration; }
  int getDuration() const { return _duration; }
  int getStartFrame() const { return _startFrame; }
  int getEndFrame() const { return _endFrame; }
  // A jump inside the range being played (ignored outside it).
  void setCurrentFrame(int frameIndex);
  int getCurrentFrame() const { return _currentFrame; }

  void addTimeline(Timeline* timeline);
  void removeTimeline(Timeline* timeline);
  cocos2d::Vector<Timeline*> getTimelines() const { return _timelineList.snapshot(); }

  void addAnimationInfo(const AnimationInfo& animationInfo);
  void removeAnimationInfo(const std::string& animationName);
  bool IsAnimationInfoExists(const std::string& animationName) const;
  // The range of that name (an empty record for an unknown name).
  AnimationInfo getAnimationInfo(const std::string& animationName) const;

  void setFrameEventCallFunc(FrameEventCallFunc listener) { _frameEventListener = std::move(listener); }
  void clearFrameEventCallFunc() { _frameEventListener = nullptr; }
  void setLastFrameCallFunc(std::function<void()> listener) { _lastFrameListener = std::move(listener); }
  void clearLastFrameCallFunc() { _lastFrameListener = nullptr; }
  void addFrameEndCallFunc(int frameIndex, const std::string& funcKey, std::function<void()> func);
  void removeFrameEndCallFunc(int frameIndex, const std::string& funcKey);
  void removeFrameEndCallFuncs(int frameIndex);
  void clearFrameEndCallFuncs() { _frameEndCallFuncs.clear(); }
  void setAnimationEndCallFunc(const std::string& animationName, std::function<void()> func);

  // The action timeline that `node`'s action manager runs on it, `except`
  // left out, or null: the one whose tag is the node's tag, else the first
  // one the node runs. A timeline started by hand (not through the manager)
  // is not found.
  static ActionTimeline* runningOn(const cocos2d::Node* node, const ActionTimeline* except = nullptr);

  // Called by an entered event frame.
  void emitFrameEvent(Frame* frame);

  // --- the action ------------------------------------------------------------------
  ActionTimeline* clone() const override;
  // Timelines without a node take the target, or its first descendant
  // (depth first), whose user object is an ActionTimelineData with their
  // action tag.
  void startWithTarget(cocos2d::Node* target) override;
  void step(float delta) override;
  bool isDone() const override { return false; }

 private:
  void startPlay(int start, int end, int current, bool loop, const std::string& name);
  void jumpTo(int frameIndex);
  // Enters one frame; false when a callback changed the play.
  bool enterFrame(int frameIndex);
  void bindNodes(cocos2d::Node* target);

  cocos2d::HeldVector<Timeline> _timelineList{this};
  std::map<std::string, AnimationInfo> _animationInfos;
  int _duration = 0;
  float _timeSpeed = 1;
  int _startFrame = 0;
  int _endFrame = 0;
  int _currentFrame = 0;
  bool _loop = false;
  bool _playing = false;
  bool _enterCurrent = false;
  double _position = 0;  // frames moved since the last entered frame
  std::string _playingName;
  unsigned long long _generation = 0;  // changes with every play, jump and stop

  FrameEventCallFunc _frameEventListener;
  std::function<void()> _lastFrameListener;
  std::map<int, std::map<std::string, std::function<void()>>> _frameEndCallFuncs;
  std::map<std::string, std::function<void()>> _animationEndCallFuncs;
  // Timelines whose action-timeline link points here.
  std::set<Timeline*> _linkedTimelines;
  friend class Timeline;
};

}  // namespace timeline
}  // namespace cocostudio
