#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/ccNativeMemory.h"
#include "platform/CCPlatformMacros.h"

NS_CC_BEGIN

class HolderTable;
class Node;
class Ref;
struct HeldLoopSuspects;

// Set while some member that may close a loop of holds holds something
// (base/CCHeldLoops.h): releases then note suspects.
extern bool g_watchingHeldLoops;
// Set when a look for such loops ran while holds for the length of a call
// may have been held (a frame that script ran from inside a call); cleared
// as a frame begins with none held (base/CCHeldLoops.h).
extern bool g_callHoldsSpanLook;

// One retaining member's hold on one object (base/CCHeld.h): the member's
// owner and the object it holds now, linked into that object's list of such
// holds (in the order they were taken) and into its owner's list of
// members. Taking and letting go cost a few stores however many holders
// share the object: no look-up of the owner among them.
struct HoldLink {
  Ref* owner = nullptr;
  // The object the member holds (null: none). The link is in that
  // object's list while `prev` is set: a member of no owner, or one that
  // holds its own owner, is in none.
  Ref* part = nullptr;
  HoldLink* prev = nullptr;
  HoldLink* next = nullptr;
  // The owner's next member in its list: a member joins the list when it
  // first takes an object, and leaves it when it goes (notJoined: not in
  // it; most members of most objects never hold anything).
  HoldLink* nextMember = notJoined();
  static HoldLink* notJoined() { return reinterpret_cast<HoldLink*>(uintptr_t{1}); }
  // The member goes: it leaves its owner's list if it joined it.
  inline void leaveOwner();
};

// Links come from chunks of their own (base_core.cpp): a member has one
// from its first take until it goes, so taking and letting go again cost
// no allocation. The chunks are counted in the engine's total, and one that
// empties goes at the frame's end if it is still empty then
// (Ref::freeIdleHolderTables). newHoldLink gives null, with a line, when
// there is no memory for a link.
HoldLink* newHoldLink(Ref* owner);
void freeHoldLink(HoldLink* link);
#if !defined(__SANITIZE_ADDRESS__)
// A chunk's header: its free links, how many are in use, and its place in
// the list of chunks with free links. A chunk is aligned to its size, so
// that a link finds its chunk.
struct HoldLinkChunk {
  static constexpr size_t kBytes = 16384;
  HoldLink* free;
  uint32_t used;
  bool open;    // in the list of chunks with free links
  bool queued;  // in the list of chunks that emptied this frame
  HoldLinkChunk* prev;
  HoldLinkChunk* next;
  static HoldLinkChunk* of(HoldLink* link) {
    return reinterpret_cast<HoldLinkChunk*>(reinterpret_cast<uintptr_t>(link) & ~uintptr_t{kBytes - 1});
  }
};
// The chunk links come from first (null: none has a free link).
extern HoldLinkChunk* g_openHoldLinkChunks;
// Most takes and let-goes find a chunk that stays open and in use: a few
// stores, else the full path.
inline HoldLink* takeHoldLink(Ref* owner) {
  HoldLinkChunk* c = g_openHoldLinkChunks;
  if (!c || !c->free || !c->free->next) return newHoldLink(owner);
  HoldLink* link = c->free;
  c->free = link->next;
  ++c->used;
  *link = HoldLink();
  link->owner = owner;
  return link;
}
inline void giveBackHoldLink(HoldLink* link) {
  HoldLinkChunk* c = HoldLinkChunk::of(link);
  if (!c->open || c->used <= 1) return freeHoldLink(link);
  link->next = c->free;
  c->free = link;
  --c->used;
}
#else
inline HoldLink* takeHoldLink(Ref* owner) { return newHoldLink(owner); }
inline void giveBackHoldLink(HoldLink* link) { freeHoldLink(link); }
#endif

