/*
 * Keeps a cylinder in a navigation mesh's tile cache at the owning node's world position. Entering
 * a scene with a mesh, or being added to a node already running, hands the component to that mesh,
 * and place() does each later move. An _obstacleRef of 0 means the cache holds no cylinder for it.
 */
#include "navmesh/CCNavMeshObstacle.h"

#include <DetourTileCache.h>

#include <cmath>

#include "2d/CCNode.h"
#include "navmesh/CCNavMesh.h"
#include "platform/CCCommon.h"

NS_CC_BEGIN

const std::string& NavMeshObstacle::getNavMeshObstacleComponentName() {
  static const std::string name = "___NavMeshObstacleComponent___";
  return name;
}

NavMeshObstacle* NavMeshObstacle::create(float radius, float height) {
  auto* obstacle = new (std::nothrow) NavMeshObstacle();
  if (!obstacle) return nullptr;
  obstacle->initWith(radius, height);
  obstacle->autorelease();
  return obstacle;
}

NavMeshObstacle::NavMeshObstacle() { setName(getNavMeshObstacleComponentName()); }

NavMeshObstacle::~NavMeshObstacle() = default;

// Zero, negative, infinite or NaN sizes return false and leave the old size in force.
bool NavMeshObstacle::initWith(float radius, float height) {
  if (!std::isfinite(radius) || !std::isfinite(height) || radius <= 0 || height <= 0) return false;
  _radius = radius;
  _height = height;
  if (_navMesh) place(_position);
  return true;
}

Vec3 NavMeshObstacle::ownerWorldPosition() const {
  if (!_owner) return _position;
  const Mat4 world = _owner->getNodeToWorldTransform();
  return Vec3(world.m[12], world.m[13], world.m[14]);
}

// A cylinder in the cache cannot be moved, so the old one is removed and a new one added. If the
// cache refuses it, the ref stays 0.
void NavMeshObstacle::place(const Vec3& position) {
  _position = position;
  if (!_navMesh || !_navMesh->getTileCache()) return;
  dtTileCache* cache = _navMesh->getTileCache();
  if (_obstacleRef) cache->removeObstacle(_obstacleRef);
  _obstacleRef = 0;
  if (_radius <= 0 || _height <= 0) return;
  const float p[3] = {position.x, position.y, position.z};
  dtObstacleRef ref = 0;
  if (dtStatusFailed(cache->addObstacle(p, _radius, _height, &ref))) {
    log("NavMeshObstacle: the mesh takes no more obstacles");
    return;
  }
  _obstacleRef = ref;
}

void NavMeshObstacle::syncToObstacle() { place(ownerWorldPosition()); }

void NavMeshObstacle::syncToNode() {
  if (!_owner) return;
  Vec3 position = _position;
  // _position is in world space, while the node's position is relative to its parent.
  if (Node* parent = _owner->getParent()) parent->getWorldToNodeTransform().transformPoint(&position);
  _owner->setPosition3D(position);
}

void NavMeshObstacle::joinMesh(NavMesh* mesh) {
  _navMesh = mesh;
  // A ref means something only to the cache that gave it, so an old one is forgotten here, not
  // removed from the new cache.
  _obstacleRef = 0;
  place(ownerWorldPosition());
}

void NavMeshObstacle::leaveMesh() {
  if (_navMesh && _navMesh->getTileCache() && _obstacleRef) _navMesh->getTileCache()->removeObstacle(_obstacleRef);
  _obstacleRef = 0;
  _navMesh = nullptr;
}

void NavMeshObstacle::preStep() {
  if (!_navMesh || !(_syncFlag & NODE_TO_OBSTACLE)) return;
  const Vec3 at = ownerWorldPosition();
  // The distance is squared: 1e-6 is a move of 0.001 units, and smaller ones leave the tiles
  // alone. With no ref, placing is tried again at each step.
  if (at.distanceSquared(_position) > 1e-6f || !_obstacleRef) place(at);
}

void NavMeshObstacle::onEnter() {
  Component::onEnter();
  // The owner is entering the scene (it counts as running once its children have entered).
  if (NavMesh* mesh = NavMesh::ofScene(_owner)) mesh->addNavMeshObstacle(this);
}

void NavMeshObstacle::onExit() {
  if (_navMesh) _navMesh->removeNavMeshObstacle(this);
  Component::onExit();
}

void NavMeshObstacle::onAdd() {
  Component::onAdd();
  NavMesh* mesh = NavMesh::ofScene(_owner);
  // A node not yet running joins through onEnter() instead.
  if (mesh && _owner->isRunning()) mesh->addNavMeshObstacle(this);
}

void NavMeshObstacle::onRemove() {
  if (_navMesh) _navMesh->removeNavMeshObstacle(this);
  Component::onRemove();
}

NS_CC_END
