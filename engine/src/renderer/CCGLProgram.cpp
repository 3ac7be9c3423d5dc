/*
 * Compiles a vertex and a fragment source into one GL program, gives both a shared set of CC_
 * uniforms, and uploads uniform values. The calls must run in order: an init method compiles and
 * attaches the shaders, bindAttribLocation() may then pin more slots, link() links and lists the
 * active attributes and uniforms, and updateUniforms() looks up the CC_ locations. createLinked()
 * runs that chain for the create functions. The uniform setters all go through setValue(), which
 * records the value by location and sends it on with sendToGL() when a context is current. An init
 * discards what the object held before through reset().
 */
#include "renderer/CCGLProgram.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "base/CCDirector.h"
#include "platform/CCCommon.h"
#include "platform/CCFileUtils.h"
#include "renderer/CCRenderer.h"

NS_CC_BEGIN

const char* const GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR = "ShaderPositionTextureColor";
// The noMVP and NoMV variants are built with CC_PMatrix where the plain ones use CC_MVPMatrix, so
// their vertices must already have the model-view transform applied.
const char* const GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP = "ShaderPositionTextureColor_noMVP";
const char* const GLProgram::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST = "ShaderPositionTextureColorAlphaTest";
const char* const GLProgram::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST_NO_MV = "ShaderPositionTextureColorAlphaTest_NoMV";
const char* const GLProgram::SHADER_NAME_POSITION_COLOR = "ShaderPositionColor";
const char* const GLProgram::SHADER_NAME_POSITION_COLOR_NO_MVP = "ShaderPositionColor_noMVP";
const char* const GLProgram::SHADER_NAME_POSITION_TEXTURE = "ShaderPositionTexture";
const char* const GLProgram::SHADER_NAME_POSITION_TEXTURE_U_COLOR = "ShaderPositionTexture_uColor";
const char* const GLProgram::SHADER_NAME_POSITION_TEXTURE_A8_COLOR = "ShaderPositionTextureA8Color";
const char* const GLProgram::SHADER_NAME_POSITION_U_COLOR = "ShaderPosition_uColor";
const char* const GLProgram::SHADER_NAME_POSITION_LENGTH_TEXTURE_COLOR = "ShaderPositionLengthTextureColor";

// These strings must match the declarations in kBuiltinHeader letter for letter, because
// updateUniforms() finds the locations by name and a mismatch only shows up as location -1.
const char* const GLProgram::UNIFORM_NAME_P_MATRIX = "CC_PMatrix";
const char* const GLProgram::UNIFORM_NAME_MV_MATRIX = "CC_MVMatrix";
const char* const GLProgram::UNIFORM_NAME_MVP_MATRIX = "CC_MVPMatrix";
const char* const GLProgram::UNIFORM_NAME_TIME = "CC_Time";
const char* const GLProgram::UNIFORM_NAME_SIN_TIME = "CC_SinTime";
const char* const GLProgram::UNIFORM_NAME_COS_TIME = "CC_CosTime";
const char* const GLProgram::UNIFORM_NAME_RANDOM01 = "CC_Random01";
const char* const GLProgram::UNIFORM_NAME_SAMPLER0 = "CC_Texture0";
const char* const GLProgram::UNIFORM_NAME_SAMPLER1 = "CC_Texture1";
const char* const GLProgram::UNIFORM_NAME_SAMPLER2 = "CC_Texture2";
const char* const GLProgram::UNIFORM_NAME_SAMPLER3 = "CC_Texture3";
// Unlike the other CC_ names, this one is not declared in kBuiltinHeader, so a shader that wants
// it declares it itself. It has no slot in _builtin either and is set through a location looked up
// by name.
const char* const GLProgram::UNIFORM_NAME_ALPHA_TEST_VALUE = "CC_alpha_value";

// initWithByteArrays() ties these four names to fixed attribute slots. A shader that calls its
// inputs something else gets whatever locations the linker picks.
const char* const GLProgram::ATTRIBUTE_NAME_POSITION = "a_position";
const char* const GLProgram::ATTRIBUTE_NAME_COLOR = "a_color";
const char* const GLProgram::ATTRIBUTE_NAME_TEX_COORD = "a_texCoord";
const char* const GLProgram::ATTRIBUTE_NAME_NORMAL = "a_normal";

