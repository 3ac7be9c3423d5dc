// Animation tracks: entries that play, queue, take over and mix.
#include "spine/AnimationState.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace spine {

spAnimationState::spAnimationState(std::shared_ptr<const spSkeletonData> data) : _data(std::move(data)) {}

spAnimationState::~spAnimationState() = default;

// The pair is ordered, so a mix from walk to run says nothing about run to walk. Setting a pair
// again replaces its duration.
bool spAnimationState::setMix(const std::string& from, const std::string& to, float duration) {
  const spAnimation* a = _data ? _data->findAnimation(from) : nullptr;
  const spAnimation* b = _data ? _data->findAnimation(to) : nullptr;
  if (!a || !b) return false;
  _mixes[{a, b}] = duration;
  return true;
}

// A pair without a mix gives 0, which setCurrent takes as a hard cut.
float spAnimationState::getMix(const spAnimation* from, const spAnimation* to) const {
  auto it = _mixes.find({from, to});
  return it == _mixes.end() ? 0.0f : it->second;
}

// _entries owns the entry; tracks, queues and callers hold raw pointers that last until
// freeRetired erases it.
spTrackEntry* spAnimationState::newEntry(const spAnimation* animation, bool loop) {
  auto entry = std::make_unique<spTrackEntry>();
  entry->animation = animation;
  entry->loop = loop;
  entry->endTime = animation->duration;
  _entries.push_back(std::move(entry));
  return _entries.back().get();
}

void spAnimationState::useTrack(int trackIndex) {
  // INT_MAX is kept as it is because adding 1 would overflow.
  int count = trackIndex == INT_MAX ? INT_MAX : trackIndex + 1;
  _tracksCount = std::max(_tracksCount, count);
}

// Only marks the entry for deletion, along with the one it mixes from. The memory stays valid
// until the next freeRetired, so code still holding the pointer can finish.
void spAnimationState::retire(spTrackEntry* entry) {
  if (!entry) return;
  if (entry->previous) {
    retire(entry->previous);
    entry->previous = nullptr;
  }
  _retired.push_back(entry);
}

void spAnimationState::retireChain(spTrackEntry* entry) {
  while (entry) {
    // The link is read before it is cleared, or the rest of the queue would be lost.
    spTrackEntry* next = entry->next;
    entry->next = nullptr;
    retire(entry);
    entry = next;
  }
}

void spAnimationState::freeRetired() {
  // Entries are kept while _telling is above zero, so pointers in use then stay valid.
  if (_telling > 0 || _retired.empty()) return;
  std::vector<spTrackEntry*> retired;
  retired.swap(_retired);
  // binary_search below needs sorted pointers; it lets one pass over _entries find all the retired
  // ones.
  std::sort(retired.begin(), retired.end());
  _entries.erase(std::remove_if(_entries.begin(), _entries.end(),
                                [&](const std::unique_ptr<spTrackEntry>& e) {
                                  return std::binary_search(retired.begin(), retired.end(), e.get());
                                }),
                 _entries.end());
}

// Puts `entry` on the track: the old entry ends (mixed from when the pair
// has a mix duration) and the new one starts.
void spAnimationState::setCurrent(int trackIndex, spTrackEntry* entry, bool fromTakeOver) {
  // A take-over is told with the track's next notifications (see apply).
  std::vector<spNotification>& out = fromTakeOver ? _takeOvers[trackIndex] : _notifications;
  // A new track gets an empty slot here. On a take-over the slot exists already, so nothing is
  // inserted while update walks _tracks.
  spTrackEntry*& slot = _tracks[trackIndex];
  spTrackEntry* old = slot;
  if (old) {
    out.push_back({spNotification::END, trackIndex, 0, {}});
    // An explicit set drops the queue. On a take-over the new entry is itself the head of that
    // queue, so retiring it would delete what is about to play.
    if (!fromTakeOver) retireChain(old->next);
    old->next = nullptr;
    float mix = getMix(old->animation, entry->animation);
    if (mix > 0) {
      // One level of mixing: the old entry's own previous goes.
      if (old->previous) {
        retire(old->previous);
        old->previous = nullptr;
      }
      entry->previous = old;
      entry->mixDuration = mix;
      // On a take-over update has already set mixTime to the overshoot, which must survive.
      if (!fromTakeOver) entry->mixTime = 0;
    } else {
      retire(old);
    }
  }
  slot = entry;
  useTrack(trackIndex);
  out.push_back({spNotification::START, trackIndex, 0, {}});
}

spTrackEntry* spAnimationState::setAnimation(int trackIndex, const std::string& name, bool loop) {
  // Entries retired earlier may be deleted here, so pointers to them must not be used after this
  // call.
  freeRetired();
  const spAnimation* animation = _data ? _data->findAnimation(name) : nullptr;
  if (!animation || trackIndex < 0) return nullptr;
  spTrackEntry* entry = newEntry(animation, loop);
  setCurrent(trackIndex, entry, false);
  return entry;
}

spTrackEntry* spAnimationState::addAnimation(int trackIndex, const std::string& name, bool loop, float delay) {
  freeRetired();
  const spAnimation* animation = _data ? _data->findAnimation(name) : nullptr;
  if (!animation || trackIndex < 0) return nullptr;
  spTrackEntry* entry = newEntry(animation, loop);
  spTrackEntry* last = getCurrent(trackIndex);
  // With nothing to wait for, the entry starts at once whatever its delay.
  if (!last) {
    entry->delay = delay;
    setCurrent(trackIndex, entry, false);
    return entry;
  }
  while (last->next) last = last->next;
  last->next = entry;
  // A delay is measured on the time of the entry before. Zero or less counts back from that
  // entry's end, less the mix: duration 2, delay 0 and mix 0.5 give 1.5, so the mix finishes as
  // the old animation ends.
  if (delay <= 0) delay = last->animation->duration + delay - getMix(last->animation, animation);
  entry->delay = delay;
  useTrack(trackIndex);
  return entry;
}

