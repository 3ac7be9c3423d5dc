#pragma once
// One track of an editor timeline: the key frames of one node, kept in the
// order they were added (editors add them by frame index), with an action
// tag that names the node among the action timeline target's descendants.
//
// The node is held (retained) while set; the action timeline is a weak link
// that the action timeline clears when it goes.
#include <set>
#include <typeinfo>
#include <vector>

#include "base/CCHeld.h"
#include "base/CCVector.h"
#include "cocostudio/timeline/CCFrame.h"

namespace cocostudio {
namespace timeline {

class Timeline : public cocos2d::Ref {
 public:
  static Timeline* create();
  Timeline() = default;
  ~Timeline() override;

  // Appends the frame and links it to this timeline and its node.
  void addFrame(Frame* frame);
  // Inserts at a position of the frame list (clamped to its end).
  void insertFrame(Frame* frame, int index);
  void removeFrame(Frame* frame);
  cocos2d::Vector<Frame*> getFrames() const { return _frames.snapshot(); }

  void setActionTag(int tag) { _actionTag = tag; }
  int getActionTag() const { return _actionTag; }
  // Sets the node of the timeline and of its frames.
  void setNode(cocos2d::Node* node);
  cocos2d::Node* getNode() const { return _node; }
  void setActionTimeline(ActionTimeline* action);
  ActionTimeline* getActionTimeline() const { return _actionTimeline; }

  // Jumps to frame `frameIndex`: the node takes the state of that frame
  // (for each kind of frame, the last key frame at or before it, tweened
  // toward the next one of its kind; discrete values act), and nothing
  // fires.
  void gotoFrame(int frameIndex);
  // Enters frame `frameIndex` as a playing timeline does: the state of
  // that frame, then every key frame at that index is entered (events fire).
  void stepToFrame(int frameIndex);

  // A copy with cloned frames and the same action tag (no node, no action
  // timeline), autoreleased.
  Timeline* clone();

  // The last key frame at or before `frameIndex`, or null.
  Frame* keyFrameAt(long long frameIndex) const;
  // The first key frame of the same kind after `frame`'s index, or null.
  Frame* frameAfter(const Frame* frame) const;

 private:
  // The state at the index; a jump also applies the discrete frames.
  // Whether a key frame sits at the index.
  bool applyState(long long frameIndex, bool jump);
  // The kinds (classes) of the frames, in order of first appearance.
  const std::vector<const std::type_info*>& kinds();
  void framesChanged();
  void link(Frame* frame);
  void unlink(Frame* frame);

  cocos2d::HeldVector<Frame> _frames{this};
  int _actionTag = 0;
  cocos2d::Held<cocos2d::Node> _node{this, "node"};
  ActionTimeline* _actionTimeline = nullptr;
  // Frames whose timeline link points here (cleared when this goes).
  std::set<Frame*> _linkedFrames;
  std::vector<const std::type_info*> _kinds;  // empty: to be worked out
  // The frames' indices in list order, as of a frame index epoch.
  std::vector<long long> _indexCache;
  unsigned long long _indexEpoch = ~0ull;
  friend class Frame;
  friend class ActionTimeline;
};

}  // namespace timeline
}  // namespace cocostudio
