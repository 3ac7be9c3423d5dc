#include "platform/CCGLView.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include "base/CCDirector.h"
#include "platform/CCCommon.h"
#include "platform/CCInputDispatch.h"

NS_CC_BEGIN

GLContextAttrs GLView::_glContextAttrs = {5, 6, 5, 0, 16, 0};

void GLView::setGLContextAttrs(GLContextAttrs& attrs) { _glContextAttrs = attrs; }
GLContextAttrs GLView::getGLContextAttrs() { return _glContextAttrs; }

void GLView::setFrameSize(float width, float height) {
  _screenSize = Size(width, height);
  if (_designResolutionSize.equals(Size::ZERO)) _designResolutionSize = _screenSize;
  updateDesignResolutionSize();
}

void GLView::setDesignResolutionSize(float width, float height, int policy) {
  if (width <= 0.0f || height <= 0.0f) return;
  _designResolutionSize = Size(width, height);
  _resolutionPolicy = policy;
  updateDesignResolutionSize();
}

void GLView::updateDesignResolutionSize() {
  if (_screenSize.width <= 0 || _screenSize.height <= 0 || _designResolutionSize.width <= 0 ||
      _designResolutionSize.height <= 0)
    return;
  _scaleX = _screenSize.width / _designResolutionSize.width;
  _scaleY = _screenSize.height / _designResolutionSize.height;
  _viewPortRect = Rect(0, 0, _screenSize.width, _screenSize.height);
}

Size GLView::getVisibleSize() const { return _designResolutionSize; }
Vec2 GLView::getVisibleOrigin() const { return Vec2::ZERO; }

// --- GLFW window --------------------------------------------------------------

namespace {
GLViewImpl* s_currentView = nullptr;
bool s_glfwInitialised = false;

void onGlfwError(int code, const char* description) { log("GLFW error %d: %s", code, description); }

bool ensureGlfw() {
  if (s_glfwInitialised) return true;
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
  if (s_currentView == this) s_currentView = nullptr;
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

NS_CC_END
