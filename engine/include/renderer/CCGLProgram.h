#pragma once
// Shader programs, their per-node states and the program cache.
//
// A program compiles and links GLSL on the current GL context. Every source
// gets a header first: the built-in uniforms (CC_PMatrix, CC_MVMatrix,
// CC_MVPMatrix, CC_Time, CC_SinTime, CC_CosTime, CC_Random01, CC_Texture0 to
// CC_Texture3) and, for GLSL before 1.30, empty precision qualifiers; then
// the compile-time defines; a leading "#version" line stays first. Without a
// context nothing compiles: init and link answer false, locations are -1 and
// the logs are empty.
//
// A program also keeps every uniform value set through it, by location, and
// hands it to GL when it has a linked program object and a context.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/CCHeld.h"
#include "base/CCRef.h"
#include "base/ccModuleRecords.h"
#include "math/Mat4.h"
#include "math/Vec2.h"
#include "math/Vec3.h"
#include "math/Vec4.h"

NS_CC_BEGIN

class Node;
class Texture2D;

// An active vertex attribute of a linked program.
struct VertexAttrib {
  GLuint index = 0;
  GLint size = 0;
  GLenum type = 0;
  std::string name;
};

class GLProgram : public Ref {
 public:
  // Attribute locations bound before every link.
  enum {
    VERTEX_ATTRIB_POSITION,
    VERTEX_ATTRIB_COLOR,
    VERTEX_ATTRIB_TEX_COORD,
    VERTEX_ATTRIB_NORMAL,
    VERTEX_ATTRIB_MAX,
  };

  // Built-in uniforms.
  enum {
    UNIFORM_P_MATRIX,
    UNIFORM_MV_MATRIX,
    UNIFORM_MVP_MATRIX,
    UNIFORM_TIME,
    UNIFORM_SIN_TIME,
    UNIFORM_COS_TIME,
    UNIFORM_RANDOM01,
    UNIFORM_SAMPLER0,
    UNIFORM_SAMPLER1,
    UNIFORM_SAMPLER2,
    UNIFORM_SAMPLER3,
    UNIFORM_MAX,
  };

  // Names of the cache's built-in programs.
  static const char* const SHADER_NAME_POSITION_TEXTURE_COLOR;
  static const char* const SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP;
  static const char* const SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST;
  static const char* const SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST_NO_MV;
  static const char* const SHADER_NAME_POSITION_COLOR;
  static const char* const SHADER_NAME_POSITION_COLOR_NO_MVP;
  static const char* const SHADER_NAME_POSITION_TEXTURE;
  static const char* const SHADER_NAME_POSITION_TEXTURE_U_COLOR;
  static const char* const SHADER_NAME_POSITION_TEXTURE_A8_COLOR;
  static const char* const SHADER_NAME_POSITION_U_COLOR;
  static const char* const SHADER_NAME_POSITION_LENGTH_TEXTURE_COLOR;

  static const char* const UNIFORM_NAME_P_MATRIX;
  static const char* const UNIFORM_NAME_MV_MATRIX;
  static const char* const UNIFORM_NAME_MVP_MATRIX;
  static const char* const UNIFORM_NAME_TIME;
  static const char* const UNIFORM_NAME_SIN_TIME;
  static const char* const UNIFORM_NAME_COS_TIME;
  static const char* const UNIFORM_NAME_RANDOM01;
  static const char* const UNIFORM_NAME_SAMPLER0;
  static const char* const UNIFORM_NAME_SAMPLER1;
  static const char* const UNIFORM_NAME_SAMPLER2;
  static const char* const UNIFORM_NAME_SAMPLER3;
  static const char* const UNIFORM_NAME_ALPHA_TEST_VALUE;

  static const char* const ATTRIBUTE_NAME_POSITION;
  static const char* const ATTRIBUTE_NAME_COLOR;
  static const char* const ATTRIBUTE_NAME_TEX_COORD;
  static const char* const ATTRIBUTE_NAME_NORMAL;

  // Which built-in uniforms the linked program reads.
  struct UniformFlags {
    bool usesTime = false;
    bool usesMVP = false;
    bool usesMV = false;
    bool usesP = false;
    bool usesRandom = false;
  };

