#pragma once
#include "base/CCRef.h"

NS_CC_BEGIN

// An int boxed as a reference-counted object.
class __Integer : public Ref {
 public:
  explicit __Integer(int v) : _value(v) {}
  static __Integer* create(int v);
  int getValue() const { return _value; }
  __Integer* clone() const { return create(_value); }

 private:
  int _value;
};

NS_CC_END
