// The real window follows the view: frame size and zoom resize it, and the
// viewport and scissor reach GL. Needs a display: tests/program/window.sh
// runs it under Xvfb (and sets JSB_REQUIRE_DISPLAY); elsewhere it is skipped.
#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "base/ccNativeMemory.h"
#include "platform/CCGLView.h"
#include "renderer/CCTexture2D.h"

using namespace cocos2d;

// Skips the test without a display (fails it where window.sh requires one).
#define NEED_DISPLAY()                                                   \
  do {                                                                   \
    if (!getenv("DISPLAY")) {                                            \
      if (getenv("JSB_REQUIRE_DISPLAY")) FAIL() << "no display";         \
      GTEST_SKIP() << "no display";                                      \
    }                                                                    \
  } while (0)

TEST(GLViewWindow, WindowFollowsFrameSizeZoomViewportAndScissor) {
  NEED_DISPLAY();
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

// Luminance and alpha pixels (label text) are kept by the GL as RGBA with the
// same texels, which a software GL samples far faster, and are handed to it
// so (grey), which it copies far faster; a reader still gets the two bytes a
// pixel it gave, and the GL's copy counts four bytes a texel. Sizes: a few
// texels, a width that is no multiple of the texels converted together, a
// texture whose grey copy is kept for the next and one whose copy is not.
TEST(GLViewWindow, LuminanceAlphaTexturesAreKeptAsGreyRgbaAndReadBackAsGiven) {
  NEED_DISPLAY();
  GLViewImpl* view = GLViewImpl::createWithRect("texture test", Rect(0, 0, 64, 64), 1.0f, false);
  ASSERT_NE(view, nullptr);
  view->retain();
  for (auto [wide, high] : {std::pair{2, 2}, {13, 7}, {300, 300}, {1024, 1025}}) {
    SCOPED_TRACE(std::to_string(wide) + " x " + std::to_string(high));
    const size_t count = static_cast<size_t>(wide) * high;
    std::vector<unsigned char> given = {10, 200, 60, 0, 255, 128, 0, 255};
    given.resize(count * 2);
    for (size_t i = 8; i < given.size(); ++i) given[i] = static_cast<unsigned char>(i * 37 + i / 251);
    const size_t counted = NativeMemory::total();
    auto* texture = new Texture2D();
    ASSERT_TRUE(texture->initWithData(given.data(), static_cast<ssize_t>(given.size()), Texture2D::PixelFormat::AI88,
                                      wide, high, Size(wide, high)));
    ASSERT_NE(texture->getName(), 0u);
    EXPECT_EQ(NativeMemory::total() - counted, count * 4);
    glBindTexture(GL_TEXTURE_2D, texture->getName());
    GLint internal = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &internal);
    EXPECT_EQ(internal, GL_RGBA);
    std::vector<unsigned char> texels(count * 4), grey(count * 4);
    for (size_t i = 0; i < count; ++i) {
      grey[i * 4] = grey[i * 4 + 1] = grey[i * 4 + 2] = given[i * 2];
      grey[i * 4 + 3] = given[i * 2 + 1];
    }
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_TRUE(texels == grey);
    EXPECT_TRUE(texture->getPixels() == given);
    const unsigned char* below = &given[static_cast<size_t>(wide) * 2];  // (0, 1); (255, 128) at 2 x 2
    EXPECT_EQ(texture->getPixelRGBA(0, 1), Color4B(below[0], below[0], below[0], below[1]));
    texture->release();
  }
  view->end();
  view->release();
}

#undef NEED_DISPLAY