  // What a uniform location last received.
  struct UniformValue {
    enum class Kind { FLOATS, MATRIX2, MATRIX3, MATRIX4, INTS };
    Kind kind = Kind::FLOATS;
    int components = 0;         // 1 to 4 for FLOATS / INTS, the side (2 to 4) for matrices
    unsigned int count = 1;     // vectors or matrices in the value
    std::vector<float> values;  // components (ints as floats), or count matrices of side x side floats
  };

  GLProgram() = default;
  ~GLProgram() override;

  // Compiled, linked and with its uniforms looked up; null when any step fails.
  static GLProgram* createWithByteArrays(const char* vShader, const char* fShader);
  static GLProgram* createWithByteArrays(const char* vShader, const char* fShader, const std::string& defines);
  static GLProgram* createWithFilenames(const std::string& vFile, const std::string& fFile);
  static GLProgram* createWithFilenames(const std::string& vFile, const std::string& fFile,
                                        const std::string& defines);

  // Compiles both shaders into a new program object and binds the built-in
  // attribute names to their locations; link() comes next. `defines` is a
  // list of definitions separated by ';' or new lines: "NAME", "NAME VALUE"
  // or "NAME=VALUE" (a line starting with '#' is taken as it stands).
  bool initWithByteArrays(const char* vShader, const char* fShader);
  bool initWithByteArrays(const char* vShader, const char* fShader, const std::string& defines);
  bool initWithFilenames(const std::string& vFile, const std::string& fFile);
  bool initWithFilenames(const std::string& vFile, const std::string& fFile, const std::string& defines);

  void bindAttribLocation(const std::string& attributeName, GLuint index);
  // Links; a failed link deletes the program object (its log stays).
  bool link();
  // Looks up the built-in uniforms and points the samplers at units 0 to 3.
  void updateUniforms();
  void use();
  // Forgets the program object, its uniforms and logs.
  void reset();

  GLint getAttribLocation(const std::string& attributeName) const;
  GLint getUniformLocation(const std::string& attributeName) const;
  GLint getUniformLocationForName(const char* name) const;
  GLint getBuiltinUniformLocation(int which) const { return which >= 0 && which < UNIFORM_MAX ? _builtin[which] : -1; }
  // Active uniforms (built-ins excepted) and attributes of the last link.
  Uniform* getUniform(const std::string& name);
  VertexAttrib* getVertexAttrib(const std::string& name);
  const std::unordered_map<std::string, Uniform>& getUniforms() const { return _userUniforms; }
  const std::unordered_map<std::string, VertexAttrib>& getVertexAttribs() const { return _vertexAttribs; }
  UniformFlags getUniformFlags() const { return _flags; }

  std::string getVertexShaderLog() const { return _vertexLog; }
  std::string getFragmentShaderLog() const { return _fragmentLog; }
  std::string getProgramLog() const { return _programLog; }

  // The projection, model-view and model-view-projection matrices (the
  // director's projection, and its model-view unless given), time and random.
  void setUniformsForBuiltins();
  void setUniformsForBuiltins(const Mat4& modelView);

  // The GL program object's name (0 while nothing is linked).
  GLuint getProgram() const { return _program; }

  // Negative locations are ignored, as GL does.
  void setUniformLocationWith1i(GLint location, GLint i1);
  void setUniformLocationWith2i(GLint location, GLint i1, GLint i2);
  void setUniformLocationWith3i(GLint location, GLint i1, GLint i2, GLint i3);
  void setUniformLocationWith4i(GLint location, GLint i1, GLint i2, GLint i3, GLint i4);
  void setUniformLocationWith1f(GLint location, GLfloat f1);
  void setUniformLocationWith2f(GLint location, GLfloat f1, GLfloat f2);
  void setUniformLocationWith3f(GLint location, GLfloat f1, GLfloat f2, GLfloat f3);
  void setUniformLocationWith4f(GLint location, GLfloat f1, GLfloat f2, GLfloat f3, GLfloat f4);
  // Read count vectors of 1 to 4 components from `values`.
  void setUniformLocationWith1fv(GLint location, const GLfloat* values, unsigned int count);
  void setUniformLocationWith2fv(GLint location, const GLfloat* values, unsigned int count);
  void setUniformLocationWith3fv(GLint location, const GLfloat* values, unsigned int count);
  void setUniformLocationWith4fv(GLint location, const GLfloat* values, unsigned int count);
  // Reads numberOfMatrices x side x side floats from `matrixArray`.
  void setUniformLocationWithMatrix2fv(GLint location, const GLfloat* matrixArray, unsigned int numberOfMatrices);
  void setUniformLocationWithMatrix3fv(GLint location, const GLfloat* matrixArray, unsigned int numberOfMatrices);
  void setUniformLocationWithMatrix4fv(GLint location, const GLfloat* matrixArray, unsigned int numberOfMatrices);