spTrackEntry* spAnimationState::getCurrent(int trackIndex) const {
  auto it = _tracks.find(trackIndex);
  return it == _tracks.end() ? nullptr : it->second;
}

void spAnimationState::clearTrack(int trackIndex) {
  freeRetired();
  auto it = _tracks.find(trackIndex);
  if (it == _tracks.end() || !it->second) return;
  spTrackEntry* entry = it->second;
  // Erasing the slot first leaves the track with no pointer to the retired entries.
  _tracks.erase(it);
  _notifications.push_back({spNotification::END, trackIndex, 0, {}});
  retireChain(entry);
}

void spAnimationState::clearTracks() {
  freeRetired();
  // The indices are copied first because clearTrack erases from _tracks, which would invalidate a
  // running iterator.
  std::vector<int> used;
  for (const auto& track : _tracks) used.push_back(track.first);
  for (int index : used) clearTrack(index);
}

void spAnimationState::update(float delta) {
  freeRetired();
  delta *= timeScale;
  for (auto& track : _tracks) {
    spTrackEntry* current = track.second;
    if (!current) continue;
    float trackDelta = delta * current->timeScale;
    current->time += trackDelta;
    if (current->previous) {
      // The outgoing entry advances at its own speed, while the mix runs at that of the incoming
      // one.
      current->previous->time += delta * current->previous->timeScale;
      current->mixTime += trackDelta;
    }
    // Queued entries take over once the current one reaches their delay,
    // each with the overshoot as its time.
    while (current->next && current->time >= current->next->delay) {
      spTrackEntry* next = current->next;
      // At time 2.1 with a delay of 2.0, the next entry starts at 0.1. If the one queued after it
      // has a delay of 0.05, the loop goes on to that one too.
      float overshoot = current->time - next->delay;
      // What the ending entry passed in its last update comes first.
      told(track.first, current, nullptr, 1, _takeOvers[track.first]);
      next->time = overshoot;
      next->mixTime = overshoot;
      setCurrent(track.first, next, true);
      current = next;
    }
  }
}

void spAnimationState::apply(spSkeleton* skeleton) {
  for (auto& track : _tracks) {
    spTrackEntry* current = track.second;
    if (!current) continue;
    int index = track.first;
    float alpha = 1;
    if (current->previous) {
      spTrackEntry* previous = current->previous;
      // The outgoing animation is posed first at full strength and without events; told then
      // blends the current one over it.
      spAnimation_apply(previous->animation, skeleton, previous->lastTime, previous->time, previous->loop, nullptr, 1);
      previous->lastTime = previous->time;
      // 0.1 s into a 0.4 s mix gives 0.25, a quarter of the way to the new pose.
      alpha = current->mixDuration > 0 ? current->mixTime / current->mixDuration : 1;
      if (alpha >= 1) {
        alpha = 1;
        retire(previous);
        current->previous = nullptr;
      }
    }
    // What happened on the track before (a take-over) is told first.
    auto takeOvers = _takeOvers.find(index);
    if (takeOvers != _takeOvers.end()) {
      _notifications.insert(_notifications.end(), takeOvers->second.begin(), takeOvers->second.end());
      _takeOvers.erase(takeOvers);
    }
    told(index, current, skeleton, alpha, _notifications);
  }
}

// Applies `entry` from its last time to its time (with a skeleton: poses
// it too) and adds its events, then its completion when its end was passed
// (the loops so far), to `out`.
void spAnimationState::told(int index, spTrackEntry* entry, spSkeleton* skeleton, float alpha,
                            std::vector<spNotification>& out) {
  _eventScratch.clear();
  spAnimation_apply(entry->animation, skeleton, entry->lastTime, entry->time, entry->loop, &_eventScratch, alpha);
  for (const spEvent* event : _eventScratch) out.push_back({spNotification::EVENT, index, 0, *event});
  float end = entry->endTime;
  if (end > 0) {
    // A negative last time means not yet applied. Unclamped, -1 / 2 would floor to -1, and the
    // first step would look like a finished loop.
    float before = std::max(entry->lastTime, 0.0f);
    // For a loop of 2 s, going from 3.9 to 4.1 raises the floor from 1 to 2, so completion is told
    // with count 2. Without looping, only the step that crosses the end tells it.
    bool passed = entry->loop ? std::floor(entry->time / end) > std::floor(before / end)
                              : (entry->lastTime < end && entry->time >= end);
    if (passed) {
      double loops = std::floor(entry->time / end);
      // Converting a double beyond the int range is undefined, hence the cap.
      int count = loops >= INT_MAX ? INT_MAX : static_cast<int>(loops);
      out.push_back({spNotification::COMPLETE, index, count, {}});
    }
  } else if (entry->lastTime < 0) {
    out.push_back({spNotification::COMPLETE, index, 1, {}});
  }
  // The next call starts from here, so events already told are not repeated.
  entry->lastTime = entry->time;
}

std::vector<spNotification> spAnimationState::takeNotifications() {
  // Take-overs of tracks that were not applied since.
  for (auto& track : _takeOvers) _notifications.insert(_notifications.end(), track.second.begin(), track.second.end());
  _takeOvers.clear();
  std::vector<spNotification> out;
  // The swap hands over the list and leaves the member empty.
  out.swap(_notifications);
  return out;
}

}  // namespace spine
