#include "CCSprite3DDraw.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <string>

#include "2d/CCLight.h"
#include "2d/CCScene.h"
#include "3d/CCMesh.h"
#include "base/CCDirector.h"
#include "base/CCEngineRoots.h"
#include "base/ccRefHold.h"
#include "renderer/CCGLProgram.h"
#include "renderer/CCRenderState.h"
#include "renderer/CCRenderer.h"
#include "renderer/CCTexture2D.h"

NS_CC_BEGIN

namespace {

void walkLights(Node* node, unsigned int mask, SceneLights& out) {
  if (auto* light = dynamic_cast<BaseLight*>(node)) {
    if (light->isEnabled() && (static_cast<unsigned int>(light->getLightFlag()) & mask) != 0) {
      const Color3B& c = light->getDisplayedColor();
      const float k = light->getIntensity() / 255.0f;
      Vec4 color(c.r * k, c.g * k, c.b * k, 1.0f);
      out.lit = true;
      if (light->getLightType() == LightType::AMBIENT) {
        out.ambient.x += color.x;
        out.ambient.y += color.y;
        out.ambient.z += color.z;
      } else if (out.lights.size() < 8) {
        SceneLight l;
        l.color = color;
        if (auto* directed = dynamic_cast<DirectedLight*>(light)) {
          Vec3 d = directed->getDirectionInWorld();
          d.normalize();
          if (light->getLightType() == LightType::DIRECTIONAL) {
            l.position = Vec4(-d.x, -d.y, -d.z, 0.0f);
          } else {
            Mat4 w = light->getNodeToWorldTransform();
            l.position = Vec4(w.m[12], w.m[13], w.m[14], 1.0f);
            l.spotDirection = d;
            auto* spot = static_cast<SpotLight*>(light);
            l.range = spot->getRange();
            l.cosOuter = std::cos(std::fmin(std::fabs(spot->getOuterAngle()), 3.14159265f));
            l.cosInner = std::cos(std::fmin(std::fabs(spot->getInnerAngle()), 3.14159265f));
          }
        } else {
          Mat4 w = light->getNodeToWorldTransform();
          l.position = Vec4(w.m[12], w.m[13], w.m[14], 1.0f);
          l.range = static_cast<PointLight*>(light)->getRange();
        }
        out.lights.push_back(l);
      }
    }
  }
  for (Node* child : node->getChildren()) walkLights(child, mask, out);
}

}  // namespace

SceneLights collectSceneLights(unsigned int lightMask) {
  SceneLights out;
  Scene* scene = Director::getInstance()->getRunningScene();
  if (scene) walkLights(scene, lightMask, out);
  return out;
}

