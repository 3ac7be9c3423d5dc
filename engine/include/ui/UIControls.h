#pragma once
// The remaining widget classes: image views, loading bars, sliders, text
// fields, rich text with its elements, edit boxes and the helper.
#include <string>

#include "2d/CCLabel.h"
#include "ui/UIEditBox.h"
#include "ui/UIRichText.h"
#include "ui/UITextField.h"
#include "ui/UIWidget.h"

NS_CC_BEGIN
namespace ui {

class ImageView : public Widget {
  CC_UI_WIDGET_FACTORY(ImageView)
};

class LoadingBar : public Widget {
  CC_UI_WIDGET_FACTORY(LoadingBar)
};

class Slider : public Widget {
  CC_UI_WIDGET_FACTORY(Slider)
  enum class EventType { ON_PERCENTAGE_CHANGED, ON_SLIDEBALL_DOWN, ON_SLIDEBALL_UP, ON_SLIDEBALL_CANCEL };
  using ccSliderCallback = std::function<void(Ref*, EventType)>;
  void addEventListener(const ccSliderCallback& callback) { _eventCallback = callback; }
  bool hasListener() const { return static_cast<bool>(_eventCallback); }

 protected:
  ccSliderCallback _eventCallback;
};

class Helper {
 public:
  Helper() = delete;
};

}  // namespace ui
NS_CC_END
