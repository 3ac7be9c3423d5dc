#pragma once
// The value controls (slider, stepper, switch, potentiometer) and the colour
// pickers.
#include <string>

#include "base/CCHeld.h"
#include "extensions/GUI/CCControl.h"

NS_CC_BEGIN
class Sprite;
class Label;
class ProgressTimer;

namespace extension {

// A slider: a thumb moved along a background by touches, the progress
// sprite drawn from the left edge up to the thumb. The value runs from the
// minimum (left edge) to the maximum (right edge); touches keep it within
// the allowed range too. A change sends VALUE_CHANGED.
class ControlSlider : public Control {
 public:
  static ControlSlider* create(Sprite* background, Sprite* progress, Sprite* thumb);
  static ControlSlider* create(Sprite* background, Sprite* progress, Sprite* thumb, Sprite* selectedThumb);
  static ControlSlider* create(const char* background, const char* progress, const char* thumb);
  static ControlSlider* create(const char* background, const char* progress, const char* thumb,
                               const char* selectedThumb);
  ControlSlider() = default;
  ~ControlSlider() override;

  // Null sprites give an empty slider (no value from touches).
  virtual bool initWithSprites(Sprite* background, Sprite* progress, Sprite* thumb);
  virtual bool initWithSprites(Sprite* background, Sprite* progress, Sprite* thumb, Sprite* selectedThumb);

  void setValue(float value);
  float getValue() const { return _value; }
  // A minimum at or above the maximum moves the maximum to minimum + 1 (and
  // the other way round); both also reset the allowed limit on their side.
  void setMinimumValue(float value);
  float getMinimumValue() const { return _minimumValue; }
  void setMaximumValue(float value);
  float getMaximumValue() const { return _maximumValue; }
  void setMinimumAllowedValue(float value) { _minimumAllowedValue = value; }
  float getMinimumAllowedValue() const { return _minimumAllowedValue; }
  void setMaximumAllowedValue(float value) { _maximumAllowedValue = value; }
  float getMaximumAllowedValue() const { return _maximumAllowedValue; }

  Sprite* getBackgroundSprite() const { return _backgroundSprite; }
  void setBackgroundSprite(Sprite* sprite);
  Sprite* getProgressSprite() const { return _progressSprite; }
  void setProgressSprite(Sprite* sprite);
  Sprite* getThumbSprite() const { return _thumbSprite; }
  void setThumbSprite(Sprite* sprite);
  Sprite* getSelectedThumbSprite() const { return _selectedThumbSprite; }
  void setSelectedThumbSprite(Sprite* sprite);

  // A touch's x in the slider's space, within the background ({0, 0} for null).
  Vec2 locationFromTouch(Touch* touch);
  bool isTouchInside(Touch* touch) override;
  void setEnabled(bool enabled) override;
  void needsLayout() override;

  bool onTouchBegan(Touch* touch, Event* event) override;
  void onTouchMoved(Touch* touch, Event* event) override;
  void onTouchEnded(Touch* touch, Event* event) override;
  void onTouchCancelled(Touch* touch, Event* event) override;

 protected:
  float valueForLocation(const Vec2& location) const;
  void sliderEnded();

  float _value = 0.0f;
  float _minimumValue = 0.0f;
  float _maximumValue = 1.0f;
  float _minimumAllowedValue = 0.0f;
  float _maximumAllowedValue = 1.0f;
  Held<Sprite> _backgroundSprite{this, "backgroundSprite"};
  Held<Sprite> _progressSprite{this, "progressSprite"};
  Held<Sprite> _thumbSprite{this, "thumbSprite"};
  Held<Sprite> _selectedThumbSprite{this, "selectedThumbSprite"};
  Rect _progressRect;                      // the progress sprite's whole rectangle
};

// A stepper: a minus and a plus half side by side, labelled "-" and "+". A
// tap on a half steps the value down or up within [min, max] (wrapping to
// the other end when it wraps); a touch held down repeats the step. A change
// sends VALUE_CHANGED.
class ControlStepper : public Control {
 public:
  enum class Part { MINUS, PLUS, NONE };
  static ControlStepper* create(Sprite* minusSprite, Sprite* plusSprite);
  ControlStepper() = default;
  ~ControlStepper() override;

