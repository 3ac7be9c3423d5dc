// The menu items (declared in 2d/CCMenu.h).
#include <algorithm>

#include "2d/CCLabel.h"
#include "2d/CCMenu.h"
#include "2d/CCSprite.h"
#include "2d/CCSpriteFrame.h"
#include "CCLabelSupport.h"
#include "base/ccAutoreleaseIf.h"
#include "ccSideWalks.h"
#include "platform/CCCommon.h"

NS_CC_BEGIN

// --- MenuItem ---------------------------------------------------------------------------

MenuItem* MenuItem::create() { return create(nullptr); }

MenuItem* MenuItem::create(const ccMenuCallback& callback) {
  auto* item = new (std::nothrow) MenuItem();
  // The && keeps init from being called on a null pointer when the allocation fails.
  return autoreleaseIf(item, item && item->initWithCallback(callback));
}

bool MenuItem::initWithCallback(const ccMenuCallback& callback) {
  setAnchorPoint(Vec2(0.5f, 0.5f));
  _callback = callback;
  _enabled = true;
  _selected = false;
  return true;
}

// The box in the parent's coordinates, without scale or rotation. Position (100, 50), size 40 x 20
// and a centred anchor give an origin of (80, 40).
Rect MenuItem::rect() const {
  return Rect(_position.x - _contentSize.width * _anchorPoint.x, _position.y - _contentSize.height * _anchorPoint.y,
              _contentSize.width, _contentSize.height);
}

void MenuItem::activate() {
  if (!_enabled || !_callback) return;
  // The callback may replace itself: call a copy.
  ccMenuCallback callback = _callback;
  // The callback may drop the last other reference to this item, so the item holds itself until
  // the call has returned.
  retain();
  callback(this);
  endCallHold();
}

// --- MenuItemLabel ------------------------------------------------------------------------

MenuItemLabel* MenuItemLabel::create(Node* label, const ccMenuCallback& callback) {
  auto* item = new (std::nothrow) MenuItemLabel();
  return autoreleaseIf(item, item && item->initWithLabel(label, callback));
}

bool MenuItemLabel::initWithLabel(Node* label, const ccMenuCallback& callback) {
  initWithCallback(callback);
  _originalScale = 1.0f;
  // The backup colour has a value from the start, before setEnabled first saves the label's own.
  _colorBackup = Color3B::WHITE;
  setDisabledColor(Color3B(126, 126, 126));
  setLabel(label);
  setCascadeColorEnabled(true);
  setCascadeOpacityEnabled(true);
  return true;
}

// Puts `node` in `slot`, held by the item (a script that removes the item's
// children must not leave the slot pointing at a freed node); the node that
// was there leaves the item's children and is let go.
void MenuItem::replaceHeld(Held<Node>& slot, Node* node) {
  // The slot already names the new node when the old one is removed, so code set off by the
  // removal does not find the old node there. The reference the slot had on the old node is
  // released last, which keeps that node alive through removeChild.
  Node* old = slot.yield();
  slot = node;
  if (old) {
    removeChild(old, true);
    old->release();
  }
}

MenuItemLabel::~MenuItemLabel() = default;

void MenuItemLabel::setLabel(Node* label) {
  if (label == _label) return;
  if (label) {
    // The new label joins before the old one leaves; if it is refused, the item keeps its present
    // label and size. A null label skips this block: the old label goes and the content size
    // stays.
    if (!adopt(label, [&] { addChild(label); })) return;
    // With its anchor at the lower left the label covers exactly the item's content box, which is
    // the area tested for touches.
    label->setAnchorPoint(Vec2::ZERO);
    setContentSize(label->getContentSize());
  }
  replaceHeld(_label, label);
}

namespace {
// The text of the labels that have one.
template <class Fn>
bool withText(Node* node, Fn fn) {
  // The first matching type wins, and the comma runs fn before true is returned. A null node fails
  // the casts and gives false.
  if (auto* l = dynamic_cast<Label*>(node)) return fn(*l), true;
  if (auto* l = dynamic_cast<LabelBMFont*>(node)) return fn(*l), true;
  if (auto* l = dynamic_cast<LabelTTF*>(node)) return fn(*l), true;
  if (auto* l = dynamic_cast<LabelAtlas*>(node)) return fn(*l), true;
  return false;
}
}  // namespace

