// Nested stencil clipping (declared in renderer/CCStencilStack.h).
#include "renderer/CCStencilStack.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <memory>
#include <vector>

#include "platform/CCCommon.h"
#include "renderer/CCRenderer.h"

NS_CC_BEGIN
namespace stencil {

namespace {

// One stencil bit per nesting level; deeper levels draw unclipped rather
// than reuse an enclosing level's bit.
constexpr int kMaxLayers = 8;
int layersOpen = 0;

struct StencilState {
  GLboolean enabled;
  GLint func, ref, valueMask, writeMask, fail, depthFail, pass;
};

std::vector<StencilState>& savedStencilStates() {
  static std::vector<StencilState> states;
  return states;
}

bool stencilHasGL() { return glfwGetCurrentContext() != nullptr; }

StencilState currentStencilState() {
  StencilState s{};
  s.enabled = glIsEnabled(GL_STENCIL_TEST);
  glGetIntegerv(GL_STENCIL_FUNC, &s.func);
  glGetIntegerv(GL_STENCIL_REF, &s.ref);
  glGetIntegerv(GL_STENCIL_VALUE_MASK, &s.valueMask);
  glGetIntegerv(GL_STENCIL_WRITEMASK, &s.writeMask);
  glGetIntegerv(GL_STENCIL_FAIL, &s.fail);
  glGetIntegerv(GL_STENCIL_PASS_DEPTH_FAIL, &s.depthFail);
  glGetIntegerv(GL_STENCIL_PASS_DEPTH_PASS, &s.pass);
  return s;
}

void restoreStencilState(const StencilState& s) {
  if (s.enabled) {
    glEnable(GL_STENCIL_TEST);
  } else {
    glDisable(GL_STENCIL_TEST);
  }
  glStencilFunc(static_cast<GLenum>(s.func), s.ref, static_cast<GLuint>(s.valueMask));
  glStencilMask(static_cast<GLuint>(s.writeMask));
  glStencilOp(static_cast<GLenum>(s.fail), static_cast<GLenum>(s.depthFail), static_cast<GLenum>(s.pass));
}

// Opens a level and points the draws that follow at its bit: the level
// (-1 when none could be opened).
int beginStencil(float alphaThreshold) {
  if (layersOpen >= kMaxLayers) {
    log("stencil clipping: more than %d nested levels; this one does not clip", kMaxLayers);
    return -1;
  }
  const int layer = layersOpen++;
  if (!stencilHasGL()) return layer;
  savedStencilStates().push_back(currentStencilState());
  const GLuint bit = 1u << layer;
  const GLuint below = bit - 1;  // the bits of the enclosing levels
  glEnable(GL_STENCIL_TEST);
  // Clear this level's bit, then set it where the stencil draws within the
  // enclosing levels' region; nothing reaches the colour buffer meanwhile.
  glStencilMask(bit);
  glClearStencil(0);
  glClear(GL_STENCIL_BUFFER_BIT);
  glStencilFunc(GL_EQUAL, static_cast<GLint>(bit | below), below);
  glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  glDepthMask(GL_FALSE);
  if (alphaThreshold < 1.0f) {
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, alphaThreshold);
  }
  return layer;
}

void beginContent(int layer, bool inverted) {
  if (layer < 0 || !stencilHasGL()) return;
  const GLuint bit = 1u << layer;
  const GLuint below = bit - 1;
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  glDisable(GL_ALPHA_TEST);
  glStencilMask(0);
  glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
  // Inside: this bit and every enclosing one set; inverted: this bit clear.
  glStencilFunc(GL_EQUAL, static_cast<GLint>(inverted ? below : (bit | below)), bit | below);
}

void endStencil(int layer) {
  if (layer < 0) return;
  --layersOpen;
  auto& saved = savedStencilStates();
  if (!stencilHasGL() || saved.empty()) return;
  restoreStencilState(saved.back());
  saved.pop_back();
}

}  // namespace

int activeLayers() { return layersOpen; }

void queueClipped(Renderer* renderer, Ref* owner, float alphaThreshold, bool inverted,
                  const std::function<void()>& queueStencil, const std::function<void()>& queueContent) {
  // The three steps of one draw share the level the first one opens.
  auto layer = std::make_shared<int>(-1);
  renderer->addFunction([layer, alphaThreshold]() { *layer = beginStencil(alphaThreshold); }, owner);
  queueStencil();
  renderer->addFunction([layer, inverted]() { beginContent(*layer, inverted); }, owner);
  queueContent();
  renderer->addFunction([layer]() { endStencil(*layer); }, owner);
}

}  // namespace stencil
NS_CC_END
