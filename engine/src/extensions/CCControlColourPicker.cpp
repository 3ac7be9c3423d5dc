// The colour pickers (declared in extensions/GUI/CCControlValueControls.h):
// the hue ring, the saturation and brightness square and the picker made of
// both. Their images are made here, pixel by pixel.
#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "../2d/CCPixelSprite.h"
#include "2d/CCSprite.h"
#include "base/CCTouch.h"
#include "base/ccAutoreleaseIf.h"
#include "base/ccRefHold.h"
#include "extensions/GUI/CCControlValueControls.h"
#include "ControlParts.h"
#include "renderer/CCTexture2D.h"

// Turns touches on a ring and on a square into hue, saturation and brightness, and joins them into
// one colour. Each of the two part pickers maps a touch location to its value, moves its slider
// and sends VALUE_CHANGED if the value changed. The combined picker hears this through a Relay,
// updates _hsv, tints the square and sends an event of its own. In the other direction setColor
// splits a colour and places both sliders through methods that send nothing, so no event comes
// back from the parts.
NS_CC_BEGIN
namespace extension {

namespace {

// Clamps before scaling, so the cast stays within a byte, and rounds to the nearest: 0.5 gives
// 127.5 and so 128.
GLubyte byte(float unit) { return static_cast<GLubyte>(std::lround(std::max(0.0f, std::min(1.0f, unit)) * 255.0f)); }

Sprite* makeSlider() {
  // A small ring: white inside a black edge, clear elsewhere.
  return spriteFromPixels(12, 12, [](int x, int y) {
    // Measured from the middle of the pixel, hence the added half. Distances 3 to 4 and 5 to 6 are
    // black, 4 to 5 is white, and the rest is clear.
    float d = std::hypot(x + 0.5f - 6.0f, y + 0.5f - 6.0f);
    if (d > 6.0f || d < 3.0f) return Color4B(0, 0, 0, 0);
    return d > 5.0f || d < 4.0f ? Color4B(0, 0, 0, 255) : Color4B(255, 255, 255, 255);
  });
}

// Brings an angle into one turn: 725 becomes 5. fmod keeps the sign, so -30 stays -30 and needs
// the added 360 to become 330.
float wrapHue(float degrees) {
  float h = std::fmod(degrees, 360.0f);
  return h < 0 ? h + 360.0f : h;
}

}  // namespace

// Hue comes out in degrees, saturation and brightness from 0 to 1. For (255, 128, 0) the largest
// channel is 1 and the spread 1, which gives a hue of about 30 with both others 1.
HSV hsvFromColor(const Color3B& color) {
  float r = color.r / 255.0f, g = color.g / 255.0f, b = color.b / 255.0f;
  float hi = std::max({r, g, b}), lo = std::min({r, g, b}), d = hi - lo;
  HSV out;
  out.v = hi;
  // Black has no largest channel to divide by and gets saturation 0.
  out.s = hi > 0 ? d / hi : 0.0f;
  if (d <= 0) {
    // A grey has no hue; 0 is used, and the division by the spread is avoided.
    out.h = 0;
  } else if (hi == r) {
    // The one branch that can go below zero: (255, 0, 255) gives -60, wrapped to 300. The green
    // branch stays within 60 to 180 and the blue one within 180 to 300.
    out.h = wrapHue(60.0f * ((g - b) / d));
  } else if (hi == g) {
    out.h = 60.0f * ((b - r) / d) + 120.0f;
  } else {
    out.h = 60.0f * ((r - g) / d) + 240.0f;
  }
  return out;
}

// Spreads the colour over six sectors of 60 degrees: c is the strongest channel, x the second, and
// m lifts the three alike. Hue 30 at full saturation and brightness gives c = 1, x = 0.5 and m = 0
// in sector 0, so (255, 128, 0).
Color3B colorFromHsv(const HSV& hsv) {
  // A NaN or infinite hue counts as 0, because it could not be converted to a sector number below.
  float h = std::isfinite(hsv.h) ? wrapHue(hsv.h) : 0.0f;
  float s = std::max(0.0f, std::min(1.0f, hsv.s)), v = std::max(0.0f, std::min(1.0f, hsv.v));
  float c = v * s, x = c * (1 - std::fabs(std::fmod(h / 60.0f, 2.0f) - 1)), m = v - c;
  float r = 0, g = 0, b = 0;
  // A tiny negative angle can round up to exactly 360 in wrapHue. That would be sector 6, and the
  // remainder brings it back to 0.
  switch (static_cast<int>(h / 60.0f) % 6) {
    case 0: r = c; g = x; break;
    case 1: r = x; g = c; break;
    case 2: g = c; b = x; break;
    case 3: g = x; b = c; break;
    case 4: r = x; b = c; break;
    default: r = c; b = x; break;
  }
  return Color3B(byte(r + m), byte(g + m), byte(b + m));
}

// --- hue picker --------------------------------------------------------------------------

ControlHuePicker* ControlHuePicker::create(Node* target, Vec2 pos) {
  auto* picker = new (std::nothrow) ControlHuePicker();
  return autoreleaseIf(picker, picker && picker->initWithTargetAndPos(target, pos));
}

ControlHuePicker::~ControlHuePicker() {
}

// Draws the ring, sets the hue to 0 and joins the target if there is one. A null target leaves the
// picker without a parent, for the caller to add.
bool ControlHuePicker::initWithTargetAndPos(Node* target, Vec2 pos) {
  if (!Control::init()) return false;
  const int side = static_cast<int>(kOuterRadius * 2);
  Sprite* ring = spriteFromPixels(side, side, [](int x, int y) {
    float dx = x + 0.5f - kOuterRadius, dy = y + 0.5f - kOuterRadius;
    float d = std::hypot(dx, dy);
    if (d > kOuterRadius || d < kInnerRadius) return Color4B(0, 0, 0, 0);
    HSV hsv;
    // The same angle rule as in hueFromLocation, so a touch picks the hue drawn under it: 0 to the
    // right of the centre, rising counterclockwise. The two must be changed together.
    hsv.h = wrapHue(static_cast<float>(std::atan2(dy, dx) * 180.0 / M_PI));
    hsv.s = hsv.v = 1.0f;
    Color3B c = colorFromHsv(hsv);
    return Color4B(c.r, c.g, c.b, 255);
  });
  setBackground(ring);
  setSlider(makeSlider());
  setAnchorPoint(Vec2::ZERO);
  setContentSize(Size(side, side));
  setPosition(pos);
  _startPos = pos;
  adoptPart(this, _background, 0);
  // One level above the ring, so that the slider is not hidden by it.
  adoptPart(this, _slider, 1);
  if (_background) _background->setPosition(kOuterRadius, kOuterRadius);
  _hue = 0.0f;
  _huePercentage = 0.0f;
  updateSlider();
  // Adding the picker to itself or to a node below it would close a loop, and a node that already
  // has a parent cannot be added to another.
  if (target && !isSelfOrAncestor(target, this) && !getParent()) target->addChild(this);
  return true;
}

void ControlHuePicker::setBackground(Sprite* sprite) { holdPart(_background, sprite); }
void ControlHuePicker::setSlider(Sprite* sprite) {
  holdPart(_slider, sprite);
  // A new slider is put at the current hue straight away.
  updateSlider();
}

// Clamps instead of wrapping: 400 gives 360, not 40. NaN and infinity are ignored, as clamping
// would turn them into an end of the range. No event is sent; hueFromLocation does that for
// touches.
void ControlHuePicker::setHue(float hue) {
  if (!std::isfinite(hue)) return;
  _hue = std::max(0.0f, std::min(360.0f, hue));
  _huePercentage = _hue / 360.0f;
  updateSlider();
}

// The share runs from 0 to 1, not to 100: 0.25 gives a hue of 90. Both fields are written in
// either setter so that they agree.
void ControlHuePicker::setHuePercentage(float percentage) {
  if (!std::isfinite(percentage)) return;
  _huePercentage = std::max(0.0f, std::min(1.0f, percentage));
  _hue = _huePercentage * 360.0f;
  updateSlider();
}

void ControlHuePicker::updateSlider() {
  if (!_slider) return;
  // On the middle of the ring, at the hue's angle.
  const float radius = (kOuterRadius + kInnerRadius) / 2;
  // At hue 90 the cosine is about 0 and the sine 1, which places the slider straight above the
  // centre.
  const double a = _hue * M_PI / 180.0;
  _slider->setPosition(kOuterRadius + radius * static_cast<float>(std::cos(a)),
                       kOuterRadius + radius * static_cast<float>(std::sin(a)));
}

void ControlHuePicker::setEnabled(bool enabled) {
  Control::setEnabled(enabled);
  if (_slider) _slider->setOpacity(enabled ? 255 : 128);
}

// Tests the outer circle alone, so a touch in the hole of the ring counts as inside too. The test
// is on the circle because the corners of the content square show nothing.
bool ControlHuePicker::isTouchInside(Touch* touch) {
  if (!touch) return false;
  return getTouchLocation(touch).distance(Vec2(kOuterRadius, kOuterRadius)) <= kOuterRadius;
}

void ControlHuePicker::hueFromLocation(Vec2 location) {
  float dx = location.x - kOuterRadius, dy = location.y - kOuterRadius;
  // The exact centre has no direction. Without this test atan2 would return 0 and the hue would
  // jump to red.
  if (dx == 0 && dy == 0) return;
  float hue = wrapHue(static_cast<float>(std::atan2(dy, dx) * 180.0 / M_PI));
  // An unchanged hue sends nothing. When it did change, it is stored before the event, so a
  // listener that calls getHue reads the new one.
  if (hue == _hue) return;
  setHue(hue);
  sendActionsForControlEvents(static_cast<int>(EventType::VALUE_CHANGED));
}

bool ControlHuePicker::onTouchBegan(Touch* touch, Event*) {
  if (!acceptsTouches() || !isTouchInside(touch)) return false;
  // A listener may let go of the picker while the event is being sent; the hold keeps it alive
  // until the handler ends.
  RefHold h(this);
  hueFromLocation(getTouchLocation(touch));
  return true;
}

void ControlHuePicker::onTouchMoved(Touch* touch, Event*) {
  RefHold h(this);
  // The location is not tested again: a drag that leaves the ring goes on turning the hue by its
  // angle.
  if (acceptsTouches()) hueFromLocation(getTouchLocation(touch));
}

// --- saturation and brightness picker ---------------------------------------------------

ControlSaturationBrightnessPicker* ControlSaturationBrightnessPicker::create(Node* target, Vec2 pos) {
  auto* picker = new (std::nothrow) ControlSaturationBrightnessPicker();
  return autoreleaseIf(picker, picker && picker->initWithTargetAndPos(target, pos));
}

ControlSaturationBrightnessPicker::~ControlSaturationBrightnessPicker() {
}

// Stacks three squares over each other. White with opacity 1 - s over the pure hue, then black
// with opacity 1 - v, works out to v * (s * hue + 1 - s), the colour colorFromHsv computes for the
// same values.
bool ControlSaturationBrightnessPicker::initWithTargetAndPos(Node* target, Vec2 pos) {
  if (!Control::init()) return false;
  const int side = static_cast<int>(kSide);
  // The hue's colour (a tinted white square), lightened towards white on the
  // left (saturation 0) and darkened towards black at the bottom (brightness 0).
  holdPart(_background, spriteFromPixels(side, side, [](int, int) { return Color4B(255, 255, 255, 255); }));
  holdPart(_overlay, spriteFromPixels(side, side, [side](int x, int) {
    return Color4B(255, 255, 255, byte(1.0f - (x + 0.5f) / side));
  }));
  holdPart(_shadow, spriteFromPixels(side, side, [side](int, int y) {
    return Color4B(0, 0, 0, byte(1.0f - (y + 0.5f) / side));
  }));
  holdPart(_slider, makeSlider());
  setAnchorPoint(Vec2::ZERO);
  setContentSize(Size(kSide, kSide));
  setPosition(pos);
  _startPos = pos;
  int z = 0;
  for (Sprite* part : {_background.get(), _overlay.get(), _shadow.get(), _slider.get()}) {
    if (!part) continue;
    // The level rises in list order, which the picture depends on: the shadow must darken the two
    // squares below it and the slider must lie on top.
    adoptPart(this, part, z++);
    part->setPosition(kSide / 2, kSide / 2);
  }
  // Saturation 0 and brightness 1 are white, so the slider starts in the top left corner.
  HSV start;
  start.h = 0;
  start.s = 0;
  start.v = 1;
  updateWithHSV(start);
  updateDraggerWithHSV(start);
  if (target && !isSelfOrAncestor(target, this) && !getParent()) target->addChild(this);
  return true;
}

// Takes just the hue from its argument. The background is white, so tinting it yields the pure
// hue, and the squares above supply saturation and brightness; the stored values and the slider
// stay put.
void ControlSaturationBrightnessPicker::updateWithHSV(const HSV& hsv) {
  HSV pure;
  pure.h = hsv.h;
  pure.s = pure.v = 1.0f;
  if (_background) _background->setColor(colorFromHsv(pure));
}

// Each value is taken by itself: one that is not finite leaves the old value in place, and the
// others are clamped to 0 to 1. Sends no event, so it also serves for setting from code.
void ControlSaturationBrightnessPicker::updateDraggerWithHSV(const HSV& hsv) {
  if (std::isfinite(hsv.s)) _saturation = std::max(0.0f, std::min(1.0f, hsv.s));
  if (std::isfinite(hsv.v)) _brightness = std::max(0.0f, std::min(1.0f, hsv.v));
  if (_slider) _slider->setPosition(_saturation * kSide, _brightness * kSide);
}

void ControlSaturationBrightnessPicker::setEnabled(bool enabled) {
  Control::setEnabled(enabled);
  if (_slider) _slider->setOpacity(enabled ? 255 : 128);
}

// The location divided by the side gives the values, the reverse of how the slider is placed. They
// are compared after clamping, so a drag that moves farther out beyond a corner sends nothing
// more.
void ControlSaturationBrightnessPicker::valuesFromLocation(Vec2 location) {
  HSV hsv;
  hsv.s = location.x / kSide;
  hsv.v = location.y / kSide;
  float s = _saturation, v = _brightness;
  updateDraggerWithHSV(hsv);
  if (s != _saturation || v != _brightness)
    sendActionsForControlEvents(static_cast<int>(EventType::VALUE_CHANGED));
}

bool ControlSaturationBrightnessPicker::onTouchBegan(Touch* touch, Event*) {
  if (!acceptsTouches() || !isTouchInside(touch)) return false;
  RefHold h(this);
  valuesFromLocation(getTouchLocation(touch));
  return true;
}

void ControlSaturationBrightnessPicker::onTouchMoved(Touch* touch, Event*) {
  RefHold h(this);
  if (acceptsTouches()) valuesFromLocation(getTouchLocation(touch));
}

// --- colour picker ------------------------------------------------------------------------

// Registered with the parts in the picker's place, so that the parts (which
// hold their targets) do not keep the picker that holds them alive.
class ControlColourPicker::Relay : public Ref {
 public:
  ControlColourPicker* picker = nullptr;  // null once the picker is gone
  // A part that outlives the picker may still send its event; with the pointer cleared nothing
  // happens.
  void hue(Ref* sender, int event) {
    if (picker) picker->hueSliderValueChanged(sender, event);
  }
  void colour(Ref* sender, int event) {
    if (picker) picker->colourSliderValueChanged(sender, event);
  }
};

ControlColourPicker* ControlColourPicker::create() {
  auto* picker = new (std::nothrow) ControlColourPicker();
  return autoreleaseIf(picker, picker && picker->init());
}

// The picker's colour is the colour picked, not a tint of its parts.
ControlColourPicker::ControlColourPicker() {
  auto* relay = new Relay();
  _relay = relay;
  // _relay has taken its own reference, so the one that came with `new` is given back here.
  relay->release();
  _cascadeColorEnabled = false;
  _relay->picker = this;
  _hsv.h = 0;
  _hsv.s = 0;
  _hsv.v = 1;
}

ControlColourPicker::~ControlColourPicker() {
  // Cleared before the parts are let go, so that nothing they send can reach a picker being
  // destroyed. The null calls below take the relay off the parts' lists.
  _relay->picker = nullptr;
  setHuePicker(nullptr);
  setcolourPicker(nullptr);
}

bool ControlColourPicker::init() {
  if (!Control::init()) return false;
  const float side = ControlHuePicker::kOuterRadius * 2;
  setContentSize(Size(side, side));
  Sprite* background = spriteFromPixels(static_cast<int>(side), static_cast<int>(side), [](int, int) {
    return Color4B(48, 48, 48, 255);
  });
  setBackground(background);
  if (background) {
    // Below zero, so that the plain background lies under the ring and the square.
    adoptPart(this, background, -1);
    background->setPosition(side / 2, side / 2);
  }
  // Centres the square in the ring: half of what the side has left over on each side.
  const float inset = (side - ControlSaturationBrightnessPicker::kSide) / 2;
  // Creation with this picker as target makes the part its child; the setter then holds it and
  // registers the relay.
  setHuePicker(ControlHuePicker::create(this, Vec2::ZERO));
  setcolourPicker(ControlSaturationBrightnessPicker::create(this, Vec2(inset, inset)));
  applyHsv(false);
  return true;
}

void ControlColourPicker::setBackground(Sprite* sprite) { holdPart(_background, sprite); }

// The relay leaves the old part while that part is still held, and joins the new one after the
// swap. Null just detaches. The part already in place is skipped, so it is not registered anew.
void ControlColourPicker::setHuePicker(ControlHuePicker* picker) {
  const int changed = static_cast<int>(EventType::VALUE_CHANGED);
  if (picker == _huePicker) return;
  if (_huePicker)
    _huePicker->removeTargetWithActionForControlEvents(_relay, cccontrol_selector(ControlColourPicker::Relay::hue), changed);
  holdPart(_huePicker, picker);
  if (_huePicker)
    _huePicker->addTargetWithActionForControlEvents(_relay, cccontrol_selector(ControlColourPicker::Relay::hue), changed);
}

// Swaps in the same order as setHuePicker, with the relay's other method as the action.
void ControlColourPicker::setcolourPicker(ControlSaturationBrightnessPicker* picker) {
  const int changed = static_cast<int>(EventType::VALUE_CHANGED);
  if (picker == _colourPicker) return;
  if (_colourPicker)
    _colourPicker->removeTargetWithActionForControlEvents(_relay, cccontrol_selector(ControlColourPicker::Relay::colour),
                                                          changed);
  holdPart(_colourPicker, picker);
  if (_colourPicker)
    _colourPicker->addTargetWithActionForControlEvents(_relay, cccontrol_selector(ControlColourPicker::Relay::colour),
                                                       changed);
}

void ControlColourPicker::applyHsv(bool send) {
  RefHold h(this);
  // Calls the base on purpose: this class's setColor would work _hsv out again from the rounded
  // colour. At saturation 0 a hue of 200 gives a grey, which reads back as hue 0, and the chosen
  // hue would be lost.
  Control::setColor(colorFromHsv(_hsv));
  if (send) sendActionsForControlEvents(static_cast<int>(EventType::VALUE_CHANGED));
}

// The given colour is passed on unchanged, without a round trip through _hsv. A grey or black
// moves the hue slider to 0, as it has no hue of its own.
void ControlColourPicker::setColor(const Color3B& color) {
  _hsv = hsvFromColor(color);
  Control::setColor(color);
  if (_huePicker) _huePicker->setHue(_hsv.h);
  if (_colourPicker) {
    _colourPicker->updateWithHSV(_hsv);
    _colourPicker->updateDraggerWithHSV(_hsv);
  }
}

void ControlColourPicker::setEnabled(bool enabled) {
  Control::setEnabled(enabled);
  if (_huePicker) _huePicker->setEnabled(enabled);
  if (_colourPicker) _colourPicker->setEnabled(enabled);
}

void ControlColourPicker::hueSliderValueChanged(Ref* sender, int) {
  auto* hue = dynamic_cast<ControlHuePicker*>(sender);
  if (!hue) return;
  // Saturation and brightness are kept. At saturation 0 the resulting colour is the same for each
  // hue, yet the event is still sent.
  _hsv.h = hue->getHue();
  if (_colourPicker) _colourPicker->updateWithHSV(_hsv);
  applyHsv(true);
}

void ControlColourPicker::colourSliderValueChanged(Ref* sender, int) {
  auto* sb = dynamic_cast<ControlSaturationBrightnessPicker*>(sender);
  if (!sb) return;
  // The hue stays, so the square needs no new tint.
  _hsv.s = sb->getSaturation();
  _hsv.v = sb->getBrightness();
  applyHsv(true);
}

}  // namespace extension
NS_CC_END
