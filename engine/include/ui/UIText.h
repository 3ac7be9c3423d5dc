#pragma once
// Text widgets on the label machinery: Text (a TTF or system-font label),
// TextAtlas (a character map) and TextBMFont (a bitmap font).
#include "ui/UIWidget.h"

NS_CC_BEGIN
namespace ui {

class Text : public Widget {
  CC_UI_WIDGET_FACTORY(Text)
};

class TextAtlas : public Widget {
  CC_UI_WIDGET_FACTORY(TextAtlas)
};

class TextBMFont : public Widget {
  CC_UI_WIDGET_FACTORY(TextBMFont)
};

}  // namespace ui
NS_CC_END