  // Null sprites give halves of no size (no value from touches).
  virtual bool initWithMinusSpriteAndPlusSprite(Sprite* minusSprite, Sprite* plusSprite);

  void setValue(double value) { setValueWithSendingEvent(value, true); }
  double getValue() const { return _value; }
  // A value past an end stops there, or wraps to the other end.
  void setValueWithSendingEvent(double value, bool send);
  // A minimum not below the maximum (or the other way round) is refused.
  void setMinimumValue(double value);
  void setMaximumValue(double value);
  // A step that is not above 0 is refused.
  void setStepValue(double value);
  void setWraps(bool wraps);
  bool isContinuous() const { return _continuous; }
  void startAutorepeat();
  void stopAutorepeat();
  // Which half a location (in the stepper's space) is on, shown pressed.
  void updateLayoutUsingTouchLocation(Vec2 location);

  Sprite* getMinusSprite() const { return _minusSprite; }
  void setMinusSprite(Sprite* sprite);
  Sprite* getPlusSprite() const { return _plusSprite; }
  void setPlusSprite(Sprite* sprite);
  Label* getMinusLabel() const { return _minusLabel; }
  void setMinusLabel(Label* label);
  Label* getPlusLabel() const { return _plusLabel; }
  void setPlusLabel(Label* label);

  bool onTouchBegan(Touch* touch, Event* event) override;
  void onTouchMoved(Touch* touch, Event* event) override;
  void onTouchEnded(Touch* touch, Event* event) override;
  void onTouchCancelled(Touch* touch, Event* event) override;

 protected:
  void step(Part part, bool send);
  float minusWidth() const;

  double _value = 0.0;
  double _minimumValue = 0.0;
  double _maximumValue = 100.0;
  double _stepValue = 1.0;
  bool _wraps = false;
  bool _continuous = true;
  bool _autorepeat = true;
  bool _repeating = false;
  Part _touchedPart = Part::NONE;
  Held<Sprite> _minusSprite{this, "minusSprite"};
  Held<Sprite> _plusSprite{this, "plusSprite"};
  Held<Label> _minusLabel{this, "minusLabel"};
  Held<Label> _plusLabel{this, "plusLabel"};
};

// An on/off switch: a thumb at the right end when on, at the left when
// off, the on sprite left of it and the off sprite right of it, all drawn
// inside the mask's rectangle. A tap toggles it; a drag moves the thumb and
// the release sets the side it is on. A change sends VALUE_CHANGED.
class ControlSwitch : public Control {
 public:
  static ControlSwitch* create(Sprite* mask, Sprite* on, Sprite* off, Sprite* thumb);
  static ControlSwitch* create(Sprite* mask, Sprite* on, Sprite* off, Sprite* thumb, Label* onLabel, Label* offLabel);
  ControlSwitch() = default;
  ~ControlSwitch() override;

  // Null sprites give a switch of no size.
  bool initWithMaskSprite(Sprite* mask, Sprite* on, Sprite* off, Sprite* thumb);
  bool initWithMaskSprite(Sprite* mask, Sprite* on, Sprite* off, Sprite* thumb, Label* onLabel, Label* offLabel);

  void setOn(bool on) { setOn(on, false); }
  void setOn(bool on, bool animated);
  bool isOn() const { return _on; }
  bool hasMoved() const { return _moved; }
  // A touch's location in the switch's space ({0, 0} for null).
  Vec2 locationFromTouch(Touch* touch);
  // The thumb's centre along the switch.
  float getSliderX() const { return _sliderX; }
  void setEnabled(bool enabled) override;
  void needsLayout() override;

  bool onTouchBegan(Touch* touch, Event* event) override;
  void onTouchMoved(Touch* touch, Event* event) override;
  void onTouchEnded(Touch* touch, Event* event) override;
  void onTouchCancelled(Touch* touch, Event* event) override;

  void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
  using Node::visit;

 protected:
  float minX() const;
  float maxX() const;
  void finishTouch(bool moved);

