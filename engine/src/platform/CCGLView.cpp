/*
 * Maps a design resolution onto the frame, opens the GLFW window that shows it and copies the
 * drawn picture to an image file. A new frame size, design size or policy goes through
 * updateDesignResolutionSize(), whose scales and viewport rectangle the viewport, scissor and
 * visible-area methods then use. The window view adds a zoom that changes the window's size but
 * not the frame's. Context attributes must be set before a window is created, because openWindow()
 * reads them once; a headless view uses the arithmetic without a window.
 */
#include "platform/CCGLView.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "base/CCDirector.h"
#include "platform/CCCommon.h"
#include "platform/CCImage.h"
#include "platform/CCInputDispatch.h"

NS_CC_BEGIN

GLContextAttrs GLView::_glContextAttrs = {5, 6, 5, 0, 16, 0};

void GLView::setGLContextAttrs(GLContextAttrs& attrs) { _glContextAttrs = attrs; }
GLContextAttrs GLView::getGLContextAttrs() { return _glContextAttrs; }

namespace {
// GL calls are made only while a context is current (never for a headless view).
bool glContextCurrent() { return glfwGetCurrentContext() != nullptr; }
// NaN fails the comparison and infinity fails isfinite, so a size or factor that passes can be
// divided by.
bool positive(float v) { return v > 0.0f && std::isfinite(v); }
}  // namespace

void GLView::setFrameSize(float width, float height) {
  if (!positive(width) || !positive(height)) return;
  _screenSize = Size(width, height);
  // Until a design size is set, the first frame size stands in for it: a frame of 960 x 640 gives
  // scale 1, and a later one of 1920 x 1280 keeps that design and gives scale 2.
  if (_designResolutionSize.equals(Size::ZERO)) _designResolutionSize = _screenSize;
  updateDesignResolutionSize();
}

void GLView::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
  if (!positive(width) || !positive(height)) return;
  _designResolutionSize = Size(width, height);
  _resolutionPolicy = policy;
  updateDesignResolutionSize();
}

// Both scales and the viewport come from frame, design size and policy. The fixed policies also
// write one design side back, which may be repeated: that side only feeds the scale that the
// policy then overwrites.
void GLView::updateDesignResolutionSize() {
  if (!positive(_screenSize.width) || !positive(_screenSize.height) || !positive(_designResolutionSize.width) ||
      !positive(_designResolutionSize.height))
    return;
  _scaleX = _screenSize.width / _designResolutionSize.width;
  _scaleY = _screenSize.height / _designResolutionSize.height;
  switch (_resolutionPolicy) {
    case ResolutionPolicy::NO_BORDER:
      // The larger scale fills the frame and crops: a 500 x 400 design in a 1000 x 600 frame has
      // scales 2 and 1.5, takes 2, and becomes 1000 x 800 with 100 cut off above and below.
      _scaleX = _scaleY = std::max(_scaleX, _scaleY);
      break;
    case ResolutionPolicy::SHOW_ALL:
      // The smaller scale keeps the whole design in sight: the same sizes take 1.5 and fill 750 x
      // 600, leaving bars of 125 at left and right.
      _scaleX = _scaleY = std::min(_scaleX, _scaleY);
      break;
    case ResolutionPolicy::FIXED_HEIGHT:
      _scaleX = _scaleY;
      // The height stays and the width follows the frame: 1000 / 1.5 is 666.7, rounded up to 667
      // so that no strip of the frame is left uncovered.
      _designResolutionSize.width = std::ceil(_screenSize.width / _scaleX);
      break;
    case ResolutionPolicy::FIXED_WIDTH:
      _scaleY = _scaleX;
      _designResolutionSize.height = std::ceil(_screenSize.height / _scaleY);
      break;
    default:  // EXACT_FIT and anything unknown
      break;
  }
  float viewPortW = _designResolutionSize.width * _scaleX;
  float viewPortH = _designResolutionSize.height * _scaleY;
  // Centred, so the origin turns negative where the picture is larger than the frame: (600 - 800)
  // / 2 is -100 in the cropping case.
  _viewPortRect = Rect((_screenSize.width - viewPortW) / 2, (_screenSize.height - viewPortH) / 2, viewPortW, viewPortH);
}

Size GLView::getVisibleSize() const {
  // This policy hides part of the design: at scale 2 a 1000 x 600 frame shows 500 x 300 of a 500 x
  // 400 design, and getVisibleOrigin() then gives y as (400 - 300) / 2 = 50.
  if (_resolutionPolicy == ResolutionPolicy::NO_BORDER)
    return Size(_screenSize.width / _scaleX, _screenSize.height / _scaleY);
  return _designResolutionSize;
}

Vec2 GLView::getVisibleOrigin() const {
  if (_resolutionPolicy == ResolutionPolicy::NO_BORDER)
    return Vec2((_designResolutionSize.width - _screenSize.width / _scaleX) / 2,
                (_designResolutionSize.height - _screenSize.height / _scaleY) / 2);
  return Vec2::ZERO;
}

