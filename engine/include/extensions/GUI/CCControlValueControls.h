#pragma once
// The value controls (slider, stepper, switch, potentiometer) and the colour
// pickers. The stepper, switch, potentiometer and pickers are only shells
// for now: controls made with their default constructors.
#include <string>

#include "extensions/GUI/CCControl.h"

NS_CC_BEGIN
class Sprite;
class Label;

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
  Sprite* _backgroundSprite = nullptr;     // held
  Sprite* _progressSprite = nullptr;       // held
  Sprite* _thumbSprite = nullptr;          // held
  Sprite* _selectedThumbSprite = nullptr;  // held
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
  Sprite* _minusSprite = nullptr;  // held
  Sprite* _plusSprite = nullptr;   // held
  Label* _minusLabel = nullptr;    // held
  Label* _plusLabel = nullptr;     // held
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
  Sprite* _maskSprite = nullptr;  // held
  Sprite* _onSprite = nullptr;    // held
  Sprite* _offSprite = nullptr;   // held
  Sprite* _thumbSprite = nullptr; // held
  Label* _onLabel = nullptr;      // held
  Label* _offLabel = nullptr;     // held
};

class ControlPotentiometer : public Control {
 public:
  ControlPotentiometer() = default;
};

class ControlHuePicker : public Control {
 public:
  ControlHuePicker() = default;
};

class ControlSaturationBrightnessPicker : public Control {
 public:
  ControlSaturationBrightnessPicker() = default;
};

class ControlColourPicker : public Control {
 public:
  ControlColourPicker() = default;
};

}  // namespace extension
NS_CC_END