namespace {

// Put in front of each shader, so sources use the CC_ uniforms without declaring them. Those a
// shader does not use are dropped by the linker and cost no upload.
const char kBuiltinHeader[] =
    "uniform mat4 CC_PMatrix;\n"
    "uniform mat4 CC_MVMatrix;\n"
    "uniform mat4 CC_MVPMatrix;\n"
    "uniform vec4 CC_Time;\n"
    "uniform vec4 CC_SinTime;\n"
    "uniform vec4 CC_CosTime;\n"
    "uniform vec4 CC_Random01;\n"
    "uniform sampler2D CC_Texture0;\n"
    "uniform sampler2D CC_Texture1;\n"
    "uniform sampler2D CC_Texture2;\n"
    "uniform sampler2D CC_Texture3;\n";

// Desktop GLSL before 1.30 does not accept precision qualifiers. Defining them as nothing lets
// sources written for GLES compile there.
const char kPrecisionDefines[] = "#define lowp\n#define mediump\n#define highp\n";

// GLFW tracks the current context per thread, so this is false on a thread that has not made one
// current, even while another thread is rendering.
bool hasContext() { return glfwGetCurrentContext() != nullptr; }

std::string trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r");
  // A blank string has no first character to keep. Without this return, substr() would be called
  // with npos and throw.
  if (b == std::string::npos) return std::string();
  size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

// "A;B 2;C=3" (or one per line) -> "#define A\n#define B 2\n#define C 3\n".
std::string defineLines(const std::string& defines) {
  std::string out;
  size_t start = 0;
  // With <= an empty string still gets one pass, which yields an empty item and no output. For
  // "A;" the passes start at 0 and 2, the second item is empty, and start then becomes 3 and ends
  // the loop.
  while (start <= defines.size()) {
    size_t end = defines.find_first_of(";\n", start);
    if (end == std::string::npos) end = defines.size();
    std::string item = trim(defines.substr(start, end - start));
    start = end + 1;
    if (item.empty()) continue;
    // A line that is already a directive, such as "#extension ...", is copied as it stands.
    if (item[0] == '#') {
      out += item;
    } else {
      size_t eq = item.find('=');
      // Only the first '=' separates name and value, so "F=a==b" becomes "#define F a==b".
      if (eq != std::string::npos) item = trim(item.substr(0, eq)) + " " + trim(item.substr(eq + 1));
      out += "#define " + item;
    }
    out += '\n';
  }
  return out;
}

// Splits a leading "#version N ..." line (after blank lines and spaces) off
// `source`; answers the version number, 0 without one.
int splitVersion(const char* source, std::string* versionLine, const char** body) {
  const char* p = source;
  while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') ++p;
  *body = source;
  // Without a version line, body still points at the untouched source, leading blanks included.
  if (std::strncmp(p, "#version", 8) != 0) return 0;
  const char* eol = std::strchr(p, '\n');
  // The length takes in the newline, so body starts on the line after the version.
  size_t len = eol ? static_cast<size_t>(eol - p) + 1 : std::strlen(p);
  versionLine->assign(p, len);
  // A source that ends on its version line has no newline. One is added so that the text appended
  // next does not run into the directive.
  if (!eol) versionLine->push_back('\n');
  *body = p + len;
  // atoi() skips the blanks and stops at the first non-digit, so "#version 330 core" gives 330.
  return std::atoi(p + 8);
}

// The info log of a shader or (`program`) a program object.
std::string infoLog(GLuint id, bool program) {
  GLint length = 0;
  if (program) {
    glGetProgramiv(id, GL_INFO_LOG_LENGTH, &length);
  } else {
    glGetShaderiv(id, GL_INFO_LOG_LENGTH, &length);
  }
  if (length <= 0) return std::string();
  // GL counts the terminating null in the log length but leaves it out of `written`, hence the
  // resize below. A log of 10 characters reports length 11 and written 10.
  std::string log(static_cast<size_t>(length), '\0');
  GLsizei written = 0;
  if (program) {
    glGetProgramInfoLog(id, length, &written, &log[0]);
  } else {
    glGetShaderInfoLog(id, length, &written, &log[0]);
  }
  log.resize(static_cast<size_t>(written > 0 ? written : 0));
  return log;
}

// "name[0]" of an array uniform is known by "name".
std::string baseName(const char* name) {
  std::string s(name);
  size_t bracket = s.find('[');
  if (bracket != std::string::npos) s.resize(bracket);
  return s;
}

float secondsSinceStart() {
  // The start time is taken on the first call, not at program launch, so the first result is close
  // to 0.
  static const auto start = std::chrono::steady_clock::now();
  return std::chrono::duration<float>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

// --- GLProgram ---------------------------------------------------------------

GLProgram::~GLProgram() { deleteObjects(); }

// Both conditions matter: a stored handle means nothing to GL calls when no context is current.
bool GLProgram::glReady() const { return _program != 0 && hasContext(); }

// Frees the GL objects only. The compile and link logs survive, so they can still be read after a
// failed init or link.
void GLProgram::deleteObjects() {
  if (!hasContext()) {
    // The context that owned them is gone with its objects.
    _vertShader = _fragShader = _program = 0;
    return;
  }
  if (_vertShader) glDeleteShader(_vertShader);
  if (_fragShader) glDeleteShader(_fragShader);
  if (_program) glDeleteProgram(_program);
  _vertShader = _fragShader = _program = 0;
}

GLProgram* GLProgram::createWithByteArrays(const char* vShader, const char* fShader) {
  return createWithByteArrays(vShader, fShader, std::string());
}

namespace {

// A new program made by `init`, linked and with its uniforms, or null.
template <class Init>
GLProgram* createLinked(Init init) {
  // The new object starts with one reference. On success autorelease() hands it to the pool, so a
  // caller that wants to keep the program must retain it; on failure release() destroys it at
  // once.
  auto* program = new (std::nothrow) GLProgram();
  if (!program) return nullptr;
  // updateUniforms() has to wait for the link, since uniforms have no locations before it.
  if (init(program) && program->link()) {
    program->updateUniforms();
    program->autorelease();
    return program;
  }
  program->release();
  return nullptr;
}

}  // namespace

GLProgram* GLProgram::createWithByteArrays(const char* vShader, const char* fShader, const std::string& defines) {
  return createLinked([&](GLProgram* p) { return p->initWithByteArrays(vShader, fShader, defines); });
}

GLProgram* GLProgram::createWithFilenames(const std::string& vFile, const std::string& fFile) {
  return createWithFilenames(vFile, fFile, std::string());
}

GLProgram* GLProgram::createWithFilenames(const std::string& vFile, const std::string& fFile,
                                          const std::string& defines) {
  return createLinked([&](GLProgram* p) { return p->initWithFilenames(vFile, fFile, defines); });
}

bool GLProgram::initWithByteArrays(const char* vShader, const char* fShader) {
  return initWithByteArrays(vShader, fShader, std::string());
}

// Leaves the program attached but not linked. That gap is where a caller can add its own
// bindAttribLocation() calls before link().
bool GLProgram::initWithByteArrays(const char* vShader, const char* fShader, const std::string& defines) {
  // The reset comes before the checks, so a failed init also leaves the object without its
  // previous program.
  reset();
  if (!hasContext()) {
    log("GLProgram: no current GL context, nothing compiled");
    return false;
  }
  if (!vShader || !fShader) return false;
  _program = glCreateProgram();
  if (!_program) return false;
  // When the vertex shader fails, the fragment shader is not compiled and its log stays empty.
  if (!compileShader(&_vertShader, GL_VERTEX_SHADER, vShader, defines, &_vertexLog) ||
      !compileShader(&_fragShader, GL_FRAGMENT_SHADER, fShader, defines, &_fragmentLog)) {
    deleteObjects();
    return false;
  }
  glAttachShader(_program, _vertShader);
  glAttachShader(_program, _fragShader);
  // Attribute bindings take effect at the next link, so they have to be made here, before link().
  // Fixed slots let the same vertex setup serve different programs.
  glBindAttribLocation(_program, VERTEX_ATTRIB_POSITION, ATTRIBUTE_NAME_POSITION);
  glBindAttribLocation(_program, VERTEX_ATTRIB_COLOR, ATTRIBUTE_NAME_COLOR);
  glBindAttribLocation(_program, VERTEX_ATTRIB_TEX_COORD, ATTRIBUTE_NAME_TEX_COORD);
  glBindAttribLocation(_program, VERTEX_ATTRIB_NORMAL, ATTRIBUTE_NAME_NORMAL);
  return true;
}

bool GLProgram::initWithFilenames(const std::string& vFile, const std::string& fFile) {
  return initWithFilenames(vFile, fFile, std::string());
}

bool GLProgram::initWithFilenames(const std::string& vFile, const std::string& fFile, const std::string& defines) {
  FileUtils* files = FileUtils::getInstance();
  std::string v = files->getStringFromFile(files->fullPathForFilename(vFile));
  std::string f = files->getStringFromFile(files->fullPathForFilename(fFile));
  // An empty file is treated like an unreadable one. If both are empty, the message names the
  // vertex file.
  if (v.empty() || f.empty()) {
    // This path does not reach initWithByteArrays(), so it has to drop the old program itself.
    reset();
    log("GLProgram: cannot read shader file %s", logName(v.empty() ? vFile : fFile).c_str());
    return false;
  }
  return initWithByteArrays(v.c_str(), f.c_str(), defines);
}

// Compiles one stage from a generated head plus the caller's source. On a failed compile the
// shader object stays in *shader, and the caller frees it with deleteObjects().
bool GLProgram::compileShader(GLuint* shader, GLenum type, const char* source, const std::string& defines,
                              std::string* log) {
  std::string version;
  const char* body = source;
  int v = splitVersion(source, &version, &body);
  // GLSL requires #version to come before everything but blanks and comments, so the line is cut
  // from the source and put at the very top. For "#version 120" the order is version, precision
  // defines, CC_ uniforms, caller's defines, then the body.
  std::string head = version;
  // A source without a version line gives 0 and is handled as old GLSL too.
  if (v < 130) head += kPrecisionDefines;
  head += kBuiltinHeader;
  head += defineLines(defines);
  // Restarts line counting at the body, so the prepended text does not shift the line numbers in
  // the compile log.
  head += "#line 1\n";
  const GLchar* parts[] = {head.c_str(), body};
  *shader = glCreateShader(type);
  if (!*shader) return false;
  // Null lengths mean that both parts are null-terminated. GL copies the text, so `head` may go
  // out of scope afterwards.
  glShaderSource(*shader, 2, parts, nullptr);
  glCompileShader(*shader);
  GLint status = GL_FALSE;
  glGetShaderiv(*shader, GL_COMPILE_STATUS, &status);
  *log = infoLog(*shader, false);
  if (status != GL_TRUE) {
    // The qualifier is needed because the parameter `log` hides the function of that name. The log
    // is stored before this check, so warnings from a successful compile are kept as well.
    cocos2d::log("GLProgram: failed to compile the %s shader:\n%s", type == GL_VERTEX_SHADER ? "vertex" : "fragment",
                 log->c_str());
    return false;
  }
  return true;
}

// Has an effect only between an init and link(). Without a program or a context the request is
// dropped, not remembered.
void GLProgram::bindAttribLocation(const std::string& attributeName, GLuint index) {
  if (glReady()) glBindAttribLocation(_program, index, attributeName.c_str());
}

bool GLProgram::link() {
  if (!glReady()) return false;
  glLinkProgram(_program);
  GLint status = GL_FALSE;
  glGetProgramiv(_program, GL_LINK_STATUS, &status);
  // The log is fetched before the failure branch, because deleteObjects() destroys the program it
  // is read from.
  _programLog = infoLog(_program, true);
  // The linked program keeps what it needs of its shaders.
  if (_vertShader) {
    // Deleting an attached shader only marks it for deletion. Detaching first lets GL free it
    // right away.
    glDetachShader(_program, _vertShader);
    glDeleteShader(_vertShader);
  }
  if (_fragShader) {
    glDetachShader(_program, _fragShader);
    glDeleteShader(_fragShader);
  }
  _vertShader = _fragShader = 0;
  if (status != GL_TRUE) {
    log("GLProgram: failed to link the program:\n%s", _programLog.c_str());
    deleteObjects();
    _userUniforms.clear();
    _vertexAttribs.clear();
    return false;
  }
  parseAttributesAndUniforms();
  return true;
}

// Rebuilds the name tables from the linked program. Pointers handed out earlier by getUniform() or
// getVertexAttrib() do not survive it.
void GLProgram::parseAttributesAndUniforms() {
  _userUniforms.clear();
  _vertexAttribs.clear();
  GLint count = 0, maxLength = 0;
  glGetProgramiv(_program, GL_ACTIVE_ATTRIBUTES, &count);
  glGetProgramiv(_program, GL_ACTIVE_ATTRIBUTE_MAX_LENGTH, &maxLength);
  // The buffer is sized for the longest name, and the floor of 1 keeps it usable when the program
  // has no attributes and GL reports 0.
  std::vector<GLchar> name(static_cast<size_t>(maxLength > 0 ? maxLength : 1) + 1, '\0');
  for (GLint i = 0; i < count; ++i) {
    VertexAttrib a;
    GLsizei length = 0;
    glGetActiveAttrib(_program, static_cast<GLuint>(i), static_cast<GLsizei>(name.size()), &length, &a.size,
                      &a.type, name.data());
    name[static_cast<size_t>(length)] = '\0';
    a.name = name.data();
    // The index used for listing is not the location, so the location has to be asked for by name.
    GLint location = glGetAttribLocation(_program, name.data());
    if (location < 0) continue;  // built-in gl_ attributes
    a.index = static_cast<GLuint>(location);
    _vertexAttribs[a.name] = a;
  }
  // Cleared so that a query that fails does not leave the attribute numbers behind for the uniform
  // loop.
  count = maxLength = 0;
  glGetProgramiv(_program, GL_ACTIVE_UNIFORMS, &count);
  glGetProgramiv(_program, GL_ACTIVE_UNIFORM_MAX_LENGTH, &maxLength);
  name.assign(static_cast<size_t>(maxLength > 0 ? maxLength : 1) + 1, '\0');
  for (GLint i = 0; i < count; ++i) {
    Uniform u;
    GLsizei length = 0;
    glGetActiveUniform(_program, static_cast<GLuint>(i), static_cast<GLsizei>(name.size()), &length, &u.size,
                       &u.type, name.data());
    name[static_cast<size_t>(length)] = '\0';
    // CC_ uniforms are left out, so getUniform() returns null for them. This includes
    // CC_alpha_value; use getUniformLocation() for that one.
    if (std::strncmp(name.data(), "CC_", 3) == 0 || std::strncmp(name.data(), "gl_", 3) == 0) continue;
    u.name = baseName(name.data());
    // The location is asked for with the full name as GL reported it. For an array "weights[0]"
    // the table key is "weights", and the location is that of element 0.
    u.location = glGetUniformLocation(_program, name.data());
    // Uniforms that live in a uniform block have no location and cannot be set with the glUniform
    // calls.
    if (u.location < 0) continue;
    _userUniforms[u.name] = u;
  }
}

void GLProgram::updateUniforms() {
  if (!glReady()) return;
  // The order must follow the UNIFORM_ enum, because the position here becomes the index into
  // _builtin. The samplers have to stay consecutive for the loop at the end.
  static const char* const names[UNIFORM_MAX] = {
      UNIFORM_NAME_P_MATRIX, UNIFORM_NAME_MV_MATRIX, UNIFORM_NAME_MVP_MATRIX, UNIFORM_NAME_TIME,
      UNIFORM_NAME_SIN_TIME, UNIFORM_NAME_COS_TIME,  UNIFORM_NAME_RANDOM01,   UNIFORM_NAME_SAMPLER0,
      UNIFORM_NAME_SAMPLER1, UNIFORM_NAME_SAMPLER2,  UNIFORM_NAME_SAMPLER3};
  for (int i = 0; i < UNIFORM_MAX; ++i) _builtin[i] = glGetUniformLocation(_program, names[i]);
  // GL answers -1 for a uniform that is not active, so the flags let setUniformsForBuiltins() skip
  // work for values the shader does not read.
  _flags.usesP = _builtin[UNIFORM_P_MATRIX] != -1;
  _flags.usesMV = _builtin[UNIFORM_MV_MATRIX] != -1;
  _flags.usesMVP = _builtin[UNIFORM_MVP_MATRIX] != -1;
  _flags.usesTime = _builtin[UNIFORM_TIME] != -1 || _builtin[UNIFORM_SIN_TIME] != -1 ||
                    _builtin[UNIFORM_COS_TIME] != -1;
  _flags.usesRandom = _builtin[UNIFORM_RANDOM01] != -1;
  // Leaves this program current, even when it uses no sampler.
  use();
  // Ties CC_Texture0 to CC_Texture3 to texture units 0 to 3. The link sets all samplers to unit 0,
  // so without this they would read the same texture. Samplers need the integer call, and absent
  // ones are dropped by setValue() because their location is -1.
  for (int unit = 0; unit < 4; ++unit) setUniformLocationWith1i(_builtin[UNIFORM_SAMPLER0 + unit], unit);
}

void GLProgram::use() {
  if (glReady()) glUseProgram(_program);
}

void GLProgram::reset() {
  deleteObjects();
  // 0 is a valid uniform location, so -1 has to mark "absent".
  for (GLint& l : _builtin) l = -1;
  _flags = UniformFlags();
  _vertexLog.clear();
  _fragmentLog.clear();
  _programLog.clear();
  _userUniforms.clear();
  _vertexAttribs.clear();
  // Recorded values are keyed by location, and locations belong to the program just deleted.
  _uniforms.clear();
}

// The -1 given without a program or context is the same answer GL gives for an unknown name, so
// callers cannot tell the two apart.
GLint GLProgram::getAttribLocation(const std::string& attributeName) const {
  return glReady() ? glGetAttribLocation(_program, attributeName.c_str()) : -1;
}

GLint GLProgram::getUniformLocation(const std::string& attributeName) const {
  return glReady() ? glGetUniformLocation(_program, attributeName.c_str()) : -1;
}

GLint GLProgram::getUniformLocationForName(const char* name) const {
  return name && glReady() ? glGetUniformLocation(_program, name) : -1;
}

// The pointer refers into the table and is valid until reset() or link() clears it. Array uniforms
// are found without their "[0]".
Uniform* GLProgram::getUniform(const std::string& name) {
  auto it = _userUniforms.find(name);
  return it == _userUniforms.end() ? nullptr : &it->second;
}

VertexAttrib* GLProgram::getVertexAttrib(const std::string& name) {
  auto it = _vertexAttribs.find(name);
  return it == _vertexAttribs.end() ? nullptr : &it->second;
}

void GLProgram::setUniformsForBuiltins() {
  setUniformsForBuiltins(Director::getInstance()->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW));
}

// Uploads only the CC_ uniforms that updateUniforms() found. It does not call use(), so a program
// with none of them is not made current here.
void GLProgram::setUniformsForBuiltins(const Mat4& modelView) {
  if (!glReady()) return;
  // While the renderer draws, the projection it draws with; else the
  // director's.
  Director* director = Director::getInstance();
  Renderer* renderer = director->getRenderer();
  const Mat4 projection = renderer && renderer->isRendering()
                              ? renderer->getProjection()
                              : director->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION);
  if (_flags.usesP) setUniformLocationWithMatrix4fv(_builtin[UNIFORM_P_MATRIX], projection.m, 1);
  if (_flags.usesMV) setUniformLocationWithMatrix4fv(_builtin[UNIFORM_MV_MATRIX], modelView.m, 1);
  if (_flags.usesMVP) {
    // Vectors stand on the right of the matrix, so the model-view is applied first and the
    // projection second.
    Mat4 mvp = projection * modelView;
    setUniformLocationWithMatrix4fv(_builtin[UNIFORM_MVP_MATRIX], mvp.m, 1);
  }
  if (_flags.usesTime) {
    // Read once, so the three vectors describe the same moment. One flag covers all three; those
    // the shader lacks have location -1 and are ignored by setValue().
    float t = secondsSinceStart();
    // At t = 20 seconds this is (2, 20, 40, 80). The sine and cosine vectors use t/8, t/4, t/2 and
    // t instead.
    setUniformLocationWith4f(_builtin[UNIFORM_TIME], t / 10.0f, t, t * 2.0f, t * 4.0f);
    setUniformLocationWith4f(_builtin[UNIFORM_SIN_TIME], std::sin(t / 8.0f), std::sin(t / 4.0f),
                             std::sin(t / 2.0f), std::sin(t));
    setUniformLocationWith4f(_builtin[UNIFORM_COS_TIME], std::cos(t / 8.0f), std::cos(t / 4.0f),
                             std::cos(t / 2.0f), std::cos(t));
  }
  if (_flags.usesRandom) {
    // Each component is a separate draw from 0 to 1, both ends included, and they change on every
    // call.
    auto r = [] { return static_cast<float>(std::rand()) / static_cast<float>(RAND_MAX); };
    setUniformLocationWith4f(_builtin[UNIFORM_RANDOM01], r(), r(), r(), r());
  }
}

