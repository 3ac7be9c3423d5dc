#pragma once
// The progress timer: a node showing a part (a percentage, 0..100) of its
// sprite. Only its percentage is kept so far.
#include "2d/CCNode.h"

NS_CC_BEGIN

class ProgressTimer : public Node {
 public:
  ProgressTimer() = default;
  // Held within 0..100; NaN leaves it unchanged.
  void setPercentage(float percentage);
  float getPercentage() const { return _percentage; }

 private:
  float _percentage = 0;
};

NS_CC_END
