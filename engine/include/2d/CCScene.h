#pragma once
#include "2d/CCNode.h"

NS_CC_BEGIN

class Scene : public Node {
 public:
  static Scene* create();
  static Scene* createWithSize(const Size& size);
  bool init() override;
  virtual bool initWithSize(const Size& size);

 protected:
  Scene() = default;
};

NS_CC_END