namespace {

// Binds the mesh's vertices for a draw: the posed copy of a skinned mesh
// (client memory, kept in `posed`), else its buffer (or the data itself
// without one). The base that attribute offsets are added to.
const unsigned char* bindVertices(Mesh* mesh, MeshIndexData* data, std::vector<float>& posed) {
  if (mesh->getSkin() && data->getData().skinned) {
    mesh->getPosedVertices(posed);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return reinterpret_cast<const unsigned char*>(posed.data());
  }
  GLuint vbo = data->getVertexBuffer();
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  return vbo ? nullptr : reinterpret_cast<const unsigned char*>(data->getData().vertices.data());
}

void drawTriangles(MeshIndexData* data, bool posed) {
  GLuint ibo = posed ? 0 : data->getIndexBuffer();
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(data->getData().indices.size()),
                 data->usesIntIndices() ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT, ibo ? nullptr : data->indexData());
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

Vec4 meshColor(Mesh* mesh, const MeshDrawState& state) {
  const Vec4& diffuse = mesh->getDiffuse();
  return Vec4(diffuse.x * state.color.x, diffuse.y * state.color.y, diffuse.z * state.color.z,
              diffuse.w * state.color.w);
}

bool linked(GLProgramState* programState) {
  return programState && programState->getGLProgram() && programState->getGLProgram()->getProgram();
}

// Depth and culling as meshes draw them, for what `setBits` (the render
// states' bits) leaves unset; then the blending.
void applyMeshStates(const MeshDrawState& state, uint32_t setBits, const BlendFunc& blend) {
  using Block = RenderState::StateBlock;
  if (!(setBits & Block::RS_DEPTH_TEST)) glEnable(GL_DEPTH_TEST);
  if (!(setBits & Block::RS_DEPTH_FUNC)) glDepthFunc(GL_LEQUAL);
  if (!(setBits & Block::RS_DEPTH_WRITE)) glDepthMask(state.depthWrite ? GL_TRUE : GL_FALSE);
  if (!(setBits & Block::RS_CULL_FACE)) {
    if (state.cullFaceEnabled) {
      glEnable(GL_CULL_FACE);
    } else {
      glDisable(GL_CULL_FACE);
    }
  }
  if (!(setBits & Block::RS_CULL_FACE_SIDE)) glCullFace(state.cullFace);
  if (!(setBits & Block::RS_FRONT_FACE)) glFrontFace(GL_CCW);
  glEnable(GL_BLEND);
  glBlendFunc(blend.src, blend.dst);
}

// The mesh's attributes for the program in use: position, normal and
// texture coordinates from the vertices, the colour as a constant.
void drawAttributes(MeshIndexData* data, const unsigned char* base, bool posed, const Vec4& color) {
  const MeshData& d = data->getData();
  const GLsizei stride = d.vertexSizeInFloats * static_cast<GLsizei>(sizeof(float));
  struct Source {
    GLuint location;
    int kind;
    GLint size;
  };
  const Source sources[] = {{GLProgram::VERTEX_ATTRIB_POSITION, MESH_ATTRIB_POSITION, 3},
                            {GLProgram::VERTEX_ATTRIB_NORMAL, MESH_ATTRIB_NORMAL, 3},
                            {GLProgram::VERTEX_ATTRIB_TEX_COORD, MESH_ATTRIB_TEX_COORD, 2}};
  for (const Source& source : sources) {
    const int offset = d.attribOffset(source.kind);
    if (offset < 0) {
      glDisableVertexAttribArray(source.location);
      continue;
    }
    glEnableVertexAttribArray(source.location);
    glVertexAttribPointer(source.location, source.size, GL_FLOAT, GL_FALSE, stride, base + offset * sizeof(float));
  }
  glDisableVertexAttribArray(GLProgram::VERTEX_ATTRIB_COLOR);
  glVertexAttrib4f(GLProgram::VERTEX_ATTRIB_COLOR, color.x, color.y, color.z, color.w);
  drawTriangles(data, posed);
  // The program state's own attributes were enabled too.
  GLint max = 0;
  glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &max);
  for (GLint i = 0; i < max && i < 32; ++i) glDisableVertexAttribArray(static_cast<GLuint>(i));
  glVertexAttrib4f(GLProgram::VERTEX_ATTRIB_COLOR, 1, 1, 1, 1);
}

// The mesh's texture on unit 0, or the white one.
void bindMeshTexture(Mesh* mesh, MeshIndexData* data) {
  Texture2D* texture = mesh->getTexture();
  if (!texture || data->getData().attribOffset(MESH_ATTRIB_TEX_COORD) < 0 || !texture->ensureUploaded())
    texture = Renderer::getWhiteTexture();
  glActiveTexture(GL_TEXTURE0);
  if (texture && texture->ensureUploaded()) glBindTexture(GL_TEXTURE_2D, texture->getName());
}

// One draw of the mesh with a program state (and the render states of
// `pass`, when there is one).
void drawWithProgram(Mesh* mesh, MeshIndexData* data, const MeshDrawState& state, Pass* pass,
                     GLProgramState* programState) {
  // A uniform callback may run script that drops what is drawn meanwhile.
  GLProgram* program = programState->getGLProgram();
  RefHold keptState(programState), keptProgram(program), keptData(data);
  bindMeshTexture(mesh, data);
  uint32_t setBits = 0;
  BlendFunc blend = mesh->getBlendFunc();
  if (pass) {
    pass->bind(state.model, true);
    for (RenderState* rs = pass; rs; rs = rs->getParent())
      if (rs->getStateBlock()) setBits |= rs->getStateBlock()->getBits();
    blend = pass->getBlendFunc(blend);
  }
  if (!pass || pass->getGLProgramState() != programState) {
    programState->applyGLProgram(state.model);
    programState->applyAttributes();
    programState->applyUniforms();
  }
  // (A callback may also have given the mesh other geometry: then it is
  // drawn next frame.)
  if (program->getProgram() && mesh->getMeshIndexData() == data) {
    applyMeshStates(state, setBits, blend);
    program->use();
    std::vector<float> posed;
    const unsigned char* base = bindVertices(mesh, data, posed);
    drawAttributes(data, base, !posed.empty(), meshColor(mesh, state));
    glBindBuffer(GL_ARRAY_BUFFER, 0);
  }
  glUseProgram(0);
  if (pass) pass->unbind();
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);  // frames clear the depth buffer through it
  glBindTexture(GL_TEXTURE_2D, 0);
}

