// Loops of holds through watched members, opened once nothing outside keeps them.
#include "base/CCHeldLoops.h"

#include <deque>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/CCRefHolder.h"

NS_CC_BEGIN

namespace {

// Made at the first watch, and kept (members that outlive static
// destruction stay safe).
std::unordered_set<Held<Ref>*>* g_watched = nullptr;

std::unordered_set<Held<Ref>*>& watchedMembers() {
  if (!g_watched) g_watched = new std::unordered_set<Held<Ref>*>();
  return *g_watched;
}
bool g_releasingLoops = false;

// Objects looked at above a member's owner before the loop is taken as kept
// (as the host's walk up the holders gives up: a node tree's depth and the
// few holders above it, twice).
constexpr size_t kMaxLoopObjects = 2 * (2048 + 8);

struct LoopHolder {
  Ref* holder;
  unsigned references;
};

void collectLoopHolder(void* context, Ref* holder, unsigned references) {
  static_cast<std::vector<LoopHolder>*>(context)->push_back({holder, references});
}

std::vector<LoopHolder> loopHoldersOf(Ref* ref) {
  std::vector<LoopHolder> holders;
  forEachEngineHolder(ref, collectLoopHolder, &holders);
  return holders;
}

// Whether every reference to `part` belongs to its engine holders (a quick
// test that most watched members fail: their object has a script object, or
// sits in the autorelease pool).
bool keptByHoldersAlone(Ref* owner, Ref* part) {
  unsigned held = owner == part ? 1 : 0;  // (a hold of itself declares no holder)
  for (const LoopHolder& h : loopHoldersOf(part)) held += h.references;
  return held >= part->getReferenceCount();
}

// Whether the loop from `owner` (which holds `part` through a watched member)
// up its holders to `part` is kept by nothing outside it.
bool loopUnkept(Ref* owner, Ref* part) {
  // The owner and everything above it, with their holders.
  std::unordered_map<Ref*, std::vector<LoopHolder>> above;
  std::deque<Ref*> pending{owner};
  above.emplace(owner, std::vector<LoopHolder>());
  bool reachesPart = owner == part;
  while (!pending.empty()) {
    Ref* ref = pending.front();
    pending.pop_front();
    if (ref->isDestroying()) return false;
    std::vector<LoopHolder>& holders = above[ref];
    holders = loopHoldersOf(ref);
    for (const LoopHolder& h : holders) {
      if (above.count(h.holder)) continue;
      if (above.size() >= kMaxLoopObjects) return false;
      if (h.holder == part) reachesPart = true;
      above.emplace(h.holder, std::vector<LoopHolder>());
      pending.push_back(h.holder);
    }
  }
  if (!reachesPart) return false;
  // The loop: what lies between the owner and the part (all that `part`
  // holds, through others, of what holds the owner).
  std::unordered_map<Ref*, std::vector<Ref*>> below;
  for (const auto& entry : above) {
    for (const LoopHolder& h : entry.second) below[h.holder].push_back(entry.first);
  }
  std::unordered_set<Ref*> loop{part};
  std::vector<Ref*> walk{part};
  while (!walk.empty()) {
    Ref* ref = walk.back();
    walk.pop_back();
    for (Ref* held : below[ref]) {
      if (loop.insert(held).second) walk.push_back(held);
    }
  }
  // Each of its objects is kept by the others' holds alone.
  for (Ref* ref : loop) {
    unsigned inside = ref == owner && owner == part ? 1 : 0;
    for (const LoopHolder& h : above[ref]) {
      if (loop.count(h.holder)) inside += h.references;
    }
    if (ref->getReferenceCount() != inside) return false;
  }
  return true;
}

}  // namespace

void watchHeldLoop(Held<Ref>* member) {
  if (member) watchedMembers().insert(member);
}

void unwatchHeldLoop(Held<Ref>* member) {
  // (every node asks as it goes: most while nothing is watched)
  if (g_watched && !g_watched->empty()) g_watched->erase(member);
}

int releaseUnkeptHeldLoops() {
  if (g_releasingLoops || watchedMembers().empty()) return 0;
  g_releasingLoops = true;
  int opened = 0;
  std::vector<Held<Ref>*> members(watchedMembers().begin(), watchedMembers().end());
  for (Held<Ref>* member : members) {
    // (a loop opened before may have taken this member with it)
    if (!watchedMembers().count(member)) continue;
    Ref* part = member->get();
    Ref* owner = member->owner();
    if (!part) {
      watchedMembers().erase(member);
      continue;
    }
    if (owner->isDestroying() || part->isDestroying() || !keptByHoldersAlone(owner, part) ||
        !loopUnkept(owner, part)) {
      continue;
    }
    watchedMembers().erase(member);
    ++opened;
    // The part goes, and with it what it held of the loop, the owner last.
    member->yield()->release();
  }
  g_releasingLoops = false;
  return opened;
}

NS_CC_END
