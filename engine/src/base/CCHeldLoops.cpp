// Loops of holds through watched members, opened once nothing outside keeps them.
#include "base/CCHeldLoops.h"

#include <algorithm>
#include <new>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/CCRefHolder.h"
#include "platform/CCCommon.h"

NS_CC_BEGIN

bool g_watchingHeldLoops = false;
bool g_callHoldsSpanLook = false;

namespace {
uint32_t g_heldLoopLooks = 0;
// The script engine's answer to whether holds for a call may be held now.
bool (*g_callHoldsQuery)() = nullptr;
bool callHoldsMayBeHeld() { return g_callHoldsQuery && g_callHoldsQuery(); }
}  // namespace

namespace {

// Objects looked at above a suspect before it is taken as kept (as the
// host's walk up the holders gives up: a node tree's depth and the few
// holders above it, twice).
constexpr size_t kMaxLoopObjects = 2 * (2048 + 8);
// Steps up a chain of first holders in search of one kept from outside,
// before the whole walk.
constexpr size_t kFirstHolderSteps = 256;
// Objects seen kept in a list before a set is built for them.
constexpr size_t kSeenInList = 32;
// Suspects that make the frame's end look at once; and the frames a
// suspect waits at most for a look that something else asked for.
constexpr size_t kPileUp = 4096;
constexpr unsigned kLookAfterFrames = 60;
// Room for suspects kept after a look (more is given back).
constexpr size_t kKeptRoom = 4096;

// Suspects are noted on the thread that watches members (the director's):
// a release elsewhere notes none.
thread_local bool t_heldLoopThread = false;

// The holder a short look up goes to: the structural one, else the first
// declared one that is not being destroyed.
Ref* firstHolderOf(const Ref* ref) {
  if (Ref* holder = ref->structuralHolder()) return holder;
  return ref->findDeclaredHolder([ref](const Ref* holder) { return holder != ref && !holder->isDestroying(); });
}

}  // namespace

// The suspects and the watched members, made at the first watch and kept
// (members that outlive static destruction stay safe).
struct HeldLoopSuspects {
  // Slot i holds the object whose _suspectAt is i + 1; null once it left.
  std::vector<Ref*> list;
  // Each owner's watched member.
  std::unordered_map<Ref*, Held<Ref>*> watched;
  bool looking = false;
  // Suspects noted since the process began (each time an object joined
  // the list).
  uint64_t noted = 0;
  // A look was asked for (a collection of script objects ended, the last
  // look opened a loop); frames ended since the first suspect waiting.
  bool due = false;
  unsigned waited = 0;

  // The walk up from a suspect (reused).
  std::vector<Ref*> pending;
  std::vector<Ref*> group;
  std::unordered_set<Ref*> groupSet;
  unsigned counted = 0;
  bool kept = false;

  static HeldLoopSuspects* instance;
  static HeldLoopSuspects& get() {
    if (!instance) instance = new HeldLoopSuspects();
    return *instance;
  }

  void note(Ref* ref) {
    if (list.size() >= UINT32_MAX - 1) return;
    try {
      list.push_back(ref);
    } catch (...) {
      return;  // (no memory: the object is no suspect this time)
    }
    ref->_suspectAt = static_cast<uint32_t>(list.size());
    ++noted;
  }
  void forget(Ref* ref) {
    list[ref->_suspectAt - 1] = nullptr;
    ref->_suspectAt = 0;
  }
  void forgetAll() {
    for (Ref* suspect : list)
      if (suspect) suspect->_suspectAt = 0;
    list.clear();
  }
  void stopWatching(std::unordered_map<Ref*, Held<Ref>*>::iterator it) {
    watched.erase(it);
    if (watched.empty()) g_watchingHeldLoops = false;
  }

