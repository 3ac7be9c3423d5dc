// The on/off switch (declared in extensions/GUI/CCControlValueControls.h).
#include <algorithm>

#include "2d/CCLabel.h"
#include "2d/CCSprite.h"
#include "base/CCTouch.h"
#include "base/ccAutoreleaseIf.h"
#include "base/ccRefHold.h"
#include "extensions/GUI/CCControlValueControls.h"
#include "renderer/CCScissorStack.h"
#include "../2d/ccSideWalks.h"

// Shows an on/off state as a thumb that slides between two ends, with the on and off images
// meeting at its centre and cut to the switch's box. _sliderX is the thumb's centre and the one
// source for the layout, written by setOn and by drags. A touch that moved settles on the nearer
// side when it finishes, and one that did not move flips the state. Both go through setOn, which
// sends VALUE_CHANGED only on a real change.
NS_CC_BEGIN
namespace extension {

namespace {
template <class T>
void holdSwitchPart(Held<T>& slot, T* part) {
  slot = part;
}
// A missing part counts as zero wide, which lets the layout sums run without tests of their own.
float widthOf(Node* node) { return node ? node->getContentSize().width : 0.0f; }
}  // namespace

ControlSwitch* ControlSwitch::create(Sprite* mask, Sprite* on, Sprite* off, Sprite* thumb) {
  return create(mask, on, off, thumb, nullptr, nullptr);
}

ControlSwitch* ControlSwitch::create(Sprite* mask, Sprite* on, Sprite* off, Sprite* thumb, Label* onLabel,
                                     Label* offLabel) {
  auto* control = new (std::nothrow) ControlSwitch();
  return autoreleaseIf(control, control && control->initWithMaskSprite(mask, on, off, thumb, onLabel, offLabel));
}

ControlSwitch::~ControlSwitch() = default;

bool ControlSwitch::initWithMaskSprite(Sprite* mask, Sprite* on, Sprite* off, Sprite* thumb) {
  return initWithMaskSprite(mask, on, off, thumb, nullptr, nullptr);
}

bool ControlSwitch::initWithMaskSprite(Sprite* mask, Sprite* on, Sprite* off, Sprite* thumb, Label* onLabel,
                                       Label* offLabel) {
  if (!Control::init()) return false;
  RefHold h1(mask), h2(on), h3(off), h4(thumb), h5(onLabel), h6(offLabel);
  ignoreAnchorPointForPosition(false);
  // The mask is kept aside (not a child): one that holds the switch is
  // refused, the switch would keep itself.
  if (mask && sidewalk::holds(mask, this)) {
    cocos2d::log("ControlSwitch: a switch cannot be masked by a sprite that holds it");
    return false;
  }
  holdSwitchPart(_maskSprite, mask);
  sidewalk::keepsInMember(this, mask);
  holdSwitchPart(_onSprite, on);
  holdSwitchPart(_offSprite, off);
  holdSwitchPart(_thumbSprite, thumb);
  holdSwitchPart(_onLabel, onLabel);
  holdSwitchPart(_offLabel, offLabel);
  // The mask gives the switch its size; the parts are drawn inside it.
  Size size = mask ? mask->getContentSize() : Size::ZERO;
  setContentSize(size);
  Node* parts[] = {_onSprite, _offSprite, _onLabel, _offLabel, _thumbSprite};
  int z = 0;
  for (Node* part : parts) {
    // Counted for missing parts too: the images get 1 and 2, the labels 3 and 4, and the thumb 5,
    // on top.
    ++z;
    if (!part) continue;
    part->setAnchorPoint(Vec2(0.5f, 0.5f));
    takeChild(part, z, true);
  }
  _on = true;
  _moved = false;
  // maxX reads the thumb and the content size, so both must be in place by now. Setting the fields
  // directly sends no event.
  _sliderX = maxX();
  needsLayout();
  return true;
}

// The thumb stays wholly inside: on a switch 100 wide with a thumb of 40, its centre runs from 20
// to 80.
float ControlSwitch::minX() const { return widthOf(_thumbSprite) / 2; }
// A thumb wider than the switch would put the right end left of the left one; the max makes both
// ends equal, so the thumb cannot move.
float ControlSwitch::maxX() const { return std::max(minX(), _contentSize.width - widthOf(_thumbSprite) / 2); }

void ControlSwitch::needsLayout() {
  const float y = _contentSize.height / 2;
  if (_thumbSprite) _thumbSprite->setPosition(_sliderX, y);
  // The on side ends at the thumb, the off side starts there.
  if (_onSprite) _onSprite->setPosition(_sliderX - widthOf(_onSprite) / 2, y);
  // Each label is centred in the space its side leaves beside the thumb. With width 100 and thumb
  // 40, the on label stands at 30 when the thumb is at 80, and the off label at 70 when it is at
  // 20.
  if (_offSprite) _offSprite->setPosition(_sliderX + widthOf(_offSprite) / 2, y);
  if (_onLabel) _onLabel->setPosition((_sliderX - widthOf(_thumbSprite) / 2) / 2, y);
  if (_offLabel) _offLabel->setPosition((_sliderX + widthOf(_thumbSprite) / 2 + _contentSize.width) / 2, y);
}

void ControlSwitch::setOn(bool on, bool) {
  const bool changed = on != _on;
  _on = on;
  // Done even when the state stays the same, since a short drag can leave the thumb between the
  // ends.
  _sliderX = on ? maxX() : minX();
  needsLayout();
  if (changed) sendActionsForControlEvents(static_cast<int>(EventType::VALUE_CHANGED));
}

void ControlSwitch::setEnabled(bool enabled) {
  Control::setEnabled(enabled);
  if (_thumbSprite) _thumbSprite->setOpacity(enabled ? 255 : 128);
}

Vec2 ControlSwitch::locationFromTouch(Touch* touch) {
  return touch ? convertToNodeSpace(touch->getLocation()) : Vec2::ZERO;
}

void ControlSwitch::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
  if (!_visible) return;
  if (!renderer) {
    Control::visit(renderer, parentTransform, parentFlags);
    return;
  }
  // The push and pop must stay paired around the visit, or the clip would reach nodes drawn later.
  // An invisible switch returns before the push.
  scissor::queuePush(renderer, scissor::worldBox(parentTransform * getNodeToParentTransform(), _contentSize), this);
  Control::visit(renderer, parentTransform, parentFlags);
  scissor::queuePop(renderer, this);
}

