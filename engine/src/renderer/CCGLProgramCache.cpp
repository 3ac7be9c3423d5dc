/*
 * Holds the shared GLProgram objects by name and fills itself with the built-in shaders. The first
 * getInstance() creates the cache and compiles each kBuiltins entry through build(), and
 * addGLProgram() takes a root reference for each stored program, which is given back on
 * replacement, removal or destruction. reloadDefaultGLPrograms() compiles the same entries again
 * inside the existing objects, so pointers held elsewhere stay usable.
 */
#include <GLFW/glfw3.h>

#include <new>

#include "base/CCEngineRoots.h"
#include "renderer/CCGLProgram.h"

NS_CC_BEGIN

namespace {

// Vertex and fragment sources of the built-in programs. The built-in
// uniforms (CC_MVPMatrix, CC_Texture0, ...) come from the program's header.
struct BuiltinProgram {
  // Serves as the cache key, so it must be unique in kBuiltins; with a repeated name the later
  // entry would replace the earlier one.
  const char* name;
  const char* vertex;
  const char* fragment;
};

// MATRIX must be a string literal, since it is joined to its neighbours at compile time:
// "CC_PMatrix" gives "gl_Position = CC_PMatrix * a_position;".
#define CC_VS_POSITION_TEXTURE_COLOR(MATRIX)                \
  "attribute vec4 a_position;\n"                            \
  "attribute vec2 a_texCoord;\n"                            \
  "attribute vec4 a_color;\n"                               \
  "varying vec4 v_fragmentColor;\n"                         \
  "varying vec2 v_texCoord;\n"                              \
  "void main() {\n"                                         \
  "  gl_Position = " MATRIX " * a_position;\n"              \
  "  v_fragmentColor = a_color;\n"                          \
  "  v_texCoord = a_texCoord;\n"                            \
  "}\n"

#define CC_VS_POSITION_COLOR(MATRIX)           \
  "attribute vec4 a_position;\n"               \
  "attribute vec4 a_color;\n"                  \
  "varying vec4 v_fragmentColor;\n"            \
  "void main() {\n"                            \
  "  gl_Position = " MATRIX " * a_position;\n" \
  "  v_fragmentColor = a_color;\n"             \
  "}\n"

const char kFsPositionTextureColor[] =
    "varying vec4 v_fragmentColor;\n"
    "varying vec2 v_texCoord;\n"
    "void main() {\n"
    "  gl_FragColor = v_fragmentColor * texture2D(CC_Texture0, v_texCoord);\n"
    "}\n";

// The comparison includes equality: at CC_alpha_value 0.5 a texel with alpha 0.5 is discarded. The
// uniform is 0 after linking, so until it is set only fully transparent texels are dropped.
const char kFsAlphaTest[] =
    "varying vec4 v_fragmentColor;\n"
    "varying vec2 v_texCoord;\n"
    "uniform float CC_alpha_value;\n"
    "void main() {\n"
    "  vec4 texColor = texture2D(CC_Texture0, v_texCoord);\n"
    "  if (texColor.a <= CC_alpha_value) discard;\n"
    "  gl_FragColor = texColor * v_fragmentColor;\n"
    "}\n";

const char kFsPositionColor[] =
    "varying vec4 v_fragmentColor;\n"
    "void main() {\n"
    "  gl_FragColor = v_fragmentColor;\n"
    "}\n";

const char kVsPositionTexture[] =
    "attribute vec4 a_position;\n"
    "attribute vec2 a_texCoord;\n"
    "varying vec2 v_texCoord;\n"
    "void main() {\n"
    "  gl_Position = CC_MVPMatrix * a_position;\n"
    "  v_texCoord = a_texCoord;\n"
    "}\n";

const char kFsPositionTexture[] =
    "varying vec2 v_texCoord;\n"
    "void main() {\n"
    "  gl_FragColor = texture2D(CC_Texture0, v_texCoord);\n"
    "}\n";

// u_color is all zeros after linking, so the output is zero until the caller sets it.
const char kFsPositionTextureUColor[] =
    "uniform vec4 u_color;\n"
    "varying vec2 v_texCoord;\n"
    "void main() {\n"
    "  gl_FragColor = texture2D(CC_Texture0, v_texCoord) * u_color;\n"
    "}\n";

// Takes only the alpha of the texture, as coverage, and the colour from the vertex.
const char kFsPositionTextureA8Color[] =
    "varying vec4 v_fragmentColor;\n"
    "varying vec2 v_texCoord;\n"
    "void main() {\n"
    "  gl_FragColor = vec4(v_fragmentColor.rgb, v_fragmentColor.a * texture2D(CC_Texture0, v_texCoord).a);\n"
    "}\n";

// Passes the uniform colour on as v_fragmentColor, which lets it share kFsPositionColor with the
// programs that have a colour per vertex.
const char kVsPositionUColor[] =
    "attribute vec4 a_position;\n"
    "uniform vec4 u_color;\n"
    "uniform float u_pointSize;\n"
    "varying vec4 v_fragmentColor;\n"
    "void main() {\n"
    "  gl_Position = CC_MVPMatrix * a_position;\n"
    "  gl_PointSize = u_pointSize;\n"
    "  v_fragmentColor = u_color;\n"
    "}\n";

// Antialiased shapes: the texture coordinate is the distance from the
// shape's edge (length 1 at the edge), faded out over the last pixel.
const char kVsPositionLengthTextureColor[] =
    "attribute vec4 a_position;\n"
    "attribute vec2 a_texCoord;\n"
    "attribute vec4 a_color;\n"
    "varying vec4 v_color;\n"
    "varying vec2 v_texcoord;\n"
    "void main() {\n"
    "  v_color = vec4(a_color.rgb * a_color.a, a_color.a);\n"
    "  v_texcoord = a_texCoord;\n"
    "  gl_Position = CC_MVPMatrix * a_position;\n"
    "}\n";

// The colour arrives already multiplied by its alpha, so one factor scales all four components and
// the result stays premultiplied.
const char kFsPositionLengthTextureColor[] =
    "varying vec4 v_color;\n"
    "varying vec2 v_texcoord;\n"
    "void main() {\n"
    "  gl_FragColor = v_color * step(0.0, 1.0 - length(v_texcoord));\n"
    "}\n";

const BuiltinProgram kBuiltins[] = {
    {GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR, CC_VS_POSITION_TEXTURE_COLOR("CC_MVPMatrix"),
     kFsPositionTextureColor},
    {GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP, CC_VS_POSITION_TEXTURE_COLOR("CC_PMatrix"),
     kFsPositionTextureColor},
    {GLProgram::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST, CC_VS_POSITION_TEXTURE_COLOR("CC_MVPMatrix"), kFsAlphaTest},
    {GLProgram::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST_NO_MV, CC_VS_POSITION_TEXTURE_COLOR("CC_PMatrix"),
     kFsAlphaTest},
    {GLProgram::SHADER_NAME_POSITION_COLOR, CC_VS_POSITION_COLOR("CC_MVPMatrix"), kFsPositionColor},
    {GLProgram::SHADER_NAME_POSITION_COLOR_NO_MVP, CC_VS_POSITION_COLOR("CC_PMatrix"), kFsPositionColor},
    {GLProgram::SHADER_NAME_POSITION_TEXTURE, kVsPositionTexture, kFsPositionTexture},
    {GLProgram::SHADER_NAME_POSITION_TEXTURE_U_COLOR, kVsPositionTexture, kFsPositionTextureUColor},
    {GLProgram::SHADER_NAME_POSITION_TEXTURE_A8_COLOR, CC_VS_POSITION_TEXTURE_COLOR("CC_MVPMatrix"),
     kFsPositionTextureA8Color},
    {GLProgram::SHADER_NAME_POSITION_U_COLOR, kVsPositionUColor, kFsPositionColor},
    {GLProgram::SHADER_NAME_POSITION_LENGTH_TEXTURE_COLOR, kVsPositionLengthTextureColor,
     kFsPositionLengthTextureColor},
};

#undef CC_VS_POSITION_TEXTURE_COLOR
#undef CC_VS_POSITION_COLOR

GLProgramCache* s_sharedCache = nullptr;

// Without a GL context the program stays empty (no program object).
void build(GLProgram* program, const BuiltinProgram& b) {
  if (!glfwGetCurrentContext()) {
    // Also drops what an earlier build left in the object, so it does not keep a handle that
    // cannot be used.
    program->reset();
    return;
  }
  // Each step runs only if the one before succeeded. After a failure the object has no GL program
  // but is still a valid cache entry.
  if (program->initWithByteArrays(b.vertex, b.fragment) && program->link()) program->updateUniforms();
}

}  // namespace

