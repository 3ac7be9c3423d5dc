// Typing in the real window: GLFW's character callback and the editing
// keys reach the attached input-method delegate. Needs a display
// (tests/program/window.sh runs the GLViewWindow tests under Xvfb).
#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "2d/CCLabel.h"
#include "platform/CCGLView.h"

using namespace cocos2d;

TEST(GLViewWindow, TypedCharactersAndEditingKeysReachTheAttachedField) {
  if (!getenv("DISPLAY")) {
    if (getenv("JSB_REQUIRE_DISPLAY")) FAIL() << "no display";
    GTEST_SKIP() << "no display";
  }
  GLViewImpl* view = GLViewImpl::createWithRect("typing test", Rect(0, 0, 160, 120), 1.0f, false);
  ASSERT_NE(view, nullptr);
  view->retain();
  GLFWwindow* window = view->getWindow();
  // The window's own callbacks, as GLFW calls them.
  GLFWcharfun onCharacter = glfwSetCharCallback(window, nullptr);
  glfwSetCharCallback(window, onCharacter);
  GLFWkeyfun onKey = glfwSetKeyCallback(window, nullptr);
  glfwSetKeyCallback(window, onKey);
  ASSERT_NE(onCharacter, nullptr);
  ASSERT_NE(onKey, nullptr);

  TextFieldTTF* field = TextFieldTTF::textFieldWithPlaceHolder("", "Arial", 12);
  field->retain();
  onCharacter(window, 'x');  // nothing attached yet
  ASSERT_TRUE(field->attachWithIME());
  for (unsigned int c : {0x68u, 0xe9u, 0x1f600u, 0x08u, 0xd800u}) onCharacter(window, c);
  EXPECT_EQ(field->getString(), "h\xc3\xa9\xf0\x9f\x98\x80");
  onKey(window, GLFW_KEY_BACKSPACE, 0, GLFW_PRESS, 0);
  onKey(window, GLFW_KEY_BACKSPACE, 0, GLFW_REPEAT, 0);
  onKey(window, GLFW_KEY_BACKSPACE, 0, GLFW_RELEASE, 0);
  EXPECT_EQ(field->getString(), "h");
  onKey(window, GLFW_KEY_ENTER, 0, GLFW_PRESS, 0);
  EXPECT_FALSE(field->isAttachedWithIME());
  onCharacter(window, 'y');
  EXPECT_EQ(field->getString(), "h");

  field->release();
  view->end();
  view->release();
}