// --- touches ------------------------------------------------------------------------------

bool ControlSwitch::onTouchBegan(Touch* touch, Event*) {
  if (!acceptsTouches() || !isTouchInside(touch)) return false;
  _moved = false;
  // Distance from thumb to finger, taken off again in onTouchMoved so the thumb does not jump.
  // With the thumb at 80, a touch at 90 gives 10, and moving to 60 puts the thumb at 50.
  _initialTouchX = locationFromTouch(touch).x - _sliderX;
  if (_thumbSprite) _thumbSprite->setColor(Color3B::GRAY);
  return true;
}

void ControlSwitch::onTouchMoved(Touch* touch, Event*) {
  // Any move makes this a drag, however small, so the release goes by position and no longer flips
  // the state.
  _moved = true;
  _sliderX = std::max(minX(), std::min(maxX(), locationFromTouch(touch).x - _initialTouchX));
  needsLayout();
}

void ControlSwitch::finishTouch(bool moved) {
  // setOn may run a handler that drops the switch, and this keeps it alive until the end.
  RefHold h(this);
  if (_thumbSprite) _thumbSprite->setColor(Color3B::WHITE);
  if (moved) {
    // With ends at 20 and 80 the middle is 50, and exactly 50 counts as on.
    setOn(_sliderX >= (minX() + maxX()) / 2, true);
  } else {
    setOn(!_on, true);
  }
}

void ControlSwitch::onTouchEnded(Touch*, Event*) { finishTouch(_moved); }

void ControlSwitch::onTouchCancelled(Touch*, Event*) {
  // After a drag the thumb may stand between the ends, so it settles as on a release. Without one
  // only the tint is undone and the state stays.
  if (_moved) {
    finishTouch(true);
  } else if (_thumbSprite) {
    _thumbSprite->setColor(Color3B::WHITE);
  }
}

}  // namespace extension
NS_CC_END
