// Check buttons (declared in ui/UICheckBox.h) and the layout component.
#include "ui/UICheckBox.h"

#include "ui/UILayout.h"

NS_CC_BEGIN
namespace ui {

void AbstractCheckButton::releaseUpEvent() {
  Widget::releaseUpEvent();
  _isSelected = !_isSelected;
  dispatchSelectChangedEvent(_isSelected);
}

void AbstractCheckButton::copySpecialProperties(Widget* model) {
  if (auto* button = dynamic_cast<AbstractCheckButton*>(model)) _isSelected = button->_isSelected;
}

void CheckBox::dispatchSelectChangedEvent(bool selected) {
  retain();
  if (auto callback = _checkBoxEventCallback) callback(this, selected ? EventType::SELECTED : EventType::UNSELECTED);
  release();
}

void RadioButton::releaseUpEvent() {
  Widget::releaseUpEvent();
  if (_isSelected) return;  // a radio button is unselected only by its group
  if (_group) {
    _group->setSelectedButton(this);
  } else {
    _isSelected = true;
    dispatchSelectChangedEvent(true);
  }
}

void RadioButton::dispatchSelectChangedEvent(bool selected) {
  retain();
  if (auto callback = _radioButtonEventCallback) callback(this, selected ? EventType::SELECTED : EventType::UNSELECTED);
  release();
}

RadioButtonGroup::~RadioButtonGroup() {
  for (RadioButton* button : _radioButtons) button->_group = nullptr;
}

void RadioButtonGroup::addRadioButton(RadioButton* radioButton) {
  if (!radioButton || _radioButtons.contains(radioButton)) return;
  _radioButtons.pushBack(radioButton);
  radioButton->_group = this;
}

void RadioButtonGroup::setSelectedButton(RadioButton* radioButton) {
  if (radioButton == _selected) return;
  if (radioButton && !_radioButtons.contains(radioButton)) return;
  retain();
  if (_selected) {
    _selected->_isSelected = false;
    _selected->dispatchSelectChangedEvent(false);
  }
  _selected = radioButton;
  int index = -1;
  if (radioButton) {
    radioButton->_isSelected = true;
    radioButton->dispatchSelectChangedEvent(true);
    index = static_cast<int>(_radioButtons.getIndex(radioButton));
  }
  if (auto callback = _radioButtonGroupEventCallback) callback(radioButton, index, EventType::SELECT_CHANGED);
  release();
}

}  // namespace ui
NS_CC_END
