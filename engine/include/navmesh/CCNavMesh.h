#pragma once
// A scene's navigation mesh, built by Recast into a tiled Detour tile cache
// from a Wavefront OBJ of walkable triangles (y up) and a JSON settings file.
// Its crowd moves the agents; obstacles cut cylinders out of the tiles.
// Each update advances the tile cache and the crowd, then syncs the agents'
// nodes and calls their move callbacks.
#include <memory>
#include <string>
#include <vector>

#include "base/CCHeld.h"
#include "base/CCRef.h"
#include "base/ccNativeMemory.h"
#include "math/Vec3.h"

class dtNavMesh;
class dtNavMeshQuery;
class dtCrowd;
class dtTileCache;

NS_CC_BEGIN

class Node;
class Renderer;
class NavMeshAgent;
class NavMeshObstacle;

// Build settings; absent fields keep these values.
struct NavMeshSettings {
  float cellSize = 0.3f;
  float cellHeight = 0.2f;
  float agentHeight = 2.0f;
  float agentRadius = 0.6f;
  float agentMaxClimb = 0.9f;
  float agentMaxSlope = 45.0f;
  int tileSize = 48;
  int maxObstacles = 128;
  struct OffMeshLink {
    Vec3 start;
    Vec3 end;
    float radius = 0.6f;
    bool bidirectional = true;
  };
  std::vector<OffMeshLink> offMeshLinks;
};

class NavMesh : public Ref {
 public:
  // Null (and a log line) for a missing or malformed file or a geometry
  // Recast makes no mesh of. An empty settings path takes the defaults.
  static NavMesh* create(const std::string& geometryFile, const std::string& settingsFile);

  NavMesh();
  ~NavMesh() override;

  void update(float dt);
  void debugDraw(Renderer* renderer);
  void setDebugDrawEnable(bool enable) { _debugDrawEnabled = enable; }
  bool isDebugDrawEnabled() const { return _debugDrawEnabled; }
  // Null does nothing; an agent or obstacle already on another mesh moves here.
  void addNavMeshAgent(NavMeshAgent* agent);
  void removeNavMeshAgent(NavMeshAgent* agent);
  void addNavMeshObstacle(NavMeshObstacle* obstacle);
  void removeNavMeshObstacle(NavMeshObstacle* obstacle);

  // Seconds it has been stepped through.
  float getElapsedTime() const { return _elapsed; }
  bool isBuilt() const { return _navMesh != nullptr; }
  const NavMeshSettings& getSettings() const { return _settings; }
  // Polygons of the built tiles (0 before a build).
  int getPolygonCount() const;
  // The mesh point nearest `point` (within a few agent sizes); false when none.
  bool findNearestPoint(const Vec3& point, Vec3& nearest) const;
  // A path along the mesh between two points (straight-path corners); false when none.
  bool findPath(const Vec3& from, const Vec3& to, std::vector<Vec3>& corners) const;
  const std::vector<NavMeshAgent*>& getAgents() const { return _agents.items(); }
  const std::vector<NavMeshObstacle*>& getObstacles() const { return _obstacles.items(); }

  // Joins the agents and obstacles of a tree that is entering a scene with this mesh.
  void adoptTree(Node* root);
  // The mesh of the scene a node is in (or is), or null.
  static NavMesh* ofScene(Node* node);

  dtCrowd* getCrowd() const { return _crowd; }
  dtTileCache* getTileCache() const { return _tileCache; }
  dtNavMeshQuery* getQuery() const { return _query; }

 private:
  friend class NavMeshAgent;
  friend class NavMeshObstacle;
  struct Build;
  bool build(const std::string& geometryPath, const std::string& settingsPath);
  void releaseBuilt();

  NavMeshSettings _settings;
  std::unique_ptr<Build> _build;  // the tile cache's helpers
  dtNavMesh* _navMesh = nullptr;
  dtNavMeshQuery* _query = nullptr;
  dtCrowd* _crowd = nullptr;
  dtTileCache* _tileCache = nullptr;
  HeldVector<NavMeshAgent> _agents{this};
  HeldVector<NavMeshObstacle> _obstacles{this};
  CountedVector<float> _geometry;             // triangle corners, for debug drawing
  bool _debugDrawEnabled = false;
  float _elapsed = 0.0f;
};

NS_CC_END