  bool _on = true;
  bool _moved = false;
  float _sliderX = 0.0f;
  float _initialTouchX = 0.0f;
  Held<Sprite> _maskSprite{this, "maskSprite"};
  Held<Sprite> _onSprite{this, "onSprite"};
  Held<Sprite> _offSprite{this, "offSprite"};
  Held<Sprite> _thumbSprite{this, "thumbSprite"};
  Held<Label> _onLabel{this, "onLabel"};
  Held<Label> _offLabel{this, "offLabel"};
};

// A potentiometer: a dial turned by a touch dragged around its centre,
// clockwise up, a full turn the whole range. Its radial progress timer shows
// the value's share of the range (0 ... 100 %), the thumb turns with it. A
// change sends VALUE_CHANGED.
class ControlPotentiometer : public Control {
 public:
  static ControlPotentiometer* create(const char* backgroundFile, const char* progressFile, const char* thumbFile);
  ControlPotentiometer() = default;
  ~ControlPotentiometer() override;

  // Null parts give a potentiometer without them (no size without a track).
  bool initWithTrackSprite_ProgressTimer_ThumbSprite(Sprite* track, ProgressTimer* progress, Sprite* thumb);

  void setValue(float value);
  float getValue() const { return _value; }
  // A minimum at or above the maximum moves the maximum to minimum + 1 (and
  // the other way round).
  void setMinimumValue(float value);
  float getMinimumValue() const { return _minimumValue; }
  void setMaximumValue(float value);
  float getMaximumValue() const { return _maximumValue; }
  void setEnabled(bool enabled) override;

  Sprite* getThumbSprite() const { return _thumbSprite; }
  void setThumbSprite(Sprite* sprite);
  ProgressTimer* getProgressTimer() const { return _progressTimer; }
  void setProgressTimer(ProgressTimer* timer);
  Vec2 getPreviousLocation() const { return _previousLocation; }
  void setPreviousLocation(Vec2 location) { _previousLocation = location; }

  // Inside the dial's circle (false for null).
  bool isTouchInside(Touch* touch) override;
  bool onTouchBegan(Touch* touch, Event* event) override;
  void onTouchMoved(Touch* touch, Event* event) override;
  void onTouchEnded(Touch* touch, Event* event) override;
  void onTouchCancelled(Touch* touch, Event* event) override;

  // Locations in the potentiometer's space.
  void potentiometerBegan(Vec2 location);
  void potentiometerMoved(Vec2 location);
  void potentiometerEnded(Vec2 location);

  float distanceBetweenPointAndPoint(Vec2 point1, Vec2 point2);
  // The clockwise bearing (degrees from +y) of the line beginLineA -> endLineA
  // minus that of beginLineB -> endLineB.
  float angleInDegreesBetweenLineFromPoint_toPoint_toLineFromPoint_toPoint(Vec2 beginLineA, Vec2 endLineA,
                                                                            Vec2 beginLineB, Vec2 endLineB);

 protected:
  Vec2 centre() const;
  void layout();

  float _value = 0.0f;
  float _minimumValue = 0.0f;
  float _maximumValue = 1.0f;
  Vec2 _previousLocation;
  Held<Sprite> _trackSprite{this, "trackSprite"};
  Held<Sprite> _thumbSprite{this, "thumbSprite"};
  Held<ProgressTimer> _progressTimer{this, "progressTimer"};
};

// Hue, saturation and brightness, each of h 0 ... 360, s and v 0 ... 1.
struct HSV {
  float h = 0, s = 0, v = 0;
};
// Conversions between RGB (0 ... 255) and HSV.
HSV hsvFromColor(const Color3B& color);
Color3B colorFromHsv(const HSV& hsv);

// The hue picker: a ring of every hue (counter-clockwise from the right,
// red at 0) with a slider on it. A touch inside its circle sets the hue
// from the touch's angle around the centre and sends VALUE_CHANGED.
class ControlHuePicker : public Control {
 public:
  static ControlHuePicker* create(Node* target, Vec2 pos);
  ControlHuePicker() = default;
  ~ControlHuePicker() override;
  // Joins `target` (when not null) at `pos` (its bottom-left corner).
  virtual bool initWithTargetAndPos(Node* target, Vec2 pos);

  // Held within 0 ... 360; sends nothing.
  void setHue(float hue);
  float getHue() const { return _hue; }
  // The share of a full turn (0 ... 1): setHuePercentage(p) sets p x 360.
  void setHuePercentage(float percentage);
  float getHuePercentage() const { return _huePercentage; }
  Vec2 getStartPos() const { return _startPos; }
  Sprite* getBackground() const { return _background; }
  void setBackground(Sprite* sprite);
  Sprite* getSlider() const { return _slider; }
  void setSlider(Sprite* sprite);
  void setEnabled(bool enabled) override;

