// Menu (declared in 2d/CCMenu.h): items, touches and alignment.
#include <cmath>
#include <vector>

#include "2d/CCMenu.h"
#include "base/CCDirector.h"
#include "base/CCEventDispatcher.h"
#include "base/CCEventListener.h"
#include "base/CCTouch.h"
#include "base/ccAutoreleaseIf.h"
#include "platform/CCCommon.h"

NS_CC_BEGIN

namespace {
// The counts of an alignment as ints, or empty when they do not describe
// `items` items (a count below 1, or counts that do not add up).
std::vector<int> alignmentCounts(const ValueVector& values, size_t items, const char* what) {
  std::vector<int> counts;
  long total = 0;
  for (const Value& value : values) {
    int count = value.asInt();
    if (count < 1) {
      log("%s: a count below 1", what);
      return {};
    }
    counts.push_back(count);
    total += count;
  }
  // An empty list passes this test for a menu without items, and the callers then return on the
  // empty result just as they do after an error.
  if (static_cast<size_t>(total) != items) {
    log("%s: the counts add up to %ld, the menu has %zu items", what, total, items);
    return {};
  }
  return counts;
}

// A NaN size is passed over, so one unmeasured item cannot spoil the extent of its whole row or
// column.
float widerOf(float current, float size) { return (current >= size || std::isnan(size)) ? current : size; }
}  // namespace

Menu* Menu::create() {
  auto* menu = new (std::nothrow) Menu();
  return autoreleaseIf(menu, menu && menu->init());
}

Menu* Menu::createWithArray(const Vector<MenuItem*>& arrayOfItems) {
  auto* menu = new (std::nothrow) Menu();
  return autoreleaseIf(menu, menu && menu->initWithArray(arrayOfItems));
}

Menu::~Menu() {
  // The listener's callbacks hold a bare pointer to this menu, so the listener has to leave the
  // dispatcher before the menu is gone.
  if (_touchListener) {
    if (_eventDispatcher) _eventDispatcher->removeEventListener(_touchListener);
    _touchListener.reset();
  }
}

bool Menu::init() { return initWithArray(Vector<MenuItem*>()); }

bool Menu::initWithArray(const Vector<MenuItem*>& arrayOfItems) {
  if (!Layer::init()) return false;
  _enabled = true;
  _state = State::WAITING;
  _selectedItem = nullptr;
  // A repeated init keeps the listener it has; a second registration would deliver the same touch
  // to the menu twice.
  if (!_touchListener) {
    _touchListener = EventListenerTouchOneByOne::create();
    // A touch that onTouchBegan accepts goes no further to the listeners behind the menu; one it
    // refuses passes on.
    _touchListener->setSwallowTouches(true);
    _touchListener->onTouchBegan = [this](Touch* touch, Event* event) { return onTouchBegan(touch, event); };
    _touchListener->onTouchMoved = [this](Touch* touch, Event* event) { onTouchMoved(touch, event); };
    _touchListener->onTouchEnded = [this](Touch* touch, Event* event) { onTouchEnded(touch, event); };
    _touchListener->onTouchCancelled = [this](Touch* touch, Event* event) { onTouchCancelled(touch, event); };
    if (_eventDispatcher) _eventDispatcher->addEventListenerWithSceneGraphPriority(_touchListener, this);
  }
  Size size = Director::getInstance()->getWinSize();
  // With the anchor point ignored, the position places the menu's lower left corner, so the origin
  // for the items is the middle of the window: (240, 160) in a 480 x 320 one. The alignment
  // methods count on this when they place items around (0, 0).
  ignoreAnchorPointForPosition(true);
  setAnchorPoint(Vec2(0.5f, 0.5f));
  setContentSize(size);
  setPosition(size.width / 2, size.height / 2);
  int z = 0;
  for (MenuItem* item : arrayOfItems) addChild(item, z++);
  setCascadeColorEnabled(true);
  setCascadeOpacityEnabled(true);
  return true;
}

// --- touches ----------------------------------------------------------------------------

MenuItem* Menu::getItemForTouch(Touch* touch) {
  Vec2 location = touch->getLocation();
  const std::vector<Node*>& children = _children.asStdVector();
  // Walks the children from the back of the list, so where two items overlap the later one wins.
  // Hidden and disabled items are skipped, which lets the touch reach an item under them. The test
  // is made in the item's own space and therefore follows its scale and rotation; the edges count
  // as inside.
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    auto* item = dynamic_cast<MenuItem*>(*it);
    if (!item || !item->isVisible() || !item->isEnabled()) continue;
    Vec2 local = item->convertToNodeSpace(location);
    Size size = item->getContentSize();
    if (local.x >= 0 && local.y >= 0 && local.x <= size.width && local.y <= size.height) return item;
  }
  return nullptr;
}

bool Menu::onTouchBegan(Touch* touch, Event* event) {
  // A menu that is already tracking a touch refuses a second one, since there is a single
  // _selectedItem to follow. A hidden ancestor also rules the menu out, although the menu's own
  // _visible flag may still be true.
  if (_state != State::WAITING || !_visible || !_enabled) return false;
  for (Node* ancestor = _parent; ancestor; ancestor = ancestor->getParent())
    if (!ancestor->isVisible()) return false;
  _selectedItem = getItemForTouch(touch);
  if (!_selectedItem) return false;
  _state = State::TRACKING_TOUCH;
  _selectedItem->selected();
  return true;
}

void Menu::onTouchEnded(Touch* touch, Event* event) {
  // The callback may drop the last other reference to the menu or the item.
  retain();
  MenuItem* item = _selectedItem;
  // The menu is back in its waiting state before the callback runs, so code called from there
  // finds no touch in progress. The item is null when the finger was lifted away from the items,
  // and then nothing is activated.
  _selectedItem = nullptr;
  _state = State::WAITING;
  if (item) {
    item->retain();
    item->unselected();
    item->activate();
    item->endCallHold();
  }
  endCallHold();
}

