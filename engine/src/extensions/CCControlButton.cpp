// The push button (declared in extensions/GUI/CCControlButton.h).
#include "extensions/GUI/CCControlButton.h"

#include <algorithm>
#include <cmath>

#include "2d/CCActionInterval.h"
#include "2d/CCLabel.h"
#include "2d/CCSpriteFrame.h"
#include "base/CCTouch.h"
#include "base/ccAutoreleaseIf.h"
#include "base/ccRefHold.h"
#include "platform/CCCommon.h"
#include "../2d/ccSideWalks.h"

// Keeps a title, colour, font, label and background per control state in tables, and shows the set
// that belongs to the current state. A setter changes a table and calls needsLayout, which looks
// the current state up, falls back on the NORMAL entry, swaps the parts shown and sizes the button
// around them. needsLayout returns at once until _parentInited is set, so one of the init methods
// must have run before the button shows anything. Touches go through to Control, while the
// overrides here keep the pushed flag and start the zoom when the highlight changes.
NS_CC_BEGIN
namespace extension {

namespace {
// Marks the zoom action, so that updateZoom can find the one still running and stop it before
// starting another.
constexpr int kZoomActionTag = 0x0CCB0001;
constexpr float kZoomDuration = 0.05f;
// The key of the fallback entry: a state with nothing of its own borrows what is stored here.
constexpr int kNormal = static_cast<int>(Control::State::NORMAL);

// Looks for the state's own entry, then for NORMAL's, then takes the fallback. With red stored for
// HIGHLIGHTED and blue for NORMAL, a lookup for a disabled button gives blue. The result is a
// copy, so a temporary may be passed as the fallback.
template <class T>
T lookup(const std::map<int, T>& table, int state, const T& fallback) {
  auto found = table.find(state);
  if (found == table.end()) found = table.find(kNormal);
  return found == table.end() ? fallback : found->second;
}

// The same search as lookup, but it returns a reference, hence the static empty string: something
// must outlive the call when neither entry exists. A reference into the table lasts until that
// entry is erased.
const std::string& lookupString(const std::map<int, std::string>& table, int state) {
  static const std::string empty;
  auto found = table.find(state);
  if (found == table.end()) found = table.find(kNormal);
  return found == table.end() ? empty : found->second;
}
}  // namespace

// --- making -----------------------------------------------------------------------------

ControlButton* ControlButton::create() {
  // The nothrow form gives null when memory runs out, so the pointer is tested before init is
  // called on it.
  auto* button = new (std::nothrow) ControlButton();
  return autoreleaseIf(button, button && button->init());
}

ControlButton* ControlButton::create(ui::Scale9Sprite* sprite) {
  auto* button = new (std::nothrow) ControlButton();
  return autoreleaseIf(button, button && button->initWithBackgroundSprite(sprite));
}

ControlButton* ControlButton::create(Node* label, ui::Scale9Sprite* backgroundSprite) {
  return create(label, backgroundSprite, true);
}

ControlButton* ControlButton::create(Node* label, ui::Scale9Sprite* backgroundSprite, bool adjustBackGroundSize) {
  auto* button = new (std::nothrow) ControlButton();
  return autoreleaseIf(button,
                       button && button->initWithLabelAndBackgroundSprite(label, backgroundSprite, adjustBackGroundSize));
}

ControlButton* ControlButton::create(const std::string& title, const std::string& fontName, float fontSize) {
  auto* button = new (std::nothrow) ControlButton();
  return autoreleaseIf(button, button && button->initWithTitleAndFontNameAndFontSize(title, fontName, fontSize));
}

ControlButton::ControlButton() = default;

// The title and background shown are noted as parts (they need not be the
// button's children): they are forgotten as the button goes.
ControlButton::~ControlButton() {
  sidewalk::letGoPart(this, _titleLabel);
  sidewalk::letGoPart(this, _backgroundSprite);
}

// Puts an empty label and an empty sprite under NORMAL, which gives the other states something to
// fall back on.
bool ControlButton::init() {
  return initWithLabelAndBackgroundSprite(Label::createWithSystemFont("", _defaultFontName, _defaultFontSize),
                                          ui::Scale9Sprite::create(), true);
}

bool ControlButton::initWithLabelAndBackgroundSprite(Node* label, ui::Scale9Sprite* backgroundSprite,
                                                     bool adjustBackGroundSize) {
  if (!Control::init()) return false;
  // Both nodes are held for the whole call, because several layouts run before the tables take
  // them over.
  RefHold holdLabel(label);
  RefHold holdSprite(backgroundSprite);
  // Must follow Control::init. From here on needsLayout really runs, so the setters below lay the
  // button out several times while the tables are still filling.
  _parentInited = true;
  _isPushed = false;
  // Zero stands for no preferred size: setBackgroundSpriteForState then leaves a sprite's own size
  // alone.
  _preferredSize = Size::ZERO;
  _zoomOnTouchDown = true;
  _scaleRatio = 1.1f;
  ignoreAnchorPointForPosition(false);
  // With the anchor in the middle the zoom grows the button evenly on its sides instead of away
  // from a corner.
  setAnchorPoint(Vec2(0.5f, 0.5f));
  setColor(Color3B::WHITE);
  setOpacity(255);
  setOpacityModifyRGB(true);
  // Text and font can be read from a Label alone. Another kind of node is shown as it is, with no
  // title stored, and a null label fails the cast too.
  if (auto* text = dynamic_cast<Label*>(label)) {
    setTitleForState(text->getString(), kNormal);
    // A bitmap font path decides which font table gets the entry, so a state is described by one
    // kind of font and not by both.
    if (!text->getBMFontFilePath().empty()) {
      _bmfontDispatchTable[kNormal] = text->getBMFontFilePath();
    } else {
      _ttfDispatchTable[kNormal] = text->getSystemFontName();
      _ttfSizeDispatchTable[kNormal] = text->getSystemFontSize();
    }
  }
  // The label's own colour has to be stored before the label is shown: needsLayout colours the
  // shown label from the table, and without an entry the label would turn white.
  if (label) setTitleColorForState(label->getColor(), kNormal);
  setTitleLabelForState(label, kNormal);
  setBackgroundSpriteForState(backgroundSprite, kNormal);
  _labelAnchorPoint = Vec2(0.5f, 0.5f);
  _doesAdjustBackgroundImage = adjustBackGroundSize;
  // The anchor point and the adjust flag were set after the last setter had run its layout, so one
  // more is needed to apply them.
  needsLayout();
  return true;
}

bool ControlButton::initWithBackgroundSprite(ui::Scale9Sprite* sprite) {
  // Passing false keeps the sprite at its preferred size; the title then decides just those sides
  // that are zero or less.
  return initWithLabelAndBackgroundSprite(Label::createWithSystemFont("", "Arial", 30), sprite, false);
}

bool ControlButton::initWithTitleAndFontNameAndFontSize(const std::string& title, const std::string& fontName,
                                                        float fontSize) {
  return initWithLabelAndBackgroundSprite(Label::createWithSystemFont(title, fontName, fontSize),
                                          ui::Scale9Sprite::create(), true);
}

// --- parts per state --------------------------------------------------------------------

template <class T>
T* ControlButton::forState(const HeldMap<int, T>& table, int state) {
  return lookup<T*>(table.items(), state, nullptr);
}

// Walks from the button up to the root and refuses a part met on the way, since a node placed
// under itself would close a loop in the tree. A null part matches nothing and passes. The name in
// `what` tells the reader of the log which setter was called.
bool ControlButton::canShow(Node* part, const char* what) const {
  for (const Node* p = this; p; p = p->getParent()) {
    if (p != part) continue;
    cocos2d::log("%s: a control button cannot show itself or a node above it", what);
    return false;
  }
  return true;
}

template <class T>
void ControlButton::setPartForState(HeldMap<int, T>& table, T* part, int state, int z, const char* what) {
  // The button itself or one of its ancestors is no part of it.
  if (part && !canShow(part, what)) return;
  // One that would make the tree too deep is refused before anything
  // changes: it stays where it is, and the state keeps its part.
  if (part && part->getParent() != this && !hasRoomFor(part)) {
    logTooDeep("Node::takeChild", part);
    return;
  }
  // So is one that holds the button through a stencil or grid target (a
  // clipping node clipped by the button): the table would close the loop.
  if (const char* refusal = sidewalk::takingRefusal(part, this)) {
    cocos2d::log("Node::takeChild: %s", refusal);
    return;
  }
  // Needed when a state is given the part it already has: erase below drops the table's reference
  // before set takes a new one, and the hold bridges the gap.
  RefHold hold(part);
  if (T* old = table.get(state)) {
    // The old part leaves unless another state still shows it.
    bool shared = std::any_of(table.begin(), table.end(),
                              [old, state](const auto& e) { return e.first != state && e.second == old; });
    // One node may serve several states. If NORMAL and HIGHLIGHTED share a label and HIGHLIGHTED
    // gets another, the shared one must remain a child for NORMAL. A node whose parent is not this
    // button is left where it is.
    if (!shared && old->getParent() == this && old != part) removeChild(old, true);
    table.erase(state);
  }
  if (part && table.set(state, part)) {
    // A new part starts hidden, or the parts of all states would be seen at once; needsLayout
    // shows it if it belongs to the current state. The middle anchor fits the centre position it
    // is given there.
    part->setVisible(false);
    part->setAnchorPoint(Vec2(0.5f, 0.5f));
    if (part->getParent() != this) takeChild(part, z, true);
  }
  needsLayout();
}

std::string ControlButton::getTitleForState(int state) { return lookupString(_titleDispatchTable, state); }

void ControlButton::setTitleForState(const std::string& title, int state) {
  // Just the table changes here. The label gets the text in needsLayout, and then only if this
  // title is the one the current state resolves to.
  _titleDispatchTable[state] = title;
  needsLayout();
}

Color3B ControlButton::getTitleColorForState(int state) const {
  return lookup<Color3B>(_titleColorDispatchTable, state, Color3B::WHITE);
}

void ControlButton::setTitleColorForState(const Color3B& color, int state) {
  _titleColorDispatchTable[state] = color;
  needsLayout();
}

Node* ControlButton::getTitleLabelForState(int state) { return forState(_titleLabelDispatchTable, state); }

void ControlButton::setTitleLabelForState(Node* label, int state) {
  // Titles go in at z 1 and backgrounds at 0, so the text is drawn above its background.
  setPartForState(_titleLabelDispatchTable, label, state, 1, "ControlButton::setTitleLabelForState");
}

// Makes a new label for the state, replacing one of whatever kind was there, and drops the bitmap
// font entry. The size is the state's own, else NORMAL's, else _defaultFontSize.
void ControlButton::setTitleTTFForState(const std::string& fontName, int state) {
  _ttfDispatchTable[state] = fontName;
  _bmfontDispatchTable.erase(state);
  float size = lookup<float>(_ttfSizeDispatchTable, state, _defaultFontSize);
  setTitleLabelForState(Label::createWithSystemFont(getTitleForState(state), fontName, size), state);
}

const std::string& ControlButton::getTitleTTFForState(int state) { return lookupString(_ttfDispatchTable, state); }

void ControlButton::setTitleTTFSizeForState(float size, int state) {
  _ttfSizeDispatchTable[state] = size;
  // Reads the state's own entry without the NORMAL fallback: a size set for HIGHLIGHTED does not
  // resize a label it merely borrows from NORMAL. A node that is no Label keeps its size.
  if (auto* label = dynamic_cast<Label*>(_titleLabelDispatchTable.get(state))) label->setSystemFontSize(size);
  needsLayout();
}

float ControlButton::getTitleTTFSizeForState(int state) {
  // Gives 0 when no size is stored for the state or for NORMAL, unlike setTitleTTFForState, which
  // then uses the default size.
  return lookup<float>(_ttfSizeDispatchTable, state, 0.0f);
}

void ControlButton::setTitleBMFontForState(const std::string& fntFile, int state) {
  _bmfontDispatchTable[state] = fntFile;
  _ttfDispatchTable.erase(state);
  // A font that cannot be loaded leaves the state's label as it is.
  if (Label* label = Label::createWithBMFont(fntFile, getTitleForState(state))) setTitleLabelForState(label, state);
}

const std::string& ControlButton::getTitleBMFontForState(int state) {
  return lookupString(_bmfontDispatchTable, state);
}

ui::Scale9Sprite* ControlButton::getBackgroundSpriteForState(int state) {
  return forState(_backgroundSpriteDispatchTable, state);
}

void ControlButton::setBackgroundSpriteForState(ui::Scale9Sprite* sprite, int state) {
  // setPreferredSize reaches the sprites in the table at that moment; one that arrives later gets
  // the stored size here.
  if (sprite && !_preferredSize.equals(Size::ZERO)) sprite->setPreferredSize(_preferredSize);
  setPartForState(_backgroundSpriteDispatchTable, sprite, state, 0, "ControlButton::setBackgroundSpriteForState");
}

void ControlButton::setBackgroundSpriteFrameForState(SpriteFrame* spriteFrame, int state) {
  // A null frame changes nothing. To take a background away, pass null to
  // setBackgroundSpriteForState.
  if (!spriteFrame) {
    cocos2d::log("ControlButton::setBackgroundSpriteFrameForState: no sprite frame; the state keeps its background");
    return;
  }
  if (auto* sprite = ui::Scale9Sprite::createWithSpriteFrame(spriteFrame)) setBackgroundSpriteForState(sprite, state);
}

// --- current parts ----------------------------------------------------------------------

// A node that holds the button (above it, or through child lists, stencils
// or parts) is not shown: kept, it would keep the button for ever.
void ControlButton::setTitleLabel(Node* label) {
  if (label && !canShow(label, "ControlButton::setTitleLabel")) return;
  sidewalk::replacePart<Node>(this, _titleLabel, label,
                              "ControlButton::setTitleLabel: a control button cannot show a title that holds it");
}

void ControlButton::setBackgroundSprite(ui::Scale9Sprite* sprite) {
  if (sprite && !canShow(sprite, "ControlButton::setBackgroundSprite")) return;
  sidewalk::replacePart<ui::Scale9Sprite>(
      this, _backgroundSprite, sprite,
      "ControlButton::setBackgroundSprite: a control button cannot show a background that holds it");
}

// Zero hands the size over to the title plus margins, and another size switches that off for the
// backgrounds of all states. Size(200, 0) is not zero: the width stays 200 and needsLayout takes
// the height from the title.
void ControlButton::setPreferredSize(const Size& size) {
  if (size.equals(Size::ZERO)) {
    _doesAdjustBackgroundImage = true;
  } else {
    _doesAdjustBackgroundImage = false;
    for (auto& entry : _backgroundSpriteDispatchTable) entry.second->setPreferredSize(size);
  }
  _preferredSize = size;
  needsLayout();
}

void ControlButton::setAdjustBackgroundImage(bool adjust) {
  _doesAdjustBackgroundImage = adjust;
  needsLayout();
}

// Stored as well as applied, because setPartForState resets a label's anchor to the middle and
// needsLayout puts this one back. The label stays positioned at the button's centre, so an anchor
// of (0, 0.5) makes the text begin there.
void ControlButton::setLabelAnchorPoint(const Vec2& point) {
  _labelAnchorPoint = point;
  if (_titleLabel) _titleLabel->setAnchorPoint(point);
}

// The margins count while the background adjusts to the title; with a preferred size in force they
// have no effect.
void ControlButton::setMargins(int marginH, int marginV) {
  _marginV = marginV;
  _marginH = marginH;
  needsLayout();
}

// --- layout -----------------------------------------------------------------------------

void ControlButton::needsLayout() {
  if (!_parentInited) return;
  RefHold hold(this);
  // The parts shown so far may belong to another state. Unless they are hidden before the swap,
  // they would stay visible beside the new ones.
  if (_titleLabel) _titleLabel->setVisible(false);
  if (_backgroundSprite) _backgroundSprite->setVisible(false);
  const int state = getState();
  _currentTitle = getTitleForState(state);
  _currentTitleColor = getTitleColorForState(state);
  setTitleLabel(getTitleLabelForState(state));
  setLabelAnchorPoint(_labelAnchorPoint);
  if (auto* label = dynamic_cast<Label*>(_titleLabel.get())) {
    // A label shared by two states changes its text here, for example from "Go" to "Stop" on a
    // highlight. The comparison spares the label a rebuild when the text is the same.
    if (label->getString() != _currentTitle) label->setString(_currentTitle);
  }
  if (_titleLabel) _titleLabel->setColor(_currentTitleColor);
  setBackgroundSprite(getBackgroundSpriteForState(state));

  Size titleSize;
  // The bounding box includes the label's scale. Without a label the size stays 0 by 0.
  if (_titleLabel) titleSize = _titleLabel->getBoundingBox().size;
  if (_backgroundSprite) {
    if (_doesAdjustBackgroundImage) {
      // Without a preferred size the background is the title plus the margins.
      _backgroundSprite->setContentSize(Size(titleSize.width + _marginH * 2.0f, titleSize.height + _marginV * 2.0f));
    } else {
      Size preferred = _backgroundSprite->getPreferredSize();
      // Each side is judged by itself: zero or less means not set, and the title supplies it.
      if (preferred.width <= 0) preferred.width = titleSize.width;
      if (preferred.height <= 0) preferred.height = titleSize.height;
      _backgroundSprite->setPreferredSize(preferred);
    }
  }
  // The button is as large as its title and background together.
  Rect box;
  bool any = false;
  for (Node* part : {static_cast<Node*>(_titleLabel), static_cast<Node*>(_backgroundSprite)}) {
    if (!part) continue;
    // The sign of the scale is dropped because a mirrored part, at scale -1, is as wide as before.
    // A title of 80 by 40 on a background of 100 by 30 gives a button of 100 by 40.
    Rect r(0, 0, part->getContentSize().width * std::fabs(part->getScaleX()),
           part->getContentSize().height * std::fabs(part->getScaleY()));
    if (!any) {
      box = r;
      any = true;
    } else {
      box.size.width = std::max(box.size.width, r.size.width);
      box.size.height = std::max(box.size.height, r.size.height);
    }
  }
  setContentSize(box.size);
  // Read after setContentSize, since the centre follows from the new size.
  const Vec2 centre(_contentSize.width / 2, _contentSize.height / 2);
  if (_titleLabel) {
    _titleLabel->setPosition(centre);
    _titleLabel->setVisible(true);
  }
  if (_backgroundSprite) {
    _backgroundSprite->setPosition(centre);
    _backgroundSprite->setVisible(true);
  }
}

void ControlButton::updateZoom() {
  // Two scale actions at once would both write the scale, so the running one goes first.
  if (Action* running = getActionByTag(kZoomActionTag)) stopAction(running);
  if (!_zoomOnTouchDown) return;
  // These are absolute scales, not factors on the present one: with the ratio 1.1 a highlighted
  // button goes to 1.1, and otherwise back to 1.
  float scale = (isHighlighted() && isEnabled() && !isSelected()) ? _scaleRatio : 1.0f;
  // Off the stage nothing is seen zooming, and an action there would wait,
  // paused, for a cleanup that a button never shown never gets: the action
  // manager would keep it for ever.
  if (!isRunning()) {
    setScale(scale);
    return;
  }
  if (Action* zoom = ScaleTo::create(kZoomDuration, scale)) {
    zoom->setTag(kZoomActionTag);
    runAction(zoom);
  }
}

void ControlButton::setEnabled(bool enabled) {
  Control::setEnabled(enabled);
  // Control has to store the flag first, because getState decides which table entries the layout
  // uses.
  needsLayout();
}

void ControlButton::setSelected(bool selected) {
  Control::setSelected(selected);
  needsLayout();
}

void ControlButton::setHighlighted(bool highlighted) {
  Control::setHighlighted(highlighted);
  // Comes after the base call, as updateZoom reads isHighlighted.
  updateZoom();
}

// --- touches ----------------------------------------------------------------------------

bool ControlButton::onTouchBegan(Touch* touch, Event* event) {
  RefHold hold(this);
  // Set before Control handles the touch, so that code run from there already finds the button
  // pushed, and withdrawn if Control declines. The hold above keeps the button alive for that last
  // write.
  _isPushed = true;
  if (Control::onTouchBegan(touch, event)) return true;
  _isPushed = false;
  return false;
}

void ControlButton::onTouchMoved(Touch* touch, Event* event) {
  // A drag on a button that is not pushed, or is selected, goes no further than clearing a
  // highlight left over.
  if (!_isPushed || isSelected()) {
    if (isHighlighted()) setHighlighted(false);
    return;
  }
  Control::onTouchMoved(touch, event);
}

void ControlButton::onTouchEnded(Touch* touch, Event* event) {
  // Cleared first, so that code run from Control's handling finds the button released.
  _isPushed = false;
  Control::onTouchEnded(touch, event);
}

void ControlButton::onTouchCancelled(Touch* touch, Event* event) {
  _isPushed = false;
  Control::onTouchCancelled(touch, event);
}

}  // namespace extension
NS_CC_END