bool GLView::setContentScaleFactor(float scaleFactor) {
  if (!positive(scaleFactor)) return false;
  _contentScaleFactor = scaleFactor;
  return true;
}

void GLView::setViewPortInPoints(float x, float y, float w, float h) {
  // Points become pixels by scale and retina factor, then move by the viewport's origin, which is
  // in frame units and takes the retina factor alone.
  float sx = _scaleX * _retinaFactor, sy = _scaleY * _retinaFactor;
  _glViewport = Rect(x * sx + _viewPortRect.origin.x * _retinaFactor, y * sy + _viewPortRect.origin.y * _retinaFactor,
                     w * sx, h * sy);
  if (!glContextCurrent()) return;
  glViewport(static_cast<GLint>(_glViewport.origin.x), static_cast<GLint>(_glViewport.origin.y),
             static_cast<GLsizei>(std::ceil(_glViewport.size.width)),
             static_cast<GLsizei>(std::ceil(_glViewport.size.height)));
}

void GLView::setScissorInPoints(float x, float y, float w, float h) {
  // Stored in points and before the context test, so getScissorRect() answers for a headless view
  // too.
  _scissorRect = Rect(x, y, w, h);
  if (!glContextCurrent()) return;
  float sx = _scaleX * _retinaFactor, sy = _scaleY * _retinaFactor;
  glScissor(static_cast<GLint>(std::floor(x * sx + _viewPortRect.origin.x * _retinaFactor)),
            static_cast<GLint>(std::floor(y * sy + _viewPortRect.origin.y * _retinaFactor)),
            static_cast<GLsizei>(std::ceil(w * sx)), static_cast<GLsizei>(std::ceil(h * sy)));
}

Rect GLView::getScissorRect() const { return _scissorRect; }

bool GLView::isScissorEnabled() const { return glContextCurrent() && glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE; }

// --- GLFW window --------------------------------------------------------------

namespace {
// Not an owning pointer: end() clears it when the view it names goes away, and a view that failed
// to open is never put here.
GLViewImpl* s_currentView = nullptr;
bool s_glfwInitialised = false;

void onGlfwError(int code, const char* description) { log("GLFW error %d: %s", code, description); }

bool ensureGlfw() {
  if (s_glfwInitialised) return true;
  // Set before glfwInit() so that a failure to start is logged as well; a failed start leaves the
  // flag down and the next view tries again.
  glfwSetErrorCallback(onGlfwError);
  if (!glfwInit()) return false;
  s_glfwInitialised = true;
  return true;
}

void onFramebufferSize(GLFWwindow* window, int width, int height) { glViewport(0, 0, width, height); }
}  // namespace

GLViewImpl* GLViewImpl::current() { return s_currentView; }

GLViewImpl* GLViewImpl::create(const std::string& viewName) {
  return createWithRect(viewName, Rect(0, 0, 960, 640), 1.0f, false);
}

GLViewImpl* GLViewImpl::createWithRect(const std::string& viewName, Rect rect, float frameZoomFactor,
                                       bool resizable) {
  // The new view's one reference passes to the pool through autorelease(), so a caller that keeps
  // the view must retain it. A view that did not open is deleted at once.
  auto* view = new GLViewImpl();
  if (view->initWithRect(viewName, rect, frameZoomFactor, resizable)) {
    view->autorelease();
    return view;
  }
  delete view;
  return nullptr;
}

GLViewImpl* GLViewImpl::createWithFullScreen(const std::string& viewName) {
  auto* view = new GLViewImpl();
  if (view->initWithFullScreen(viewName)) {
    view->autorelease();
    return view;
  }
  delete view;
  return nullptr;
}

static GLFWwindow* openWindow(const std::string& title, int width, int height, GLFWmonitor* monitor,
                              bool resizable) {
  const GLContextAttrs attrs = GLView::getGLContextAttrs();
  glfwWindowHint(GLFW_RESIZABLE, resizable ? GL_TRUE : GL_FALSE);
  glfwWindowHint(GLFW_RED_BITS, attrs.redBits);
  glfwWindowHint(GLFW_GREEN_BITS, attrs.greenBits);
  glfwWindowHint(GLFW_BLUE_BITS, attrs.blueBits);
  glfwWindowHint(GLFW_ALPHA_BITS, attrs.alphaBits);
  glfwWindowHint(GLFW_DEPTH_BITS, attrs.depthBits);
  glfwWindowHint(GLFW_STENCIL_BITS, attrs.stencilBits);
  GLFWwindow* window = glfwCreateWindow(width, height, title.c_str(), monitor, nullptr);
  if (!window) return nullptr;
  // glewInit() looks up entry points through the current context, so the context comes first.
  glfwMakeContextCurrent(window);
  glewExperimental = GL_TRUE;
  GLenum status = glewInit();
  if (status != GLEW_OK) {
    log("GLEW could not be initialised: %s", reinterpret_cast<const char*>(glewGetErrorString(status)));
    glfwDestroyWindow(window);
    return nullptr;
  }
  glfwSetFramebufferSizeCallback(window, onFramebufferSize);
  installWindowInput(window);  // mouse, wheel and keys into the event dispatcher
  glfwSwapInterval(1);
  return window;
}

