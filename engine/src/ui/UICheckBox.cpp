// Check buttons (declared in ui/UICheckBox.h) and the layout component.
#include "ui/UICheckBox.h"

#include "../2d/ccSideWalks.h"
#include "UIRendererSupport.h"
#include "platform/CCCommon.h"
#include "ui/UILayout.h"

// Implements check boxes, radio buttons and the groups that track one selected radio button. A
// check button owns a stack of sprites, one per image slot; loading an image or changing the
// selection ends in showState, which picks the visible sprites and their scales. A released touch
// toggles a check box directly, while a grouped radio button hands the choice to its group, whose
// select updates the old and new buttons and reports the change. Callbacks may change these
// objects midway, so holds are taken around them.
NS_CC_BEGIN
namespace ui {

// --- check buttons ----------------------------------------------------------------------

// A check button takes its background image's size until it is told to
// keep the size it is given.
AbstractCheckButton::AbstractCheckButton() {
  _ignoreSize = true;
  // Slots are filled in index order, so _renderers[i] belongs to slot i. Crosses get z-order -1
  // and backgrounds -2, so a cross draws over the background.
  for (int i = 0; i < kRendererCount; ++i) {
    _renderers.pushBack(Sprite::create());
    addProtectedChild(_renderers[i], i == kFrontCross || i == kFrontCrossDisabled ? -1 : -2);
  }
  setTouchEnabled(true);
  showState();
}

AbstractCheckButton::~AbstractCheckButton() = default;

bool AbstractCheckButton::init() { return Widget::init(); }

bool AbstractCheckButton::init(const std::string& backGround, const std::string& backGroundSelected,
                               const std::string& cross, const std::string& backGroundDisabled,
                               const std::string& frontCrossDisabled, TextureResType texType) {
  if (!Widget::init()) return false;
  setSelected(false);
  loadTextures(backGround, backGroundSelected, cross, backGroundDisabled, frontCrossDisabled, texType);
  return true;
}

void AbstractCheckButton::loadTextures(const std::string& backGround, const std::string& backGroundSelected,
                                       const std::string& cross, const std::string& backGroundDisabled,
                                       const std::string& frontCrossDisabled, TextureResType texType) {
  loadTextureBackGround(backGround, texType);
  loadTextureBackGroundSelected(backGroundSelected, texType);
  loadTextureFrontCross(cross, texType);
  loadTextureBackGroundDisabled(backGroundDisabled, texType);
  loadTextureFrontCrossDisabled(frontCrossDisabled, texType);
}

void AbstractCheckButton::loadTextureBackGround(const std::string& name, TextureResType type) {
  loadTexture(kBackground, name, type);
}
void AbstractCheckButton::loadTextureBackGroundSelected(const std::string& name, TextureResType type) {
  loadTexture(kBackgroundSelected, name, type);
}
void AbstractCheckButton::loadTextureFrontCross(const std::string& name, TextureResType type) {
  loadTexture(kFrontCross, name, type);
}
void AbstractCheckButton::loadTextureBackGroundDisabled(const std::string& name, TextureResType type) {
  loadTexture(kBackgroundDisabled, name, type);
}
void AbstractCheckButton::loadTextureFrontCrossDisabled(const std::string& name, TextureResType type) {
  loadTexture(kFrontCrossDisabled, name, type);
}

// An empty name keeps what is loaded.
void AbstractCheckButton::loadTexture(int which, const std::string& name, TextureResType type) {
  if (name.empty()) return;
  // _loaded lets showState fall back to the normal background, and _files is what
  // copySpecialProperties reloads from. The source is recorded even when loading reports failure.
  _loaded[which] = loadRendererTexture(_renderers[which], name, type);
  _files[which] = ResourceData(static_cast<int>(type), name, "");
  // Only the normal background defines the size getVirtualRendererSize returns, so loading another
  // slot leaves the content size alone.
  if (which == kBackground) setContentSize(_customSize);  // a size that follows the image
  adaptRenderers();
}

// Without a background image the size given is kept.
Size AbstractCheckButton::getVirtualRendererSize() const {
  return _loaded[kBackground] ? _renderers[kBackground]->getContentSize() : _customSize;
}

// Every image fills the button, centred.
void AbstractCheckButton::adaptRenderers() {
  for (Sprite* renderer : _renderers) renderer->setPosition(_contentSize.width / 2, _contentSize.height / 2);
  // The scales depend on _contentSize too, so they are worked out again here.
  showState();
}

// Which images show: the background for the state (the selected background
// while pressed, the disabled ones while disabled), the cross when selected.
void AbstractCheckButton::showState() {
  // Disabled wins over pressed: a disabled or dimmed button is not drawn pressed or zoomed,
  // whatever _brightStyle holds.
  bool disabled = !_enabled || !_bright;
  bool pressed = !disabled && _brightStyle == BrightStyle::HIGHLIGHT;
  // A state's background replaces the normal one only if its image was loaded; otherwise the
  // normal one stays visible.
  bool pressedImage = pressed && _loaded[kBackgroundSelected];
  bool disabledImage = disabled && _loaded[kBackgroundDisabled];
  _renderers[kBackground]->setVisible(!pressedImage && !disabledImage);
  _renderers[kBackgroundSelected]->setVisible(pressedImage);
  _renderers[kBackgroundDisabled]->setVisible(disabledImage);
  _renderers[kFrontCross]->setVisible(_isSelected && !disabled);
  _renderers[kFrontCrossDisabled]->setVisible(_isSelected && disabled);
  // The zoom multiplies the stretch: a 100 by 40 image in a 200 by 80 button has scale 2, and
  // pressed with a _zoomScale of 0.1 it has 2.2.
  float zoom = pressed ? 1.0f + _zoomScale : 1.0f;
  for (Sprite* renderer : _renderers) {
    Size own = renderer->getContentSize();
    // A sprite of no size is not stretched, which avoids dividing by zero for empty slots.
    bool stretched = !_ignoreSize && own.width > 0 && own.height > 0;
    renderer->setScaleX((stretched ? _contentSize.width / own.width : 1.0f) * zoom);
    renderer->setScaleY((stretched ? _contentSize.height / own.height : 1.0f) * zoom);
  }
}

// Changes state and picture without an event; callers that want listeners told dispatch it
// themselves afterwards.
void AbstractCheckButton::setSelected(bool selected) {
  _isSelected = selected;
  showState();
}

void AbstractCheckButton::releaseUpEvent() {
  Widget::releaseUpEvent();
  // The flag flips before the event, so a callback that asks the button sees the new state.
  setSelected(!_isSelected);
  dispatchSelectChangedEvent(_isSelected);
}

void AbstractCheckButton::copySpecialProperties(Widget* model) {
  auto* button = dynamic_cast<AbstractCheckButton*>(model);
  if (!button) return;
  // Images are reloaded from the model's recorded sources. loadTexture skips an empty name, so
  // this button keeps its own image in that slot.
  for (int i = 0; i < kRendererCount; ++i)
    loadTexture(i, button->_files[i].file, static_cast<TextureResType>(button->_files[i].type));
  _zoomScale = button->_zoomScale;
  setSelected(button->_isSelected);
}

// Defines both create overloads for a class. The short form passes empty names for the selected
// and disabled images, so those states show the normal background.
#define CC_CHECK_BUTTON_FACTORIES(Class)                                                                           \
  Class* Class::create(const std::string& backGround, const std::string& backGroundSelected, const std::string& cross, \
                       const std::string& backGroundDisabled, const std::string& frontCrossDisabled,                  \
                       TextureResType texType) {                                                                      \
    auto* made = new (std::nothrow) Class();                                                                         \
    return autoreleaseIf(made, made && made->init(backGround, backGroundSelected, cross, backGroundDisabled,         \
                                                  frontCrossDisabled, texType));                                     \
  }                                                                                                                  \
  Class* Class::create(const std::string& backGround, const std::string& cross, TextureResType texType) {             \
    auto* made = new (std::nothrow) Class();                                                                         \
    return autoreleaseIf(made, made && made->init(backGround, "", cross, "", "", texType));                          \
  }
CC_CHECK_BUTTON_FACTORIES(CheckBox)
CC_CHECK_BUTTON_FACTORIES(RadioButton)
#undef CC_CHECK_BUTTON_FACTORIES

void CheckBox::dispatchSelectChangedEvent(bool selected) {
  // The hold keeps the box alive if a callback drops the last other reference. Each callback is
  // copied first, so replacing the member during the call does not destroy the running function.
  retain();
  if (auto callback = _checkBoxEventCallback) callback(this, selected ? EventType::SELECTED : EventType::UNSELECTED);
  if (auto ccsCallback = _ccEventCallback) ccsCallback(this, static_cast<int>(selected ? EventType::SELECTED : EventType::UNSELECTED));
  endCallHold();
}

// A touch on a selected radio button unselects it only when its group
// allows no selection; in a group the group selects.
void RadioButton::releaseUpEvent() {
  // Calls Widget's version directly, passing over AbstractCheckButton's, which would toggle the
  // button.
  Widget::releaseUpEvent();
  retain();
  if (_group) {
    if (!_isSelected) _group->setSelectedButton(this);
    else if (_group->isAllowedNoSelection()) _group->setSelectedButton(nullptr);
  } else if (!_isSelected) {
    // Without a group a touch can only turn the button on; further touches change and report
    // nothing.
    setSelected(true);
    dispatchSelectChangedEvent(true);
  }
  endCallHold();
}

void RadioButton::dispatchSelectChangedEvent(bool selected) {
  retain();
  if (auto callback = _radioButtonEventCallback) callback(this, selected ? EventType::SELECTED : EventType::UNSELECTED);
  if (auto ccsCallback = _ccEventCallback) ccsCallback(this, static_cast<int>(selected ? EventType::SELECTED : EventType::UNSELECTED));
  endCallHold();
}

// --- radio button groups -------------------------------------------------------------

// The buttons are kept aside (they need not be the group's children): each
// is noted as a part, so that the group cannot go under one of them.
RadioButtonGroup::~RadioButtonGroup() {
  // Buttons can outlive the group, so their back pointers are cleared; otherwise the next touch
  // would follow a dangling _group. Their selected state stays.
  for (RadioButton* button : _radioButtons) {
    button->_group = nullptr;
    sidewalk::letGoPart(this, button);
  }
}

// A button that holds the group (through child lists, stencils or parts) is
// refused: the group would keep itself.
void RadioButtonGroup::addRadioButton(RadioButton* radioButton) {
  if (!radioButton || _radioButtons.contains(radioButton)) return;
  if (sidewalk::holds(radioButton, this)) {
    cocos2d::log("RadioButtonGroup::addRadioButton: a radio button group cannot keep a button that holds it");
    return;
  }
  // A button is in one group at a time. If it was selected in the old group, leaving unselects it,
  // so it arrives here unselected.
  if (radioButton->_group) radioButton->_group->removeRadioButton(radioButton);
  _radioButtons.pushBack(radioButton);
  sidewalk::holdPart(this, radioButton);
  radioButton->_group = this;
  // An existing selection wins: if A is selected here and B arrives selected, A stays and B is
  // silently unselected.
  if (radioButton->isSelected() && !_selected) _selected = radioButton;
  else if (radioButton->isSelected()) radioButton->setSelected(false);
  if (!_allowedNoSelection && !_selected) setSelectedButton(radioButton);
}

void RadioButtonGroup::removeRadioButton(RadioButton* radioButton) {
  if (!radioButton || !_radioButtons.contains(radioButton)) return;
  retain();
  // Keeps the button usable after eraseObject drops the group's reference, as it may still need
  // unselecting.
  radioButton->retain();
  radioButton->_group = nullptr;
  sidewalk::letGoPart(this, radioButton);
  _radioButtons.eraseObject(radioButton);
  if (_selected == radioButton) {
    radioButton->setSelected(false);
    _selected = nullptr;
    // The literal 0 picks the int overload, meaning the first button left. The removed one is
    // already erased and _selected is null, so only the replacement reports a change of its own.
    if (!_allowedNoSelection && !_radioButtons.empty()) setSelectedButton(0);
  }
  radioButton->release();
  endCallHold();
}

// Sends no events and picks no replacement, even where a selection is required; the next
// addRadioButton restores one.
void RadioButtonGroup::removeAllRadioButtons() {
  for (RadioButton* button : _radioButtons) {
    button->_group = nullptr;
    sidewalk::letGoPart(this, button);
    if (button == _selected) button->setSelected(false);
  }
  _selected = nullptr;
  _radioButtons.clear();
}

RadioButton* RadioButtonGroup::getRadioButtonByIndex(int index) const {
  return index >= 0 && index < static_cast<int>(_radioButtons.size()) ? _radioButtons.at(index) : nullptr;
}

int RadioButtonGroup::getSelectedButtonIndex() const {
  return _selected ? static_cast<int>(_radioButtons.getIndex(_selected)) : -1;
}

void RadioButtonGroup::setSelectedButton(RadioButton* radioButton) { select(radioButton, true); }
// An index out of range is ignored rather than treated as null, so it cannot clear the selection.
void RadioButtonGroup::setSelectedButton(int index) {
  if (RadioButton* button = getRadioButtonByIndex(index)) select(button, true);
}
void RadioButtonGroup::setSelectedButtonWithoutEvent(RadioButton* radioButton) { select(radioButton, false); }
void RadioButtonGroup::setSelectedButtonWithoutEvent(int index) {
  if (RadioButton* button = getRadioButtonByIndex(index)) select(button, false);
}

// Null unselects, only where no selection is allowed.
void RadioButtonGroup::select(RadioButton* radioButton, bool report) {
  if (radioButton == _selected) return;
  if (radioButton && !_radioButtons.contains(radioButton)) return;
  if (!radioButton && !_allowedNoSelection) return;
  retain();
  RadioButton* previous = _selected;
  if (previous) previous->retain();
  // Stored before any callback runs, so a listener asking the group already gets the new button.
  _selected = radioButton;
  if (previous) {
    previous->setSelected(false);
    if (report) previous->dispatchSelectChangedEvent(false);
  }
  if (radioButton) {
    radioButton->retain();
    radioButton->setSelected(true);
    if (report) radioButton->dispatchSelectChangedEvent(true);
  }
  if (report) {
    // Looked up after the buttons' own callbacks, which may have removed the button; the index is
    // then -1, as it is for a cleared selection.
    int index = radioButton && _radioButtons.contains(radioButton) ? static_cast<int>(_radioButtons.getIndex(radioButton)) : -1;
    if (auto callback = _radioButtonGroupEventCallback) callback(radioButton, index, EventType::SELECT_CHANGED);
  }
  if (radioButton) radioButton->release();
  if (previous) previous->release();
  endCallHold();
}

void RadioButtonGroup::copySpecialProperties(Widget* model) {
  // Only the rule is copied: adding the model's buttons here would take them out of the model.
  if (auto* group = dynamic_cast<RadioButtonGroup*>(model)) _allowedNoSelection = group->_allowedNoSelection;
}

}  // namespace ui
NS_CC_END
