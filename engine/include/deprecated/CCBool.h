#pragma once
#include "base/CCRef.h"

NS_CC_BEGIN

// A boolean boxed as a reference-counted object.
class __Bool : public Ref {
 public:
  explicit __Bool(bool v) : _value(v) {}
  static __Bool* create(bool v);
  bool getValue() const { return _value; }
  __Bool* clone() const { return create(_value); }

 private:
  bool _value;
};

NS_CC_END
