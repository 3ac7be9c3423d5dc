/*
 * Tries to open the window on the first call and hands later calls the same pointer; a failed try
 * is remembered too and not repeated.
 */
#include "bench_window.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <cstdlib>

#include "platform/CCGLView.h"

cocos2d::GLViewImpl* benchWindow(const char* title) {
  static cocos2d::GLViewImpl* view = nullptr;
  static bool tried = false;
  if (!tried) {
    tried = true;
    if (std::getenv("DISPLAY")) {
      view = cocos2d::GLViewImpl::createWithRect(title, cocos2d::Rect(0, 0, 1024, 768), 1.0f, false);
      if (view) {
        view->retain();
        glfwSwapInterval(0);
      }
    }
  }
  return view;
}
