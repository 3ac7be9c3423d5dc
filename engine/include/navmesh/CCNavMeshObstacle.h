#pragma once
// An obstacle of a navigation mesh: a component whose node cuts an upright
// cylinder (radius, height) out of the scene's mesh while it is in a running
// scene that has one.
#include <string>

#include "2d/CCComponent.h"
#include "math/Vec3.h"

NS_CC_BEGIN

class NavMesh;

class NavMeshObstacle : public Component {
 public:
  enum NavMeshObstacleSyncFlag : int {
    NONE = 0,
    NODE_TO_OBSTACLE = 1,
    OBSTACLE_TO_NODE = 2,
    NODE_AND_NODE = NODE_TO_OBSTACLE | OBSTACLE_TO_NODE,
  };

  static NavMeshObstacle* create(float radius, float height);
  static const std::string& getNavMeshObstacleComponentName();

  NavMeshObstacle();
  ~NavMeshObstacle() override;
  // False (nothing changed) for a radius or height that is not a positive finite number.
  bool initWith(float radius, float height);

  float getRadius() const { return _radius; }
  float getHeight() const { return _height; }
  void setSyncFlag(const NavMeshObstacleSyncFlag& flag) { _syncFlag = flag; }
  NavMeshObstacleSyncFlag getSyncFlag() const { return _syncFlag; }
  void syncToObstacle();
  void syncToNode();
  // Where the obstacle stands (world space).
  const Vec3& getPosition() const { return _position; }
  bool isInMesh() const { return _obstacleRef != 0; }

  void onEnter() override;
  void onExit() override;
  void onAdd() override;
  void onRemove() override;

  NavMesh* getNavMesh() const { return _navMesh; }
  void joinMesh(NavMesh* mesh);
  void leaveMesh();
  void preStep();

 private:
  void place(const Vec3& position);
  Vec3 ownerWorldPosition() const;

  float _radius = 0.0f;
  float _height = 0.0f;
  NavMesh* _navMesh = nullptr;
  unsigned int _obstacleRef = 0;
  Vec3 _position;
  NavMeshObstacleSyncFlag _syncFlag = NODE_TO_OBSTACLE;
};

NS_CC_END
