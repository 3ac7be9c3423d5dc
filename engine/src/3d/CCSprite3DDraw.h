#pragma once
// How meshes draw: with the pass's projection, depth test and writes on,
// back faces culled unless disabled; colour = diffuse x texture x node
// colour and opacity, unlit when no scene light reaches the light mask,
// else ambient plus Lambert diffuse, worked out per vertex.
//
// A mesh with a material set (or a program state: the mesh's, else the
// sprite's) draws with it instead: each pass of the material's current
// technique binds its program state (built-in matrices with the sprite's
// transform, its uniforms) and render states, and draws the mesh's
// triangles with a_position, a_normal and a_texCoord from the mesh, a_color
// the colour above and the mesh's texture on unit 0 (a white one when it
// has none; a sampler uniform or a texture of the material's render states
// replaces it). Depth and culling the render states leave unset are as
// above; blending is the pass's, else the mesh's blend function.
#include <vector>

#include "math/Mat4.h"
#include "math/Vec4.h"

NS_CC_BEGIN

class GLProgramState;
class Mesh;

struct SceneLight {
  Vec4 position;  // world space; w = 0 for a direction (towards the light)
  Vec4 color;
  Vec3 spotDirection;  // where a spot light shines
  // Point and spot lights fade to nothing at their range (0: no limit); a
  // spot light lights fully inside its inner cone and fades to nothing at
  // its outer one (the cones' half-angle cosines; -1: no cone).
  float range = 0;
  float cosInner = -1, cosOuter = -1;
};

struct SceneLights {
  bool lit = false;  // some light reaches the mask
  Vec4 ambient = Vec4(0, 0, 0, 1);
  std::vector<SceneLight> lights;  // at most 8
};

struct MeshDrawState {
  Mat4 model;
  Vec4 color = Vec4(1, 1, 1, 1);
  unsigned int cullFace = 0x0405;
  bool cullFaceEnabled = true;
  // Whether the mesh writes depth: an opaque one does; a see-through one
  // (opacity below full) only when the sprite forces it.
  bool depthWrite = true;
  SceneLights lights;
  GLProgramState* programState = nullptr;  // the sprite's (kept alive by the caller)
};

// The enabled lights of the running scene whose flag meets the mask.
SceneLights collectSceneLights(unsigned int lightMask);
// Draws one mesh (GL context permitting) in its current pose.
void drawMesh(Mesh* mesh, const Mat4& projection, const MeshDrawState& state);

NS_CC_END
