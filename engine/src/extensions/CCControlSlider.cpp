// The slider (declared in extensions/GUI/CCControlValueControls.h).
#include <algorithm>

#include "2d/CCSprite.h"
#include "base/CCTouch.h"
#include "base/ccAutoreleaseIf.h"
#include "base/ccRefHold.h"
#include "extensions/GUI/CCControlValueControls.h"

// Turns touches on a background sprite into a number in a range and shows that number by the
// thumb's place and the progress image's width. A touch is converted to the slider's own space,
// mapped linearly to a value and passed to setValue, which clamps it, lays the parts out again and
// sends VALUE_CHANGED if it differs. Changes of the limits take the same route, so value and
// picture stay in step. The selected state set when a touch begins lets later moves through until
// the touch ends or is cancelled.
NS_CC_BEGIN
namespace extension {

namespace {
void holdSliderSprite(Held<Sprite>& slot, Sprite* sprite) {
  slot = sprite;
}
// A null name, or an image that cannot be loaded, gives a null sprite; initWithSprites then builds
// the slider without that part.
Sprite* spriteOf(const char* file) { return file ? Sprite::create(file) : nullptr; }
}  // namespace

ControlSlider* ControlSlider::create(Sprite* background, Sprite* progress, Sprite* thumb) {
  return create(background, progress, thumb, nullptr);
}

ControlSlider* ControlSlider::create(Sprite* background, Sprite* progress, Sprite* thumb, Sprite* selectedThumb) {
  // The nothrow form can give null, so the pointer is tested before init is called on it.
  auto* slider = new (std::nothrow) ControlSlider();
  return autoreleaseIf(slider, slider && slider->initWithSprites(background, progress, thumb, selectedThumb));
}

ControlSlider* ControlSlider::create(const char* background, const char* progress, const char* thumb) {
  return create(spriteOf(background), spriteOf(progress), spriteOf(thumb), nullptr);
}

ControlSlider* ControlSlider::create(const char* background, const char* progress, const char* thumb,
                                     const char* selectedThumb) {
  return create(spriteOf(background), spriteOf(progress), spriteOf(thumb), spriteOf(selectedThumb));
}

ControlSlider::~ControlSlider() {
}

bool ControlSlider::initWithSprites(Sprite* background, Sprite* progress, Sprite* thumb) {
  return initWithSprites(background, progress, thumb, nullptr);
}

bool ControlSlider::initWithSprites(Sprite* background, Sprite* progress, Sprite* thumb, Sprite* selectedThumb) {
  if (!Control::init()) return false;
  // Held for the whole of init, because moving a sprite into a slot or under a new parent can drop
  // the reference that kept it alive.
  RefHold h1(background), h2(progress), h3(thumb), h4(selectedThumb);
  ignoreAnchorPointForPosition(false);
  setBackgroundSprite(background);
  setProgressSprite(progress);
  setThumbSprite(thumb);
  setSelectedThumbSprite(selectedThumb);
  // (a sprite the slider refused is left as it is)
  background = _backgroundSprite;
  progress = _progressSprite;
  thumb = _thumbSprite;
  selectedThumb = _selectedThumbSprite;
  // With no background the slider has zero size; touches are refused and needsLayout does nothing.
  Size size = background ? background->getContentSize() : Size::ZERO;
  setContentSize(size);
  // The parts it keeps join the slider (each refused when it is the slider
  // or one of its ancestors).
  Sprite* parts[] = {_backgroundSprite, _progressSprite, _thumbSprite, _selectedThumbSprite};
  // Each part is passed with the z order it came with; parts that share one are added background
  // first, selected thumb last.
  for (Sprite* part : parts) {
    if (!part) continue;
    takeChild(part, part->getLocalZOrder(), true);
  }
  if (background) {
    background->setAnchorPoint(Vec2(0.5f, 0.5f));
    background->setPosition(size.width / 2, size.height / 2);
  }
  if (progress) {
    // The full rectangle must be taken before needsLayout runs, since that narrows the sprite's
    // own rectangle.
    _progressRect = progress->getTextureRect();
    // Anchored at its left edge, so that a change of width moves only the right end.
    progress->setAnchorPoint(Vec2(0.0f, 0.5f));
    progress->setPosition(0, size.height / 2);
  }
  for (Sprite* t : {thumb, selectedThumb}) {
    if (!t) continue;
    t->setAnchorPoint(Vec2(0.5f, 0.5f));
    t->setPosition(0, size.height / 2);
  }
  if (selectedThumb) selectedThumb->setVisible(false);
  // Assigned directly and not through the setters, so building a slider sends no event.
  _minimumValue = _minimumAllowedValue = 0.0f;
  _maximumValue = _maximumAllowedValue = 1.0f;
  _value = _minimumValue;
  needsLayout();
  return true;
}

void ControlSlider::setBackgroundSprite(Sprite* sprite) { holdSliderSprite(_backgroundSprite, sprite); }
void ControlSlider::setProgressSprite(Sprite* sprite) {
  // The full rectangle is read again with each new sprite; otherwise needsLayout would cut the new
  // image by the old one's measures.
  holdSliderSprite(_progressSprite, sprite);
  if (sprite) _progressRect = sprite->getTextureRect();
}
void ControlSlider::setThumbSprite(Sprite* sprite) { holdSliderSprite(_thumbSprite, sprite); }
void ControlSlider::setSelectedThumbSprite(Sprite* sprite) { holdSliderSprite(_selectedThumbSprite, sprite); }

// --- value --------------------------------------------------------------------------------

void ControlSlider::setValue(float value) {
  // The tighter of each pair of limits counts. The swap keeps the lower bound below the upper one,
  // which the clamp needs, when the two ranges do not overlap.
  float lo = std::max(_minimumValue, _minimumAllowedValue), hi = std::min(_maximumValue, _maximumAllowedValue);
  if (lo > hi) std::swap(lo, hi);
  value = std::max(lo, std::min(hi, value));
  // An unchanged value still needs a layout, because the range may have changed: 0.5 stands
  // halfway in 0 to 1, but a quarter of the way after the maximum becomes 2. No event is sent for
  // that.
  if (value == _value) {
    needsLayout();
    return;
  }
  _value = value;
  needsLayout();
  // Sent last, so a handler that reads the slider finds the new value and layout in place.
  sendActionsForControlEvents(static_cast<int>(EventType::VALUE_CHANGED));
}

// Sets the allowed minimum too, and pushes the maximum up if the range would be empty or reversed.
// With 0 to 1 and value 0, a minimum of 5 makes the range 5 to 6 and the value 5, with an event.
void ControlSlider::setMinimumValue(float value) {
  _minimumValue = _minimumAllowedValue = value;
  if (_minimumValue >= _maximumValue) _maximumValue = _maximumAllowedValue = _minimumValue + 1.0f;
  setValue(_value);
}

// Mirror of setMinimumValue: with 0 to 1, a maximum of -2 moves the minimum to -3, and the value
// is clamped into the new range.
void ControlSlider::setMaximumValue(float value) {
  _maximumValue = _maximumAllowedValue = value;
  if (_maximumValue <= _minimumValue) _minimumValue = _minimumAllowedValue = _maximumValue - 1.0f;
  setValue(_value);
}

// Linear from the background's left edge: in a range of 10 to 20 on a 200 wide background, x = 50
// gives 12.5. Without a width the answer is the minimum. Nothing is clamped here;
// locationFromTouch and setValue do that.
float ControlSlider::valueForLocation(const Vec2& location) const {
  float width = _backgroundSprite ? _backgroundSprite->getContentSize().width : 0.0f;
  float share = width > 0 ? location.x / width : 0.0f;
  return _minimumValue + share * (_maximumValue - _minimumValue);
}

// The inverse of valueForLocation: value 15 in 10 to 20 is a share of 0.5, so x = 100 on a 200
// wide background. An empty range counts as share 0.
void ControlSlider::needsLayout() {
  if (!_thumbSprite || !_backgroundSprite) return;
  const float range = _maximumValue - _minimumValue;
  const float share = range != 0 ? (_value - _minimumValue) / range : 0.0f;
  const float x = std::max(0.0f, std::min(1.0f, share)) * _backgroundSprite->getContentSize().width;
  for (Sprite* t : {_thumbSprite.get(), _selectedThumbSprite.get()})
    if (t) t->setPosition(x, t->getPositionY());
  if (_progressSprite) {
    // The progress sprite shows its image from the left edge up to the thumb.
    Rect rect = _progressRect;
    // Never wider than the full image: at x = 200 a 180 wide progress image simply shows whole.
    rect.size.width = std::min(_progressRect.size.width, x);
    _progressSprite->setTextureRect(rect, false, rect.size);
  }
}

// --- touches ------------------------------------------------------------------------------

Vec2 ControlSlider::locationFromTouch(Touch* touch) {
  // A drag past either end is held at that end, so it gives the minimum or maximum.
  if (!touch) return Vec2::ZERO;
  Vec2 location = convertToNodeSpace(touch->getLocation());
  float width = _backgroundSprite ? _backgroundSprite->getContentSize().width : 0.0f;
  location.x = std::max(0.0f, std::min(width, location.x));
  return location;
}

bool ControlSlider::isTouchInside(Touch* touch) {
  if (!touch) return false;
  Vec2 location = touch->getLocation();
  // The bounding box is in the parent's coordinates, so the touch must be brought there and not
  // into the slider's own space.
  if (_parent) location = _parent->convertToNodeSpace(location);
  Rect box = getBoundingBox();
  // The thumb may stand half out at either end.
  float thumb = _thumbSprite ? _thumbSprite->getContentSize().width : 0.0f;
  box.origin.x -= thumb / 2;
  box.size.width += thumb;
  return box.containsPoint(location);
}

void ControlSlider::setEnabled(bool enabled) {
  Control::setEnabled(enabled);
  if (_thumbSprite) _thumbSprite->setOpacity(enabled ? 255 : 128);
}

bool ControlSlider::onTouchBegan(Touch* touch, Event*) {
  if (!acceptsTouches() || !_backgroundSprite || !isTouchInside(touch)) return false;
  // The VALUE_CHANGED handler may drop the last reference to the slider; this keeps it alive until
  // the method returns. The other touch methods do the same.
  RefHold h(this);
  setSelected(true);
  // The thumbs are swapped only when both exist; a lone thumb stays visible while dragged.
  if (_selectedThumbSprite && _thumbSprite) {
    _thumbSprite->setVisible(false);
    _selectedThumbSprite->setVisible(true);
  }
  setValue(valueForLocation(locationFromTouch(touch)));
  return true;
}

void ControlSlider::onTouchMoved(Touch* touch, Event*) {
  RefHold h(this);
  if (isSelected()) setValue(valueForLocation(locationFromTouch(touch)));
}

void ControlSlider::sliderEnded() {
  if (_selectedThumbSprite && _thumbSprite) {
    _thumbSprite->setVisible(true);
    _selectedThumbSprite->setVisible(false);
  }
  setSelected(false);
}

void ControlSlider::onTouchEnded(Touch* touch, Event*) {
  RefHold h(this);
  // The final value is set before sliderEnded, which clears the selected state tested here.
  if (isSelected()) setValue(valueForLocation(locationFromTouch(touch)));
  sliderEnded();
}

// A cancelled touch keeps the value reached so far; the one from before the drag is not restored.
void ControlSlider::onTouchCancelled(Touch*, Event*) {
  RefHold h(this);
  sliderEnded();
}

}  // namespace extension
NS_CC_END