// Base of every reference-counted engine object. A new object has a
// reference count of 1; release() deletes it when the count reaches 0.
//
// Once the last release has begun the object's destruction, the count reads
// 0 and isDestroying() is true. Code that runs from a destructor may still
// retain and release the object in pairs (a hold for the length of a call):
// they only count, and never delete it a second time. Nothing may keep such
// a reference beyond the destructor, nor hand the object to script.
class Ref {
 public:
  void retain() { ++_referenceCount; }
  // Deletes the object when the count reaches 0. A reference that goes while
  // others remain makes the object a suspect of a loop of holds, while any
  // such loop may exist (base/CCHeldLoops.h).
  // (one test inline: what it leaves to releaseSlow is rare)
  void release() {
    if (__builtin_expect(_referenceCount > 1 && !g_watchingHeldLoops, true)) {
      --_referenceCount;
    } else {
      releaseSlow();
    }
  }
  // Ends a hold taken (retain) for the length of a call: release(), but the
  // object is no suspect of a loop for it. Whatever else went meanwhile made
  // it one already; the count is back where the caller found it.
  void releaseCallHold() {
    if (_referenceCount > 1) {
      --_referenceCount;
    } else {
      releaseLast();
    }
  }
  // The same for a hold around a call that may run a frame's end (script
  // that runs meanwhile may run one): while a look may have run during such
  // holds (g_callHoldsSpanLook) it took the object as kept by the hold, so
  // the hold ends as a plain release(), a suspect again. Nothing is read
  // when the hold is taken: the look pays, not the call.
  void endCallHold() {
    if (__builtin_expect(_referenceCount > 1 && !g_callHoldsSpanLook, true)) {
      --_referenceCount;
    } else {
      endCallHoldSlow();
    }
  }
  // Hands one reference to the current autorelease pool, which releases it
  // when the pool is drained (once per frame).
  Ref* autorelease();
  unsigned int getReferenceCount() const { return _referenceCount; }
  // True from the moment the last reference went until the object is gone.
  bool isDestroying() const { return _destroying; }

  virtual ~Ref();

  // Counts of live objects, for leak checks in tests.
  static int64_t liveObjectCount();
  // Frees the holder tables that emptied and kept their room since the
  // last call, and the chunks of members' links that are empty (the
  // autorelease pool's drain calls it once a frame).
  static void freeIdleHolderTables();

  // The one engine object this is a structural part of, and the one whose
  // script object keeps this one's (see base/CCRefHolder.h): a node's
  // parent, a component's node, a composite action of its part, ... Null
  // for an object that is no such part.
  virtual Ref* structuralHolder() const { return nullptr; }
  // This object as a node (null: it is none).
  virtual Node* asNode() { return nullptr; }
  virtual Ref* structuralScriptHolder() const { return structuralHolder(); }
  // Whether this object is in no loop of holds whatever holds it: it keeps
  // nothing that could keep it (a texture, whose one reference is to its
  // program). Its references going make no suspects.
  virtual bool inNoLoopOfHolds() const { return false; }
  // Whether this object may now have parts it is the structural holder of
  // (a node's children, a composite's parts).
  virtual bool mayHaveStructuralParts() const { return false; }
  // How many of the references to this object its structural holder keeps
  // through its structure (holderReferencesOf, base/CCRefHolder.h): one by
  // default while there is such a holder.
  virtual unsigned structuralReferences() const { return structuralHolder() ? 1 : 0; }
  // The parts this object is the structural holder of (a node's children, a
  // composite's parts, ...): `visit(context, part)` for each.
  virtual void forEachStructuralPart(void (*visit)(void* context, Ref* part), void* context) const {}

  // One engine object that keeps references to this one through retaining
  // members (Held, HeldVector: base/CCHeld.h), with how many.
  struct HolderEntry {
    Ref* holder;
    unsigned count;
  };
  // The holders declared now, each once with all its references: those
  // declared by count (declareHolder: lists and tables of objects,
  // composite actions) in the order they took their first reference, then
  // those of single members (HoldLink) in the order of their holds;
  // `visit(entry)` for each.
  template <class F>
  void forEachDeclaredHolder(F&& visit) const;
  // The first declared holder, in that order, for which `pred(holder)` is
  // true; null when there is none. Stops at the first it finds.
  template <class P>
  Ref* findDeclaredHolder(P&& pred) const;
  bool hasDeclaredHolders() const { return _firstHolder != nullptr || _holdLinks != nullptr; }
  // Whether a holder other than `a` and `b` is declared (a walk of the
  // single members' few holds).
  bool hasHolderBesides(const Ref* a, const Ref* b) const {
    if (_firstHolder && (_moreHolders || (_firstHolder != a && _firstHolder != b))) return true;
    if (const HoldLink* link = _holdLinks) {
      do {
        if (link->owner != a && link->owner != b) return true;
        link = link->next;
      } while (link != _holdLinks);
    }
    return false;
  }
  // How many holders are declared now (each counted once).
  size_t declaredHolderCount() const;
  // How many references `holder` declared to this object.
  unsigned referencesFrom(const Ref* holder) const;
  // `holder` took one reference more by count (true when it is its first
  // so counted). Taking and giving back cost the same however many holders
  // there are.
  bool declareHolder(Ref* holder) {
    if (!_firstHolder) {
      _firstHolder = holder;
      _firstHolderCount = 1;
      return true;
    }
    if (_firstHolder == holder) {
      ++_firstHolderCount;
      return false;
    }
    return declareOtherHolder(holder);
  }
  // `holder` gave one back (true when it was its last so counted). When the
  // first holder gives back its last, the next in order becomes the first.
  bool withdrawHolder(const Ref* holder) {
    if (holder && _firstHolder == holder && _firstHolderCount > 1) {
      --_firstHolderCount;
      return false;
    }
    return withdrawOtherHolder(holder);
  }
  // References `holder` declared by count (declareHolder), not counting
  // its single members' holds.
  unsigned countedReferencesFrom(const Ref* holder) const;