  bool isTouchInside(Touch* touch) override;
  bool onTouchBegan(Touch* touch, Event* event) override;
  void onTouchMoved(Touch* touch, Event* event) override;

  static constexpr float kOuterRadius = 60.0f;
  static constexpr float kInnerRadius = 46.0f;

 protected:
  void updateSlider();
  void hueFromLocation(Vec2 location);

  float _hue = 0.0f;
  float _huePercentage = 0.0f;
  Vec2 _startPos;
  Held<Sprite> _background{this, "background"};
  Held<Sprite> _slider{this, "slider"};
};

// The saturation and brightness picker: a square showing the current hue,
// saturation 0 -> 1 from left to right and brightness 0 -> 1 from bottom to
// top (a tinted background under a white overlay and a black shadow), with a
// slider at the chosen point. A touch in the square sets both and sends
// VALUE_CHANGED.
class ControlSaturationBrightnessPicker : public Control {
 public:
  static ControlSaturationBrightnessPicker* create(Node* target, Vec2 pos);
  ControlSaturationBrightnessPicker() = default;
  ~ControlSaturationBrightnessPicker() override;
  virtual bool initWithTargetAndPos(Node* target, Vec2 pos);

  float getSaturation() const { return _saturation; }
  float getBrightness() const { return _brightness; }
  Vec2 getStartPos() const { return _startPos; }
  Sprite* getBackground() const { return _background; }
  Sprite* getOverlay() const { return _overlay; }
  Sprite* getShadow() const { return _shadow; }
  Sprite* getSlider() const { return _slider; }

  // Shows the hue of `hsv` / moves the slider to its saturation and
  // brightness (sends nothing).
  void updateWithHSV(const HSV& hsv);
  void updateDraggerWithHSV(const HSV& hsv);
  void setEnabled(bool enabled) override;

  bool onTouchBegan(Touch* touch, Event* event) override;
  void onTouchMoved(Touch* touch, Event* event) override;

  static constexpr float kSide = 64.0f;

 protected:
  void valuesFromLocation(Vec2 location);

  float _saturation = 0.0f;
  float _brightness = 1.0f;
  Vec2 _startPos;
  Held<Sprite> _background{this, "background"};
  Held<Sprite> _overlay{this, "overlay"};
  Held<Sprite> _shadow{this, "shadow"};
  Held<Sprite> _slider{this, "slider"};
};

// The colour picker: a hue ring around a saturation and brightness square.
// When either part sends VALUE_CHANGED, the picker's handler takes the new
// hue or saturation and brightness, sets its colour (HSV to RGB) and sends
// VALUE_CHANGED itself; setColor moves both parts (sending nothing).
class ControlColourPicker : public Control {
 public:
  static ControlColourPicker* create();
  ControlColourPicker();
  ~ControlColourPicker() override;
  bool init() override;

  void setColor(const Color3B& color) override;
  void setEnabled(bool enabled) override;

  // The parts' handlers: a sender of the matching kind (else nothing changes).
  void hueSliderValueChanged(Ref* sender, int controlEvent);
  void colourSliderValueChanged(Ref* sender, int controlEvent);

  ControlHuePicker* getHuePicker() const { return _huePicker; }
  void setHuePicker(ControlHuePicker* picker);
  ControlSaturationBrightnessPicker* getcolourPicker() const { return _colourPicker; }
  void setcolourPicker(ControlSaturationBrightnessPicker* picker);
  Sprite* getBackground() const { return _background; }
  void setBackground(Sprite* sprite);

  // Its own area takes no touches: the parts do.
  bool onTouchBegan(Touch* touch, Event* event) override { return false; }

  class Relay;

 protected:
  void applyHsv(bool send);

  HSV _hsv;
  Held<Relay> _relay{this};  // calls back while this lives
  Held<ControlHuePicker> _huePicker{this, "huePicker"};
  Held<ControlSaturationBrightnessPicker> _colourPicker{this, "colourPicker"};
  Held<Sprite> _background{this, "background"};
};

}  // namespace extension
NS_CC_END
