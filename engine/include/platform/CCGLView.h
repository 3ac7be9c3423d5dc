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

// How the design resolution is fitted into the frame.
enum class ResolutionPolicy {
  EXACT_FIT,     // the whole design area fills the frame; x and y scale apart
  NO_BORDER,     // one scale, the frame filled; part of the design area is cut off
  SHOW_ALL,      // one scale, the whole design area shown; borders may remain
  FIXED_HEIGHT,  // the design height is kept; the design width follows the frame
  FIXED_WIDTH,   // the design width is kept; the design height follows the frame
  UNKNOWN,
};

// Sizes and rectangles are in points (design units) unless they name the
// frame: the frame is the window's size in screen pixels before zoom.
class GLView : public Ref {
 public:
  static void setGLContextAttrs(GLContextAttrs& attrs);
  static GLContextAttrs getGLContextAttrs();

  virtual void end() = 0;
  virtual bool isOpenGLReady() = 0;
  virtual void swapBuffers() = 0;
  virtual bool windowShouldClose() { return false; }
  virtual void pollEvents() {}
  virtual void setIMEKeyboardState(bool open) { _imeKeyboardOpen = open; }
  bool isIMEKeyboardOpen() const { return _imeKeyboardOpen; }
  virtual void setCursorVisible(bool visible) { _cursorVisible = visible; }
  bool isCursorVisible() const { return _cursorVisible; }

  virtual const Size& getFrameSize() const { return _screenSize; }
  virtual void setFrameSize(float width, float height);
  virtual void setFrameZoomFactor(float zoomFactor) { _frameZoomFactor = zoomFactor; }
  virtual float getFrameZoomFactor() const { return _frameZoomFactor; }
  virtual bool isFullscreen() const { return _fullscreen; }

  // Policies outside the enumeration fit like EXACT_FIT. A width or height
  // that is not positive is ignored.
  virtual void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
  void setDesignResolutionSize(float width, float height, int policy) {
    setDesignResolutionSize(width, height, static_cast<ResolutionPolicy>(policy));
  }
  virtual const Size& getDesignResolutionSize() const { return _designResolutionSize; }
  int getResolutionPolicy() const { return static_cast<int>(_resolutionPolicy); }
  // The part of the design area that the frame shows, and where it starts.
  virtual Size getVisibleSize() const;
  virtual Vec2 getVisibleOrigin() const;
  Rect getVisibleRect() const { return Rect(getVisibleOrigin(), getVisibleSize()); }

  // False (and nothing changed) for a factor that is not positive.
  virtual bool setContentScaleFactor(float scaleFactor);
  virtual float getContentScaleFactor() const { return _contentScaleFactor; }
  virtual bool isRetinaDisplay() const { return _retinaFactor != 1; }
  virtual int getRetinaFactor() const { return _retinaFactor; }

  // Rectangles in points, made frame pixels by the scale and the viewport's
  // origin; GL receives them while a context is current.
  virtual void setViewPortInPoints(float x, float y, float w, float h);
  virtual void setScissorInPoints(float x, float y, float w, float h);
  // The viewport the design area is fitted into, in frame pixels.
  const Rect& getViewPortRect() const { return _viewPortRect; }
  // The last scissor box set, in points.
  virtual Rect getScissorRect() const;
  virtual bool isScissorEnabled() const;
  // The last viewport set through setViewPortInPoints, in frame pixels.
  const Rect& getGLViewport() const { return _glViewport; }

  const std::string& getViewName() const { return _viewName; }
  void setViewName(const std::string& viewName) { _viewName = viewName; }
  float getScaleX() const { return _scaleX; }
  float getScaleY() const { return _scaleY; }

 protected:
  GLView() = default;
  void updateDesignResolutionSize();

  static GLContextAttrs _glContextAttrs;
  std::string _viewName;
  Size _screenSize;
  Size _designResolutionSize;
  Rect _viewPortRect;
  Rect _glViewport;
  Rect _scissorRect;
  float _scaleX = 1.0f;
  float _scaleY = 1.0f;
  float _frameZoomFactor = 1.0f;
  float _contentScaleFactor = 1.0f;
  int _retinaFactor = 1;
  ResolutionPolicy _resolutionPolicy = ResolutionPolicy::UNKNOWN;
  bool _fullscreen = false;
  bool _imeKeyboardOpen = false;
  bool _cursorVisible = true;
};

class GLViewImpl : public GLView {
 public:
  static GLViewImpl* create(const std::string& viewName);
  static GLViewImpl* createWithRect(const std::string& viewName, Rect rect, float frameZoomFactor = 1.0f,
                                    bool resizable = false);
  static GLViewImpl* createWithFullScreen(const std::string& viewName);

  void end() override;
  bool isOpenGLReady() override { return _window != nullptr; }
  // The window follows: its size becomes the frame size times the zoom.
  void setFrameSize(float width, float height) override;
  void setFrameZoomFactor(float zoomFactor) override;
  void setCursorVisible(bool visible) override;
  void swapBuffers() override;
  bool windowShouldClose() override;
  void pollEvents() override;
  bool isResizable() const { return _resizable; }
  ::GLFWwindow* getWindow() const { return _window; }
  // Writes the frame being drawn (the back buffer, before the swap) as an
  // RGB PNG file; false without a window or when the file cannot be written.
  bool saveFrameBufferToFile(const std::string& path);

  // The last view made and not yet ended (input callbacks find it here).
  static GLViewImpl* current();

 protected:
  GLViewImpl() = default;
  ~GLViewImpl() override;
  bool initWithRect(const std::string& viewName, Rect rect, float frameZoomFactor, bool resizable);
  bool initWithFullScreen(const std::string& viewName);
  void resizeWindow();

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
