/*
 * Draws a cube map around the visiting camera as the backdrop of a pass. Each draw call takes the
 * camera's position and a cube size that fits its near and far planes, and queues a command that
 * later renders the cube with the fixed pipeline. Since that command runs after draw has returned,
 * it works on copied values and a texture retained for it. It sets the GL states it needs and puts
 * them back for the commands that follow.
 */
#include "3d/CCSkybox.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include "2d/CCCamera.h"
#include "base/CCEngineRoots.h"
#include "renderer/CCRenderer.h"
#include "renderer/CCTextureCube.h"

NS_CC_BEGIN

Skybox* Skybox::create() {
  auto* box = new (std::nothrow) Skybox();
  if (!box) return nullptr;
  box->autorelease();
  return box;
}

Skybox* Skybox::create(const std::string& positive_x, const std::string& negative_x, const std::string& positive_y,
                       const std::string& negative_y, const std::string& positive_z, const std::string& negative_z) {
  auto* box = new (std::nothrow) Skybox();
  if (!box) return nullptr;
  if (!box->init(positive_x, negative_x, positive_y, negative_y, positive_z, negative_z)) {
    // Not yet autoreleased, so a failed box has to be deleted directly.
    delete box;
    return nullptr;
  }
  box->autorelease();
  return box;
}

Skybox::Skybox() = default;

Skybox::~Skybox() = default;

bool Skybox::init(const std::string& positive_x, const std::string& negative_x, const std::string& positive_y,
                  const std::string& negative_y, const std::string& positive_z, const std::string& negative_z) {
  TextureCube* texture = TextureCube::create(positive_x, negative_x, positive_y, negative_y, positive_z, negative_z);
  if (!texture) return false;
  setTexture(texture);
  return true;
}

void Skybox::setTexture(TextureCube* texture) {
  _texture = texture;
}

namespace {

// The 12 triangles of the cube from -1 to 1, seen from inside.
const float kCube[36 * 3] = {
    -1, -1, -1, 1, -1, -1, 1, 1, -1, -1, -1, -1, 1, 1, -1, -1, 1, -1,   // -z
    -1, -1, 1,  1, 1, 1,   1, -1, 1, -1, -1, 1,  -1, 1, 1,  1, 1, 1,    // +z
    -1, -1, -1, -1, 1, 1,  -1, -1, 1, -1, -1, -1, -1, 1, -1, -1, 1, 1,  // -x
    1, -1, -1,  1, -1, 1,  1, 1, 1,   1, -1, -1,  1, 1, 1,   1, 1, -1,  // +x
    -1, -1, -1, -1, -1, 1, 1, -1, 1,  -1, -1, -1, 1, -1, 1,  1, -1, -1,  // -y
    -1, 1, -1,  1, 1, 1,   -1, 1, 1,  -1, 1, -1,  1, 1, -1,  1, 1, 1,   // +y
};

}  // namespace

// The box is centred on the camera and ignores the node's own transform, so moving the camera
// never brings a face nearer.
void Skybox::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
  Camera* camera = Camera::getVisitingCamera();
  if (!renderer || !camera || !_texture) return;
  Mat4 world = camera->getNodeToWorldTransform();
  const Vec3 eye(world.m[12], world.m[13], world.m[14]);
  float far = camera->getFarPlane();
  float near = camera->getNearPlane();
  // Inside the view volume: corners before the far plane, faces past the near one.
  float size = far > 0 ? far * 0.55f : 1.0f;
  if (size < near * 1.01f) size = near * 1.01f;
  // The renderer is the director's: it keeps the texture until the draw.
  TextureCube* texture = _texture;
  rootRetain(EngineRoot::kDirector, texture);
  renderer->addFunction(
      [renderer, texture, eye, size]() {
        if (glfwGetCurrentContext()) {
          // The matrix, client array and texture environment calls below act only on the fixed
          // pipeline, so no program may be in use.
          glUseProgram(0);
          glActiveTexture(GL_TEXTURE0);
          if (texture->bindCube()) {
            glMatrixMode(GL_PROJECTION);
            glLoadMatrixf(renderer->getProjection().m);
            glMatrixMode(GL_MODELVIEW);
            glLoadIdentity();
            glTranslatef(eye.x, eye.y, eye.z);
            glScalef(size, size, size);
            glEnable(GL_DEPTH_TEST);
            // With the depth range pinned to 1, the box only passes on pixels still at the cleared
            // depth if equality is accepted.
            glDepthFunc(GL_LEQUAL);
            glDepthMask(GL_FALSE);
            glDepthRange(1.0, 1.0);  // at the far end: behind everything of the pass
            glDisable(GL_CULL_FACE);
            glDisable(GL_LIGHTING);
            glDisable(GL_BLEND);
            glDisable(GL_TEXTURE_2D);
            glEnable(GL_TEXTURE_CUBE_MAP);
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
            glColor4f(1, 1, 1, 1);
            glEnableClientState(GL_VERTEX_ARRAY);
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            // With a buffer bound, the pointers below would be read as offsets into it instead of
            // as the address of kCube.
            glBindBuffer(GL_ARRAY_BUFFER, 0);
            glVertexPointer(3, GL_FLOAT, 0, kCube);
            // The corner positions double as texture coordinates: a cube map is looked up by
            // direction from the centre.
            glTexCoordPointer(3, GL_FLOAT, 0, kCube);
            glDrawArrays(GL_TRIANGLES, 0, 36);
            glDisableClientState(GL_VERTEX_ARRAY);
            glDisableClientState(GL_TEXTURE_COORD_ARRAY);
            glDisable(GL_TEXTURE_CUBE_MAP);
            glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
            glDepthRange(0.0, 1.0);
            glDepthMask(GL_TRUE);
            glDisable(GL_DEPTH_TEST);
            glEnable(GL_BLEND);
            glLoadIdentity();
          }
        }
        // Outside both checks, so the retain made in draw is also paired off when there is no
        // context or the texture does not bind.
        rootRelease(EngineRoot::kDirector, texture);
      },
      this);
}

NS_CC_END
