#pragma once
// Check buttons: check boxes, radio buttons and their groups, tab headers
// and tab controls. A check button toggles when a touch ends on it.
#include "ui/UIWidget.h"

NS_CC_BEGIN
namespace ui {

class AbstractCheckButton : public Widget {
 public:
  AbstractCheckButton() { setTouchEnabled(true); }
  bool isSelected() const { return _isSelected; }
  void setSelected(bool selected) { _isSelected = selected; }

 protected:
  void releaseUpEvent() override;
  virtual void dispatchSelectChangedEvent(bool selected) {}
  void copySpecialProperties(Widget* model) override;
  bool _isSelected = false;
};

class CheckBox : public AbstractCheckButton {
  CC_UI_WIDGET_FACTORY(CheckBox)
  enum class EventType { SELECTED, UNSELECTED };
  using ccCheckBoxCallback = std::function<void(Ref*, EventType)>;
  void addEventListener(const ccCheckBoxCallback& callback) { _checkBoxEventCallback = callback; }

 protected:
  void dispatchSelectChangedEvent(bool selected) override;
  ccCheckBoxCallback _checkBoxEventCallback;
};

class RadioButtonGroup;

class RadioButton : public AbstractCheckButton {
  CC_UI_WIDGET_FACTORY(RadioButton)
  enum class EventType { SELECTED, UNSELECTED };
  using ccRadioButtonCallback = std::function<void(RadioButton*, EventType)>;
  void addEventListener(const ccRadioButtonCallback& callback) { _radioButtonEventCallback = callback; }

 protected:
  friend class RadioButtonGroup;
  void releaseUpEvent() override;
  void dispatchSelectChangedEvent(bool selected) override;
  ccRadioButtonCallback _radioButtonEventCallback;
  RadioButtonGroup* _group = nullptr;
};

class RadioButtonGroup : public Widget {
  CC_UI_WIDGET_FACTORY(RadioButtonGroup)
  enum class EventType { SELECT_CHANGED };
  using ccRadioButtonGroupCallback = std::function<void(RadioButton*, int, EventType)>;
  ~RadioButtonGroup() override;
  void addEventListener(const ccRadioButtonGroupCallback& callback) { _radioButtonGroupEventCallback = callback; }
  void addRadioButton(RadioButton* radioButton);
  void setSelectedButton(RadioButton* radioButton);
  RadioButton* getSelectedButton() const { return _selected; }

 protected:
  Vector<RadioButton*> _radioButtons;
  RadioButton* _selected = nullptr;
  ccRadioButtonGroupCallback _radioButtonGroupEventCallback;
};

class TabHeader : public AbstractCheckButton {
  CC_UI_WIDGET_FACTORY(TabHeader)
};

class TabControl : public Widget {
  CC_UI_WIDGET_FACTORY(TabControl)
  enum class EventType { SELECT_CHANGED };
  using ccTabControlCallback = std::function<void(int, EventType)>;
  void setTabChangedEventListener(const ccTabControlCallback& callback) { _tabChangedCallback = callback; }
  bool hasTabChangedListener() const { return static_cast<bool>(_tabChangedCallback); }

 protected:
  ccTabControlCallback _tabChangedCallback;
};

}  // namespace ui
NS_CC_END
