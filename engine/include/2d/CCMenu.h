#pragma once
// Menus and menu items (CCMenu.cpp, CCMenuItem.cpp).
#include <climits>
#include <functional>
#include <initializer_list>
#include <string>

#include "2d/CCLayer.h"
#include "base/CCValue.h"
#include "base/CCVector.h"
#include "base/ccTypes.h"

NS_CC_BEGIN

class MenuItem;
class SpriteFrame;
class Touch;
class Event;
class EventListenerTouchOneByOne;

typedef std::function<void(Ref*)> ccMenuCallback;

// A layer of menu items. Once initialised it listens to touches (one by
// one, swallowing the touches it claims): a touch that goes down on an
// enabled, visible item selects it, moving selects the item under the touch,
// and lifting the touch unselects and activates the selected item.
class Menu : public Layer {
 public:
  enum class State { WAITING, TRACKING_TOUCH };
  static Menu* create();
  static Menu* createWithArray(const Vector<MenuItem*>& arrayOfItems);
  Menu() = default;
  ~Menu() override;

  bool init() override;
  // Fills the window, centred, cascading colour and opacity; the items
  // become children with z orders 0, 1, 2, ...
  bool initWithArray(const Vector<MenuItem*>& arrayOfItems);
  virtual void setEnabled(bool value) { _enabled = value; }
  virtual bool isEnabled() const { return _enabled; }

  // A column (row) of the items centred on the menu's origin, `padding`
  // points apart (5 without one).
  void alignItemsVertically();
  void alignItemsVerticallyWithPadding(float padding);
  void alignItemsHorizontally();
  void alignItemsHorizontallyWithPadding(float padding);
  // Positions the items in rows (the number of items of each row) or in
  // columns (the number of items of each column). Counts that do not add up
  // to the number of items, or a count below 1, leave the items where they are.
  void alignItemsInColumnsWithArray(const ValueVector& rows);
  void alignItemsInRowsWithArray(const ValueVector& columns);

  virtual bool onTouchBegan(Touch* touch, Event* event);
  virtual void onTouchEnded(Touch* touch, Event* event);
  virtual void onTouchCancelled(Touch* touch, Event* event);
  virtual void onTouchMoved(Touch* touch, Event* event);
  State getState() const { return _state; }
  MenuItem* getSelectedItem() const { return _selectedItem; }

 protected:
  // The topmost visible, enabled item under the touch, or null.
  MenuItem* getItemForTouch(Touch* touch);

  bool _enabled = false;
  State _state = State::WAITING;
  MenuItem* _selectedItem = nullptr;
  Held<EventListenerTouchOneByOne> _touchListener{this};
};

// A node that can be selected and activated; activating an enabled item
// calls its callback with the item.
class MenuItemToggle;

class MenuItem : public Node {
 public:
  // Its structural holder (base/CCRefHolder.h).
  Ref* structuralHolder() const override;
  unsigned structuralReferences() const override;
  static MenuItem* create();
  static MenuItem* create(const ccMenuCallback& callback);
  MenuItem() = default;

  bool initWithCallback(const ccMenuCallback& callback);
  // The item's rectangle in its parent's space.
  Rect rect() const;
  virtual void activate();
  virtual void selected() { _selected = true; }
  virtual void unselected() { _selected = false; }
  virtual bool isSelected() const { return _selected; }
  virtual void setEnabled(bool value) { _enabled = value; }
  virtual bool isEnabled() const { return _enabled; }
  void setCallback(const ccMenuCallback& callback) { _callback = callback; }
  bool hasCallback() const { return static_cast<bool>(_callback); }
  // The toggle that keeps this item among its sub-items (the first that
  // took it, while it keeps it), or null.
  MenuItemToggle* getHoldingToggle() const { return _holdingToggle; }

 protected:
  friend class MenuItemToggle;
  // Slots of child nodes that the item holds (a label, images).
  void replaceHeld(Held<Node>& slot, Node* node);
  // Makes `node` the item's child through `add` unless it is one already.
  // A node the item cannot take (the item itself, one of its ancestors, a
  // node with another parent; addChild says why) is refused: held in a slot
  // anyway, the item itself or an ancestor would keep the item for ever.
  template <class Add>
  bool adopt(Node* node, Add add) {
    if (node->getParent() != this) add();
    return node->getParent() == this;
  }

  bool _selected = false;
  bool _enabled = false;  // until initialised
  ccMenuCallback _callback;
  MenuItemToggle* _holdingToggle = nullptr;
};

// An item showing a label (any node; its text when it is one of the labels).
// Selected, it grows to 1.2 times its scale; disabled, its label takes the
// disabled colour.
class MenuItemLabel : public MenuItem {
 public:
  static MenuItemLabel* create(Node* label, const ccMenuCallback& callback);
  MenuItemLabel() = default;
  ~MenuItemLabel() override;

