/*
 * Selectable controls share one base that holds five sprites and shows them according to the press
 * state and a selected flag. The press state hooks all lead to showState(), while a finished touch
 * enters through releaseUpEvent(), which radio buttons and tab headers override because their
 * selection belongs to a group or a tab control. Those owners keep the list of members and the
 * selected one, and each member keeps a plain pointer back, so both ends have to change together
 * when a member joins or leaves. Each listener is a single callback, and setting one replaces the
 * last.
 */
#pragma once
// Check buttons: check boxes, radio buttons and their groups, tab headers
// and tab controls. A check button toggles when a touch ends on it.
#include <string>
#include <vector>

#include "2d/CCLabel.h"
#include "2d/CCSprite.h"
#include "base/ccModuleRecords.h"
#include "ui/UIWidget.h"

NS_CC_BEGIN
namespace ui {

class AbstractCheckButton : public Widget {
 public:
  AbstractCheckButton();
  ~AbstractCheckButton() override;
  bool init() override;
  bool init(const std::string& backGround, const std::string& backGroundSelected, const std::string& cross,
            const std::string& backGroundDisabled, const std::string& frontCrossDisabled,
            TextureResType texType = TextureResType::LOCAL);

  void loadTextures(const std::string& backGround, const std::string& backGroundSelected, const std::string& cross,
                    const std::string& backGroundDisabled, const std::string& frontCrossDisabled,
                    TextureResType texType = TextureResType::LOCAL);
  void loadTextureBackGround(const std::string& backGround, TextureResType type = TextureResType::LOCAL);
  void loadTextureBackGroundSelected(const std::string& backGroundSelected, TextureResType texType = TextureResType::LOCAL);
  void loadTextureFrontCross(const std::string& crossTextureName, TextureResType texType = TextureResType::LOCAL);
  void loadTextureBackGroundDisabled(const std::string& backGroundDisabled, TextureResType texType = TextureResType::LOCAL);
  void loadTextureFrontCrossDisabled(const std::string& frontCrossDisabled, TextureResType texType = TextureResType::LOCAL);
  // The file getters return copies of the records, so changing a result leaves the button as it
  // was; a new image has to go through the load methods.
  ResourceData getBackNormalFile() const { return _files[kBackground]; }
  ResourceData getBackPressedFile() const { return _files[kBackgroundSelected]; }
  ResourceData getBackDisabledFile() const { return _files[kBackgroundDisabled]; }
  ResourceData getCrossNormalFile() const { return _files[kFrontCross]; }
  ResourceData getCrossDisabledFile() const { return _files[kFrontCrossDisabled]; }
  Sprite* getRendererBackground() const { return _renderers[kBackground]; }
  Sprite* getRendererBackgroundSelected() const { return _renderers[kBackgroundSelected]; }
  Sprite* getRendererFrontCross() const { return _renderers[kFrontCross]; }
  Sprite* getRendererBackgroundDisabled() const { return _renderers[kBackgroundDisabled]; }
  Sprite* getRendererFrontCrossDisabled() const { return _renderers[kFrontCrossDisabled]; }

  bool isSelected() const { return _isSelected; }
  void setSelected(bool selected);
  // Only stores the number: nothing is redrawn here, so a button already on screen keeps its look
  // until its state is next shown.
  void setZoomScale(float scale) { _zoomScale = scale; }
  float getZoomScale() const { return _zoomScale; }

  Size getVirtualRendererSize() const override;
  // The normal background stands for the whole button in every state, even while another
  // background is the one in view.
  Node* getVirtualRenderer() override { return _renderers[kBackground]; }

 protected:
  // One index serves _renderers, _files and _loaded: kFrontCross is 2, so entry 2 of each belongs
  // to the same image. kRendererCount has to stay last, since its value, 5, sizes the arrays.
  enum { kBackground, kBackgroundSelected, kFrontCross, kBackgroundDisabled, kFrontCrossDisabled, kRendererCount };
  void loadTexture(int which, const std::string& name, TextureResType type);
  void showState();
  // The three hooks pass nothing on, so showState() has to read the press state, like the selected
  // flag, from the button itself. The widget's state must therefore be set before a hook runs.
  void onPressStateChangedToNormal() override { showState(); }
  void onPressStateChangedToPressed() override { showState(); }
  void onPressStateChangedToDisabled() override { showState(); }
  void adaptRenderers() override;
  void releaseUpEvent() override;
  // Does nothing by default, so a subclass without a listener of its own, such as TabHeader, need
  // not override it.
  virtual void dispatchSelectChangedEvent(bool selected) {}
  void copySpecialProperties(Widget* model) override;
  bool _isSelected = false;
  float _zoomScale = 0.1f;
  // Has to be filled before any renderer getter or getVirtualRenderer() is called, because they
  // index it without checking its size.
  HeldVector<Sprite> _renderers{this, "renderers"};  // kRendererCount of them, protected children too
  ResourceData _files[kRendererCount];
  bool _loaded[kRendererCount] = {};
};

class CheckBox : public AbstractCheckButton {
  CC_UI_WIDGET_FACTORY(CheckBox)
  static CheckBox* create(const std::string& backGround, const std::string& backGroundSelected, const std::string& cross,
                        const std::string& backGroundDisabled, const std::string& frontCrossDisabled,
                        TextureResType texType = TextureResType::LOCAL);
  // The second argument is the cross here but the selected background in the long form, so adding
  // images to a short call means moving the cross to third place.
  static CheckBox* create(const std::string& backGround, const std::string& cross,
                        TextureResType texType = TextureResType::LOCAL);
  // Each control has its own EventType, and as scoped enums they do not convert to one another.
  // This callback receives a plain Ref*, which a listener must cast to use as a check box; the
  // radio button's is already typed.
  enum class EventType { SELECTED, UNSELECTED };
  using ccCheckBoxCallback = std::function<void(Ref*, EventType)>;
  void addEventListener(const ccCheckBoxCallback& callback) { _checkBoxEventCallback = callback; }

