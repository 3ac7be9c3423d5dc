/*
 * Prepares the render target before a camera draws, by clearing depth and, for brushes that ask
 * for it, colour. The static factories on the base class forward to the concrete brushes and
 * return autoreleased objects, or null when creation fails. A camera calls drawBackground() on the
 * brush it holds, passing itself; the depth and skybox versions do nothing without a camera or a
 * current GL context.
 */
#include "2d/CCCameraBackgroundBrush.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <new>

#include "2d/CCCamera.h"
#include "renderer/CCTextureCube.h"

NS_CC_BEGIN

namespace {

// Null passes through, so a failed allocation reaches the caller as null. The template keeps the
// concrete type, which lets the factories fill in the brush's own fields afterwards.
template <class T>
T* autoreleased(T* brush) {
  if (brush) brush->autorelease();
  return brush;
}

}  // namespace

CameraBackgroundBrush* CameraBackgroundBrush::createNoneBrush() {
  return autoreleased(new (std::nothrow) CameraBackgroundBrush());
}

CameraBackgroundBrush* CameraBackgroundBrush::createDepthBrush(float depth) {
  return CameraBackgroundDepthBrush::create(depth);
}

CameraBackgroundBrush* CameraBackgroundBrush::createColorBrush(const Color4F& color, float depth) {
  return CameraBackgroundColorBrush::create(color, depth);
}

CameraBackgroundBrush* CameraBackgroundBrush::createSkyboxBrush(const std::string& positiveX,
                                                                const std::string& negativeX,
                                                                const std::string& positiveY,
                                                                const std::string& negativeY,
                                                                const std::string& positiveZ,
                                                                const std::string& negativeZ) {
  return CameraBackgroundSkyBoxBrush::create(positiveX, negativeX, positiveY, negativeY, positiveZ, negativeZ);
}

CameraBackgroundDepthBrush* CameraBackgroundDepthBrush::create(float depth) {
  auto* brush = autoreleased(new (std::nothrow) CameraBackgroundDepthBrush());
  if (brush) brush->_depth = depth;
  return brush;
}

// Clears the bound framebuffer, so the camera's target must be bound first. glClear is limited by
// the scissor box and not by the viewport, so a camera with a small viewport can still clear the
// whole target.
void CameraBackgroundDepthBrush::drawBackground(Camera* camera) {
  if (!camera || !glfwGetCurrentContext()) return;
  GLboolean depthMask = GL_TRUE;
  // glClear leaves depth untouched while depth writes are masked off, so the mask is opened for
  // the clear and put back afterwards.
  glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
  glDepthMask(GL_TRUE);
  glClearDepth(_depth);
  GLbitfield bits = GL_DEPTH_BUFFER_BIT;
  // Colour joins the same glClear call, so one clear handles both buffers.
  if (_clearColor) {
    glClearColor(_color.r, _color.g, _color.b, _color.a);
    bits |= GL_COLOR_BUFFER_BIT;
  }
  glClear(bits);
  // Returns the clear depth to GL's default, so that a brush with another depth, such as 0.5, does
  // not affect later clears that rely on 1.0.
  glClearDepth(1.0);
  glDepthMask(depthMask);
}

CameraBackgroundColorBrush* CameraBackgroundColorBrush::create(const Color4F& color, float depth) {
  auto* brush = autoreleased(new (std::nothrow) CameraBackgroundColorBrush());
  if (brush) {
    brush->_color = color;
    brush->_depth = depth;
  }
  return brush;
}

CameraBackgroundSkyBoxBrush* CameraBackgroundSkyBoxBrush::create() {
  return autoreleased(new (std::nothrow) CameraBackgroundSkyBoxBrush());
}

CameraBackgroundSkyBoxBrush* CameraBackgroundSkyBoxBrush::create(const std::string& positiveX,
                                                                 const std::string& negativeX,
                                                                 const std::string& positiveY,
                                                                 const std::string& negativeY,
                                                                 const std::string& positiveZ,
                                                                 const std::string& negativeZ) {
  // The texture comes first, so a failed load returns null before a brush exists.
  TextureCube* texture = TextureCube::create(positiveX, negativeX, positiveY, negativeY, positiveZ, negativeZ);
  if (!texture) return nullptr;
  auto* brush = create();
  if (brush) brush->setTexture(texture);
  return brush;
}

// Defined here, where TextureCube is a complete type.
CameraBackgroundSkyBoxBrush::~CameraBackgroundSkyBoxBrush() = default;

void CameraBackgroundSkyBoxBrush::setTexture(TextureCube* texture) {
  // Setting the same texture again changes nothing; null takes the texture away.
  if (texture == _texture) return;
  _texture = texture;
}

void CameraBackgroundSkyBoxBrush::drawBackground(Camera* camera) {
  if (!camera || !glfwGetCurrentContext()) return;
  glDepthMask(GL_TRUE);
  glClearDepth(1.0);
  glClear(GL_DEPTH_BUFFER_BIT);
}

NS_CC_END
