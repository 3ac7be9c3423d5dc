#pragma once
#include "base/CCRef.h"

NS_CC_BEGIN

// A double boxed as a reference-counted object.
class __Double : public Ref {
 public:
  explicit __Double(double v) : _value(v) {}
  static __Double* create(double v);
  double getValue() const { return _value; }
  __Double* clone() const { return create(_value); }

 private:
  double _value;
};

NS_CC_END
