#pragma once
// The engine side of the user's input: turns what a window (or a test)
// reports into touch, mouse, keyboard, acceleration and focus events and
// dispatches them through the director's event dispatcher.
//
// Positions are given in the view's coordinates (pixels of the frame,
// origin top left). Touches keep their points in design units, origin top
// left; mouse events carry GL coordinates (origin bottom left).
#include <cstdint>
#include <string>

#include "base/CCEvent.h"

struct GLFWwindow;

NS_CC_BEGIN

class InputDispatch {
 public:
  // Touches by the platform's ids. A begin for an id already down, and the
  // other phases for ids that are not down, are ignored; at most
  // EventTouch::MAX_TOUCHES touches are down at once.
  static void handleTouchesBegin(int num, const intptr_t ids[], const float xs[], const float ys[]);
  static void handleTouchesMove(int num, const intptr_t ids[], const float xs[], const float ys[]);
  static void handleTouchesEnd(int num, const intptr_t ids[], const float xs[], const float ys[]);
  static void handleTouchesCancel(int num, const intptr_t ids[], const float xs[], const float ys[]);
  // Ends every touch that is down with a cancellation.
  static void cancelAllTouches();
  static int touchesDown();

  // Mouse: a button going down or up, a move, a wheel turn, at a view point.
  static void handleMouseButton(bool pressed, int button, float viewX, float viewY);
  static void handleMouseMove(int button, float viewX, float viewY);
  static void handleMouseScroll(float scrollX, float scrollY, float viewX, float viewY);

  static void handleKey(EventKeyboard::KeyCode keyCode, bool pressed);
  // Typed text for the input-method delegate that is attached (if any): one
  // character by its Unicode code point, UTF-8 text, or a delete backward.
  static void handleCharacter(unsigned int codePoint);
  static void handleText(const std::string& utf8);
  static void handleDeleteBackward();
  static void handleAcceleration(const Acceleration& acceleration);
  static void handleFocusChange(ui::Widget* losing, ui::Widget* gaining);

  // The point of the view in GL coordinates (design units, origin bottom left).
  static Vec2 viewToGL(float viewX, float viewY);
};

// The engine's key for a GLFW key (KEY_NONE for keys it does not know).
EventKeyboard::KeyCode keyCodeOfGlfwKey(int glfwKey);

// Connects a GLFW window's input (mouse buttons and movement, wheel, keys) to
// the engine: the left button also acts as touch 0, as on a touch screen.
void installWindowInput(::GLFWwindow* window);

NS_CC_END