  bool firstSight(Ref* ref) {
    if (group.size() < kSeenInList) {
      if (std::find(group.begin(), group.end(), ref) != group.end()) return false;
      group.push_back(ref);
      if (group.size() == kSeenInList) groupSet.insert(group.begin(), group.end());
      return true;
    }
    if (!groupSet.insert(ref).second) return false;
    group.push_back(ref);
    return true;
  }
  bool inGroup(Ref* ref) const {
    if (group.size() < kSeenInList) return std::find(group.begin(), group.end(), ref) != group.end();
    return groupSet.count(ref) != 0;
  }

  static void visitHolder(void* context, Ref* holder, unsigned references) {
    auto* self = static_cast<HeldLoopSuspects*>(context);
    self->counted += references;
    if (self->kept) return;
    // (a holder being destroyed still counts the reference it gives back)
    if (holder->isDestroying()) self->kept = true;
    else if (self->firstSight(holder)) self->pending.push_back(holder);
  }

  // Whether a chain of first holders above `suspect` reaches one kept from
  // outside: then so is the suspect (most are, a step or two up).
  static bool keptAbove(Ref* suspect) {
    Ref* ref = suspect;
    for (size_t step = 0; step < kFirstHolderSteps; ++step) {
      ref = firstHolderOf(ref);
      if (!ref || ref == suspect || ref->isDestroying()) return false;
      if (engineHeldReferences(ref) < ref->getReferenceCount()) return true;
    }
    return false;
  }

  // Whether `suspect` and everything above it keep one another alone (the
  // group is left in `group`).
  bool groupUnkept(Ref* suspect) {
    pending.clear();
    if (group.size() >= kSeenInList) groupSet.clear();
    group.clear();
    kept = false;
    firstSight(suspect);
    for (Ref* ref = suspect;;) {
      counted = 0;
      forEachEngineHolder(ref, &HeldLoopSuspects::visitHolder, this);
      if (kept || ref->getReferenceCount() != counted) return false;
      if (pending.empty()) return true;
      if (group.size() > kMaxLoopObjects) return false;
      ref = pending.back();
      pending.pop_back();
    }
  }

  // Every watched member of the group that holds one of it lets go: the
  // group goes. Returns how many let go.
  int openGroup() {
    std::vector<Ref*> owners;
    for (Ref* ref : group) {
      auto it = watched.find(ref);
      if (it != watched.end() && it->second->get() && inGroup(it->second->get())) owners.push_back(ref);
    }
    // The owners stay until every member let go (none is being destroyed:
    // the walk took such a group as kept).
    for (Ref* owner : owners) owner->retain();
    int opened = 0;
    for (Ref* owner : owners) {
      auto it = watched.find(owner);
      if (it == watched.end()) continue;
      Held<Ref>* member = it->second;
      stopWatching(it);
      if (Ref* part = member->yield()) {
        ++opened;
        part->release();
      }
    }
    for (Ref* owner : owners) owner->release();
    return opened;
  }

  int look() {
    int opened = 0;
    for (size_t i = 0; i < list.size(); ++i) {
      Ref* suspect = list[i];
      if (!suspect) continue;
      forget(suspect);
      if (watched.empty() || keptAbove(suspect) || !groupUnkept(suspect)) continue;
      opened += openGroup();
    }
    return opened;
  }
};

HeldLoopSuspects* HeldLoopSuspects::instance = nullptr;

void Ref::suspectHeldLoop() {
  if (_suspectAt || _destroying || !t_heldLoopThread || inNoLoopOfHolds()) return;
  HeldLoopSuspects::get().note(this);
}

void Ref::forgetHeldLoopSuspect() { HeldLoopSuspects::get().forget(this); }

void watchHeldLoop(Held<Ref>* member) {
  if (!member || !member->owner()) return;
  HeldLoopSuspects& loops = HeldLoopSuspects::get();
  try {
    loops.watched[member->owner()] = member;
  } catch (...) {
    log("watchHeldLoop: no memory to watch a member; a loop through it stays");
    return;
  }
  t_heldLoopThread = true;
  g_watchingHeldLoops = true;
}