void MenuItemLabel::setString(const std::string& text) {
  // New text can change the label's extent, so the item's touch area is measured again. A node
  // without text leaves both as they were.
  if (withText(_label, [&](auto& label) { label.setString(text); })) setContentSize(_label->getContentSize());
}

std::string MenuItemLabel::getString() const {
  std::string text;
  withText(_label, [&](auto& label) { text = label.getString(); });
  return text;
}

void MenuItemLabel::activate() {
  if (!_enabled) return;
  // The pressed enlargement is undone before the callback runs, so the callback sees the item at
  // its normal scale.
  setScale(_originalScale);
  MenuItem::activate();
}

void MenuItemLabel::selected() {
  if (!_enabled) return;
  // The scale is saved on the first of several calls only. Otherwise a second one would take the
  // enlarged value as the base: 1.0 would become 1.2 and then 1.44, and unselected() would go back
  // to 1.2.
  if (!_selected) _originalScale = getScale();
  MenuItem::selected();
  setScale(_originalScale * 1.2f);
}

void MenuItemLabel::unselected() {
  if (!_enabled) return;
  MenuItem::unselected();
  setScale(_originalScale);
}

void MenuItemLabel::setEnabled(bool enabled) {
  // The colour is exchanged only on a real change. Disabling twice would otherwise save the
  // disabled colour as the backup, and enabling could not bring the old one back. The base class
  // call comes last because this test needs the old _enabled.
  if (_enabled != enabled && _label) {
    if (!enabled) {
      _colorBackup = _label->getColor();
      _label->setColor(_disabledColor);
    } else {
      _label->setColor(_colorBackup);
    }
  }
  MenuItem::setEnabled(enabled);
}

// --- MenuItemAtlasFont and MenuItemFont ------------------------------------------------------

bool MenuItemAtlasFont::initWithString(const std::string& value, const std::string& charMapFile, int itemWidth,
                                       int itemHeight, char startCharMap, const ccMenuCallback& callback) {
  // The cast keeps a start character above 127 from turning negative where char is signed.
  LabelAtlas* label =
      LabelAtlas::create(value, charMapFile, itemWidth, itemHeight, static_cast<unsigned char>(startCharMap));
  if (!label) return false;
  return initWithLabel(label, callback);
}

namespace {
int s_globalFontSize = 32;
// Being static inside a function, the name is constructed on first use, so it is ready even for
// code that runs during static initialisation.
std::string& globalFontName() {
  static std::string name = "Marker Felt";
  return name;
}
}  // namespace

void MenuItemFont::setFontSize(int size) { s_globalFontSize = size; }
int MenuItemFont::getFontSize() { return s_globalFontSize; }
void MenuItemFont::setFontName(const std::string& name) { globalFontName() = name; }
const std::string& MenuItemFont::getFontName() { return globalFontName(); }

bool MenuItemFont::initWithString(const std::string& value, const ccMenuCallback& callback) {
  // The item takes copies of the shared defaults, so a later setFontName or setFontSize affects
  // the items initialised after it and leaves this one alone.
  _fontName = globalFontName();
  _fontSize = s_globalFontSize;
  Label* label = Label::createWithSystemFont(value, _fontName, static_cast<float>(_fontSize));
  if (!label) return false;
  return initWithLabel(label, callback);
}

void MenuItemFont::setFontSizeObj(int size) {
  _fontSize = size;
  // Changes this item alone. If the label has been replaced by a node that is not a Label, just
  // the stored size changes.
  if (auto* label = dynamic_cast<Label*>(_label.get())) {
    label->setSystemFontSize(static_cast<float>(size));
    setContentSize(label->getContentSize());
  }
}

void MenuItemFont::setFontNameObj(const std::string& name) {
  _fontName = name;
  if (auto* label = dynamic_cast<Label*>(_label.get())) {
    label->setSystemFontName(name);
    setContentSize(label->getContentSize());
  }
}

