#pragma once
// The value controls (slider, stepper, switch, potentiometer) and the colour
// pickers. The stepper, switch, potentiometer and pickers are only shells
// for now: controls made with their default constructors.
#include <string>

#include "extensions/GUI/CCControl.h"

NS_CC_BEGIN
class Sprite;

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

class ControlStepper : public Control {
 public:
  ControlStepper() = default;
};

class ControlSwitch : public Control {
 public:
  ControlSwitch() = default;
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
