/*
 * Builds an OpenGL cube map from six image files and keeps the file names so that it can be built
 * again. Creation and reload both go through init, which checks all six images before it touches a
 * GL object. Without a current GLFW context init still succeeds but makes no GL texture; the first
 * bindCube with a context then runs init again and loads the files anew.
 */
#include "renderer/CCTextureCube.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <new>

#include "platform/CCCommon.h"
#include "platform/CCFileUtils.h"
#include "platform/CCImage.h"

NS_CC_BEGIN

TextureCube* TextureCube::create(const std::string& positiveX, const std::string& negativeX,
                                 const std::string& positiveY, const std::string& negativeY,
                                 const std::string& positiveZ, const std::string& negativeZ) {
  const std::string faces[6] = {positiveX, negativeX, positiveY, negativeY, positiveZ, negativeZ};
  auto* texture = new (std::nothrow) TextureCube();
  if (texture && texture->init(faces)) {
    texture->autorelease();
    return texture;
  }
  // Dropping the reference held since construction destroys the object that failed to load.
  if (texture) texture->release();
  return nullptr;
}

bool TextureCube::init(const std::string* faces) {
  for (int i = 0; i < 6; ++i) _faces[i] = faces[i];
  Image images[6];
  for (int i = 0; i < 6; ++i) {
    std::string path = FileUtils::getInstance()->fullPathForFilename(faces[i]);
    if (path.empty() || !images[i].initWithImageFile(path)) {
      log("TextureCube: cannot load the face \"%s\"", logName(faces[i]).c_str());
      return false;
    }
    // Face 0 sets the size for the others, so for it only the square test can fail.
    if (images[i].getWidth() != images[i].getHeight() || images[i].getWidth() != images[0].getWidth()) {
      log("TextureCube: the faces must be squares of one size (\"%s\")", logName(faces[i]).c_str());
      return false;
    }
  }
  _faceSize = images[0].getWidth();
  if (!glfwGetCurrentContext()) return true;
  // A reload drops the old texture only here, after all the faces have loaded, so a failed reload
  // leaves it usable.
  if (_cubeName) glDeleteTextures(1, &_cubeName);
  glGenTextures(1, &_cubeName);
  glBindTexture(GL_TEXTURE_CUBE_MAP, _cubeName);
  // Rows are read without padding: an RGB row of 3 pixels is 9 bytes, where the default alignment
  // of 4 would step 12.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  for (int i = 0; i < 6; ++i) {
    GLenum format = GL_RGBA;
    switch (images[i].getRenderFormat()) {
      case Texture2D::PixelFormat::RGB888: format = GL_RGB; break;
      case Texture2D::PixelFormat::AI88: format = GL_LUMINANCE_ALPHA; break;
      case Texture2D::PixelFormat::I8: format = GL_LUMINANCE; break;
      default: break;
    }
    // GL numbers the six face targets consecutively as +X, -X, +Y, -Y, +Z, -Z, so the array must
    // keep that order; i = 3 fills negative Y.
    glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + i, 0, static_cast<GLint>(format), _faceSize, _faceSize, 0, format,
                 GL_UNSIGNED_BYTE, images[i].getData());
  }
  glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
  return true;
}

bool TextureCube::reloadTexture() { return init(_faces); }

bool TextureCube::bindCube() {
  if (!glfwGetCurrentContext()) return false;
  if (!_cubeName && !init(_faces)) return false;
  // The cube stays bound on return, on whichever texture unit is active.
  glBindTexture(GL_TEXTURE_CUBE_MAP, _cubeName);
  return _cubeName != 0;
}

void TextureCube::setTexParameters(const TexParams& params) {
  _texParams = params;
  if (!_cubeName || !glfwGetCurrentContext()) return;
  glBindTexture(GL_TEXTURE_CUBE_MAP, _cubeName);
  glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(params.minFilter));
  glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(params.magFilter));
  glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, static_cast<GLint>(params.wrapS));
  glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, static_cast<GLint>(params.wrapT));
  glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
}

TextureCube::~TextureCube() {
  if (_cubeName && glfwGetCurrentContext()) glDeleteTextures(1, &_cubeName);
}

NS_CC_END