  // The value a location last received, or null.
  const UniformValue* getUniformValue(GLint location) const;

 private:
  bool compileShader(GLuint* shader, GLenum type, const char* source, const std::string& defines,
                     std::string* log);
  void deleteObjects();
  void parseAttributesAndUniforms();
  void setValue(GLint location, UniformValue::Kind kind, int components, const GLfloat* values, unsigned int count);
  void sendToGL(GLint location, const UniformValue& u, const GLfloat* values);
  bool glReady() const;

  GLuint _program = 0;
  GLuint _vertShader = 0;
  GLuint _fragShader = 0;
  GLint _builtin[UNIFORM_MAX] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  UniformFlags _flags;
  std::string _vertexLog;
  std::string _fragmentLog;
  std::string _programLog;
  std::unordered_map<std::string, Uniform> _userUniforms;
  std::unordered_map<std::string, VertexAttrib> _vertexAttribs;
  std::map<GLint, UniformValue> _uniforms;
};

// A program with the values of its uniforms and the sources of its vertex
// attributes, applied when the node that holds it draws. Values set by name
// before the program has such a uniform are kept and applied by name.
class GLProgramState : public Ref {
 public:
  using UniformCallback = std::function<void(GLProgram*, Uniform*)>;
  using VertexAttribCallback = std::function<void(VertexAttrib*)>;

  // A vertex-attribute pointer as it was set: an offset into the array
  // buffer that was bound then (0 without a GL context or buffer: such an
  // attribute is not applied, its offset is no client memory).
  struct VertexAttrib {
    int size = 0;
    unsigned int type = 0;
    bool normalized = false;
    int stride = 0;
    void* pointer = nullptr;
    unsigned int buffer = 0;
  };

  // A uniform's value: numbers, a texture on a unit, or a callback.
  struct UniformEntry {
    enum class Kind { NONE, INT, FLOATS, VEC2V, VEC3V, VEC4, MAT4, TEXTURE, CALLBACK };
    Kind kind = Kind::NONE;
    std::vector<float> values;
    int intValue = 0;
    unsigned int textureId = 0;
    int textureUnit = 0;
    Texture2D* texture = nullptr;  // held by the state while set
    UniformCallback callback;
  };

  GLProgramState() = default;
  ~GLProgramState() override;
  static GLProgramState* create(GLProgram* program);
  // Program states shared per program (the cache's programs by name).
  static GLProgramState* getOrCreateWithGLProgram(GLProgram* program);
  static GLProgramState* getOrCreateWithGLProgramName(const std::string& programName);
  static GLProgramState* getOrCreateWithShaders(const std::string& vertexFile, const std::string& fragmentFile,
                                                const std::string& defines);
  GLProgramState* clone() const;

  GLProgram* getGLProgram() const { return _program; }
  void setGLProgram(GLProgram* program);

  // use + built-ins with `modelView`, then attributes and uniforms.
  void apply(const Mat4& modelView);
  void applyGLProgram(const Mat4& modelView);
  void applyAttributes(bool applyAttribFlags = true);
  void applyUniforms();

  void setUniformInt(const std::string& name, int value);
  void setUniformInt(GLint location, int value);
  void setUniformFloat(const std::string& name, float value);
  void setUniformFloat(GLint location, float value);
  void setUniformFloatv(const std::string& name, ssize_t size, const float* values);
  void setUniformFloatv(GLint location, ssize_t size, const float* values);
  void setUniformVec2(const std::string& name, const Vec2& value);
  void setUniformVec2(GLint location, const Vec2& value);
  void setUniformVec3(const std::string& name, const Vec3& value);
  void setUniformVec3(GLint location, const Vec3& value);
  void setUniformVec4(const std::string& name, const Vec4& value);
  void setUniformVec4(GLint location, const Vec4& value);
  void setUniformVec2v(const std::string& name, ssize_t size, const Vec2* values);
  void setUniformVec2v(GLint location, ssize_t size, const Vec2* values);
  void setUniformVec3v(const std::string& name, ssize_t size, const Vec3* values);
  void setUniformVec3v(GLint location, ssize_t size, const Vec3* values);
  void setUniformMat4(const std::string& name, const Mat4& value);
  void setUniformMat4(GLint location, const Mat4& value);
  void setUniformCallback(const std::string& name, const UniformCallback& callback);
  void setUniformCallback(GLint location, const UniformCallback& callback);
  // A texture keeps the unit it was first given (units in order from 0).
  void setUniformTexture(const std::string& name, Texture2D* texture);
  void setUniformTexture(const std::string& name, GLuint textureId);
  void setUniformTexture(GLint location, Texture2D* texture);
  void setUniformTexture(GLint location, GLuint textureId);