 protected:
  void dispatchSelectChangedEvent(bool selected) override;
  ccCheckBoxCallback _checkBoxEventCallback;
};

// Declared ahead because RadioButton keeps a pointer to its group, while the group's own class
// needs RadioButton.
class RadioButtonGroup;

class RadioButton : public AbstractCheckButton {
  CC_UI_WIDGET_FACTORY(RadioButton)
  static RadioButton* create(const std::string& backGround, const std::string& backGroundSelected, const std::string& cross,
                        const std::string& backGroundDisabled, const std::string& frontCrossDisabled,
                        TextureResType texType = TextureResType::LOCAL);
  static RadioButton* create(const std::string& backGround, const std::string& cross,
                        TextureResType texType = TextureResType::LOCAL);
  enum class EventType { SELECTED, UNSELECTED };
  using ccRadioButtonCallback = std::function<void(RadioButton*, EventType)>;
  void addEventListener(const ccRadioButtonCallback& callback) { _radioButtonEventCallback = callback; }

 protected:
  // Lets the group reach the protected _group and dispatchSelectChangedEvent() of its buttons.
  friend class RadioButtonGroup;
  void releaseUpEvent() override;
  void dispatchSelectChangedEvent(bool selected) override;
  ccRadioButtonCallback _radioButtonEventCallback;
  // Null while the button is in no group. The pointer does not keep the group alive, so it must be
  // cleared when the button is removed or the group ends.
  RadioButtonGroup* _group = nullptr;
};

class RadioButtonGroup : public Widget {
  CC_UI_WIDGET_FACTORY(RadioButtonGroup)
  enum class EventType { SELECT_CHANGED };
  using ccRadioButtonGroupCallback = std::function<void(RadioButton*, int, EventType)>;
  ~RadioButtonGroup() override;
  void addEventListener(const ccRadioButtonGroupCallback& callback) { _radioButtonGroupEventCallback = callback; }
  // Without "no selection" allowed, the first button added is selected and
  // removing the selected one selects the first that is left.
  void addRadioButton(RadioButton* radioButton);
  void removeRadioButton(RadioButton* radioButton);
  void removeAllRadioButtons();
  ssize_t getNumberOfRadioButtons() const { return _radioButtons.size(); }
  RadioButton* getRadioButtonByIndex(int index) const;
  int getSelectedButtonIndex() const;
  // Selecting reports to the buttons and the listener; a button of another
  // group, an index out of range or the selected button change nothing.
  void setSelectedButton(RadioButton* radioButton);
  // A literal 0 picks this overload and means the first button; nullptr picks the pointer
  // overload.
  void setSelectedButton(int index);
  void setSelectedButtonWithoutEvent(RadioButton* radioButton);
  void setSelectedButtonWithoutEvent(int index);
  RadioButton* getSelectedButton() const { return _selected; }
  // Only stores the flag: forbidding an empty selection while nothing is selected does not select
  // a button at this point.
  void setAllowedNoSelection(bool allowedNoSelection) { _allowedNoSelection = allowedNoSelection; }
  bool isAllowedNoSelection() const { return _allowedNoSelection; }