GLProgramCache::~GLProgramCache() {
  // Gives back the one reference that addGLProgram() took per entry. Programs retained elsewhere
  // live on.
  for (auto& p : _programs) rootRelease(EngineRoot::kCaches, p.second);
}

GLProgramCache* GLProgramCache::getInstance() {
  if (!s_sharedCache) {
    // If the allocation fails the result is null, and the next call tries again.
    s_sharedCache = new (std::nothrow) GLProgramCache();
    if (s_sharedCache) s_sharedCache->loadDefaultGLPrograms();
  }
  return s_sharedCache;
}

void GLProgramCache::destroyInstance() {
  GLProgramCache* cache = s_sharedCache;
  // The shared pointer is cleared before the release, so it does not refer to a cache that is
  // being destroyed. A later getInstance() builds a new one.
  s_sharedCache = nullptr;
  CC_SAFE_RELEASE(cache);
}

void GLProgramCache::loadDefaultGLPrograms() {
  for (const BuiltinProgram& b : kBuiltins) {
    auto* program = new (std::nothrow) GLProgram();
    if (!program) continue;
    build(program, b);
    // Stored even when the build failed, so getGLProgram() finds an object under each built-in
    // name that could be allocated.
    addGLProgram(program, b.name);
    // Drops the creation reference; the one taken by addGLProgram() keeps the program alive.
    program->release();
  }
}