  // Single members' holds (HoldLink, kept by Held): `link` of a member of
  // `link.owner` now holds this object / lets go of it. Each is a few
  // stores.
  void linkHold(HoldLink& link) {
    if (!_holdLinks) {
      link.prev = link.next = &link;
      _holdLinks = &link;
      return;
    }
    HoldLink* last = _holdLinks->prev;
    link.prev = last;
    link.next = _holdLinks;
    last->next = &link;
    _holdLinks->prev = &link;
  }
  void unlinkHold(HoldLink& link) {
    if (link.next == &link) {
      _holdLinks = nullptr;
    } else {
      link.prev->next = link.next;
      link.next->prev = link.prev;
      if (_holdLinks == &link) _holdLinks = link.next;
    }
    link.prev = link.next = nullptr;
  }
  // A member `link` of this object (its owner) joins its list of members
  // when it first takes an object, and leaves it when it goes.
  void joinMembers(HoldLink& link) {
    if (link.nextMember != HoldLink::notJoined()) return;
    link.nextMember = _heldMembers;
    _heldMembers = &link;
  }
  void leaveMembers(HoldLink& link) {
    if (link.nextMember == HoldLink::notJoined()) return;
    // Members go in the reverse order they came, as a rule: the first is it.
    if (_heldMembers == &link) _heldMembers = link.nextMember;
    else leaveMembersAnyOrder(link);
    link.nextMember = HoldLink::notJoined();
  }
  // References this object keeps to itself through its own members (a node
  // that is its own user object): each is a holder's, the object its own.
  unsigned selfHolds() const { return _selfHolds; }
  void takeSelfHold() { ++_selfHolds; }
  void dropSelfHold() {
    if (_selfHolds) --_selfHolds;
  }

  // Whether one of this object's single members other than `except` holds
  // `part` (a walk of its own few members).
  bool holdsThroughMembers(const Ref* part, const HoldLink* except = nullptr) const {
    for (const HoldLink* m = _heldMembers; m; m = m->nextMember)
      if (m->part == part && m->prev && m != except) return true;
    return false;
  }

  // Left by the script side when it links this object to a script object:
  // its record of the link, opaque here. A hint that the script side checks
  // before use (it is not cleared when the link goes); the engine only asks
  // whether it is set (null: the object never had a script object).
  void* _scriptRecord = nullptr;

  // Set while the script side roots this object's wrapper (the script
  // engine's addRefRoot sets it, removeRefRoot clears it).
  bool isRooted() const { return _rooted; }
  bool _rooted = false;

 private:
  friend struct HeldLoopSuspects;
  bool _destroying = false;
  uint16_t _selfHolds = 0;
  // Its place in the suspects of loops of holds, plus one (0: none).
  uint32_t _suspectAt = 0;
  void suspectHeldLoop();
  void forgetHeldLoopSuspect();
  // The declared holders: the first in place (most objects have one at
  // most, and a fresh one none), the others, when there are any, in a table
  // beside it (HolderTable).
  Ref* _firstHolder = nullptr;
  HolderTable* _moreHolders = nullptr;
  // The single members' holds on this object (a ring in the order they
  // were taken; null: none), and this object's own single members.
  HoldLink* _holdLinks = nullptr;
  HoldLink* _heldMembers = nullptr;
  // Every declared holder once, with its references (for the walks when
  // there are single members' holds).
  // False, with a line, when there is no memory to merge them.
  bool mergedHolders(std::vector<HolderEntry>& out) const noexcept;
  void leaveMembersAnyOrder(HoldLink& link);
  void forgetHolders();
  bool declareOtherHolder(Ref* holder);
  bool withdrawOtherHolder(const Ref* holder);
  // Its table leaves the list of empty tables that kept their room.
  void leaveIdleTables();

 protected:
  Ref();

 private:
  // The last reference (or an over-release, which is logged and ignored),
  // or the end of a hold taken while the object is being destroyed.
  void releaseLast();
  // release() when the count goes to 0 or loops of holds are watched.
  void releaseSlow();
  void endCallHoldSlow();

 protected:
  unsigned int _referenceCount;

 private:
  unsigned int _firstHolderCount = 0;
};

inline void HoldLink::leaveOwner() {
  if (nextMember != notJoined()) owner->leaveMembers(*this);
}

