#pragma once
#include <cstdint>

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

  // How many references this object keeps to `part` on its own behalf,
  // besides a node's child list (a user object, an item list, a stencil, a
  // composite action's parts, ...): see base/CCRefHolder.h.
  virtual unsigned heldReferencesTo(const Ref* part) const { return 0; }

  // Left by the script side when it links this object to a script object:
  // its record of the link, opaque here. A hint that the script side checks
  // before use (it is not cleared when the link goes); the engine never
  // reads it.
  void* _scriptRecord = nullptr;

  // Set while the script side roots this object's wrapper (the script
  // engine's addRefRoot sets it, removeRefRoot clears it).
  bool isRooted() const { return _rooted; }
  bool _rooted = false;
  // Set once this object was noted as holding another or held by another
  // (noteEngineHolder): its destruction takes it out of that table.
  bool _inHolderTable = false;

 private:
  bool _destroying = false;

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
