#pragma once
// The device's services: display density, accelerometer, keeping the screen
// on and vibration. A desktop has neither accelerometer nor vibrator; the
// settings are kept so that they can be read back.
#include "platform/CCPlatformMacros.h"

NS_CC_BEGIN

class Device {
 public:
  // Dots per inch of the primary display (96 when it cannot be measured).
  static int getDPI();
  static void setAccelerometerEnabled(bool isEnabled);
  static void setAccelerometerInterval(float interval);
  static void setKeepScreenOn(bool keepScreenOn);
  // Vibrates for `duration` seconds; negative and NaN durations do nothing.
  static void vibrate(float duration);

  static bool isAccelerometerEnabled();
  static float getAccelerometerInterval();
  static bool isKeepScreenOn();
  // Total seconds of vibration asked for since start.
  static double getVibrationTime();

  virtual ~Device() = default;

 private:
  Device() = default;
};

NS_CC_END
