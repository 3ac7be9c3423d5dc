#pragma once
// How meshes draw: with the pass's projection, depth test and writes on,
// back faces culled unless disabled; colour = diffuse x texture x node
// colour and opacity, unlit when no scene light reaches the light mask,
// else ambient plus Lambert diffuse.
#include <vector>

#include "math/Mat4.h"
#include "math/Vec4.h"

NS_CC_BEGIN

class Mesh;

struct SceneLight {
  Vec4 position;  // world space; w = 0 for a direction (towards the light)
  Vec4 color;
  Vec3 spotDirection;
  float spotCutoffDegrees = 180.0f;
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
  SceneLights lights;
};

// The enabled lights of the running scene whose flag meets the mask.
SceneLights collectSceneLights(unsigned int lightMask);
// Draws one mesh (GL context permitting) in its current pose.
void drawMesh(Mesh* mesh, const Mat4& projection, const MeshDrawState& state);

NS_CC_END