void Menu::onTouchCancelled(Touch* touch, Event* event) {
  if (_selectedItem) _selectedItem->unselected();
  _selectedItem = nullptr;
  _state = State::WAITING;
}

void Menu::onTouchMoved(Touch* touch, Event* event) {
  MenuItem* current = getItemForTouch(touch);
  // Staying on the same item causes no further selected() call. Sliding off the items leaves null
  // here while the state remains TRACKING_TOUCH, so the finger can come back or move on to another
  // item.
  if (current == _selectedItem) return;
  if (_selectedItem) _selectedItem->unselected();
  _selectedItem = current;
  if (_selectedItem) _selectedItem->selected();
}

// --- alignment --------------------------------------------------------------------------

void Menu::alignItemsVertically() { alignItemsVerticallyWithPadding(5); }
void Menu::alignItemsHorizontally() { alignItemsHorizontallyWithPadding(5); }

void Menu::alignItemsVerticallyWithPadding(float padding) {
  // Starting at -padding leaves one gap fewer than there are items. Two items 40 high with padding
  // 5 make 85: y starts at 42.5 and the centres land at 22.5 and -22.5. Scaled heights are used
  // here.
  float height = -padding;
  for (Node* child : _children) height += child->getContentSize().height * child->getScaleY() + padding;
  float y = height / 2;
  for (Node* child : _children) {
    float h = child->getContentSize().height * child->getScaleY();
    child->setPosition(0, y - h / 2);
    y -= h + padding;
  }
}

void Menu::alignItemsHorizontallyWithPadding(float padding) {
  float width = -padding;
  for (Node* child : _children) width += child->getContentSize().width * child->getScaleX() + padding;
  // The same scheme from left to right: two items 100 wide with padding 5 make 205, and their
  // centres land at -52.5 and 52.5.
  float x = -width / 2;
  for (Node* child : _children) {
    float w = child->getContentSize().width * child->getScaleX();
    child->setPosition(x + w / 2, 0);
    x += w + padding;
  }
}

// The numbers are the items per row, from the top. Five items 40 high, counts 2 and 3, window
// width 480: the height is 85, halved as an int to 42. The first row has a step of 480 / 3 = 160
// and x at -80 and 80, the second a step of 120 and x at -120, 0 and 120.
void Menu::alignItemsInColumnsWithArray(const ValueVector& rows) {
  std::vector<int> counts = alignmentCounts(rows, _children.size(), "Menu::alignItemsInColumns");
  if (counts.empty()) return;
  // Heights of the rows first, to centre the block vertically.
  int height = -5;
  size_t row = 0;
  float rowHeight = 0;
  int occupied = 0;
  for (Node* child : _children) {
    rowHeight = widerOf(rowHeight, child->getContentSize().height);
    // The counts are at least 1 and add up to the number of children, so row passes the end of
    // counts only after the last child.
    if (++occupied >= counts[row]) {
      height += static_cast<int>(rowHeight) + 5;
      occupied = 0;
      rowHeight = 0;
      ++row;
    }
  }
  Size winSize = Director::getInstance()->getWinSize();
  row = 0;
  occupied = 0;
  rowHeight = 0;
  float w = 0, x = 0, y = static_cast<float>(height / 2);
  for (Node* child : _children) {
    if (occupied == 0) {
      w = winSize.width / (1 + counts[row]);
      x = w;
    }
    rowHeight = widerOf(rowHeight, child->getContentSize().height);
    child->setPosition(x - winSize.width / 2, y - child->getContentSize().height / 2);
    x += w;
    if (++occupied >= counts[row]) {
      y -= static_cast<int>(rowHeight) + 5;
      occupied = 0;
      rowHeight = 0;
      ++row;
    }
  }
}

// Here the numbers are the items per column, from the left. It takes two passes because an item is
// centred on half of its column's width, which is known only once the whole column has been
// measured.
void Menu::alignItemsInRowsWithArray(const ValueVector& columns) {
  std::vector<int> counts = alignmentCounts(columns, _children.size(), "Menu::alignItemsInRows");
  if (counts.empty()) return;
  std::vector<int> columnWidths, columnHeights;
  int width = -10, columnHeight = -5;
  size_t column = 0;
  float columnWidth = 0;
  int occupied = 0;
  for (Node* child : _children) {
    columnWidth = widerOf(columnWidth, child->getContentSize().width);
    columnHeight += static_cast<int>(child->getContentSize().height + 5);
    if (++occupied >= counts[column]) {
      columnWidths.push_back(static_cast<int>(columnWidth));
      columnHeights.push_back(columnHeight);
      width += static_cast<int>(columnWidth) + 10;
      occupied = 0;
      columnWidth = 0;
      columnHeight = -5;
      ++column;
    }
  }
  Size winSize = Director::getInstance()->getWinSize();
  column = 0;
  occupied = 0;
  columnWidth = 0;
  float x = static_cast<float>(-width / 2), y = 0;
  for (Node* child : _children) {
    // The first item of a column takes y back to the height measured for that column.
    if (occupied == 0) y = static_cast<float>(columnHeights[column]);
    columnWidth = widerOf(columnWidth, child->getContentSize().width);
    child->setPosition(x + columnWidths[column] / 2, y - winSize.height / 2);
    y -= child->getContentSize().height + 10;
    if (++occupied >= counts[column]) {
      x += static_cast<int>(columnWidth) + 5;
      occupied = 0;
      columnWidth = 0;
      ++column;
    }
  }
}

NS_CC_END
