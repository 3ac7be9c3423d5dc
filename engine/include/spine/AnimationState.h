#pragma once
// Animation tracks of a skeleton: each track plays one entry (an animation,
// looping or not) and queues the entries that take over from it; an entry
// that replaces another mixes from it over the mix duration set for the
// pair of animations.
//
// Track entries that leave a track are not freed at once: they stay valid
// until the state's next change made outside of a notification, so that
// whoever started the change can still read the entry it got.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "spine/SkeletonData.h"

namespace spine {

struct spTrackEntry {
  spTrackEntry* next = nullptr;      // queued to take over
  spTrackEntry* previous = nullptr;  // mixed from
  const spAnimation* animation = nullptr;
  bool loop = false;
  float delay = 0, time = 0, lastTime = -1, endTime = 0, timeScale = 1, mixTime = 0, mixDuration = 0;
};

// What the state tells its listeners, in order.
struct spNotification {
  enum Type { START, END, COMPLETE, EVENT } type;
  int trackIndex;
  int loopCount;
  spEvent event;  // EVENT: a copy of the keyed event
};

class spAnimationState {
 public:
  explicit spAnimationState(std::shared_ptr<const spSkeletonData> data);
  ~spAnimationState();
  spAnimationState(const spAnimationState&) = delete;
  spAnimationState& operator=(const spAnimationState&) = delete;

  float timeScale = 1;
  // The highest track index used, plus one (at most INT_MAX).
  int tracksCount() const { return _tracksCount; }

  // Mix duration between two animations by name; false when either is unknown.
  bool setMix(const std::string& from, const std::string& to, float duration);
  float getMix(const spAnimation* from, const spAnimation* to) const;

  // Null (track unchanged) for an unknown animation or a negative track.
  // The old entry ends and the new one starts at once.
  spTrackEntry* setAnimation(int trackIndex, const std::string& name, bool loop);
  // Queues after the track's last entry; a delay <= 0 becomes that entry's
  // duration + delay - the mix between the two. On an empty track the entry
  // starts at once.
  spTrackEntry* addAnimation(int trackIndex, const std::string& name, bool loop, float delay);
  spTrackEntry* getCurrent(int trackIndex) const;
  void clearTrack(int trackIndex);
  void clearTracks();

  // Advances every track (queued entries take over here).
  void update(float delta);
  // Applies the tracks in index order to the skeleton; collects the events.
  void apply(spSkeleton* skeleton);

  // What happened since the last call, in order; the caller tells the listeners.
  std::vector<spNotification> takeNotifications();

  // While notifications are told: entries leaving then are kept until the
  // outermost telling ends.
  void beginTelling() { ++_telling; }
  void endTelling() { --_telling; }

 private:
  void setCurrent(int trackIndex, spTrackEntry* entry, bool fromTakeOver);
  void retire(spTrackEntry* entry);
  void retireChain(spTrackEntry* entry);
  void freeRetired();
  spTrackEntry* newEntry(const spAnimation* animation, bool loop);
  void useTrack(int trackIndex);
  void told(int index, spTrackEntry* entry, spSkeleton* skeleton, float alpha, std::vector<spNotification>& out);

  std::shared_ptr<const spSkeletonData> _data;
  std::map<int, spTrackEntry*> _tracks;
  std::map<std::pair<const spAnimation*, const spAnimation*>, float> _mixes;
  std::vector<spNotification> _notifications;
  std::map<int, std::vector<spNotification>> _takeOvers;  // by track, until the track is applied
  std::vector<std::unique_ptr<spTrackEntry>> _entries;  // every entry alive
  std::vector<spTrackEntry*> _retired;
  std::vector<const spEvent*> _eventScratch;
  int _tracksCount = 0;
  int _telling = 0;
};

}  // namespace spine
