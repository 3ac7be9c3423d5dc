#pragma once
// Plain records of single engine modules that cross to script as records:
// mesh vertex attributes (3D), shader uniforms (rendering), resource
// descriptions (widgets), navigation-mesh agent parameters and off-mesh links,
// and the animation ranges of editor timelines.
#include <string>

#include "base/ccTypes.h"
#include "math/Vec3.h"

NS_CC_BEGIN

// One vertex attribute of a mesh.
struct MeshVertexAttrib {
  GLint size = 0;           // number of components
  GLenum type = 0;          // GL component type
  int vertexAttrib = 0;     // the engine's vertex attribute index
  int attribSizeBytes = 0;  // size of the attribute in bytes
};

// An active uniform of a shader program.
struct Uniform {
  GLint location = -1;
  GLint size = 0;
  GLenum type = 0;
  std::string name;
};

// A resource named by an editor file: texture file, plist of its frame.
struct ResourceData {
  int type = 0;
  std::string file;
  std::string plist;

  ResourceData() = default;
  ResourceData(int iType, const std::string& sFile, const std::string& sPlist)
      : type(iType), file(sFile), plist(sPlist) {}
};

// Parameters of a navigation-mesh agent.
struct NavMeshAgentParam {
  float radius = 0.6f;
  float height = 2.0f;
  float maxAcceleration = 8.0f;
  float maxSpeed = 3.5f;
  float collisionQueryRange = radius * 12.0f;
  float pathOptimizationRange = radius * 30.0f;
  float separationWeight = 2.0f;
  unsigned char updateFlags = 0xFF;  // every update behaviour on
  unsigned char obstacleAvoidanceType = 3;
  unsigned char queryFilterType = 0;
};

// An off-mesh link of a navigation mesh.
struct OffMeshLinkData {
  Vec3 startPosition;
  Vec3 endPosition;
};

NS_CC_END

namespace cocostudio {
namespace timeline {

// A named frame range of an editor timeline.
struct AnimationInfo {
  std::string name;
  int startIndex = 0;
  int endIndex = 0;

  AnimationInfo() = default;
  AnimationInfo(const std::string& otherName, int otherStartIndex, int otherEndIndex)
      : name(otherName), startIndex(otherStartIndex), endIndex(otherEndIndex) {}
};

}  // namespace timeline
}  // namespace cocostudio
