#pragma once
#include <cstdint>
#include <vector>

#include "platform/CCPlatformMacros.h"

NS_CC_BEGIN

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
  // Deletes the object when the count reaches 0.
  void release() {
    if (_referenceCount > 1) {
      --_referenceCount;
    } else {
      releaseLast();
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

  // The one engine object this is a structural part of, and the one whose
  // script object keeps this one's (see base/CCRefHolder.h): a node's
  // parent, a component's node, a composite action of its part, ... Null
  // for an object that is no such part.
  virtual Ref* structuralHolder() const { return nullptr; }
  virtual Ref* structuralScriptHolder() const { return structuralHolder(); }
  // Whether this object may now have parts it is the structural holder of
  // (a node's children, a composite's parts).
  virtual bool mayHaveStructuralParts() const { return false; }

  // One engine object that keeps references to this one through retaining
  // members (Held, HeldVector: base/CCHeld.h), with how many.
  struct HolderEntry {
    Ref* holder;
    unsigned count;
  };
  // The holders declared now, in the order they took their first reference;
  // `visit(entry)` for each.
  template <class F>
  void forEachDeclaredHolder(F&& visit) const {
    if (!_firstHolder.holder) return;
    visit(_firstHolder);
    if (_moreHolders)
      for (const HolderEntry& e : *_moreHolders) visit(e);
  }
  bool hasDeclaredHolders() const { return _firstHolder.holder != nullptr; }
  // How many references `holder` declared to this object.
  unsigned referencesFrom(const Ref* holder) const;
  // `holder` took one reference more (true when it is its first).
  bool declareHolder(Ref* holder);
  // `holder` gave one back (true when it was its last).
  bool withdrawHolder(const Ref* holder);

  // Left by the script side when it links this object to a script object:
  // its record of the link, opaque here. A hint that the script side checks
  // before use (it is not cleared when the link goes); the engine never
  // reads it.
  void* _scriptRecord = nullptr;

  // Set while the script side roots this object's wrapper (the script
  // engine's addRefRoot sets it, removeRefRoot clears it).
  bool isRooted() const { return _rooted; }
  bool _rooted = false;

 private:
  bool _destroying = false;
  // The declared holders: the first in place (most objects have one at
  // most, and a fresh one none), the others beside it.
  HolderEntry _firstHolder{nullptr, 0};
  std::vector<HolderEntry>* _moreHolders = nullptr;

 protected:
  Ref();

 private:
  // The last reference (or an over-release, which is logged and ignored),
  // or the end of a hold taken while the object is being destroyed.
  void releaseLast();

 protected:
  unsigned int _referenceCount;
};

typedef void (Ref::*SEL_CallFunc)();
typedef void (Ref::*SEL_SCHEDULE)(float);

NS_CC_END