 protected:
  friend class RadioButton;
  void select(RadioButton* radioButton, bool report);
  void copySpecialProperties(Widget* model) override;
  HeldVector<RadioButton> _radioButtons{this, "radioButtons"};
  // Either null or one of _radioButtons. It holds no reference of its own, so it has to be changed
  // before the button it names is let go.
  RadioButton* _selected = nullptr;
  bool _allowedNoSelection = false;
  ccRadioButtonGroupCallback _radioButtonGroupEventCallback;
};

// Pointers are all this header needs of Layout, so its full definition is not included; code that
// calls into a container has to include it.
class TabControl;
class Layout;

// The header of one tab: a check button with a title. A touch selects its
// tab in the tab control that holds it.
class TabHeader : public AbstractCheckButton {
  CC_UI_WIDGET_FACTORY(TabHeader)
  TabHeader();
  ~TabHeader() override;
  // As with check boxes, the short form takes the cross right after the background, where the long
  // form takes the selected background.
  static TabHeader* create(const std::string& titleStr, const std::string& backGround, const std::string& cross,
                           TextureResType texType = TextureResType::LOCAL);
  static TabHeader* create(const std::string& titleStr, const std::string& backGround,
                           const std::string& backGroundSelected, const std::string& cross,
                           const std::string& backGroundDisabled, const std::string& frontCrossDisabled,
                           TextureResType texType = TextureResType::LOCAL);
  // -1 when no tab control holds it.
  int getIndexInTabControl() const;
  void setTitleText(const std::string& text);
  std::string getTitleText() const;
  void setTitleColor(const Color4B& color);
  const Color4B& getTitleColor() const;
  void setTitleFontName(const std::string& fontName);
  std::string getTitleFontName() const { return _fontName; }
  void setTitleFontSize(float size);
  float getTitleFontSize() const { return _fontSize; }
  Label* getTitleRenderer() const { return _title; }

 protected:
  friend class TabControl;
  void releaseUpEvent() override;
  void adaptRenderers() override;
  void copySpecialProperties(Widget* model) override;
  Held<Label> _title{this, "title"};  // a protected child too
  // The font's name and size are kept beside the label and the getters read these copies, so a
  // font set directly on getTitleRenderer() does not show up in them.
  std::string _fontName = "Arial";
  float _fontSize = 12;
  // Null while no tab control holds the header. It is a plain pointer that TabControl, a friend,
  // can set and clear, and it must not outlive the control.
  TabControl* _control = nullptr;
};

// Tabs, each a header and a container; the selected tab's container shows.
// Headers line up along one edge (the dock place), containers fill the rest.
class TabControl : public Widget {
  CC_UI_WIDGET_FACTORY(TabControl)
  enum class Dock { TOP, LEFT, BOTTOM, RIGHT };
  enum class EventType { SELECT_CHANGED };
  using ccTabControlCallback = std::function<void(int, EventType)>;
  ~TabControl() override;
  void setTabChangedEventListener(const ccTabControlCallback& callback) { _tabChangedCallback = callback; }
  // An empty std::function converts to false, so this is also false after an empty callback has
  // been set.
  bool hasTabChangedListener() const { return static_cast<bool>(_tabChangedCallback); }

  // A null container gets an empty layout; a header that is already a tab's,
  // or an index past the end, changes nothing. The first tab is selected.
  void insertTab(int index, TabHeader* header, Layout* container);
  void removeTab(int index);
  size_t getTabCount() const { return _tabs.size(); }
  TabHeader* getTabHeader(int index) const;
  Layout* getTabContainer(int index) const;
  int indexOfTabHeader(const TabHeader* header) const;
  void setSelectTab(int index);
  void setSelectTab(TabHeader* header);
  int getSelectedTabIndex() const { return _selected; }
  void setHeaderWidth(float width);
  float getHeaderWidth() const { return _headerWidth; }
  void setHeaderHeight(float height);
  // The height is stored as a float but read back as an int with the fraction dropped: 20.75 reads
  // as 20. The width keeps its fraction.
  int getHeaderHeight() const { return static_cast<int>(_headerHeight); }
  void setHeaderSelectedZoom(float zoom);
  float getHeaderSelectedZoom() const { return _selectedZoom; }
  void setHeaderDockPlace(Dock dockPlace);
  Dock getHeaderDockPlace() const { return _dock; }
  void ignoreHeadersTextureSize(bool ignore);
  bool isIgnoreHeadersTextureSize() const { return _ignoreHeadersTextureSize; }

 protected:
  // Pairs the two widgets of a tab so that one index finds both. The pointers own nothing, so an
  // entry must go before its widgets do.
  struct Tab {
    TabHeader* header;
    Layout* container;
  };
  void adaptRenderers() override;
  void copySpecialProperties(Widget* model) override;
  std::vector<Tab> _tabs;
  // An index into _tabs, or -1 for none, so it has to follow its tab when earlier entries come or
  // go: with tab 2 selected, removing tab 0 moves the same tab to index 1.
  int _selected = -1;
  float _headerWidth = 50, _headerHeight = 20, _selectedZoom = 0.1f;
  Dock _dock = Dock::TOP;
  bool _ignoreHeadersTextureSize = true;
  ccTabControlCallback _tabChangedCallback;
};

}  // namespace ui
NS_CC_END