// Draws the mesh with its material (one with a technique) or a program
// state; false when neither applies (the engine's own colour draws it then).
bool drawWithMaterial(Mesh* mesh, MeshIndexData* data, const MeshDrawState& state) {
  Material* material = mesh->hasSetMaterial() ? mesh->getMaterial() : nullptr;
  GLProgramState* own = mesh->getGLProgramState() ? mesh->getGLProgramState() : state.programState;
  Technique* technique = material ? material->getTechnique() : nullptr;
  RefHold keptOwn(own);
  if (technique) {
    RefHold kept(technique);
    Vector<Pass*> passes = technique->getPasses();
    for (Pass* pass : passes) {
      GLProgramState* programState = pass->getGLProgramState();
      if (!linked(programState)) programState = linked(own) ? own : nullptr;
      if (!programState)
        programState = GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR);
      if (linked(programState)) drawWithProgram(mesh, data, state, pass, programState);
    }
    return true;
  }
  if (!linked(own)) return false;
  drawWithProgram(mesh, data, state, nullptr, own);
  return true;
}

// Lighting in the GL program, per vertex: the ambient light plus each
// light's diffuse share (by its range and cones, see SceneLight), times the
// mesh's colour, capped at 1. A program is specialised to its lights' kinds
// (LIGHT_KINDS: one lightShare call per light, its kind a constant the
// compiler folds); past kMostPrograms kinds of scene a program that tells
// the kinds apart from the uniforms (kind 0) serves them all.
const char kLitVertexShader[] = R"(#version 120
uniform vec3 u_ambient;
uniform vec4 u_color;
#if LIGHTS > 0
uniform vec4 u_lightPosition[LIGHTS];  // w = 0: a direction towards the light
uniform vec3 u_lightColor[LIGHTS];
uniform vec3 u_spotDirection[LIGHTS];
uniform vec3 u_lightShape[LIGHTS];  // range (0: none), cone cosines inner and outer (-1: no cone)

// kind: 0 read from the uniforms, else bits: 1 placed (not a direction),
// 2 with a range, 4 with a cone, 8 the cone fades from the inner to the outer.
vec3 lightShare(int i, vec3 point, vec3 normal, int kind) {
  vec4 position = u_lightPosition[i];
  vec3 shape = u_lightShape[i];
  if (kind == 0) {
    kind = (position.w != 0.0 ? 1 : 0) + (shape.x > 0.0 ? 2 : 0) + (shape.z > -1.0 ? 4 : 0) +
           (shape.y > shape.z ? 8 : 0);
  }
  vec3 toLight = position.xyz;
  float share = 1.0;
  if (kind - kind / 2 * 2 == 1) {
    toLight -= point;
    float distance = length(toLight);
    if (kind / 2 - kind / 4 * 2 == 1) {
      float r = distance / shape.x;
      share = max(0.0, 1.0 - r * r);
    }
    if (distance > 0.0) toLight *= 1.0 / distance;
    if (kind / 4 - kind / 8 * 2 == 1) {
      float c = -dot(toLight, u_spotDirection[i]);
      if (kind >= 8) {
        share *= clamp((c - shape.z) / (shape.y - shape.z), 0.0, 1.0);
      } else if (c < shape.z) {
        share = 0.0;
      }
    }
  } else {
    toLight = normalize(toLight);
  }
  share *= max(0.0, dot(normal, toLight));
  return u_lightColor[i] * share;
}
#endif

void main() {
  gl_Position = ftransform();
  gl_TexCoord[0] = gl_MultiTexCoord0;
  vec3 sum = u_ambient;
#if LIGHTS > 0
  vec3 point = (gl_ModelViewMatrix * gl_Vertex).xyz;
  vec3 normal = normalize(gl_NormalMatrix * gl_Normal);
  LIGHT_KINDS
#endif
  gl_FrontColor = vec4(min(sum * u_color.rgb, vec3(1.0)), u_color.a);
}
)";

// TEXTURE: 0 none, 1 colour (modulated), 2 alpha only (its alpha scales
// the colour's, as the fixed pipeline modulates an alpha texture).
const char kLitFragmentShader[] = R"(#version 120
uniform sampler2D u_texture;
void main() {
#if TEXTURE == 1
  gl_FragColor = texture2D(u_texture, gl_TexCoord[0].xy) * gl_Color;
#elif TEXTURE == 2
  gl_FragColor = vec4(gl_Color.rgb, gl_Color.a * texture2D(u_texture, gl_TexCoord[0].xy).a);
#else
  gl_FragColor = gl_Color;
#endif
}
)";

