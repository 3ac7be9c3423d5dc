#pragma once
// The view the director draws into: a real GLFW window with an OpenGL
// context (GLViewImpl), or a headless view for tests.
#include <string>

#include "base/CCRef.h"
#include "math/CCGeometry.h"

struct GLFWwindow;

NS_CC_BEGIN

struct GLContextAttrs {
  int redBits;
  int greenBits;
  int blueBits;
  int alphaBits;
  int depthBits;
  int stencilBits;
};

class GLView : public Ref {
 public:
  static void setGLContextAttrs(GLContextAttrs& attrs);
  static GLContextAttrs getGLContextAttrs();

  virtual void end() = 0;
  virtual bool isOpenGLReady() = 0;
  virtual void swapBuffers() = 0;
  virtual bool windowShouldClose() { return false; }
  virtual void pollEvents() {}

  virtual const Size& getFrameSize() const { return _screenSize; }
  virtual void setFrameSize(float width, float height);
  virtual Size getVisibleSize() const;
  virtual Vec2 getVisibleOrigin() const;
  virtual void setDesignResolutionSize(float width, float height, int policy);
  virtual const Size& getDesignResolutionSize() const { return _designResolutionSize; }
  virtual void setFrameZoomFactor(float zoomFactor) { _frameZoomFactor = zoomFactor; }
  virtual float getFrameZoomFactor() const { return _frameZoomFactor; }
  virtual bool isFullscreen() const { return _fullscreen; }
  const std::string& getViewName() const { return _viewName; }
  float getScaleX() const { return _scaleX; }
  float getScaleY() const { return _scaleY; }
  int getResolutionPolicy() const { return _resolutionPolicy; }

 protected:
  GLView() = default;
  void updateDesignResolutionSize();

  static GLContextAttrs _glContextAttrs;
  std::string _viewName;
  Size _screenSize;
  Size _designResolutionSize;
  Rect _viewPortRect;
  float _scaleX = 1.0f;
  float _scaleY = 1.0f;
  float _frameZoomFactor = 1.0f;
  int _resolutionPolicy = 0;
  bool _fullscreen = false;
};

class GLViewImpl : public GLView {
 public:
  static GLViewImpl* create(const std::string& viewName);
  static GLViewImpl* createWithRect(const std::string& viewName, Rect rect, float frameZoomFactor = 1.0f,
                                    bool resizable = false);
  static GLViewImpl* createWithFullScreen(const std::string& viewName);

  void end() override;
  bool isOpenGLReady() override { return _window != nullptr; }
  void swapBuffers() override;
  bool windowShouldClose() override;
  void pollEvents() override;
  bool isResizable() const { return _resizable; }
  ::GLFWwindow* getWindow() const { return _window; }

  // The last view made and not yet ended (input callbacks find it here).
  static GLViewImpl* current();

 protected:
  GLViewImpl() = default;
  ~GLViewImpl() override;
  bool initWithRect(const std::string& viewName, Rect rect, float frameZoomFactor, bool resizable);
  bool initWithFullScreen(const std::string& viewName);

  ::GLFWwindow* _window = nullptr;
  bool _resizable = false;
};

// A view without a window, for tests and tools: frames are "drawn" and
// counted; nothing is shown.
class GLViewHeadless : public GLView {
 public:
  static GLViewHeadless* create(const Size& frameSize);
  void end() override { _ended = true; }
  bool isOpenGLReady() override { return !_ended; }
  void swapBuffers() override { ++_framesSwapped; }
  bool windowShouldClose() override { return _ended; }
  long framesSwapped() const { return _framesSwapped; }

 private:
  bool _ended = false;
  long _framesSwapped = 0;
};

NS_CC_END
