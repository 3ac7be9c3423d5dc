// A GLFW window's input into the engine's events.
#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include "base/CCDirector.h"
#include "platform/CCGLView.h"
#include "platform/CCInputDispatch.h"

NS_CC_BEGIN

namespace {

using KeyCode = EventKeyboard::KeyCode;

// The cursor in view coordinates, and whether the left button is down
// (it then drives touch 0).
float g_mouseX = 0.0f;
// GLFW's button and wheel callbacks carry no position, so onCursorPos() keeps the last one here
// for them.
float g_mouseY = 0.0f;
bool g_captured = false;

// The zoom separates window and frame: at 0.5 a cursor at 240 in the window stands for 480 in the
// frame. Without a view, or with a zoom of 0 or less, 1 is used so that the callers can divide by
// it.
float zoomOf(GLFWwindow*) {
  GLView* view = Director::getInstance()->getOpenGLView();
  float zoom = view ? view->getFrameZoomFactor() : 1.0f;
  return zoom > 0.0f ? zoom : 1.0f;
}

}  // namespace

// A key without a counterpart gives KEY_NONE, and onKey() still reports it.
KeyCode keyCodeOfGlfwKey(int key) {
  // The runs are mapped by offset, so KeyCode must keep letters, digits and function keys
  // consecutive: GLFW_KEY_C is 2 past GLFW_KEY_A and gives KEY_A plus 2.
  if (key >= GLFW_KEY_A && key <= GLFW_KEY_Z) return static_cast<KeyCode>(static_cast<int>(KeyCode::KEY_A) + key - GLFW_KEY_A);
  if (key >= GLFW_KEY_0 && key <= GLFW_KEY_9) return static_cast<KeyCode>(static_cast<int>(KeyCode::KEY_0) + key - GLFW_KEY_0);
  if (key >= GLFW_KEY_KP_0 && key <= GLFW_KEY_KP_9)
    return static_cast<KeyCode>(static_cast<int>(KeyCode::KEY_0) + key - GLFW_KEY_KP_0);
  if (key >= GLFW_KEY_F1 && key <= GLFW_KEY_F12)
    return static_cast<KeyCode>(static_cast<int>(KeyCode::KEY_F1) + key - GLFW_KEY_F1);
  switch (key) {
    case GLFW_KEY_SPACE: return KeyCode::KEY_SPACE;
    case GLFW_KEY_APOSTROPHE: return KeyCode::KEY_APOSTROPHE;
    case GLFW_KEY_COMMA: return KeyCode::KEY_COMMA;
    case GLFW_KEY_MINUS: return KeyCode::KEY_MINUS;
    case GLFW_KEY_PERIOD: return KeyCode::KEY_PERIOD;
    case GLFW_KEY_SLASH: return KeyCode::KEY_SLASH;
    case GLFW_KEY_SEMICOLON: return KeyCode::KEY_SEMICOLON;
    case GLFW_KEY_EQUAL: return KeyCode::KEY_EQUAL;
    case GLFW_KEY_LEFT_BRACKET: return KeyCode::KEY_LEFT_BRACKET;
    case GLFW_KEY_BACKSLASH: return KeyCode::KEY_BACK_SLASH;
    case GLFW_KEY_RIGHT_BRACKET: return KeyCode::KEY_RIGHT_BRACKET;
    case GLFW_KEY_GRAVE_ACCENT: return KeyCode::KEY_GRAVE;
    case GLFW_KEY_ESCAPE: return KeyCode::KEY_ESCAPE;
    case GLFW_KEY_ENTER: return KeyCode::KEY_ENTER;
    case GLFW_KEY_TAB: return KeyCode::KEY_TAB;
    case GLFW_KEY_BACKSPACE: return KeyCode::KEY_BACKSPACE;
    case GLFW_KEY_INSERT: return KeyCode::KEY_INSERT;
    case GLFW_KEY_DELETE: return KeyCode::KEY_DELETE;
    case GLFW_KEY_RIGHT: return KeyCode::KEY_RIGHT_ARROW;
    case GLFW_KEY_LEFT: return KeyCode::KEY_LEFT_ARROW;
    case GLFW_KEY_DOWN: return KeyCode::KEY_DOWN_ARROW;
    case GLFW_KEY_UP: return KeyCode::KEY_UP_ARROW;
    case GLFW_KEY_PAGE_UP: return KeyCode::KEY_PG_UP;
    case GLFW_KEY_PAGE_DOWN: return KeyCode::KEY_PG_DOWN;
    case GLFW_KEY_HOME: return KeyCode::KEY_HOME;
    case GLFW_KEY_END: return KeyCode::KEY_END;
    case GLFW_KEY_CAPS_LOCK: return KeyCode::KEY_CAPS_LOCK;
    case GLFW_KEY_SCROLL_LOCK: return KeyCode::KEY_SCROLL_LOCK;
    case GLFW_KEY_NUM_LOCK: return KeyCode::KEY_NUM_LOCK;
    case GLFW_KEY_PRINT_SCREEN: return KeyCode::KEY_PRINT;
    case GLFW_KEY_PAUSE: return KeyCode::KEY_PAUSE;
    // The keypad's point, equals sign and digits share the main keys' codes, so a listener cannot
    // tell them apart; its other operators and Enter have their own.
    case GLFW_KEY_KP_DECIMAL: return KeyCode::KEY_PERIOD;
    case GLFW_KEY_KP_DIVIDE: return KeyCode::KEY_KP_DIVIDE;
    case GLFW_KEY_KP_MULTIPLY: return KeyCode::KEY_KP_MULTIPLY;
    case GLFW_KEY_KP_SUBTRACT: return KeyCode::KEY_KP_MINUS;
    case GLFW_KEY_KP_ADD: return KeyCode::KEY_KP_PLUS;
    case GLFW_KEY_KP_ENTER: return KeyCode::KEY_KP_ENTER;
    case GLFW_KEY_KP_EQUAL: return KeyCode::KEY_EQUAL;
    case GLFW_KEY_LEFT_SHIFT: return KeyCode::KEY_LEFT_SHIFT;
    case GLFW_KEY_RIGHT_SHIFT: return KeyCode::KEY_RIGHT_SHIFT;
    case GLFW_KEY_LEFT_CONTROL: return KeyCode::KEY_LEFT_CTRL;
    case GLFW_KEY_RIGHT_CONTROL: return KeyCode::KEY_RIGHT_CTRL;
    case GLFW_KEY_LEFT_ALT: return KeyCode::KEY_LEFT_ALT;
    case GLFW_KEY_RIGHT_ALT: return KeyCode::KEY_RIGHT_ALT;
    case GLFW_KEY_LEFT_SUPER:
    case GLFW_KEY_RIGHT_SUPER: return KeyCode::KEY_HYPER;
    case GLFW_KEY_MENU: return KeyCode::KEY_MENU;
    default: return KeyCode::KEY_NONE;
  }
}

