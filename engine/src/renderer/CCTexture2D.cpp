#include "renderer/CCTexture2D.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

NS_CC_BEGIN

void Texture2D::setTexParameters(const _TexParams& texParams) {
  _texParams = texParams;
  if (_name == 0 || glfwGetCurrentContext() == nullptr) return;
  glBindTexture(GL_TEXTURE_2D, _name);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(texParams.minFilter));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(texParams.magFilter));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLint>(texParams.wrapS));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLint>(texParams.wrapT));
}

NS_CC_END
