#pragma once
// The value controls (slider, stepper, switch, potentiometer) and the colour
// pickers. For now only their shells: controls made with their default
// constructors.
#include "extensions/GUI/CCControl.h"

NS_CC_BEGIN
namespace extension {

class ControlSlider : public Control {
 public:
  ControlSlider() = default;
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
