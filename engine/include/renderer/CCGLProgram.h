#pragma once
// Shader programs, their states and the program cache.
//
// A program keeps every uniform value set through it, by location, and
// hands it to GL (glUniform*) when it has a GL program object and a context
// is current; a program state keeps its uniforms by name and by location and
// its vertex-attribute pointers by attribute name, so what was set can be
// read back.
#include <map>
#include <string>
#include <vector>

#include "base/CCRef.h"
#include "math/Vec4.h"

NS_CC_BEGIN

class GLProgram : public Ref {
 public:
  // What a uniform location last received.
  struct UniformValue {
    enum class Kind { FLOATS, MATRIX2, MATRIX3, MATRIX4 };
    Kind kind = Kind::FLOATS;
    int components = 0;         // 1 to 4 for FLOATS, the side (2 to 4) for matrices
    unsigned int count = 1;     // matrices in the value
    std::vector<float> values;  // components, or count matrices of side x side floats
  };

  GLProgram() = default;

  // The GL program object's name (0 while no shader is linked).
  unsigned int getProgram() const { return _program; }

  // Negative locations are ignored, as GL does.
  void setUniformLocationWith1f(int location, float f1);
  void setUniformLocationWith2f(int location, float f1, float f2);
  void setUniformLocationWith3f(int location, float f1, float f2, float f3);
  void setUniformLocationWith4f(int location, float f1, float f2, float f3, float f4);
  // Reads numberOfMatrices x side x side floats from `matrixArray`.
  void setUniformLocationWithMatrix2fv(int location, const float* matrixArray, unsigned int numberOfMatrices);
  void setUniformLocationWithMatrix3fv(int location, const float* matrixArray, unsigned int numberOfMatrices);
  void setUniformLocationWithMatrix4fv(int location, const float* matrixArray, unsigned int numberOfMatrices);

  // The value a location last received, or null.
  const UniformValue* getUniformValue(int location) const;

 private:
  void setFloats(int location, std::initializer_list<float> values);
  void setMatrices(int location, UniformValue::Kind kind, int side, const float* values, unsigned int count);
  bool glReady() const;

  unsigned int _program = 0;
  std::map<int, UniformValue> _uniforms;
};

class GLProgramState : public Ref {
 public:
  // A vertex-attribute pointer as it was set.
  struct VertexAttrib {
    int size = 0;
    unsigned int type = 0;
    bool normalized = false;
    int stride = 0;
    void* pointer = nullptr;
  };

  GLProgramState() = default;
  ~GLProgramState() override;
  static GLProgramState* create(GLProgram* program);
  GLProgram* getGLProgram() const { return _program; }

  void setUniformVec4(const std::string& uniformName, const Vec4& value);
  void setUniformVec4(int uniformLocation, const Vec4& value);
  void setVertexAttribPointer(const std::string& name, int size, unsigned int type, bool normalized, int stride,
                              void* pointer);

  // What was set, or null.
  const Vec4* getUniformVec4(const std::string& uniformName) const;
  const Vec4* getUniformVec4(int uniformLocation) const;
  const VertexAttrib* getVertexAttrib(const std::string& name) const;

 private:
  GLProgram* _program = nullptr;
  std::map<std::string, Vec4> _uniformsByName;
  std::map<int, Vec4> _uniformsByLocation;
  std::map<std::string, VertexAttrib> _attribs;
};

class GLProgramCache : public Ref {
 public:
  GLProgramCache() = default;
};

NS_CC_END