void GLProgram::setValue(GLint location, UniformValue::Kind kind, int components, const GLfloat* values,
                         unsigned int count) {
  // A location of -1 is dropped silently, as GL itself does, so callers need not check whether the
  // shader uses the uniform.
  if (location < 0 || !values || count == 0) return;
  UniformValue& u = _uniforms[location];
  u.kind = kind;
  u.components = components;
  u.count = count;
  const bool matrix = kind == UniformValue::Kind::MATRIX2 || kind == UniformValue::Kind::MATRIX3 ||
                      kind == UniformValue::Kind::MATRIX4;
  // A matrix has components * components floats, a vector just components. Two MATRIX4 values take
  // 2 * 4 * 4 = 32 floats, three 2-vectors take 3 * 2 = 6, and `values` must hold at least that
  // many.
  size_t n = static_cast<size_t>(count) * components * (matrix ? components : 1);
  u.values.assign(values, values + n);
  // The value is recorded even when it cannot be sent, so getUniformValue() answers without a
  // context too.
  if (glReady()) sendToGL(location, u, values);
}

// The caller must have checked glReady().
void GLProgram::sendToGL(GLint location, const UniformValue& u, const GLfloat* v) {
  // glUniform calls write to the current program, so this one is bound first. It stays bound
  // afterwards.
  glUseProgram(_program);
  const auto n = static_cast<GLsizei>(u.count);
  switch (u.kind) {
    case UniformValue::Kind::INTS: {
      GLint i[4] = {0, 0, 0, 0};
      // Integers are stored as floats so that one record type holds all kinds, and are turned back
      // here because GL rejects float calls on int and sampler uniforms. The setters for this kind
      // pass a count of 1, so a single vector is sent.
      for (int c = 0; c < u.components; ++c) i[c] = static_cast<GLint>(v[c]);
      if (u.components == 1) glUniform1i(location, i[0]);
      if (u.components == 2) glUniform2i(location, i[0], i[1]);
      if (u.components == 3) glUniform3i(location, i[0], i[1], i[2]);
      if (u.components == 4) glUniform4i(location, i[0], i[1], i[2], i[3]);
      break;
    }
    case UniformValue::Kind::FLOATS:
      if (u.components == 1) glUniform1fv(location, n, v);
      if (u.components == 2) glUniform2fv(location, n, v);
      if (u.components == 3) glUniform3fv(location, n, v);
      if (u.components == 4) glUniform4fv(location, n, v);
      break;
    // GL_FALSE means the floats are already column by column, the layout GL expects.
    case UniformValue::Kind::MATRIX2: glUniformMatrix2fv(location, n, GL_FALSE, v); break;
    case UniformValue::Kind::MATRIX3: glUniformMatrix3fv(location, n, GL_FALSE, v); break;
    case UniformValue::Kind::MATRIX4: glUniformMatrix4fv(location, n, GL_FALSE, v); break;
  }
}