constexpr size_t kMostLights = 8;
constexpr size_t kMostPrograms = 32;

constexpr size_t kLitValues = 7 + kMostLights * 13;

struct LitProgram {
  GLProgram* program = nullptr;  // kept until its context goes
  GLint ambient = -1, color = -1, texture = -1;
  GLint position = -1, lightColor = -1, spotDirection = -1, shape = -1;
  bool sent = false;  // whether `values` holds what the program was last given
  float values[kLitValues] = {};
};

// A light's kind bits (see lightShare).
int lightKind(const SceneLight& l) {
  return (l.position.w != 0 ? 1 : 0) + (l.range > 0 ? 2 : 0) + (l.cosOuter > -1 ? 4 : 0) +
         (l.cosInner > l.cosOuter ? 8 : 0);
}

// The lit program for these lights and kind of texture, or null when it
// cannot be built (the program logs why).
LitProgram* litProgram(const std::vector<SceneLight>& lights, size_t count, int textureKind) {
  static GLFWwindow* context = nullptr;
  // By kinds, or "*<count>" for the general one. Kept for the process, as
  // the program cache is (never destroyed, so never torn down after GL).
  static auto& programs = *new std::map<std::string, LitProgram>();
  GLFWwindow* current = glfwGetCurrentContext();
  if (current != context) {
    // Programs of another context are gone with it.
    for (auto& entry : programs)
      if (entry.second.program) rootRelease(EngineRoot::kCaches, entry.second.program);
    programs.clear();
    context = current;
  }
  std::string key(1, static_cast<char>('0' + textureKind));
  for (size_t i = 0; i < count; ++i) key += "0123456789abcdef"[lightKind(lights[i])];
  if (programs.find(key) == programs.end() && programs.size() >= kMostPrograms)
    key = std::string(1, static_cast<char>('0' + textureKind)) + "*" + std::to_string(count);
  auto found = programs.find(key);
  if (found != programs.end()) return found->second.program ? &found->second : nullptr;

  std::string calls;
  for (size_t i = 0; i < count; ++i) {
    const int kind = key[1] == '*' ? 0 : lightKind(lights[i]);
    calls += " sum += lightShare(" + std::to_string(i) + ", point, normal, " + std::to_string(kind) + ");";
  }
  std::string vertex = kLitVertexShader;
  const std::string mark = "LIGHT_KINDS";
  vertex.replace(vertex.find(mark), mark.size(), calls);
  const std::string defines = "LIGHTS " + std::to_string(count) + ";TEXTURE " + std::to_string(textureKind);
  LitProgram& slot = programs[key];  // a failed build stays empty: not tried again
  GLProgram* program = GLProgram::createWithByteArrays(vertex.c_str(), kLitFragmentShader, defines);
  if (!program) return nullptr;
  rootRetain(EngineRoot::kCaches, program);
  slot.program = program;
  slot.ambient = program->getUniformLocationForName("u_ambient");
  slot.color = program->getUniformLocationForName("u_color");
  slot.texture = program->getUniformLocationForName("u_texture");
  slot.position = program->getUniformLocationForName("u_lightPosition[0]");
  slot.lightColor = program->getUniformLocationForName("u_lightColor[0]");
  slot.spotDirection = program->getUniformLocationForName("u_spotDirection[0]");
  slot.shape = program->getUniformLocationForName("u_lightShape[0]");
  return &slot;
}

