// Menu and MenuItemToggle (declared in 2d/CCMenu.h).
#include <cmath>
#include <vector>

#include "2d/CCMenu.h"
#include "base/CCDirector.h"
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
  if (static_cast<size_t>(total) != items) {
    log("%s: the counts add up to %ld, the menu has %zu items", what, total, items);
    return {};
  }
  return counts;
}

float widerOf(float current, float size) { return (current >= size || std::isnan(size)) ? current : size; }
}  // namespace

bool Menu::initWithArray(const Vector<MenuItem*>& arrayOfItems) {
  if (!Layer::init()) return false;
  Size size = Director::getInstance()->getWinSize();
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

// ---------------------------------------------------------------------------

bool MenuItemToggle::initWithItem(MenuItem* item) {
  if (!init()) return false;
  setCascadeColorEnabled(true);
  setCascadeOpacityEnabled(true);
  if (item) addSubItem(item);
  _selectedIndex = UINT_MAX;
  setSelectedIndex(0);
  return true;
}

void MenuItemToggle::addSubItem(MenuItem* item) { _subItems.pushBack(item); }

void MenuItemToggle::setSelectedIndex(unsigned int index) {
  if (index == _selectedIndex || index >= _subItems.size()) return;
  _selectedIndex = index;
  if (_selectedItem) _selectedItem->removeFromParentAndCleanup(false);
  _selectedItem = _subItems.at(index);
  addChild(_selectedItem);
  Size size = _selectedItem->getContentSize();
  setContentSize(size);
  _selectedItem->setPosition(size.width / 2, size.height / 2);
}

NS_CC_END
