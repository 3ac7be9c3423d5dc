/*
 * Answers device queries on the desktop: the screen density is worked out from GLFW's primary
 * monitor, while the other settings are only stored and read back.
 */
#include "platform/CCDevice.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <cmath>

NS_CC_BEGIN

namespace {
bool s_accelerometerEnabled = false;
float s_accelerometerInterval = 1.0f / 60.0f;
bool s_keepScreenOn = false;
double s_vibrationTime = 0.0;
}  // namespace

int Device::getDPI() {
  // 0 means not yet worked out; the first answer is kept for later calls.
  static int dpi = 0;
  if (dpi != 0) return dpi;
  dpi = 96;
  // Only ask GLFW when a window has initialised it.
  if (glfwGetCurrentContext() != nullptr) {
    GLFWmonitor* monitor = glfwGetPrimaryMonitor();
    const GLFWvidmode* mode = monitor ? glfwGetVideoMode(monitor) : nullptr;
    int widthMM = 0, heightMM = 0;
    if (monitor) glfwGetMonitorPhysicalSize(monitor, &widthMM, &heightMM);
    // Pixels per inch from the width, 25.4 mm to the inch: 1920 pixels over 527 mm give 92.5,
    // rounded to 93.
    if (mode && widthMM > 0) dpi = static_cast<int>(std::lround(mode->width * 25.4 / widthMM));
  }
  return dpi;
}

void Device::setAccelerometerEnabled(bool isEnabled) { s_accelerometerEnabled = isEnabled; }
void Device::setAccelerometerInterval(float interval) { s_accelerometerInterval = interval; }
void Device::setKeepScreenOn(bool keepScreenOn) { s_keepScreenOn = keepScreenOn; }

void Device::vibrate(float duration) {
  // Durations add up, so 0.5 and 0.25 give 0.75; zero and negative ones are ignored.
  if (duration > 0.0f) s_vibrationTime += duration;
}

bool Device::isAccelerometerEnabled() { return s_accelerometerEnabled; }
float Device::getAccelerometerInterval() { return s_accelerometerInterval; }
bool Device::isKeepScreenOn() { return s_keepScreenOn; }
double Device::getVibrationTime() { return s_vibrationTime; }

NS_CC_END