// --- MenuItemSprite and MenuItemImage ---------------------------------------------------------

namespace {
enum { kNormalTag = 0x1, kSelectedTag = 0x2, kDisabledTag = 0x3 };

// A sprite showing an image file (null for no file or one that cannot be
// loaded, with a log line naming it).
Node* imageSprite(const std::string& file) {
  if (file.empty()) return nullptr;
  if (labelsupport::existingFile(file, "MenuItemImage").empty()) return nullptr;
  Sprite* sprite = Sprite::create(file);
  if (!sprite) log("MenuItemImage: \"%s\" cannot be loaded as an image", logName(file).c_str());
  return sprite;
}

// A sprite showing a sprite frame: its texture, rectangle and rotation.
Node* frameSprite(SpriteFrame* frame) { return frame ? Sprite::createWithSpriteFrame(frame) : nullptr; }
}  // namespace

bool MenuItemSprite::initWithNormalSprite(Node* normalSprite, Node* selectedSprite, Node* disabledSprite,
                                          const ccMenuCallback& callback) {
  // This has to come before the images: it sets _enabled, which decides the image that
  // updateImagesVisibility shows.
  initWithCallback(callback);
  setNormalImage(normalSprite);
  setSelectedImage(selectedSprite);
  setDisabledImage(disabledSprite);
  setContentSize(_normalImage ? _normalImage->getContentSize() : Size::ZERO);
  setCascadeColorEnabled(true);
  setCascadeOpacityEnabled(true);
  return true;
}

// Swaps the image in one of the three slots. The new image is added first, and if it is refused
// the old one stays. The visibility is then worked out afresh without regard to a press, so an
// image swapped while the item is held down shows the unpressed look until the next selected().
void MenuItemSprite::replaceImage(Held<Node>& slot, Node* image, int tag) {
  if (image == slot) return;
  if (image) {
    if (!adopt(image, [&] { addChild(image, 0, tag); })) return;
    image->setAnchorPoint(Vec2::ZERO);
  }
  replaceHeld(slot, image);
  updateImagesVisibility();
}

MenuItemSprite::~MenuItemSprite() {
  _normalImage.reset();
  _selectedImage.reset();
  _disabledImage.reset();
}

void MenuItemSprite::setNormalImage(Node* image) {
  replaceImage(_normalImage, image, kNormalTag);
  // The normal image alone sets the item's size, and so its touch area; a larger selected or
  // disabled image does not change it. Without a normal image the size is zero.
  setContentSize(_normalImage ? _normalImage->getContentSize() : Size::ZERO);
}

void MenuItemSprite::setSelectedImage(Node* image) { replaceImage(_selectedImage, image, kSelectedTag); }
void MenuItemSprite::setDisabledImage(Node* image) { replaceImage(_disabledImage, image, kDisabledTag); }

void MenuItemSprite::selected() {
  MenuItem::selected();
  if (!_normalImage) return;
  if (_disabledImage) _disabledImage->setVisible(false);
  // Without a selected image the normal one stays visible, so a press never leaves the item blank.
  if (_selectedImage) {
    _normalImage->setVisible(false);
    _selectedImage->setVisible(true);
  } else {
    _normalImage->setVisible(true);
  }
}

void MenuItemSprite::unselected() {
  MenuItem::unselected();
  updateImagesVisibility();
}

void MenuItemSprite::setEnabled(bool enabled) {
  if (_enabled == enabled) return;
  // The flag has to change first, since updateImagesVisibility reads it.
  MenuItem::setEnabled(enabled);
  updateImagesVisibility();
}

// Enabled: the normal image; disabled: the disabled image when there is one.
void MenuItemSprite::updateImagesVisibility() {
  // A disabled item without a disabled image goes on showing its normal one. The selected image is
  // hidden in either case, which is how unselected() ends the pressed look.
  bool showDisabled = !_enabled && _disabledImage;
  if (_normalImage) _normalImage->setVisible(!showDisabled);
  if (_selectedImage) _selectedImage->setVisible(false);
  if (_disabledImage) _disabledImage->setVisible(showDisabled);
}

bool MenuItemImage::init() { return initWithNormalImage("", "", "", nullptr); }

