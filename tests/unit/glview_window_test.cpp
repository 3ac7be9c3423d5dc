// The real window follows the view: frame size and zoom resize it, and the
// viewport and scissor reach GL. Needs a display: tests/program/window.sh
// runs it under Xvfb (and sets JSB_REQUIRE_DISPLAY); elsewhere it is skipped.
#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/CCGLView.h"

using namespace cocos2d;

TEST(GLViewWindow, WindowFollowsFrameSizeZoomViewportAndScissor) {
  if (!getenv("DISPLAY")) {
    if (getenv("JSB_REQUIRE_DISPLAY")) FAIL() << "no display";
    GTEST_SKIP() << "no display";
  }
  GLViewImpl* view = GLViewImpl::createWithRect("window test", Rect(0, 0, 320, 240), 1.0f, false);
  ASSERT_NE(view, nullptr);
  view->retain();
  int w = 0, h = 0;
  glfwGetWindowSize(view->getWindow(), &w, &h);
  EXPECT_EQ(w, 320);
  EXPECT_EQ(h, 240);

  view->setFrameSize(400, 300);
  glfwGetWindowSize(view->getWindow(), &w, &h);
  EXPECT_EQ(w, 400);
  EXPECT_EQ(h, 300);
  view->setFrameZoomFactor(2.0f);
  glfwGetWindowSize(view->getWindow(), &w, &h);
  EXPECT_EQ(w, 800);
  EXPECT_EQ(h, 600);
  view->setFrameZoomFactor(1.0f);

  // Design 200 x 300 shown whole in the 400 x 300 frame: scale 1, centred.
  view->setDesignResolutionSize(200, 300, static_cast<int>(ResolutionPolicy::SHOW_ALL));
  view->setViewPortInPoints(0, 0, 200, 300);
  GLint box[4] = {0, 0, 0, 0};
  glGetIntegerv(GL_VIEWPORT, box);
  EXPECT_EQ(box[0], 100);
  EXPECT_EQ(box[1], 0);
  EXPECT_EQ(box[2], 200);
  EXPECT_EQ(box[3], 300);

  EXPECT_FALSE(view->isScissorEnabled());
  glEnable(GL_SCISSOR_TEST);
  view->setScissorInPoints(10, 20, 30, 40);
  EXPECT_TRUE(view->isScissorEnabled());
  glGetIntegerv(GL_SCISSOR_BOX, box);
  EXPECT_EQ(box[0], 110);
  EXPECT_EQ(box[1], 20);
  EXPECT_EQ(box[2], 30);
  EXPECT_EQ(box[3], 40);
  glDisable(GL_SCISSOR_TEST);

  view->end();
  view->release();
}
