#pragma once
// What a model file holds once read: meshes (interleaved vertices and
// triangle indices), materials, the node tree, the skin and the animations.
// Plain data, made on any thread; the engine objects are made from it on
// the main thread.
#include <map>
#include <string>
#include <vector>

#include "base/ccModuleRecords.h"
#include "math/Mat4.h"
#include "math/Quaternion.h"
#include "math/Vec3.h"
#include "math/Vec4.h"
#include "platform/CCPlatformMacros.h"

NS_CC_BEGIN

// Vertex attribute kinds, in the programs' numbering.
enum MeshAttribKind {
  MESH_ATTRIB_POSITION = 0,
  MESH_ATTRIB_COLOR = 1,
  MESH_ATTRIB_TEX_COORD = 2,
  MESH_ATTRIB_NORMAL = 3,
  MESH_ATTRIB_BLEND_WEIGHT = 4,
  MESH_ATTRIB_BLEND_INDEX = 5,
};


struct MeshData {
  std::string name;
  std::vector<float> vertices;  // interleaved, in attribute order
  int vertexSizeInFloats = 0;
  std::vector<MeshVertexAttrib> attribs;
  std::vector<unsigned int> indices;  // triangles
  int materialIndex = -1;             // into MaterialDatas, -1: none
  bool skinned = false;
  Mat4 transform;  // the mesh's node transform in the model's space

  bool hasAttrib(int kind) const;
  // Offset (in floats) of an attribute kind inside a vertex, -1 when absent.
  int attribOffset(int kind) const;
  size_t vertexCount() const { return vertexSizeInFloats ? vertices.size() / vertexSizeInFloats : 0; }
};

struct MaterialData {
  std::string name;
  Vec4 diffuse = Vec4(1, 1, 1, 1);
  std::string texturePath;  // full path, empty: none
};

// The skeleton of a skinned model: bones in joint order.
struct SkinData {
  std::vector<std::string> boneNames;
  std::vector<int> parents;           // index of each bone's parent, -1 for a root
  std::vector<Mat4> inverseBindPoses;
  std::vector<Vec3> translations;     // each bone's rest pose relative to its parent
  std::vector<Quaternion> rotations;
  std::vector<Vec3> scales;
  Mat4 rootTransform;                 // the skeleton's root nodes' parents in the model's space
  bool empty() const { return boneNames.empty(); }
};

// Key frames of one bone.
struct AnimationCurveData {
  std::vector<float> translationTimes, rotationTimes, scaleTimes;
  std::vector<Vec3> translations;
  std::vector<Quaternion> rotations;
  std::vector<Vec3> scales;
  bool translationStep = false, rotationStep = false, scaleStep = false;
};

struct Animation3DData {
  std::string name;
  float duration = 0.0f;
  std::map<std::string, AnimationCurveData> curves;  // by bone name
};

// Everything one model file gave.
struct ModelData {
  std::vector<MeshData> meshes;
  std::vector<MaterialData> materials;
  SkinData skin;
  std::vector<Animation3DData> animations;

  void clear() { *this = ModelData(); }
};

// The engine's names for the parts of a model that Bundle3D hands out.
typedef std::vector<MeshData> MeshDatas;
typedef std::vector<MaterialData> MaterialDatas;
struct NodeDatas {
  std::vector<std::string> nodeNames;
};

NS_CC_END