void unwatchHeldLoop(Held<Ref>* member) {
  // (every node asks as it goes: most while nothing is watched)
  if (!g_watchingHeldLoops || !member) return;
  HeldLoopSuspects& loops = *HeldLoopSuspects::instance;
  auto it = loops.watched.find(member->owner());
  if (it != loops.watched.end() && it->second == member) loops.stopWatching(it);
}

bool heldOnlyByWatchedMember(const Ref* owner, const Ref* part) {
  if (!g_watchingHeldLoops) return false;
  const auto& watched = HeldLoopSuspects::instance->watched;
  auto it = watched.find(const_cast<Ref*>(owner));
  return it != watched.end() && it->second->get() == part && part->referencesFrom(owner) <= 1;
}

int releaseUnkeptHeldLoops() {
  HeldLoopSuspects* loops = HeldLoopSuspects::instance;
  if (!loops || loops->looking) return 0;
  loops->due = false;
  loops->waited = 0;
  if (loops->list.empty()) return 0;
  ++g_heldLoopLooks;
  // A hold for a call made up the stack of this look (script that ran a
  // frame from inside a call) was taken as keeping what it holds: such holds
  // end as plain releases until a frame begins with none held.
  if (!g_callHoldsSpanLook && callHoldsMayBeHeld()) g_callHoldsSpanLook = true;
  loops->looking = true;
  int opened = 0;
  try {
    opened = loops->look();
  } catch (...) {
    // (no memory for a walk: the suspects left wait for what goes next)
    log("releaseUnkeptHeldLoops: no memory to look for loops of holds");
    loops->forgetAll();
  }
  // A call that let go of very many keeps no room for them.
  if (loops->list.capacity() > kKeptRoom) std::vector<Ref*>().swap(loops->list);
  else loops->list.clear();
  loops->looking = false;
  // What the loops opened let go of, the frames after may let go of more
  // (autoreleased references): they look too.
  if (opened) loops->due = true;
  return opened;
}

int lookForHeldLoopsAtFrameEnd() {
  HeldLoopSuspects* loops = HeldLoopSuspects::instance;
  if (!loops || loops->looking) return 0;
  if (loops->list.empty()) {
    // (what a collection or an opened loop let go of is let go of by now:
    // the autorelease pool was drained)
    loops->due = false;
    loops->waited = 0;
    return 0;
  }
  if (!loops->due && loops->list.size() < kPileUp && ++loops->waited < kLookAfterFrames) return 0;
  return releaseUnkeptHeldLoops();
}

uint32_t heldLoopLookCount() { return g_heldLoopLooks; }

void setCallHoldsQuery(bool (*mayBeHeld)()) { g_callHoldsQuery = mayBeHeld; }

// (heldLoopFrameBegins, once a look has run while holds for a call may have
// been held)
__attribute__((noinline)) void heldLoopFrameBeginsSlow() {
  if (!callHoldsMayBeHeld()) g_callHoldsSpanLook = false;
}

void heldLoopLookDue() {
  if (HeldLoopSuspects* loops = HeldLoopSuspects::instance) loops->due = true;
}

size_t heldLoopSuspectCount() {
  HeldLoopSuspects* loops = HeldLoopSuspects::instance;
  if (!loops) return 0;
  return static_cast<size_t>(std::count_if(loops->list.begin(), loops->list.end(), [](Ref* r) { return r != nullptr; }));
}

uint64_t heldLoopSuspectsNoted() {
  HeldLoopSuspects* loops = HeldLoopSuspects::instance;
  return loops ? loops->noted : 0;
}

size_t heldLoopSuspectRoom() {
  HeldLoopSuspects* loops = HeldLoopSuspects::instance;
  return loops ? loops->list.capacity() : 0;
}

NS_CC_END
