/*
 * Plays timelines on a node tree in whole frames, at 60 frames per second times the speed. step()
 * turns elapsed time into a fractional position and passes the frames that are due to
 * enterFrame(), which steps the timelines and then runs the frame-end, last-frame and
 * animation-end callbacks. Jumps, new plays and stop() raise _generation; step() and enterFrame()
 * compare it after calling out, so a callback that redirects playback ends the work in progress.
 * startWithTarget() binds timelines that have no node yet to nodes whose user object carries their
 * action tag.
 */
#include "cocostudio/timeline/CCActionTimeline.h"
#include "base/ccRefHold.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "2d/CCActionManager.h"
#include "2d/CCNode.h"
#include "platform/CCCommon.h"

using namespace cocos2d;

namespace cocostudio {
namespace timeline {

namespace {
// A step's fraction of a frame is kept to this quantum, so that steps of
// 1/60 s at speed 1 add whole frames without drift.
constexpr double kQuantum = 1.0 / (1 << 20);
// Slack for rounding in step(). Three steps of a third of a frame round to 349525 quanta each,
// 1048575 in all and one short of a frame; the slack of 256 quanta lets the third step still enter
// it.
constexpr double kFrameEpsilon = 1.0 / (1 << 12);
}  // namespace

ActionTimelineData* ActionTimelineData::create(int actionTag) {
  auto* data = new ActionTimelineData();
  data->init(actionTag);
  data->autorelease();
  return data;
}

ActionTimeline* ActionTimeline::create() {
  auto* action = new ActionTimeline();
  action->init();
  action->autorelease();
  return action;
}

ActionTimeline::ActionTimeline() = default;

bool ActionTimeline::init() { return true; }

// A timeline may outlive the action, so its back pointer is cleared here and never points at a
// destroyed object.
ActionTimeline::~ActionTimeline() {
  std::set<Timeline*> linked;
  linked.swap(_linkedTimelines);
  for (Timeline* timeline : linked) timeline->_actionTimeline = nullptr;
}

// Pass an action as except to look for another timeline on the same node. The lambda gives null
// both for other kinds of action and for the excepted one, so neither can match.
ActionTimeline* ActionTimeline::runningOn(const Node* node, const ActionTimeline* except) {
  const ActionManager* manager = node ? node->getActionManager() : nullptr;
  if (!manager) return nullptr;
  auto timelineOf = [except](Action* action) {
    auto* timeline = dynamic_cast<ActionTimeline*>(action);
    return timeline != except ? timeline : nullptr;
  };
  // The one tagged as the node, else the first one the node runs.
  int tag = node->getTag();
  Action* tagged = manager->findActionInTarget(
      node, [&](Action* action) { return action->getTag() == tag && timelineOf(action); });
  if (tagged) return static_cast<ActionTimeline*>(tagged);
  return static_cast<ActionTimeline*>(
      manager->findActionInTarget(node, [&](Action* action) { return timelineOf(action) != nullptr; }));
}

// --- plays and jumps ------------------------------------------------------------------

void ActionTimeline::startPlay(int start, int end, int current, bool loop, const std::string& name) {
  // The end is fixed first, then the current frame is brought into the range: start 10, end 5 and
  // current 20 give the range 10 to 10 and frame 10.
  if (end < start) end = start;
  if (current < start) current = start;
  if (current > end) current = end;
  _startFrame = start;
  _endFrame = end;
  _loop = loop;
  _playingName = name;
  _playing = true;
  // Makes the next step() enter the starting frame itself. Without it, stepping would begin at the
  // frame after, and the callbacks of the first frame would be skipped.
  _enterCurrent = true;
  jumpTo(current);
}

// Shows a frame without running its frame-end callbacks. The raised _generation tells a step() or
// enterFrame() further up the call stack to give up.
void ActionTimeline::jumpTo(int frameIndex) {
  ++_generation;
  _currentFrame = frameIndex;
  _position = 0;
  // Walks a snapshot, so the loop is not upset if the timeline list changes meanwhile.
  Vector<Timeline*> timelines(_timelineList.snapshot());
  for (Timeline* timeline : timelines) timeline->gotoFrame(frameIndex);
}

void ActionTimeline::gotoFrameAndPlay(int startIndex) { gotoFrameAndPlay(startIndex, true); }

void ActionTimeline::gotoFrameAndPlay(int startIndex, bool loop) {
  gotoFrameAndPlay(startIndex, _duration, loop);
}

void ActionTimeline::gotoFrameAndPlay(int startIndex, int endIndex, bool loop) {
  gotoFrameAndPlay(startIndex, endIndex, startIndex, loop);
}

// A play by range carries no name, so no animation-end callback runs for it, even if the range
// equals that of a named animation.
void ActionTimeline::gotoFrameAndPlay(int startIndex, int endIndex, int currentFrameIndex, bool loop) {
  startPlay(startIndex, endIndex, currentFrameIndex, loop, std::string());
}

void ActionTimeline::play(const std::string& animationName, bool loop) {
  auto it = _animationInfos.find(animationName);
  if (it == _animationInfos.end()) {
    log("ActionTimeline: no animation named \"%s\"", logName(animationName).c_str());
    return;
  }
  AnimationInfo info = it->second;
  startPlay(info.startIndex, info.endIndex, info.startIndex, loop, animationName);
}

// Because _enterCurrent is cleared, a later resume() goes on with the frame after startIndex
// instead of entering startIndex again.
void ActionTimeline::gotoFrameAndPause(int startIndex) {
  _playing = false;
  _enterCurrent = false;
  jumpTo(startIndex);
}

// Between steps, a pause keeps the fraction in _position for resume(). When a callback pauses,
// step() clears that fraction before it returns.
void ActionTimeline::pause() { _playing = false; }
void ActionTimeline::resume() { _playing = true; }
void ActionTimeline::start() { gotoFrameAndPlay(0); }

void ActionTimeline::stop() {
  _playing = false;
  ++_generation;
  Action::stop();
}

// Leaves _playing alone: a running action goes on from the new frame, a paused one only shows it.
// A frame outside the current range changes nothing.
void ActionTimeline::setCurrentFrame(int frameIndex) {
  if (frameIndex < _startFrame || frameIndex > _endFrame) {
    log("ActionTimeline: frame %d is outside the range %d to %d", frameIndex, _startFrame, _endFrame);
    return;
  }
  _enterCurrent = false;
  jumpTo(frameIndex);
}

// --- timelines and ranges --------------------------------------------------------------

void ActionTimeline::addTimeline(Timeline* timeline) {
  if (!timeline || _timelineList.contains(timeline)) return;
  _timelineList.pushBack(timeline);
  timeline->setActionTimeline(this);
}

void ActionTimeline::removeTimeline(Timeline* timeline) {
  if (!timeline || !_timelineList.contains(timeline)) return;
  // The link is cleared before the erase, which may drop the last reference to the timeline.
  if (timeline->getActionTimeline() == this) timeline->setActionTimeline(nullptr);
  _timelineList.eraseObject(timeline);
}

void ActionTimeline::addAnimationInfo(const AnimationInfo& animationInfo) {
  if (_animationInfos.count(animationInfo.name)) {
    log("ActionTimeline: animation \"%s\" exists already", logName(animationInfo.name).c_str());
    return;
  }
  _animationInfos[animationInfo.name] = animationInfo;
}

void ActionTimeline::removeAnimationInfo(const std::string& animationName) { _animationInfos.erase(animationName); }

bool ActionTimeline::IsAnimationInfoExists(const std::string& animationName) const {
  return _animationInfos.count(animationName) != 0;
}

AnimationInfo ActionTimeline::getAnimationInfo(const std::string& animationName) const {
  auto it = _animationInfos.find(animationName);
  return it == _animationInfos.end() ? AnimationInfo() : it->second;
}

void ActionTimeline::addFrameEndCallFunc(int frameIndex, const std::string& funcKey, std::function<void()> func) {
  _frameEndCallFuncs[frameIndex][funcKey] = std::move(func);
}

void ActionTimeline::removeFrameEndCallFunc(int frameIndex, const std::string& funcKey) {
  auto it = _frameEndCallFuncs.find(frameIndex);
  if (it == _frameEndCallFuncs.end()) return;
  it->second.erase(funcKey);
  // Drops the frame's entry with its last callback, so no empty maps build up.
  if (it->second.empty()) _frameEndCallFuncs.erase(it);
}

void ActionTimeline::removeFrameEndCallFuncs(int frameIndex) { _frameEndCallFuncs.erase(frameIndex); }

void ActionTimeline::setAnimationEndCallFunc(const std::string& animationName, std::function<void()> func) {
  _animationEndCallFuncs[animationName] = std::move(func);
}

void ActionTimeline::emitFrameEvent(Frame* frame) {
  if (!_frameEventListener) return;
  FrameEventCallFunc listener = _frameEventListener;  // the call may replace it
  listener(frame);
}

// --- the action ------------------------------------------------------------------------

ActionTimeline* ActionTimeline::clone() const {
  // Takes over duration, speed, animation ranges and cloned timelines. Callbacks, listeners and
  // the play state are not copied, so the copy needs its own.
  ActionTimeline* copy = ActionTimeline::create();
  copy->_duration = _duration;
  copy->_timeSpeed = _timeSpeed;
  for (const auto& entry : _animationInfos) copy->_animationInfos.insert(entry);
  for (Timeline* timeline : _timelineList) copy->addTimeline(timeline->clone());
  return copy;
}

// A timeline that already has a node keeps it, even when the action starts on another target.
// Otherwise the first node with the matching tag wins, and without a match the timeline stays
// unbound.
void ActionTimeline::bindNodes(Node* target) {
  for (Timeline* timeline : _timelineList) {
    if (timeline->getNode()) continue;
    int tag = timeline->getActionTag();
    // Depth first, the target included.
    std::vector<Node*> pending{target};
    while (!pending.empty()) {
      Node* node = pending.back();
      pending.pop_back();
      auto* data = dynamic_cast<ActionTimelineData*>(node->getUserObject());
      if (data && data->getActionTag() == tag) {
        timeline->setNode(node);
        break;
      }
      const auto& children = node->getChildren();
      // Pushed in reverse so that the first child is popped first: for children A and B,
      // everything below A is searched before B.
      for (auto it = children.end(); it != children.begin();) pending.push_back(*--it);
    }
  }
}

void ActionTimeline::startWithTarget(Node* target) {
  Action::startWithTarget(target);
  if (target) bindNodes(target);
}

// Returns true only if step() may go on to a further frame; a redirect, a pause or the end of a
// play without looping gives false.
bool ActionTimeline::enterFrame(int frameIndex) {
  unsigned long long generation = _generation;
  _currentFrame = frameIndex;
  // By index, each timeline held while it steps: a callback may change the
  // list (a timeline it removes is not stepped).
  for (size_t i = 0; i < _timelineList.size(); ++i) {
    Timeline* timeline = _timelineList.at(i);
    {
      cocos2d::RefHold held(timeline);
      timeline->stepToFrame(frameIndex);
    }
    if (_generation != generation) return false;
  }
  auto ends = _frameEndCallFuncs.find(frameIndex);
  if (ends != _frameEndCallFuncs.end()) {
    // The calls are copied out because one of them may add or remove entries for this frame. One
    // that is removed by an earlier call still runs this time.
    std::vector<std::function<void()>> calls;
    for (const auto& entry : ends->second) calls.push_back(entry.second);
    for (auto& call : calls) {
      if (call) call();
      if (_generation != generation) return false;
    }
  }
  if (frameIndex == _endFrame) {
    if (_lastFrameListener) {
      std::function<void()> call = _lastFrameListener;
      call();
      if (_generation != generation) return false;
    }
    if (!_playingName.empty()) {
      auto it = _animationEndCallFuncs.find(_playingName);
      if (it != _animationEndCallFuncs.end() && it->second) {
        std::function<void()> call = it->second;
        call();
        if (_generation != generation) return false;
      }
    }
    // Comes after the callbacks on purpose: one that starts a new play has raised _generation and
    // returned above, so the new play is not switched off here.
    if (!_loop) {
      _playing = false;
      return false;
    }
  }
  return _playing;
}

void ActionTimeline::step(float delta) {
  if (!_playing) return;
  // Elapsed time in frames: 1/30 s at speed 1 gives 2.
  double advance = double(delta) * 60.0 * double(_timeSpeed);
  if (!(advance > 0)) advance = 0;  // NaN and backwards steps stand still
  // Bounds how many frames a single long delay can add.
  if (advance > kMaxFramesPerStep) advance = kMaxFramesPerStep;
  _position += std::round(advance / kQuantum) * kQuantum;
  cocos2d::RefHold self(this);  // a callback may stop the action and let it go
  unsigned long long generation = _generation;
  bool going = true;
  // The starting frame is entered without using up any of _position.
  if (_enterCurrent) {
    _enterCurrent = false;
    going = enterFrame(_currentFrame);
  }
  // With a looping range 0 to 2, frame 1 and _position 2.25, this enters frame 2, then frame 0,
  // and leaves 0.25 for the next step.
  while (going && _generation == generation && _position + kFrameEpsilon >= 1) {
    _position -= 1;
    int next = _currentFrame + 1;
    if (_currentFrame >= _endFrame) {
      // Reached when a play without looping is resumed at or past its end: there is no next frame.
      if (!_loop) break;
      next = _startFrame;
    }
    going = enterFrame(next);
  }
  // If the generation changed, _position belongs to the new play and must not be touched.
  if (_generation == generation && !_playing) _position = 0;
}

}  // namespace timeline
}  // namespace cocostudio
