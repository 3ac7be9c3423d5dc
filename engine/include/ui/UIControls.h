#pragma once
// The remaining widget classes: image views, loading bars, sliders, text
// fields, rich text with its elements and edit boxes.
#include <string>

#include "2d/CCLabel.h"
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

class TextField : public Widget {
  CC_UI_WIDGET_FACTORY(TextField)
  enum class EventType { ATTACH_WITH_IME, DETACH_WITH_IME, INSERT_TEXT, DELETE_BACKWARD };
  using ccTextFieldCallback = std::function<void(Ref*, EventType)>;
  void addEventListener(const ccTextFieldCallback& callback) { _eventCallback = callback; }
  bool hasListener() const { return static_cast<bool>(_eventCallback); }

 protected:
  ccTextFieldCallback _eventCallback;
};

class UICCTextField : public TextFieldTTF {
 public:
  static UICCTextField* create() { return autoreleaseIf(new (std::nothrow) UICCTextField(), true); }
};

class RichElement : public Ref {
 public:
  bool init() { return true; }
};
class RichElementText : public RichElement {
 public:
  static RichElementText* create() { return autoreleaseIf(new (std::nothrow) RichElementText(), true); }
};
class RichElementImage : public RichElement {
 public:
  static RichElementImage* create() { return autoreleaseIf(new (std::nothrow) RichElementImage(), true); }
};
class RichElementCustomNode : public RichElement {
 public:
  static RichElementCustomNode* create() { return autoreleaseIf(new (std::nothrow) RichElementCustomNode(), true); }
};

class RichText : public Widget {
  CC_UI_WIDGET_FACTORY(RichText)
};

class EditBox : public Widget {
  CC_UI_WIDGET_FACTORY(EditBox)
};

}  // namespace ui
NS_CC_END
