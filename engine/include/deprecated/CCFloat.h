#pragma once
#include "base/CCRef.h"

NS_CC_BEGIN

// A float boxed as a reference-counted object.
class __Float : public Ref {
 public:
  explicit __Float(float v) : _value(v) {}
  static __Float* create(float v);
  float getValue() const { return _value; }
  __Float* clone() const { return create(_value); }

 private:
  float _value;
};

NS_CC_END
