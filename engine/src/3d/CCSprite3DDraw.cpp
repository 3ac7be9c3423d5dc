#include "CCSprite3DDraw.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <cmath>
#include <functional>

#include "2d/CCLight.h"
#include "2d/CCScene.h"
#include "3d/CCMesh.h"
#include "base/CCDirector.h"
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

Vec3 lightAt(const SceneLights& lights, const Vec3& point, const Vec3& normal) {
  Vec3 sum(lights.ambient.x, lights.ambient.y, lights.ambient.z);
  for (const SceneLight& l : lights.lights) {
    Vec3 toLight(l.position.x, l.position.y, l.position.z);
    float share = 1;
    if (l.position.w != 0) {
      toLight = toLight - point;
      const float distance = toLight.length();
      if (l.range > 0) {
        const float r = distance / l.range;
        share = std::fmax(0.0f, 1 - r * r);
      }
      if (distance > 0) toLight = toLight * (1 / distance);
      if (l.cosOuter > -1) {
        const float c = -toLight.dot(l.spotDirection);
        if (l.cosInner > l.cosOuter) {
          share *= std::fmin(1.0f, std::fmax(0.0f, (c - l.cosOuter) / (l.cosInner - l.cosOuter)));
        } else if (c < l.cosOuter) {
          share = 0;
        }
      }
    } else {
      toLight.normalize();
    }
    share *= std::fmax(0.0f, normal.dot(toLight));
    sum += Vec3(l.color.x, l.color.y, l.color.z) * share;
  }
  return sum;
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

// The lit colour of each vertex (RGBA floats): the light falling on it
// times the mesh's colour, from its world position and normal (facing +z
// without normals).
std::vector<float> vertexLight(const MeshData& d, const std::vector<float>& vertices, int normalOffset,
                               const MeshDrawState& state, const Vec4& color) {
  const size_t size = static_cast<size_t>(d.vertexSizeInFloats);
  const size_t count = size >= 3 && (normalOffset < 0 || static_cast<size_t>(normalOffset) + 3 <= size)
                           ? vertices.size() / size
                           : 0;
  std::vector<float> out(count * 4);
  const Mat4 normalMatrix = state.model.getInversed().getTransposed();
  for (size_t i = 0; i < count; ++i) {
    const float* v = vertices.data() + i * size;
    Vec3 point;
    state.model.transformPoint(Vec3(v[0], v[1], v[2]), &point);
    Vec3 normal = normalOffset >= 0 ? Vec3(v[normalOffset], v[normalOffset + 1], v[normalOffset + 2]) : Vec3(0, 0, 1);
    normalMatrix.transformVector(&normal);
    normal.normalize();
    const Vec3 light = lightAt(state.lights, point, normal);
    float* c = &out[i * 4];
    c[0] = std::fmin(1.0f, light.x * color.x);
    c[1] = std::fmin(1.0f, light.y * color.y);
    c[2] = std::fmin(1.0f, light.z * color.z);
    c[3] = color.w;
  }
  return out;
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
  std::vector<float> litColors;
  if (lit) litColors = vertexLight(d, posed.empty() ? d.vertices : posed, normalOffset, state, color);
  if (!litColors.empty()) {
    GLint buffer = 0;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glEnableClientState(GL_COLOR_ARRAY);
    glColorPointer(4, GL_FLOAT, 0, litColors.data());
    glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(buffer));
  }
  Texture2D* texture = mesh->getTexture();
  const bool textured = texture && uvOffset >= 0 && texture->ensureUploaded();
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
  glDisableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glDisable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, 0);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  glColor4f(1, 1, 1, 1);
  glLoadIdentity();
}

NS_CC_END
