/*
 * Holds a list of key frames and brings a node to the state they describe at a given index.
 * gotoFrame and stepToFrame both go through applyState, which finds, for each kind of frame, the
 * current key and the one after it and has the key apply itself. A jump also re-enters the current
 * discrete frame, while a step enters just the frames lying exactly on the index. Changes to the
 * list drop the caches that applyState relies on and keep each frame's back pointer in step.
 */
#include "cocostudio/timeline/CCTimeLine.h"

#include "cocostudio/timeline/CCActionTimeline.h"

#include <algorithm>
#include <typeinfo>

using namespace cocos2d;

namespace cocostudio {
namespace timeline {

Timeline* Timeline::create() {
  auto* timeline = new Timeline();
  timeline->autorelease();
  return timeline;
}

// Frames can outlive the timeline when something else holds them, so their back pointers are
// cleared. This is done directly, as setTimeline would call back into this timeline's set.
Timeline::~Timeline() {
  setActionTimeline(nullptr);
  std::set<Frame*> linked;
  linked.swap(_linkedFrames);
  for (Frame* frame : linked) frame->_timeline = nullptr;
}

// A timeline without a node leaves the frame's own node alone; a later setNode reaches every frame
// in the list.
void Timeline::link(Frame* frame) {
  frame->setTimeline(this);
  if (_node) frame->setNode(_node);
}

// The frame may have been added to another timeline since, and that link must survive.
void Timeline::unlink(Frame* frame) {
  if (frame->getTimeline() == this) frame->setTimeline(nullptr);
}

// The list is not sorted. Searches compare indices over the whole list, and position matters where
// two frames share an index.
void Timeline::addFrame(Frame* frame) {
  if (!frame) return;
  _frames.pushBack(frame);
  framesChanged();
  link(frame);
}

void Timeline::insertFrame(Frame* frame, int index) {
  if (!frame) return;
  // Out of range positions are clamped: in a list of four, -3 inserts at the front and 99 appends.
  size_t at = index < 0 ? 0 : static_cast<size_t>(index);
  if (at > _frames.size()) at = _frames.size();
  _frames.insert(at, frame);
  framesChanged();
  link(frame);
}

void Timeline::removeFrame(Frame* frame) {
  if (!frame || !_frames.contains(frame)) return;
  // The list may hold the last reference, and the frame is still needed below.
  frame->retain();
  _frames.eraseObject(frame);
  framesChanged();
  // The same frame can be in the list twice; it stays linked while one entry remains.
  if (!_frames.contains(frame)) unlink(frame);
  frame->release();
}

void Timeline::setNode(Node* node) {
  _node = node;
  for (Frame* frame : _frames) frame->setNode(node);
}

void Timeline::setActionTimeline(ActionTimeline* action) {
  if (action == _actionTimeline) return;
  if (_actionTimeline) _actionTimeline->_linkedTimelines.erase(this);
  _actionTimeline = action;
  if (_actionTimeline) _actionTimeline->_linkedTimelines.insert(this);
}

// Among equal indices the later entry wins: with 0, 10, 10 and 20, index 15 gives the second 10.
// Comparing as long long keeps a negative index below every frame, which gives null.
Frame* Timeline::keyFrameAt(long long frameIndex) const {
  Frame* best = nullptr;
  for (Frame* frame : _frames) {
    long long index = frame->getFrameIndex();
    if (index <= frameIndex && (!best || index >= static_cast<long long>(best->getFrameIndex()))) best = frame;
  }
  return best;
}

// Looks for a strictly greater index and the same exact type. Among equal candidates the first in
// the list wins.
Frame* Timeline::frameAfter(const Frame* frame) const {
  Frame* best = nullptr;
  unsigned int from = frame->getFrameIndex();
  for (Frame* other : _frames) {
    unsigned int index = other->getFrameIndex();
    if (index > from && (!best || index < best->getFrameIndex()) && typeid(*other) == typeid(*frame)) best = other;
  }
  return best;
}

// An empty _kinds and an epoch of ~0 mark both caches as stale; they are filled again on next use.
void Timeline::framesChanged() {
  _kinds.clear();
  _indexEpoch = ~0ull;
}

// Lists the distinct frame types in order of first appearance. They are compared by value because
// one type may have several type_info objects across libraries.
const std::vector<const std::type_info*>& Timeline::kinds() {
  if (_kinds.empty()) {
    for (Frame* frame : _frames) {
      const std::type_info& kind = typeid(*frame);
      if (std::find_if(_kinds.begin(), _kinds.end(), [&](const std::type_info* k) { return *k == kind; }) ==
          _kinds.end())
        _kinds.push_back(&kind);
    }
  }
  return _kinds;
}

// Returns whether some frame lies exactly on the index, which lets stepToFrame skip copying the
// list when there is nothing to enter.
bool Timeline::applyState(long long frameIndex, bool jump) {
  // Each kind of frame on its own (a timeline normally holds one): the last
  // key frame of the kind at or before the index, tweened toward the next.
  bool entered = false;
  const auto& all = kinds();
  if (all.size() == 1) {
    // One kind: the search runs over the cached indices.
    if (_indexEpoch != Frame::indexEpoch()) {
      _indexCache.clear();
      for (Frame* frame : _frames) _indexCache.push_back(frame->getFrameIndex());
      _indexEpoch = Frame::indexEpoch();
    }
    const long long* indices = _indexCache.data();
    // Positions in the list, with -1 for none found.
    long keyAt = -1, nextAt = -1;
    for (size_t i = 0, n = _indexCache.size(); i < n; ++i) {
      long long index = indices[i];
      if (index <= frameIndex) {
        entered = entered || index == frameIndex;
        if (keyAt < 0 || index >= indices[keyAt]) keyAt = static_cast<long>(i);
      } else if (nextAt < 0 || index < indices[nextAt]) {
        nextAt = static_cast<long>(i);
      }
    }
    // Before the first key frame nothing is applied and the node stays as it is.
    if (keyAt < 0) return entered;
    Frame* key = _frames.at(keyAt);
    if (key->isDiscrete()) {
      if (jump) key->onEnter(false);
      return entered;
    }
    float percent = 0;
    if (nextAt >= 0) {
      // Keys at 10 and 30 with index 15 give (15 - 10) / (30 - 10) = 0.25. The next index is above
      // the current one and the key's is not, so the divisor cannot be zero.
      double from = double(indices[keyAt]);
      percent = static_cast<float>((double(frameIndex) - from) / (double(indices[nextAt]) - from));
    }
    key->applyTo(nextAt >= 0 ? _frames.at(nextAt) : nullptr, percent);
    return entered;
  }
  for (const std::type_info* kind : all) {
    Frame* key = nullptr;
    Frame* next = nullptr;
    for (Frame* frame : _frames) {
      if (typeid(*frame) != *kind) continue;
      long long index = frame->getFrameIndex();
      if (index <= frameIndex) {
        entered = entered || index == frameIndex;
        if (!key || index >= static_cast<long long>(key->getFrameIndex())) key = frame;
      } else if (!next || index < static_cast<long long>(next->getFrameIndex())) {
        next = frame;
      }
    }
    // This kind has not started yet, but others may have, so the loop goes on.
    if (!key) continue;
    if (key->isDiscrete()) {
      if (jump) key->onEnter(false);
      continue;
    }
    float percent = 0;
    if (next) {
      double from = key->getFrameIndex();
      percent = static_cast<float>((double(frameIndex) - from) / (double(next->getFrameIndex()) - from));
    }
    key->applyTo(next, percent);
  }
  return entered;
}

void Timeline::gotoFrame(int frameIndex) {
  // Held while the frames act (an inner action's play can reach script).
  Vector<Frame*> hold(_frames.snapshot());
  retain();
  applyState(frameIndex, true);
  release();
}

void Timeline::stepToFrame(int frameIndex) {
  // Tweened values are applied first, so an event's callback finds the node already moved to this
  // frame.
  retain();
  // The frames at that index are entered from a copy: an event's callback
  // may change the list.
  if (applyState(frameIndex, false)) {
    Vector<Frame*> frames(_frames.snapshot());
    for (Frame* frame : frames) {
      // Checked again for each frame, as an earlier callback may have removed it or changed its
      // index.
      if (static_cast<long long>(frame->getFrameIndex()) == frameIndex && frame->getTimeline() == this) {
        frame->onEnter(true);
      }
    }
  }
  release();
}

// Clones the frames too, so the copies can be edited apart. The node and the action are not
// carried over.
Timeline* Timeline::clone() {
  auto* timeline = new Timeline();
  timeline->_actionTag = _actionTag;
  for (Frame* frame : _frames) timeline->addFrame(frame->clone());
  timeline->autorelease();
  return timeline;
}

}  // namespace timeline
}  // namespace cocostudio