// Uses the lit program for `state`'s lights and sets its values; false
// when there is none (the mesh is drawn unlit then).
bool useLitProgram(const MeshDrawState& state, const Vec4& color, int textureKind) {
  const std::vector<SceneLight>& lights = state.lights.lights;
  const size_t count = std::min(lights.size(), kMostLights);
  LitProgram* lit = litProgram(lights, count, textureKind);
  if (!lit) return false;
  glUseProgram(lit->program->getProgram());
  // The values in the order of LitProgram::values: ambient, colour, then
  // each light's position, colour, spot direction and shape.
  float values[kLitValues];
  const Vec4& ambient = state.lights.ambient;
  const float head[7] = {ambient.x, ambient.y, ambient.z, color.x, color.y, color.z, color.w};
  std::memcpy(values, head, sizeof(head));
  float* position = values + 7;
  float* lightColor = position + kMostLights * 4;
  float* spot = lightColor + kMostLights * 3;
  float* shape = spot + kMostLights * 3;
  for (size_t i = 0; i < count; ++i) {
    const SceneLight& l = lights[i];
    const float p[4] = {l.position.x, l.position.y, l.position.z, l.position.w};
    const float c[3] = {l.color.x, l.color.y, l.color.z};
    const float d[3] = {l.spotDirection.x, l.spotDirection.y, l.spotDirection.z};
    const float r[3] = {l.range, l.cosInner, l.cosOuter};
    std::memcpy(position + i * 4, p, sizeof(p));
    std::memcpy(lightColor + i * 3, c, sizeof(c));
    std::memcpy(spot + i * 3, d, sizeof(d));
    std::memcpy(shape + i * 3, r, sizeof(r));
  }
  // The meshes of a frame mostly share their lights and colour: the
  // program keeps what it was given last, and only changes are sent.
  const auto changed = [&](const float* from, size_t n) {
    const size_t at = static_cast<size_t>(from - values);
    if (lit->sent && std::memcmp(lit->values + at, from, n * sizeof(float)) == 0) return false;
    std::memcpy(lit->values + at, from, n * sizeof(float));
    return true;
  };
  if (changed(values, 3)) glUniform3fv(lit->ambient, 1, values);
  if (changed(values + 3, 4)) glUniform4fv(lit->color, 1, values + 3);
  const GLsizei n = static_cast<GLsizei>(count);
  if (count && changed(position, count * 4)) glUniform4fv(lit->position, n, position);
  if (count && changed(lightColor, count * 3)) glUniform3fv(lit->lightColor, n, lightColor);
  if (count && changed(spot, count * 3)) glUniform3fv(lit->spotDirection, n, spot);
  if (count && changed(shape, count * 3)) glUniform3fv(lit->shape, n, shape);
  if (!lit->sent && lit->texture >= 0) glUniform1i(lit->texture, 0);
  lit->sent = true;
  return true;
}

}  // namespace

void drawMesh(Mesh* mesh, const Mat4& projection, const MeshDrawState& state) {
  if (!glfwGetCurrentContext() || !mesh) return;
  MeshIndexData* data = mesh->getMeshIndexData();
  if (!data) return;
  const MeshData& d = data->getData();
  if (d.indices.empty() || d.vertexSizeInFloats < 3) return;
  if (drawWithMaterial(mesh, data, state)) return;

  std::vector<float> posed;
  const unsigned char* base = bindVertices(mesh, data, posed);
  const GLsizei stride = d.vertexSizeInFloats * static_cast<GLsizei>(sizeof(float));
  const int normalOffset = d.attribOffset(MESH_ATTRIB_NORMAL);
  const int uvOffset = d.attribOffset(MESH_ATTRIB_TEX_COORD);

  glUseProgram(0);
  glMatrixMode(GL_PROJECTION);
  glLoadMatrixf(projection.m);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();

  const bool lit = state.lights.lit;
  glLoadMatrixf(state.model.m);

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(state.depthWrite ? GL_TRUE : GL_FALSE);
  if (state.cullFaceEnabled) {
    glEnable(GL_CULL_FACE);
    glCullFace(state.cullFace);
    glFrontFace(GL_CCW);
  } else {
    glDisable(GL_CULL_FACE);
  }
  glEnable(GL_BLEND);
  glBlendFunc(mesh->getBlendFunc().src, mesh->getBlendFunc().dst);

  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, stride, base);
  const Vec4 color = meshColor(mesh, state);
  Texture2D* texture = mesh->getTexture();
  const bool textured = texture && uvOffset >= 0 && texture->ensureUploaded();
  if (lit) {
    const int textureKind = !textured ? 0 : texture->getPixelFormat() == Texture2D::PixelFormat::A8 ? 2 : 1;
    if (useLitProgram(state, color, textureKind)) {
      if (normalOffset >= 0) {
        glEnableClientState(GL_NORMAL_ARRAY);
        glNormalPointer(GL_FLOAT, stride, base + normalOffset * sizeof(float));
      } else {
        glNormal3f(0, 0, 1);  // a mesh without normals faces +z
      }
    }
  }
  if (textured) {
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture->getName());
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, stride, base + uvOffset * sizeof(float));
  } else {
    glDisable(GL_TEXTURE_2D);
  }
  glColor4f(color.x, color.y, color.z, color.w);

  drawTriangles(data, !posed.empty());
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_NORMAL_ARRAY);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glUseProgram(0);
  glDisable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, 0);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  glColor4f(1, 1, 1, 1);
  glLoadIdentity();
}

NS_CC_END