bool MenuItemImage::initWithNormalImage(const std::string& normalImage, const std::string& selectedImage,
                                        const std::string& disabledImage, const ccMenuCallback& callback) {
  // An image that is missing or cannot be loaded arrives as null and leaves its slot empty; the
  // init still succeeds.
  return initWithNormalSprite(imageSprite(normalImage), imageSprite(selectedImage), imageSprite(disabledImage),
                              callback);
}

// A null frame gives a null sprite, which clears the slot.
void MenuItemImage::setNormalSpriteFrame(SpriteFrame* frame) { setNormalImage(frameSprite(frame)); }
void MenuItemImage::setSelectedSpriteFrame(SpriteFrame* frame) { setSelectedImage(frameSprite(frame)); }
void MenuItemImage::setDisabledSpriteFrame(SpriteFrame* frame) { setDisabledImage(frameSprite(frame)); }

// --- MenuItemToggle -----------------------------------------------------------------------

bool MenuItemToggle::initWithItem(MenuItem* item) {
  // A callback given before (initWithCallback, setCallback) stays: the item
  // list is what this sets up.
  initWithCallback(_callback);
  setCascadeColorEnabled(true);
  setCascadeOpacityEnabled(true);
  if (item) addSubItem(item);
  // UINT_MAX stands for no selection. An index already at 0 would make setSelectedIndex(0) return
  // at once and the first sub-item would not be added as a child.
  _selectedIndex = UINT_MAX;
  setSelectedIndex(0);
  return true;
}

MenuItemToggle::~MenuItemToggle() {
  // The items' pointers back to this toggle are cleared first, as items referenced elsewhere
  // outlive it. The loop then withdraws what keepSubItem declared; the list's own references go
  // when _subItems is destroyed.
  dropSubItems(_subItems);
  for (MenuItem* item : _subItems) {
    sidewalk::letGoPart(this, item);
    withdrawHold(this, item);
  }
}

// Without a parent, the toggle that keeps it as a sub-item.
Ref* MenuItem::structuralHolder() const {
  // The parent comes first, so a sub-item on display, being a child, reports its parent, while one
  // that is not displayed reports the toggle that keeps it.
  if (Node* parent = getParent()) return parent;
  return getHoldingToggle();
}

// A parent's child list. A toggle declares its places in its sub-item list
// (one reference each), whether or not it is the item's structural holder.
unsigned MenuItem::structuralReferences() const { return getParent() ? 1 : 0; }

// Its sub-items, then the children it does not keep as sub-items.
void MenuItemToggle::forEachStructuralPart(void (*visit)(void* context, Ref* part), void* context) const {
  for (MenuItem* item : getSubItems())
    if (item->getHoldingToggle() == this) visit(context, item);
  // The displayed sub-item is in both lists; the test on its holding toggle keeps it from being
  // visited again as a child.
  for (Node* child : getChildren()) {
    auto* item = dynamic_cast<const MenuItem*>(child);
    if (!item || item->getHoldingToggle() != this) visit(context, child);
  }
}

void MenuItemToggle::takeSubItem(MenuItem* item) {
  // The first toggle to take an item stays its holder: a second toggle may list the item but does
  // not become its holder. The test also makes a repeated call harmless, which setSubItems relies
  // on for items it keeps.
  if (!item || item->_holdingToggle) return;
  item->_holdingToggle = this;
  // The item's script object (with its callback) is kept with the toggle's.
  if (ScriptEngineProtocol* engine = ScriptEngineManager::getInstance()->getScriptEngine())
    engine->linkToScriptHolders(item);
}

void MenuItemToggle::dropSubItems(const Vector<MenuItem*>& items) {
  ScriptEngineProtocol* engine = ScriptEngineManager::getInstance()->getScriptEngine();
  for (MenuItem* item : items) {
    // An item held by another toggle is left alone, even though it was in this list too.
    if (item->_holdingToggle != this) continue;
    item->_holdingToggle = nullptr;
    // In a destructor reached through the last release the reference count is 0, so the script
    // engine is not called with a half-destroyed toggle.
    if (engine && getReferenceCount() > 0) engine->unlinkNativeRef(this, item);
  }
}

