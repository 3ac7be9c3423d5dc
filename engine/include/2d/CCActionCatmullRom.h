#pragma once
// Spline actions. Stand-ins: each class grows the methods its bindings call.
#include "2d/CCActionInterval.h"

NS_CC_BEGIN

class CardinalSplineTo : public ActionInterval {
 public:
  CardinalSplineTo() = default;
};

class CardinalSplineBy : public CardinalSplineTo {
 public:
  CardinalSplineBy() = default;
};

class CatmullRomTo : public CardinalSplineTo {
 public:
  CatmullRomTo() = default;
};

class CatmullRomBy : public CardinalSplineBy {
 public:
  CatmullRomBy() = default;
};

NS_CC_END