  bool initWithLabel(Node* label, const ccMenuCallback& callback);
  void setLabel(Node* label);
  Node* getLabel() const { return _label; }
  void setString(const std::string& label);
  std::string getString() const;
  const Color3B& getDisabledColor() const { return _disabledColor; }
  void setDisabledColor(const Color3B& color) { _disabledColor = color; }

  void activate() override;
  void selected() override;
  void unselected() override;
  void setEnabled(bool enabled) override;

 protected:
  Held<Node> _label{this, "label"};  // a child, and held by the item
  Color3B _colorBackup = Color3B::WHITE;
  Color3B _disabledColor = Color3B(126, 126, 126);
  float _originalScale = 1;
};

// An item whose label is a char-map atlas label.
class MenuItemAtlasFont : public MenuItemLabel {
 public:
  MenuItemAtlasFont() = default;
  bool initWithString(const std::string& value, const std::string& charMapFile, int itemWidth, int itemHeight,
                      char startCharMap, const ccMenuCallback& callback);
};

// An item whose label is a system-font label; the class keeps the font name
// and size new items start with.
class MenuItemFont : public MenuItemLabel {
 public:
  static void setFontSize(int size);
  static int getFontSize();
  static void setFontName(const std::string& name);
  static const std::string& getFontName();

  MenuItemFont() = default;
  bool initWithString(const std::string& value, const ccMenuCallback& callback);
  void setFontSizeObj(int size);
  int getFontSizeObj() const { return _fontSize; }
  void setFontNameObj(const std::string& name);
  const std::string& getFontNameObj() const { return _fontName; }

 protected:
  int _fontSize = 0;
  std::string _fontName;
};

// An item of three images (nodes): the normal one, the one shown while
// selected and the one shown while disabled (each may be missing).
class MenuItemSprite : public MenuItem {
 public:
  MenuItemSprite() = default;
  ~MenuItemSprite() override;
  bool initWithNormalSprite(Node* normalSprite, Node* selectedSprite, Node* disabledSprite,
                            const ccMenuCallback& callback);
  Node* getNormalImage() const { return _normalImage; }
  void setNormalImage(Node* image);
  Node* getSelectedImage() const { return _selectedImage; }
  void setSelectedImage(Node* image);
  Node* getDisabledImage() const { return _disabledImage; }
  void setDisabledImage(Node* image);

  void selected() override;
  void unselected() override;
  void setEnabled(bool enabled) override;

 protected:
  void replaceImage(Held<Node>& slot, Node* image, int tag);
  void updateImagesVisibility();

  Held<Node> _normalImage{this, "normalImage"};  // children, and held by the item
  Held<Node> _selectedImage{this, "selectedImage"};
  Held<Node> _disabledImage{this, "disabledImage"};
};

// A sprite item made from image files (sized from the images).
class MenuItemImage : public MenuItemSprite {
 public:
  MenuItemImage() = default;
  bool init() override;
  bool initWithNormalImage(const std::string& normalImage, const std::string& selectedImage,
                           const std::string& disabledImage, const ccMenuCallback& callback);
  void setNormalSpriteFrame(SpriteFrame* frame);
  void setSelectedSpriteFrame(SpriteFrame* frame);
  void setDisabledSpriteFrame(SpriteFrame* frame);
};

// A menu item showing one of its sub-items; activating it shows the next.
class MenuItemToggle : public MenuItem {
 public:
  // Its sub-items are structural parts too (base/CCRefHolder.h).
  bool mayHaveStructuralParts() const override { return Node::mayHaveStructuralParts() || !_subItems.empty(); }
  void forEachStructuralPart(void (*visit)(void* context, Ref* part), void* context) const override;
  MenuItemToggle() = default;
  ~MenuItemToggle() override;
  // The first sub-item, when there is one.
  bool initWithItem(MenuItem* item);
  void addSubItem(MenuItem* item);
  bool refusesSubItem(const MenuItem* item) const;
  void setSubItems(const Vector<MenuItem*>& items);
  // Shows sub-item `index` (an index out of range changes nothing).
  void setSelectedIndex(unsigned int index);
  unsigned int getSelectedIndex() const { return _selectedIndex; }
  MenuItem* getSelectedItem() const { return _selectedItem; }
  const Vector<MenuItem*>& getSubItems() const { return _subItems; }

  void activate() override;
  void selected() override;
  void unselected() override;
  void setEnabled(bool enabled) override;

 protected:
  unsigned int _selectedIndex = UINT_MAX;
  MenuItem* _selectedItem = nullptr;  // a child while selected
  Vector<MenuItem*> _subItems;

 private:
  // The sub-items this toggle is the holder of (CCRefHolder.h), and those
  // it lets go of.
  void takeSubItem(MenuItem* item);
  void dropSubItems(const Vector<MenuItem*>& items);
  // Puts `item` in the sub-item list, held (and noted as a part: a node
  // that holds the toggle cannot go under it).
  void keepSubItem(MenuItem* item);
};

NS_CC_END