bool GLViewImpl::initWithRect(const std::string& viewName, Rect rect, float frameZoomFactor, bool resizable) {
  if (!ensureGlfw()) return false;
  _viewName = viewName;
  _frameZoomFactor = frameZoomFactor;
  _resizable = resizable;
  int width = static_cast<int>(rect.size.width * frameZoomFactor);
  int height = static_cast<int>(rect.size.height * frameZoomFactor);
  _window = openWindow(viewName, width, height, nullptr, resizable);
  if (!_window) return false;
  // The frame keeps the unzoomed size: 960 x 640 with zoom 0.5 opens a 480 x 320 window but lays
  // out for 960 x 640. This follows the setting of _window because the override also checks the
  // window's size.
  setFrameSize(rect.size.width, rect.size.height);
  s_currentView = this;
  return true;
}

bool GLViewImpl::initWithFullScreen(const std::string& viewName) {
  if (!ensureGlfw()) return false;
  GLFWmonitor* monitor = glfwGetPrimaryMonitor();
  if (!monitor) return false;
  const GLFWvidmode* mode = glfwGetVideoMode(monitor);
  if (!mode) return false;
  _viewName = viewName;
  _fullscreen = true;
  _window = openWindow(viewName, mode->width, mode->height, monitor, false);
  if (!_window) return false;
  setFrameSize(static_cast<float>(mode->width), static_cast<float>(mode->height));
  s_currentView = this;
  return true;
}

GLViewImpl::~GLViewImpl() { end(); }

void GLViewImpl::end() {
  if (_window) {
    glfwDestroyWindow(_window);
    _window = nullptr;
  }
  // Another view may have become current since, and its pointer must stay.
  if (s_currentView == this) s_currentView = nullptr;
}

void GLViewImpl::setFrameSize(float width, float height) {
  GLView::setFrameSize(width, height);
  resizeWindow();
}

void GLViewImpl::setFrameZoomFactor(float zoomFactor) {
  if (!positive(zoomFactor)) return;
  GLView::setFrameZoomFactor(zoomFactor);
  resizeWindow();
}

void GLViewImpl::resizeWindow() {
  // For a full-screen window GLFW would change the video mode instead.
  if (!_window || _fullscreen) return;
  int width = static_cast<int>(_screenSize.width * _frameZoomFactor);
  int height = static_cast<int>(_screenSize.height * _frameZoomFactor);
  int current[2] = {0, 0};
  glfwGetWindowSize(_window, &current[0], &current[1]);
  if (width > 0 && height > 0 && (current[0] != width || current[1] != height))
    glfwSetWindowSize(_window, width, height);
}

void GLViewImpl::setCursorVisible(bool visible) {
  GLView::setCursorVisible(visible);
  if (_window) glfwSetInputMode(_window, GLFW_CURSOR, visible ? GLFW_CURSOR_NORMAL : GLFW_CURSOR_HIDDEN);
}

void GLViewImpl::swapBuffers() {
  if (_window) glfwSwapBuffers(_window);
}

bool GLViewImpl::windowShouldClose() { return !_window || glfwWindowShouldClose(_window); }

void GLViewImpl::pollEvents() {
  if (_window) glfwPollEvents();
}

// --- headless -----------------------------------------------------------------

GLViewHeadless* GLViewHeadless::create(const Size& frameSize) {
  auto* view = new GLViewHeadless();
  view->_viewName = "headless";
  view->setFrameSize(frameSize.width, frameSize.height);
  view->autorelease();
  return view;
}

bool GLViewImpl::saveFrameBufferToFile(const std::string& path) {
  if (!_window) return false;
  glfwMakeContextCurrent(_window);
  int width = 0, height = 0;
  glfwGetFramebufferSize(_window, &width, &height);
  if (width <= 0 || height <= 0) return false;
  const size_t row = static_cast<size_t>(width) * 4;
  std::vector<unsigned char> pixels(row * height), flipped(row * height);
  // Rows must come without padding, as the vectors expect; an alignment of 8 left by other code
  // would pad a row of 3 pixels from 12 bytes to 16.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // The back buffer holds the picture just drawn, so call this before swapBuffers(), after which
  // its contents are undefined.
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  // GL rows run from the bottom; image rows from the top.
  for (int y = 0; y < height; ++y) {
    memcpy(&flipped[static_cast<size_t>(y) * row], &pixels[static_cast<size_t>(height - 1 - y) * row], row);
  }
  auto* image = new Image();
  bool ok = image->initWithRawData(flipped.data(), static_cast<ssize_t>(flipped.size()), width, height, 8) &&
            image->saveToFile(path, true);
  image->release();
  return ok;
}

NS_CC_END
