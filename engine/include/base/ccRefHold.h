#pragma once
// Holds one reference to an engine object for a scope: code that calls out
// (delegates, script targets) keeps the object alive until it is done. An
// object whose destruction has begun (reached from its own destructor) is
// not held: nothing can free it before the destructor is done.
#include "base/CCRef.h"

NS_CC_BEGIN

class RefHold {
 public:
  explicit RefHold(Ref* ref) : _ref(ref && !ref->isDestroying() ? ref : nullptr) {
    if (_ref) _ref->retain();
  }
  ~RefHold() {
    if (_ref) _ref->releaseCallHold();
  }
  RefHold(const RefHold&) = delete;
  RefHold& operator=(const RefHold&) = delete;

 private:
  Ref* _ref;
};

NS_CC_END