// The declared holders of an object past its first, with their counts, in
// the order they took their first reference: a list threaded through an
// array of entries, and past a few holders a hash index from holder to
// entry. Looking a holder up, adding one, taking one away and taking the
// oldest away all cost O(1) however many holders there are
// (base_core.cpp).
class HolderTable {
 public:
  static constexpr uint32_t kNone = 0xffffffffu;

  uint32_t size() const { return _size; }
  // Whether the table has room for a few holders only. An empty one that is
  // not small keeps its room for the holders that come back within the
  // frame (a frame a crowd of sprites shows in turn), and goes at the
  // frame's end if it is still empty then (Ref::freeIdleHolderTables).
  bool isSmall() const { return _slots.size() <= kKeepFrom; }
  // Its place in the list of empty tables that kept their room (kNone:
  // not there); kept by Ref.
  uint32_t idleAt = kNone;
  // The entry of `holder`, or null.
  const Ref::HolderEntry* find(const Ref* holder) const;
  // `holder` takes one reference more: true when it is its first (it is
  // then added last).
  bool take(Ref* holder);
  // `holder` gives one back: true when it was its last (it is then taken
  // away), false when it keeps some or held none.
  bool giveBack(const Ref* holder);
  // Takes the oldest entry away and gives it (the table is not empty).
  Ref::HolderEntry popFront();

  template <class F>
  void forEach(F&& visit) const {
    for (uint32_t i = _head; i != kNone; i = _slots[i].next) visit(static_cast<const Ref::HolderEntry&>(_slots[i].entry));
  }
  template <class P>
  Ref* findWhere(P&& pred) const {
    for (uint32_t i = _head; i != kNone; i = _slots[i].next)
      if (pred(_slots[i].entry.holder)) return _slots[i].entry.holder;
    return nullptr;
  }

 private:
  // A free slot has no holder; `next` then links the free slots. `place`
  // is the slot's place in the index (kNone without one).
  struct Slot {
    Ref::HolderEntry entry;
    uint32_t prev;
    uint32_t next;
    uint32_t place;
  };
  // The index is made past kIndexFrom holders and dropped at kIndexUntil.
  static constexpr uint32_t kIndexFrom = 8;
  static constexpr uint32_t kIndexUntil = 4;
  // Tables with more slots than this keep them when holders leave.
  static constexpr uint32_t kKeepFrom = 64;
  uint32_t home(const Ref* holder) const;
  // Where `holder` is in the index, or the empty place where it would go.
  uint32_t probe(const Ref* holder) const;
  // The slot of `holder`, or kNone (no index).
  uint32_t scan(const Ref* holder) const;
  uint32_t newSlot(Ref* holder);
  void indexInsert(uint32_t slot);
  void indexEraseAt(uint32_t place);
  // Takes `slot` away.
  void unlink(uint32_t slot);
  void reindex(uint32_t capacity);
  void compact();

  // Counted in the engine's native memory (base/ccNativeMemory.h).
  std::vector<Slot, CountingAllocator<Slot>> _slots;
  // Open addressing with linear probing: slot numbers, kNone where empty;
  // empty while the table is small.
  std::vector<uint32_t, CountingAllocator<uint32_t>> _index;
  uint32_t _indexShift = 64;
  uint32_t _head = kNone;
  uint32_t _tail = kNone;
  uint32_t _free = kNone;
  uint32_t _size = 0;
};

template <class F>
void Ref::forEachDeclaredHolder(F&& visit) const {
  if (_holdLinks) {
    // A holder may hold through a member and by count, or through several
    // members: each is given once, with all its references.
    std::vector<HolderEntry> holders;
    if (mergedHolders(holders)) {
      for (const HolderEntry& e : holders) visit(e);
      return;
    }
    // No memory to merge: each member's hold on its own.
    for (const HoldLink* link = _holdLinks;;) {
      const HolderEntry one{link->owner, 1};
      visit(one);
      link = link->next;
      if (link == _holdLinks) break;
    }
  }
  if (!_firstHolder) return;
  const HolderEntry first{_firstHolder, _firstHolderCount};
  visit(first);
  if (_moreHolders) _moreHolders->forEach(visit);
}

template <class P>
Ref* Ref::findDeclaredHolder(P&& pred) const {
  if (_firstHolder) {
    if (pred(_firstHolder)) return _firstHolder;
    if (_moreHolders)
      if (Ref* found = _moreHolders->findWhere(pred)) return found;
  }
  if (const HoldLink* link = _holdLinks) {
    do {
      if (pred(link->owner)) return link->owner;
      link = link->next;
    } while (link != _holdLinks);
  }
  return nullptr;
}

typedef void (Ref::*SEL_CallFunc)();
typedef void (Ref::*SEL_SCHEDULE)(float);

NS_CC_END