// The toggle itself or a node that holds it (above it, or through child
// lists, stencils or parts such as another toggle's sub-items) cannot be its
// sub-item: the toggle would keep itself.
bool MenuItemToggle::refusesSubItem(const MenuItem* item) const {
  // If toggle B has toggle A as a sub-item, adding B to A would close a ring of references, and
  // neither would ever be freed.
  if (!item || !(item->isAtOrAbove(this) || sidewalk::holds(item, this))) return false;
  log("MenuItemToggle: a toggle cannot have itself or a node that holds it as a sub-item");
  return true;
}

// The list entry and the two declarations belong together. Wherever an item leaves _subItems,
// letGoPart and withdrawHold have to be called for it, as the destructor and setSubItems do.
void MenuItemToggle::keepSubItem(MenuItem* item) {
  _subItems.pushBack(item);
  declareHold(this, item);
  sidewalk::holdPart(this, item);
}

// A null sub-item is ignored.
void MenuItemToggle::addSubItem(MenuItem* item) {
  if (!item || refusesSubItem(item)) return;
  keepSubItem(item);
  takeSubItem(item);
}

void MenuItemToggle::setSubItems(const Vector<MenuItem*>& items) {
  // The displayed item leaves the children before the list changes. Passing false skips the
  // cleanup, so its actions and schedules are not discarded.
  if (_selectedItem) _selectedItem->removeFromParentAndCleanup(false);
  _selectedItem = nullptr;
  Vector<MenuItem*> old = _subItems;  // alive until their holder is settled
  for (MenuItem* item : _subItems) {
    sidewalk::letGoPart(this, item);
    withdrawHold(this, item);
  }
  _subItems.clear();
  for (MenuItem* item : items)
    if (item && !refusesSubItem(item)) keepSubItem(item);
  // Only items absent from the new list lose their holder. Going from A, B to B, C drops A, leaves
  // B's link untouched and links C.
  Vector<MenuItem*> gone;
  for (MenuItem* item : old) {
    if (std::find(_subItems.begin(), _subItems.end(), item) == _subItems.end()) gone.pushBack(item);
  }
  dropSubItems(gone);
  for (MenuItem* item : _subItems) takeSubItem(item);
  _selectedIndex = UINT_MAX;
  setSelectedIndex(0);
}

void MenuItemToggle::setSelectedIndex(unsigned int index) {
  // An index past the end is ignored, as is the current one, so the displayed item is not removed
  // and added again for nothing.
  if (index == _selectedIndex || index >= _subItems.size()) return;
  _selectedIndex = index;
  if (_selectedItem) _selectedItem->removeFromParentAndCleanup(false);
  _selectedItem = _subItems.at(index);
  addChild(_selectedItem);
  // The toggle takes the size of the item it shows, so its touch area can change with each state.
  // An 80 x 30 item is placed at (40, 15), the middle of the toggle.
  Size size = _selectedItem->getContentSize();
  setContentSize(size);
  _selectedItem->setPosition(size.width / 2, size.height / 2);
}

void MenuItemToggle::activate() {
  if (!_enabled) return;
  // The selection moves on before the callback, which therefore reads the new index. Three items
  // run 0, 1, 2, 0. The empty test also prevents a remainder by zero.
  if (!_subItems.empty()) setSelectedIndex((_selectedIndex + 1) % _subItems.size());
  MenuItem::activate();
}

void MenuItemToggle::selected() {
  MenuItem::selected();
  // The press is passed on to the item on display, so a label enlarges or a sprite changes its
  // image there.
  if (_selectedItem) _selectedItem->selected();
}

void MenuItemToggle::unselected() {
  MenuItem::unselected();
  if (_selectedItem) _selectedItem->unselected();
}

void MenuItemToggle::setEnabled(bool enabled) {
  if (_enabled == enabled) return;
  MenuItem::setEnabled(enabled);
  // The hidden sub-items are switched too, so one that is displayed later already matches the
  // toggle.
  for (MenuItem* item : _subItems) item->setEnabled(enabled);
}

NS_CC_END
