#pragma once
// The base of the widget library's classes. Stand-in: the widget bindings
// grow it.
#include "2d/CCProtectedNode.h"

NS_CC_BEGIN
namespace ui {

class Widget : public ProtectedNode {
 public:
  Widget() = default;
};

}  // namespace ui
NS_CC_END
