#include "CCSprite3DDraw.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <cmath>
#include <functional>

#include "2d/CCLight.h"
#include "2d/CCScene.h"
#include "3d/CCMesh.h"
#include "base/CCDirector.h"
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
            l.spotCutoffDegrees = std::fmin(90.0f, spot->getOuterAngle() * 180.0f / 3.14159265f);
          }
        } else {
          Mat4 w = light->getNodeToWorldTransform();
          l.position = Vec4(w.m[12], w.m[13], w.m[14], 1.0f);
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

void drawMesh(Mesh* mesh, const Mat4& projection, const MeshDrawState& state) {
  if (!glfwGetCurrentContext() || !mesh) return;
  MeshIndexData* data = mesh->getMeshIndexData();
  if (!data) return;
  const MeshData& d = data->getData();
  if (d.indices.empty() || d.vertexSizeInFloats < 3) return;

  std::vector<float> posed;
  const unsigned char* base = nullptr;
  if (mesh->getSkin() && d.skinned) {
    mesh->getPosedVertices(posed);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    base = reinterpret_cast<const unsigned char*>(posed.data());
  } else {
    GLuint vbo = data->getVertexBuffer();
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    if (!vbo) base = reinterpret_cast<const unsigned char*>(d.vertices.data());
  }
  const GLsizei stride = d.vertexSizeInFloats * static_cast<GLsizei>(sizeof(float));
  const int normalOffset = d.attribOffset(MESH_ATTRIB_NORMAL);
  const int uvOffset = d.attribOffset(MESH_ATTRIB_TEX_COORD);

  glUseProgram(0);
  glMatrixMode(GL_PROJECTION);
  glLoadMatrixf(projection.m);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();

  const bool lit = state.lights.lit;
  if (lit) {
    glEnable(GL_LIGHTING);
    glEnable(GL_NORMALIZE);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, &state.lights.ambient.x);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
    glEnable(GL_COLOR_MATERIAL);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    const float black[4] = {0, 0, 0, 1};
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, black);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, black);
    for (size_t i = 0; i < state.lights.lights.size(); ++i) {
      const SceneLight& l = state.lights.lights[i];
      GLenum id = GL_LIGHT0 + static_cast<GLenum>(i);
      glEnable(id);
      glLightfv(id, GL_AMBIENT, black);
      glLightfv(id, GL_DIFFUSE, &l.color.x);
      glLightfv(id, GL_SPECULAR, black);
      glLightfv(id, GL_POSITION, &l.position.x);  // under an identity model-view: world space
      glLightfv(id, GL_SPOT_DIRECTION, &l.spotDirection.x);
      glLightf(id, GL_SPOT_CUTOFF, l.spotCutoffDegrees);
    }
  }
  glLoadMatrixf(state.model.m);

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);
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
  if (lit && normalOffset >= 0) {
    glEnableClientState(GL_NORMAL_ARRAY);
    glNormalPointer(GL_FLOAT, stride, base + normalOffset * sizeof(float));
  } else {
    glNormal3f(0, 0, 1);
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
  const Vec4& diffuse = mesh->getDiffuse();
  glColor4f(diffuse.x * state.color.x, diffuse.y * state.color.y, diffuse.z * state.color.z,
            diffuse.w * state.color.w);

  GLuint ibo = posed.empty() ? data->getIndexBuffer() : 0;
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(d.indices.size()),
                 data->usesIntIndices() ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT, ibo ? nullptr : data->indexData());

  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_NORMAL_ARRAY);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glDisable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, 0);
  if (lit) {
    for (size_t i = 0; i < state.lights.lights.size(); ++i) glDisable(GL_LIGHT0 + static_cast<GLenum>(i));
    glDisable(GL_COLOR_MATERIAL);
    glDisable(GL_NORMALIZE);
    glDisable(GL_LIGHTING);
  }
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  glColor4f(1, 1, 1, 1);
  glLoadIdentity();
}

NS_CC_END
