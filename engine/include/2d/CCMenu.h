#pragma once
// Menus and menu items (CCMenu.cpp). Stand-ins: each class grows the methods its bindings call.
#include <climits>

#include "2d/CCLayer.h"
#include "base/CCValue.h"
#include "base/CCVector.h"

NS_CC_BEGIN

class MenuItem;

// A layer of menu items (CCMenu.cpp).
class Menu : public Layer {
 public:
  Menu() = default;
  // Fills the window, centred, cascading colour and opacity; the items
  // become children with z orders 0, 1, 2, ...
  bool initWithArray(const Vector<MenuItem*>& arrayOfItems);
  // Positions the items in rows (the number of items of each row) or in
  // columns (the number of items of each column). Counts that do not add up
  // to the number of items, or a count below 1, leave the items where they are.
  void alignItemsInColumnsWithArray(const ValueVector& rows);
  void alignItemsInRowsWithArray(const ValueVector& columns);
};

class MenuItem : public Node {
 public:
  MenuItem() = default;
};

class MenuItemLabel : public MenuItem {
 public:
  MenuItemLabel() = default;
};

class MenuItemAtlasFont : public MenuItemLabel {
 public:
  MenuItemAtlasFont() = default;
};

class MenuItemFont : public MenuItemLabel {
 public:
  MenuItemFont() = default;
};

class MenuItemSprite : public MenuItem {
 public:
  MenuItemSprite() = default;
};

class MenuItemImage : public MenuItemSprite {
 public:
  MenuItemImage() = default;
};

// A menu item showing one of its sub-items (CCMenu.cpp).
class MenuItemToggle : public MenuItem {
 public:
  MenuItemToggle() = default;
  // The first sub-item, when there is one.
  bool initWithItem(MenuItem* item);
  void addSubItem(MenuItem* item);
  // Shows sub-item `index` (an index out of range changes nothing).
  void setSelectedIndex(unsigned int index);
  unsigned int getSelectedIndex() const { return _selectedIndex; }
  MenuItem* getSelectedItem() const { return _selectedItem; }
  const Vector<MenuItem*>& getSubItems() const { return _subItems; }

 protected:
  unsigned int _selectedIndex = UINT_MAX;
  MenuItem* _selectedItem = nullptr;  // a child while selected
  Vector<MenuItem*> _subItems;
};

NS_CC_END