void GLProgramCache::reloadDefaultGLPrograms() {
  for (const BuiltinProgram& b : kBuiltins) {
    GLProgram* program = getGLProgram(b.name);
    if (program) {
      // Rebuilds whatever object is stored under this name, with the built-in sources. The init
      // resets it, so uniform values set earlier are gone and locations must be looked up again.
      build(program, b);
    } else {
      program = new (std::nothrow) GLProgram();
      if (!program) continue;
      build(program, b);
      addGLProgram(program, b.name);
      program->release();
    }
  }
}

// Stores, replaces or, with a null program, removes the entry for `key`. Null for an unknown key
// does nothing.
void GLProgramCache::addGLProgram(GLProgram* program, const std::string& key) {
  auto it = _programs.find(key);
  if (it != _programs.end() && it->second == program) return;
  // The new program is retained before the old one is let go, and the old one is released last,
  // once the map no longer refers to it.
  if (program) rootRetain(EngineRoot::kCaches, program);
  if (it != _programs.end()) {
    // Copied out because erase() invalidates the iterator.
    GLProgram* old = it->second;
    if (program) {
      it->second = program;
    } else {
      _programs.erase(it);
    }
    rootRelease(EngineRoot::kCaches, old);
  } else if (program) {
    _programs[key] = program;
  }
}

// The pointer is borrowed: retain it to keep it beyond the entry's replacement or removal.
GLProgram* GLProgramCache::getGLProgram(const std::string& key) const {
  auto it = _programs.find(key);
  return it == _programs.end() ? nullptr : it->second;
}

NS_CC_END
