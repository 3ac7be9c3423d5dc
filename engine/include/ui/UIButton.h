#pragma once
// Button: a widget with normal, pressed and disabled renderers and a title.
#include "ui/UIWidget.h"

NS_CC_BEGIN
namespace ui {

class Button : public Widget {
  CC_UI_WIDGET_FACTORY(Button)
  Button();
};

}  // namespace ui
NS_CC_END