  void setVertexAttribPointer(const std::string& name, int size, unsigned int type, bool normalized, int stride,
                              void* pointer);
  void setVertexAttribCallback(const std::string& name, const VertexAttribCallback& callback);

  // Auto bindings are kept; none is resolved by this engine.
  void applyAutoBinding(const std::string& uniformName, const std::string& autoBinding);
  void setParameterAutoBinding(const std::string& uniformName, const std::string& autoBinding);

  // The node this state draws for. The link is weak: it clears itself when
  // that node is destroyed.
  Node* getNodeBinding() const { return _nodeBinding; }
  void setNodeBinding(Node* node);
  // Called by every node as it dies: no state keeps it as its binding.
  static void nodeDestroyed(Node* node);

  // Uniforms and attributes that have a value or a source.
  ssize_t getUniformCount() const { return static_cast<ssize_t>(_byName.size() + _byLocation.size()); }
  ssize_t getVertexAttribCount() const { return static_cast<ssize_t>(_attribs.size() + _attribCallbacks.size()); }
  // Bit i for every attribute location i with a pointer or callback.
  uint32_t getVertexAttribsFlags() const;

  // What was set, or null.
  const UniformEntry* getUniformEntry(const std::string& name) const;
  const UniformEntry* getUniformEntry(GLint location) const;
  const Vec4* getUniformVec4(const std::string& uniformName) const;
  const Vec4* getUniformVec4(GLint uniformLocation) const;
  const VertexAttrib* getVertexAttrib(const std::string& name) const;
  const VertexAttribCallback* getVertexAttribCallback(const std::string& name) const {
    auto it = _attribCallbacks.find(name);
    return it == _attribCallbacks.end() ? nullptr : &it->second;
  }
  const std::map<std::string, std::string>& getAutoBindings() const { return _autoBindings; }

 private:
  UniformEntry& entry(const std::string& name);
  UniformEntry& entry(GLint location);
  void setNumbers(UniformEntry& e, UniformEntry::Kind kind, const float* values, size_t count);
  void setTexture(UniformEntry& e, Texture2D* texture, GLuint textureId);
  void applyEntry(GLProgram* program, GLint location, Uniform* uniform, UniformEntry& e);
  // Lets go of the entry's texture.
  void dropTexture(UniformEntry& e);

  Held<GLProgram> _program{this};
  Node* _nodeBinding = nullptr;  // weak, see setNodeBinding
  std::map<std::string, UniformEntry> _byName;
  std::map<GLint, UniformEntry> _byLocation;
  std::map<std::string, VertexAttrib> _attribs;
  std::map<std::string, VertexAttribCallback> _attribCallbacks;
  std::map<std::string, std::string> _autoBindings;
  int _nextTextureUnit = 0;
};

// Programs by name; the engine's instance holds the built-in programs.
class GLProgramCache : public Ref {
 public:
  GLProgramCache() = default;
  ~GLProgramCache() override;
  static GLProgramCache* getInstance();
  static void destroyInstance();

  // Adds the built-in programs (compiled and linked when a GL context is
  // current, present but without a program object otherwise).
  void loadDefaultGLPrograms();
  // Compiles and links the built-in programs again, in place.
  void reloadDefaultGLPrograms();
  // No built-in program depends on lights here.
  void reloadDefaultGLProgramsRelativeToLights() {}
  // A null program removes the key.
  void addGLProgram(GLProgram* program, const std::string& key);
  GLProgram* getGLProgram(const std::string& key) const;

 private:
  std::unordered_map<std::string, GLProgram*> _programs;
};

NS_CC_END
