#pragma once
// Holds of references for the length of a call: code that calls out
// (delegates, script targets) keeps the objects alive until it is done.
// They end with Ref::endCallHold, so a call that lets nothing go makes no
// suspects of loops of holds (base/CCHeldLoops.h).
#include <new>
#include <vector>

#include "base/CCRef.h"

NS_CC_BEGIN

// One object for a scope. An object whose destruction has begun (reached
// from its own destructor) is not held: nothing can free it before the
// destructor is done.
class RefHold {
 public:
  explicit RefHold(Ref* ref) : _ref(ref && !ref->isDestroying() ? ref : nullptr) {
    if (_ref) _ref->retain();
  }
  ~RefHold() {
    if (_ref) _ref->endCallHold();
  }
  RefHold(const RefHold&) = delete;
  RefHold& operator=(const RefHold&) = delete;
  // Whether it holds an object.
  bool holds() const { return _ref != nullptr; }

 private:
  Ref* _ref;
};

// A list of objects for a scope (a call walks it while its callbacks may
// let them go elsewhere), each held from when it joins until the list goes
// or is cleared.
template <class T>
class CallHeldList {
 public:
  CallHeldList() = default;
  ~CallHeldList() { clear(); }
  CallHeldList(const CallHeldList&) = delete;
  CallHeldList& operator=(const CallHeldList&) = delete;
  // A null object is left out.
  void pushBack(T* ref) {
    if (!ref) return;
    _refs.push_back(ref);
    ref->retain();
  }
  template <class Range>
  void pushBackAll(const Range& range) {
    _refs.reserve(_refs.size() + range.size());
    for (T* ref : range) pushBack(ref);
  }
  void clear() {
    for (T* ref : _refs) ref->endCallHold();
    _refs.clear();
  }
  size_t size() const { return _refs.size(); }
  bool empty() const { return _refs.empty(); }
  T* at(size_t i) const { return _refs[i]; }
  typename std::vector<T*>::const_iterator begin() const { return _refs.begin(); }
  typename std::vector<T*>::const_iterator end() const { return _refs.end(); }
  const std::vector<T*>& items() const { return _refs; }

 private:
  std::vector<T*> _refs;
};

NS_CC_END
