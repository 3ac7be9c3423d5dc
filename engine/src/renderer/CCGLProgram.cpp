#include "renderer/CCGLProgram.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <new>

NS_CC_BEGIN

bool GLProgram::glReady() const { return _program != 0 && glfwGetCurrentContext() != nullptr; }

void GLProgram::setFloats(int location, std::initializer_list<float> values) {
  if (location < 0) return;
  UniformValue& u = _uniforms[location];
  u.kind = UniformValue::Kind::FLOATS;
  u.components = static_cast<int>(values.size());
  u.count = 1;
  u.values.assign(values.begin(), values.end());
  if (!glReady()) return;
  glUseProgram(_program);
  const float* v = u.values.data();
  switch (u.components) {
    case 1: glUniform1f(location, v[0]); break;
    case 2: glUniform2f(location, v[0], v[1]); break;
    case 3: glUniform3f(location, v[0], v[1], v[2]); break;
    default: glUniform4f(location, v[0], v[1], v[2], v[3]); break;
  }
}

void GLProgram::setMatrices(int location, UniformValue::Kind kind, int side, const float* values, unsigned int count) {
  if (location < 0 || !values) return;
  UniformValue& u = _uniforms[location];
  u.kind = kind;
  u.components = side;
  u.count = count;
  u.values.assign(values, values + static_cast<size_t>(count) * side * side);
  if (!glReady()) return;
  glUseProgram(_program);
  if (side == 2) glUniformMatrix2fv(location, static_cast<GLsizei>(count), GL_FALSE, values);
  if (side == 3) glUniformMatrix3fv(location, static_cast<GLsizei>(count), GL_FALSE, values);
  if (side == 4) glUniformMatrix4fv(location, static_cast<GLsizei>(count), GL_FALSE, values);
}

void GLProgram::setUniformLocationWith1f(int location, float f1) { setFloats(location, {f1}); }
void GLProgram::setUniformLocationWith2f(int location, float f1, float f2) { setFloats(location, {f1, f2}); }
void GLProgram::setUniformLocationWith3f(int location, float f1, float f2, float f3) {
  setFloats(location, {f1, f2, f3});
}
void GLProgram::setUniformLocationWith4f(int location, float f1, float f2, float f3, float f4) {
  setFloats(location, {f1, f2, f3, f4});
}
void GLProgram::setUniformLocationWithMatrix2fv(int location, const float* matrixArray, unsigned int numberOfMatrices) {
  setMatrices(location, UniformValue::Kind::MATRIX2, 2, matrixArray, numberOfMatrices);
}
void GLProgram::setUniformLocationWithMatrix3fv(int location, const float* matrixArray, unsigned int numberOfMatrices) {
  setMatrices(location, UniformValue::Kind::MATRIX3, 3, matrixArray, numberOfMatrices);
}
void GLProgram::setUniformLocationWithMatrix4fv(int location, const float* matrixArray, unsigned int numberOfMatrices) {
  setMatrices(location, UniformValue::Kind::MATRIX4, 4, matrixArray, numberOfMatrices);
}

const GLProgram::UniformValue* GLProgram::getUniformValue(int location) const {
  auto it = _uniforms.find(location);
  return it == _uniforms.end() ? nullptr : &it->second;
}

GLProgramState::~GLProgramState() {
  if (_program) _program->release();
}

GLProgramState* GLProgramState::create(GLProgram* program) {
  auto* state = new (std::nothrow) GLProgramState();
  if (!state) return nullptr;
  state->_program = program;
  if (program) program->retain();
  state->autorelease();
  return state;
}

void GLProgramState::setUniformVec4(const std::string& uniformName, const Vec4& value) {
  _uniformsByName[uniformName] = value;
}

void GLProgramState::setUniformVec4(int uniformLocation, const Vec4& value) {
  _uniformsByLocation[uniformLocation] = value;
  if (_program) _program->setUniformLocationWith4f(uniformLocation, value.x, value.y, value.z, value.w);
}

void GLProgramState::setVertexAttribPointer(const std::string& name, int size, unsigned int type, bool normalized,
                                            int stride, void* pointer) {
  _attribs[name] = VertexAttrib{size, type, normalized, stride, pointer};
}

const Vec4* GLProgramState::getUniformVec4(const std::string& uniformName) const {
  auto it = _uniformsByName.find(uniformName);
  return it == _uniformsByName.end() ? nullptr : &it->second;
}

const Vec4* GLProgramState::getUniformVec4(int uniformLocation) const {
  auto it = _uniformsByLocation.find(uniformLocation);
  return it == _uniformsByLocation.end() ? nullptr : &it->second;
}

const GLProgramState::VertexAttrib* GLProgramState::getVertexAttrib(const std::string& name) const {
  auto it = _attribs.find(name);
  return it == _attribs.end() ? nullptr : &it->second;
}

NS_CC_END
