// What the engine makes in GL goes with its owner: image and label textures
// (an outline's too), render textures with their frame and depth-stencil
// buffers, and programs with their shaders, all drawn through the renderer,
// leave no live GL name of any kind once dropped. Needs a display:
// tests/program/window.sh runs it under Xvfb (and sets JSB_REQUIRE_DISPLAY);
// elsewhere it is skipped.
#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "2d/CCLabel.h"
#include "2d/CCRenderTexture.h"
#include "base/CCAutoreleasePool.h"
#include "base/CCDirector.h"
#include "platform/CCGLView.h"
#include "renderer/CCGLProgram.h"
#include "renderer/CCRenderer.h"
#include "renderer/CCTexture2D.h"

using namespace cocos2d;

namespace {

// Live names of textures, buffers, frame buffers, render buffers, programs
// and shaders. Names run up from 1 (drivers hand out the lowest free one or
// the one past the highest): the few hundred this test makes stay far below
// the bound.
std::array<int, 6> liveGLNames() {
  std::array<int, 6> live{};
  for (GLuint name = 1; name <= 16384; ++name) {
    live[0] += glIsTexture(name) == GL_TRUE;
    live[1] += glIsBuffer(name) == GL_TRUE;
    live[2] += glIsFramebuffer(name) == GL_TRUE;
    live[3] += glIsRenderbuffer(name) == GL_TRUE;
    live[4] += glIsProgram(name) == GL_TRUE;
    live[5] += glIsShader(name) == GL_TRUE;
  }
  return live;
}

const char* const kVertex = "attribute vec4 a_position;\nvoid main() { gl_Position = a_position; }\n";
const char* const kFragment = "void main() { gl_FragColor = vec4(1.0); }\n";

// One cycle: each kind made, drawn by the director's renderer and dropped.
void makeDrawAndDrop(int cycle) {
  Renderer* renderer = Director::getInstance()->getRenderer();
  std::vector<Ref*> held;
  auto hold = [&held](Ref* object) {
    ASSERT_NE(object, nullptr);
    object->retain();
    held.push_back(object);
  };

  std::vector<unsigned char> pixels(8 * 8 * 4, static_cast<unsigned char>(cycle));
  auto* image = new Texture2D();
  held.push_back(image);
  ASSERT_TRUE(image->initWithData(pixels.data(), pixels.size(), Texture2D::PixelFormat::RGBA8888, 8, 8, Size(8, 8)));
  ASSERT_TRUE(image->ensureUploaded());
  image->drawAtPoint(Vec2(10, 10));

  Label* label = Label::createWithSystemFont("cycle " + std::to_string(cycle), "DejaVu Sans", 18);
  hold(label);
  label->enableOutline(Color4B(0, 0, 255, 255), 2);
  Label* plain = Label::createWithSystemFont("plain " + std::to_string(cycle * 7), "DejaVu Sans", 14);
  hold(plain);

  RenderTexture* target = RenderTexture::create(64, 32, Texture2D::PixelFormat::RGBA8888, GL_DEPTH24_STENCIL8);
  hold(target);
  target->beginWithClear(0.1f, 0.2f, 0.3f, 1.0f);
  plain->visit(renderer, Mat4::IDENTITY, 0);
  target->end();

  GLProgram* program = GLProgram::createWithByteArrays(kVertex, kFragment);
  hold(program);
  EXPECT_NE(program->getProgram(), 0u);

  label->visit(renderer, Mat4::IDENTITY, 0);
  target->visit(renderer, Mat4::IDENTITY, 0);
  renderer->render(320, 240);
  glFinish();
  for (Ref* object : held) object->release();
  PoolManager::getInstance()->getCurrentPool()->clear();
  // The last frame's batches keep their textures until the next one.
  renderer->render(320, 240);
  glFinish();
}

}  // namespace

TEST(GLViewWindow, DroppedTexturesTargetsAndProgramsLeaveNoLiveGLNames) {
  if (!getenv("DISPLAY")) {
    if (getenv("JSB_REQUIRE_DISPLAY")) FAIL() << "no display";
    GTEST_SKIP() << "no display";
  }
  GLViewImpl* view = GLViewImpl::createWithRect("gl names test", Rect(0, 0, 320, 240), 1.0f, false);
  ASSERT_NE(view, nullptr);
  view->retain();
  // A first cycle makes what stays for good (the renderer's white texture,
  // fonts, cached programs).
  makeDrawAndDrop(0);
  const std::array<int, 6> before = liveGLNames();
  for (int cycle = 1; cycle <= 20; ++cycle) makeDrawAndDrop(cycle);
  EXPECT_EQ(liveGLNames(), before) << "textures, buffers, frame buffers, render buffers, programs, shaders";
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  view->end();
  view->release();
}