namespace {

// The first held button counts, in the order left, right, middle: with left and right both down a
// move is reported as left.
int buttonDown(GLFWwindow* window) {
  for (int button : {GLFW_MOUSE_BUTTON_LEFT, GLFW_MOUSE_BUTTON_RIGHT, GLFW_MOUSE_BUTTON_MIDDLE})
    if (glfwGetMouseButton(window, button) == GLFW_PRESS) return button;
  return static_cast<int>(EventMouse::MouseButton::BUTTON_UNSET);
}

// The position is stored whether or not a button is down, so that a later press starts where the
// cursor is. While the left button is held, the move goes out as a touch first and then as a mouse
// move.
void onCursorPos(GLFWwindow* window, double x, double y) {
  float zoom = zoomOf(window);
  g_mouseX = static_cast<float>(x) / zoom;
  g_mouseY = static_cast<float>(y) / zoom;
  if (g_captured) {
    intptr_t id = 0;
    InputDispatch::handleTouchesMove(1, &id, &g_mouseX, &g_mouseY);
  }
  InputDispatch::handleMouseMove(buttonDown(window), g_mouseX, g_mouseY);
}

// The left button acts twice, as touch 0 and as a mouse button, the touch first; other buttons are
// mouse buttons only.
void onMouseButton(GLFWwindow* window, int button, int action, int mods) {
  intptr_t id = 0;
  if (button == GLFW_MOUSE_BUTTON_LEFT) {
    if (action == GLFW_PRESS) {
      g_captured = true;
      InputDispatch::handleTouchesBegin(1, &id, &g_mouseX, &g_mouseY);
    } else if (action == GLFW_RELEASE && g_captured) {
      // Reached only if a press was seen, so no touch ends without having begun; lowering the flag
      // also stops the touch moves of onCursorPos().
      g_captured = false;
      InputDispatch::handleTouchesEnd(1, &id, &g_mouseX, &g_mouseY);
    }
  }
  if (action == GLFW_PRESS || action == GLFW_RELEASE)
    InputDispatch::handleMouseButton(action == GLFW_PRESS, button, g_mouseX, g_mouseY);
}

void onScroll(GLFWwindow* window, double x, double y) {
  // GLFW counts scrolling up as positive; the vertical sign is turned, so a step up of 1 is handed
  // on as -1.
  InputDispatch::handleMouseScroll(static_cast<float>(x), -static_cast<float>(y), g_mouseX, g_mouseY);
}

void onKey(GLFWwindow* window, int key, int scancode, int action, int mods) {
  // Editing keys reach the attached text input, repeats included.
  if (action == GLFW_PRESS || action == GLFW_REPEAT) {
    // GLFW's character callback does not deliver these control keys, so their text effect is sent
    // from here, ahead of the key event below.
    if (key == GLFW_KEY_BACKSPACE) InputDispatch::handleDeleteBackward();
    else if (key == GLFW_KEY_ENTER || key == GLFW_KEY_KP_ENTER) InputDispatch::handleText("\n");
  }
  // Repeats stop here: a key held down gives a single key-down and, on release, a single key-up.
  if (action == GLFW_REPEAT) return;
  InputDispatch::handleKey(keyCodeOfGlfwKey(key), action == GLFW_PRESS);
}

// Code points arrive with layout and Shift applied, apart from onKey(): the A key gives KEY_A
// there and a or A here.
void onCharacter(GLFWwindow* window, unsigned int codePoint) { InputDispatch::handleCharacter(codePoint); }

}  // namespace

void installWindowInput(GLFWwindow* window) {
  if (!window) return;
  // A button held when an earlier window went away sends no release to this one; without this
  // line, moves would go out for a touch that never began here.
  g_captured = false;
  glfwSetCursorPosCallback(window, onCursorPos);
  glfwSetMouseButtonCallback(window, onMouseButton);
  glfwSetScrollCallback(window, onScroll);
  glfwSetKeyCallback(window, onKey);
  glfwSetCharCallback(window, onCharacter);
}

NS_CC_END