void GLProgram::setUniformLocationWith1i(GLint location, GLint i1) {
  const GLfloat v[] = {static_cast<GLfloat>(i1)};
  setValue(location, UniformValue::Kind::INTS, 1, v, 1);
}
void GLProgram::setUniformLocationWith2i(GLint location, GLint i1, GLint i2) {
  const GLfloat v[] = {static_cast<GLfloat>(i1), static_cast<GLfloat>(i2)};
  setValue(location, UniformValue::Kind::INTS, 2, v, 1);
}
void GLProgram::setUniformLocationWith3i(GLint location, GLint i1, GLint i2, GLint i3) {
  const GLfloat v[] = {static_cast<GLfloat>(i1), static_cast<GLfloat>(i2), static_cast<GLfloat>(i3)};
  setValue(location, UniformValue::Kind::INTS, 3, v, 1);
}
void GLProgram::setUniformLocationWith4i(GLint location, GLint i1, GLint i2, GLint i3, GLint i4) {
  const GLfloat v[] = {static_cast<GLfloat>(i1), static_cast<GLfloat>(i2), static_cast<GLfloat>(i3),
                       static_cast<GLfloat>(i4)};
  setValue(location, UniformValue::Kind::INTS, 4, v, 1);
}
void GLProgram::setUniformLocationWith1f(GLint location, GLfloat f1) {
  // Passing the address of the parameter works because setValue() copies the data before it
  // returns.
  setValue(location, UniformValue::Kind::FLOATS, 1, &f1, 1);
}
void GLProgram::setUniformLocationWith2f(GLint location, GLfloat f1, GLfloat f2) {
  const GLfloat v[] = {f1, f2};
  setValue(location, UniformValue::Kind::FLOATS, 2, v, 1);
}
void GLProgram::setUniformLocationWith3f(GLint location, GLfloat f1, GLfloat f2, GLfloat f3) {
  const GLfloat v[] = {f1, f2, f3};
  setValue(location, UniformValue::Kind::FLOATS, 3, v, 1);
}
void GLProgram::setUniformLocationWith4f(GLint location, GLfloat f1, GLfloat f2, GLfloat f3, GLfloat f4) {
  const GLfloat v[] = {f1, f2, f3, f4};
  setValue(location, UniformValue::Kind::FLOATS, 4, v, 1);
}
void GLProgram::setUniformLocationWith1fv(GLint location, const GLfloat* values, unsigned int count) {
  setValue(location, UniformValue::Kind::FLOATS, 1, values, count);
}
void GLProgram::setUniformLocationWith2fv(GLint location, const GLfloat* values, unsigned int count) {
  setValue(location, UniformValue::Kind::FLOATS, 2, values, count);
}
void GLProgram::setUniformLocationWith3fv(GLint location, const GLfloat* values, unsigned int count) {
  setValue(location, UniformValue::Kind::FLOATS, 3, values, count);
}
void GLProgram::setUniformLocationWith4fv(GLint location, const GLfloat* values, unsigned int count) {
  setValue(location, UniformValue::Kind::FLOATS, 4, values, count);
}
void GLProgram::setUniformLocationWithMatrix2fv(GLint location, const GLfloat* matrixArray,
                                                unsigned int numberOfMatrices) {
  setValue(location, UniformValue::Kind::MATRIX2, 2, matrixArray, numberOfMatrices);
}
void GLProgram::setUniformLocationWithMatrix3fv(GLint location, const GLfloat* matrixArray,
                                                unsigned int numberOfMatrices) {
  setValue(location, UniformValue::Kind::MATRIX3, 3, matrixArray, numberOfMatrices);
}
void GLProgram::setUniformLocationWithMatrix4fv(GLint location, const GLfloat* matrixArray,
                                                unsigned int numberOfMatrices) {
  setValue(location, UniformValue::Kind::MATRIX4, 4, matrixArray, numberOfMatrices);
}

// Answers the last value passed to a setter for this location since the last reset(), including
// sampler units and CC_ uniforms. It is not read back from GL.
const GLProgram::UniformValue* GLProgram::getUniformValue(GLint location) const {
  auto it = _uniforms.find(location);
  return it == _uniforms.end() ? nullptr : &it->second;
}

NS_CC_END
