/*
 * Remembers which vertex attribute arrays are enabled, one bit per index, so that only those that
 * differ are switched in GL.
 */
#include "renderer/ccGLStateCache.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

NS_CC_BEGIN
namespace GL {

namespace {
uint32_t s_attributeFlags = 0;
constexpr int kMaxAttributes = 16;
}  // namespace

void enableVertexAttribs(uint32_t flags) {
  // With 0b011 stored and 0b110 asked for, XOR gives 0b101: attribute 0 goes off, 2 goes on.
  uint32_t changed = flags ^ s_attributeFlags;
  s_attributeFlags = flags;
  if (changed == 0 || glfwGetCurrentContext() == nullptr) return;
  for (int i = 0; i < kMaxAttributes; ++i) {
    uint32_t bit = 1u << i;
    if (!(changed & bit)) continue;
    if (flags & bit)
      glEnableVertexAttribArray(static_cast<GLuint>(i));
    else
      glDisableVertexAttribArray(static_cast<GLuint>(i));
  }
}

uint32_t enabledVertexAttribs() { return s_attributeFlags; }

}  // namespace GL
NS_CC_END
