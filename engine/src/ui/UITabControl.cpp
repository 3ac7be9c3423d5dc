// Tab headers and tab controls (declared in ui/UICheckBox.h).
#include <algorithm>

#include "UIRendererSupport.h"
#include "ui/UICheckBox.h"
#include "ui/UILayout.h"

// Shows one of several containers at a time, chosen by a strip of headers along one edge. A touch
// on a header goes to its control, which stores the new index in _selected and lets adaptRenderers
// derive place, zoom, selected state and visibility for each tab. The layout setters store their
// value and run the same pass. Header and control point at each other: _control is set when a tab
// is inserted and cleared when it is removed or the control dies.
NS_CC_BEGIN
namespace ui {

// --- TabHeader --------------------------------------------------------------------------

TabHeader::TabHeader() {
  _title = Label::create();
  _title->setSystemFontName(_fontName);
  _title->setSystemFontSize(_fontSize);
  addProtectedChild(_title, 0, -1);
}

TabHeader::~TabHeader() = default;

TabHeader* TabHeader::create(const std::string& titleStr, const std::string& backGround, const std::string& cross,
                             TextureResType texType) {
  auto* header = new (std::nothrow) TabHeader();
  if (!header || !header->init(backGround, "", cross, "", "", texType)) return autoreleaseIf(header, false);
  header->setTitleText(titleStr);
  return autoreleaseIf(header, true);
}

TabHeader* TabHeader::create(const std::string& titleStr, const std::string& backGround,
                             const std::string& backGroundSelected, const std::string& cross,
                             const std::string& backGroundDisabled, const std::string& frontCrossDisabled,
                             TextureResType texType) {
  auto* header = new (std::nothrow) TabHeader();
  if (!header || !header->init(backGround, backGroundSelected, cross, backGroundDisabled, frontCrossDisabled, texType))
    return autoreleaseIf(header, false);
  header->setTitleText(titleStr);
  return autoreleaseIf(header, true);
}

// The index is looked up on demand, so it stays right when tabs are inserted or removed before
// this one; a header outside a control gives -1.
int TabHeader::getIndexInTabControl() const { return _control ? _control->indexOfTabHeader(this) : -1; }

void TabHeader::setTitleText(const std::string& text) {
  _title->setString(text);
  adaptRenderers();
}

std::string TabHeader::getTitleText() const { return _title->getString(); }

void TabHeader::setTitleColor(const Color4B& color) { _title->setTextColor(color); }
const Color4B& TabHeader::getTitleColor() const { return _title->getTextColor(); }

void TabHeader::setTitleFontName(const std::string& fontName) {
  _fontName = fontName;
  setLabelFont(_title, _fontName, _fontSize);
  adaptRenderers();
}

void TabHeader::setTitleFontSize(float size) {
  _fontSize = size;
  setLabelFont(_title, _fontName, _fontSize);
  adaptRenderers();
}

// A touch selects the tab; touching the selected one changes nothing.
void TabHeader::releaseUpEvent() {
  Widget::releaseUpEvent();
  if (_isSelected) return;
  // The calls below can reach listeners that drop the last reference to this header, so it is kept
  // alive until endCallHold.
  retain();
  if (_control) {
    // Inside a control the header does not mark itself: the control's layout pass selects it and
    // deselects the former one together. Without a control it has to set its state and report the
    // change on its own.
    _control->setSelectTab(this);
  } else {
    setSelected(true);
    dispatchSelectChangedEvent(true);
  }
  endCallHold();
}

void TabHeader::adaptRenderers() {
  AbstractCheckButton::adaptRenderers();
  _title->setPosition(_contentSize.width / 2, _contentSize.height / 2);
}

void TabHeader::copySpecialProperties(Widget* model) {
  AbstractCheckButton::copySpecialProperties(model);
  auto* header = dynamic_cast<TabHeader*>(model);
  if (!header) return;
  setTitleFontName(header->_fontName);
  setTitleFontSize(header->_fontSize);
  setTitleColor(header->getTitleColor());
  setTitleText(header->getTitleText());
}

// --- TabControl -------------------------------------------------------------------------

TabControl::~TabControl() {
  for (Tab& tab : _tabs) {
    // A header that is also held elsewhere can outlive the control. With _control left set, its
    // next touch would call into a destroyed object.
    tab.header->_control = nullptr;
    letGoHold(this, tab.header);
    letGoHold(this, tab.container);
  }
}

void TabControl::insertTab(int index, TabHeader* header, Layout* container) {
  // An index equal to the number of tabs appends. A header that already belongs to a control is
  // refused, so it must be removed there first.
  if (!header || header->_control || index < 0 || index > static_cast<int>(_tabs.size())) return;
  if (!container) container = Layout::create();
  if (!container) return;
  // Both holds come before removeFromParent, because the old parent may have the only reference.
  takeHold(this, header);
  takeHold(this, container);
  if (header->getParent()) header->removeFromParent();
  if (container->getParent()) container->removeFromParent();
  header->_control = this;
  header->setSelected(false);
  _tabs.insert(_tabs.begin() + index, Tab{header, container});
  // Headers lie one step above the containers (-2 over -3), so a zoomed header is drawn over the
  // container's edge.
  addProtectedChild(header, -2, -1);
  addProtectedChild(container, -3, -1);
  // Keeps the same tab selected: with tab 1 selected, inserting at 0 or 1 moves it to 2, while
  // inserting at 2 leaves it at 1.
  if (_selected >= index) ++_selected;
  adaptRenderers();
  // With nothing selected yet the new tab becomes the selected one, so the listener can be called
  // from within insertTab.
  if (_selected < 0) setSelectTab(index);
}

void TabControl::removeTab(int index) {
  if (index < 0 || index >= static_cast<int>(_tabs.size())) return;
  retain();
  // Copied out, since erase destroys the entry while its header and container are still needed
  // below.
  Tab tab = _tabs[index];
  _tabs.erase(_tabs.begin() + index);
  // The header goes back to a neutral state, unselected and unzoomed; with _control cleared,
  // insertTab accepts it again.
  tab.header->_control = nullptr;
  tab.header->setSelected(false);
  tab.header->setScale(1.0f);
  removeProtectedChild(tab.header);
  removeProtectedChild(tab.container);
  letGoHold(this, tab.header);
  letGoHold(this, tab.container);
  if (_selected == index) {
    // Cleared first, because setSelectTab ignores an index equal to _selected: removing tab 0
    // while it is selected would otherwise leave its successor unreported. After the last tab is
    // gone, -1 stays.
    _selected = -1;
    if (!_tabs.empty()) setSelectTab(0);
  } else if (_selected > index) {
    // The same tab stays selected under a lower index (2 becomes 1 when tab 0 goes), so the
    // listener is not called.
    --_selected;
  }
  adaptRenderers();
  endCallHold();
}

TabHeader* TabControl::getTabHeader(int index) const {
  return index >= 0 && index < static_cast<int>(_tabs.size()) ? _tabs[index].header : nullptr;
}

Layout* TabControl::getTabContainer(int index) const {
  return index >= 0 && index < static_cast<int>(_tabs.size()) ? _tabs[index].container : nullptr;
}

int TabControl::indexOfTabHeader(const TabHeader* header) const {
  for (size_t i = 0; i < _tabs.size(); ++i)
    if (_tabs[i].header == header) return static_cast<int>(i);
  return -1;
}

void TabControl::setSelectTab(TabHeader* header) {
  int index = indexOfTabHeader(header);
  if (index >= 0) setSelectTab(index);
}

// The selected header is zoomed and its container shown; the listener hears
// of each change.
void TabControl::setSelectTab(int index) {
  if (index < 0 || index >= static_cast<int>(_tabs.size()) || index == _selected) return;
  retain();
  _selected = index;
  // The layout is brought up to date before the callback, so the listener already sees the new
  // container shown.
  adaptRenderers();
  if (auto callback = _tabChangedCallback) callback(index, EventType::SELECT_CHANGED);
  endCallHold();
}

void TabControl::setHeaderWidth(float width) {
  _headerWidth = width;
  adaptRenderers();
}

void TabControl::setHeaderHeight(float height) {
  _headerHeight = height;
  adaptRenderers();
}

void TabControl::setHeaderSelectedZoom(float zoom) {
  _selectedZoom = zoom;
  adaptRenderers();
}

void TabControl::setHeaderDockPlace(Dock dockPlace) {
  _dock = dockPlace;
  adaptRenderers();
}

void TabControl::ignoreHeadersTextureSize(bool ignore) {
  _ignoreHeadersTextureSize = ignore;
  adaptRenderers();
}

void TabControl::adaptRenderers() {
  float w = _contentSize.width, h = _contentSize.height;
  bool row = _dock == Dock::TOP || _dock == Dock::BOTTOM;
  // Containers fill what the headers leave.
  Rect area(0, 0, w, h);
  // A 300 x 200 control with headers 50 high on top leaves the containers 300 x 150 at (0, 0);
  // docked at the bottom, the same area starts at (0, 50).
  if (_dock == Dock::TOP) area.size.height -= _headerHeight;
  if (_dock == Dock::BOTTOM) area.origin.y = _headerHeight, area.size.height -= _headerHeight;
  if (_dock == Dock::LEFT) area.origin.x = _headerWidth, area.size.width -= _headerWidth;
  if (_dock == Dock::RIGHT) area.size.width -= _headerWidth;
  // Headers larger than the control leave an empty area instead of a negative one.
  area.size.width = std::max(0.0f, area.size.width);
  area.size.height = std::max(0.0f, area.size.height);
  for (size_t i = 0; i < _tabs.size(); ++i) {
    TabHeader* header = _tabs[i].header;
    // Either the header follows its own content or it gets the common header size. The spacing
    // below uses _headerWidth and _headerHeight in both cases.
    header->ignoreContentAdaptWithSize(!_ignoreHeadersTextureSize);
    if (_ignoreHeadersTextureSize) header->setContentSize(Size(_headerWidth, _headerHeight));
    header->setAnchorPoint(Vec2(0.5f, 0.5f));
    // Slot centres: in a row with width 100 the headers sit at x 50, 150, 250. A column runs
    // downwards: height 40 in a control 200 high gives y 180, 140, 100.
    float x = row ? _headerWidth * (i + 0.5f) : _dock == Dock::LEFT ? _headerWidth / 2 : w - _headerWidth / 2;
    float y = !row ? h - _headerHeight * (i + 0.5f) : _dock == Dock::TOP ? h - _headerHeight / 2 : _headerHeight / 2;
    header->setPosition(x, y);
    bool selected = static_cast<int>(i) == _selected;
    header->setSelected(selected);
    // The zoom is added to 1, so 0.1 gives scale 1.1; the middle anchor makes the header grow
    // evenly to all sides.
    header->setScale(selected ? 1.0f + _selectedZoom : 1.0f);
    Layout* container = _tabs[i].container;
    container->setAnchorPoint(Vec2::ZERO);
    container->setPosition(area.origin);
    container->setContentSize(area.size);
    // Hiding also blocks touches, as Widget::onTouchBegan refuses a widget with an invisible
    // ancestor.
    container->setVisible(selected);
  }
}

void TabControl::copySpecialProperties(Widget* model) {
  auto* control = dynamic_cast<TabControl*>(model);
  if (!control) return;
  // Copies only the header settings; tabs, selection and callback of this control stay as they
  // are.
  _headerWidth = control->_headerWidth;
  _headerHeight = control->_headerHeight;
  _selectedZoom = control->_selectedZoom;
  _dock = control->_dock;
  _ignoreHeadersTextureSize = control->_ignoreHeadersTextureSize;
  adaptRenderers();
}

}  // namespace ui
NS_CC_END
