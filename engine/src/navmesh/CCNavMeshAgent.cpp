/*
 * Ties a scene node to one agent in a Detour crowd, passing positions, move orders and parameters
 * between the two. While the agent holds a crowd slot, preStep and postStep bracket the crowd's
 * update: the first feeds in node changes and takes over links, the second writes results back to
 * the node and reports move progress. Move state lives here rather than in the crowd, so an order
 * given before joining is sent once joinMesh obtains a slot. A negative agent ID means there is no
 * slot, and crowd-facing methods then do nothing or return zero.
 */
#include "navmesh/CCNavMeshAgent.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMeshQuery.h>

#include <cmath>

#include "2d/CCNode.h"
#include "navmesh/CCNavMesh.h"
#include "platform/CCCommon.h"

NS_CC_BEGIN

namespace {

// A parameter that is not a finite number takes the default.
float finiteOr(float value, float fallback) { return std::isfinite(value) ? value : fallback; }

float clamp(float v, float hi) { return std::fmax(0.0f, std::fmin(v, hi)); }

// What the crowd gets: sizes, speeds and ranges kept within bounds its
// grids and queries can walk (a range of 1e30 would never end a query).
dtCrowdAgentParams crowdParams(const NavMeshAgentParam& p) {
  // _param keeps the values as given and only this copy is bounded. The mask and the modulo wrap
  // rather than clamp: an avoidance type of 5 becomes 1.
  dtCrowdAgentParams out{};
  out.radius = clamp(p.radius, 100.0f);
  out.height = clamp(p.height, 1000.0f);
  out.maxAcceleration = clamp(p.maxAcceleration, 1e4f);
  out.maxSpeed = clamp(p.maxSpeed, 1e4f);
  out.collisionQueryRange = clamp(p.collisionQueryRange, 1000.0f);
  out.pathOptimizationRange = clamp(p.pathOptimizationRange, 1000.0f);
  out.separationWeight = clamp(p.separationWeight, 1e4f);
  out.updateFlags = p.updateFlags;
  out.obstacleAvoidanceType = static_cast<unsigned char>(p.obstacleAvoidanceType & 3);
  out.queryFilterType = static_cast<unsigned char>(p.queryFilterType % DT_CROWD_MAX_QUERY_FILTER_TYPE);
  return out;
}


}  // namespace

const std::string& NavMeshAgent::getNavMeshAgentComponentName() {
  static const std::string name = "___NavMeshAgentComponent___";
  return name;
}

NavMeshAgent* NavMeshAgent::create(const NavMeshAgentParam& param) {
  auto* agent = new (std::nothrow) NavMeshAgent();
  if (!agent) return nullptr;
  agent->initWith(param);
  agent->autorelease();
  return agent;
}

NavMeshAgent::NavMeshAgent() { setName(getNavMeshAgentComponentName()); }

NavMeshAgent::~NavMeshAgent() = default;

// Radius has to be settled before the two ranges, because their fallbacks are multiples of it: a
// radius of 0.5 gives a collision range of 6 and a path range of 15.
bool NavMeshAgent::initWith(const NavMeshAgentParam& param) {
  const NavMeshAgentParam defaults;
  _param = param;
  _param.radius = finiteOr(param.radius, defaults.radius);
  _param.height = finiteOr(param.height, defaults.height);
  _param.maxAcceleration = finiteOr(param.maxAcceleration, defaults.maxAcceleration);
  _param.maxSpeed = finiteOr(param.maxSpeed, defaults.maxSpeed);
  _param.collisionQueryRange = finiteOr(param.collisionQueryRange, _param.radius * 12.0f);
  _param.pathOptimizationRange = finiteOr(param.pathOptimizationRange, _param.radius * 30.0f);
  _param.separationWeight = finiteOr(param.separationWeight, defaults.separationWeight);
  applyParam();
  return true;
}

// Without a slot the new values simply wait in _param, which joinMesh reads when it adds the
// agent.
void NavMeshAgent::applyParam() {
  if (!_navMesh || _agentID < 0) return;
  dtCrowdAgentParams p = crowdParams(_param);
  _navMesh->getCrowd()->updateAgentParameters(_agentID, &p);
}

// A non-finite value is ignored and the old radius stays. Only the radius changes here; ranges
// that initWith derived from it keep their values.
void NavMeshAgent::setRadius(float radius) {
  if (!std::isfinite(radius)) return;
  _param.radius = radius;
  applyParam();
}
void NavMeshAgent::setHeight(float height) {
  if (!std::isfinite(height)) return;
  _param.height = height;
  applyParam();
}
void NavMeshAgent::setMaxAcceleration(float maxAcceleration) {
  if (!std::isfinite(maxAcceleration)) return;
  _param.maxAcceleration = maxAcceleration;
  applyParam();
}
void NavMeshAgent::setMaxSpeed(float maxSpeed) {
  if (!std::isfinite(maxSpeed)) return;
  _param.maxSpeed = maxSpeed;
  applyParam();
}
void NavMeshAgent::setSeparationWeight(float weight) {
  if (!std::isfinite(weight)) return;
  _param.separationWeight = weight;
  applyParam();
}
// Needs no range check, since crowdParams keeps just the low two bits.
void NavMeshAgent::setObstacleAvoidanceType(unsigned char type) {
  _param.obstacleAvoidanceType = type;
  applyParam();
}

// The velocity the agent is really moving at, after avoidance and the acceleration limit;
// getVelocity gives the one its steering wants.
Vec3 NavMeshAgent::getCurrentVelocity() const {
  if (!_navMesh || _agentID < 0) return Vec3::ZERO;
  const dtCrowdAgent* ag = _navMesh->getCrowd()->getAgent(_agentID);
  return ag ? Vec3(ag->vel[0], ag->vel[1], ag->vel[2]) : Vec3::ZERO;
}

Vec3 NavMeshAgent::getVelocity() const {
  if (!_navMesh || _agentID < 0) return Vec3::ZERO;
  const dtCrowdAgent* ag = _navMesh->getCrowd()->getAgent(_agentID);
  return ag ? Vec3(ag->dvel[0], ag->dvel[1], ag->dvel[2]) : Vec3::ZERO;
}

Vec3 NavMeshAgent::ownerWorldPosition() const {
  if (!_owner) return Vec3::ZERO;
  const Mat4 world = _owner->getNodeToWorldTransform();
  // Elements 12 to 14 of the column-major matrix hold its translation.
  return Vec3(world.m[12], world.m[13], world.m[14]);
}

// Sends the stored destination to the crowd. It may be called at any time, because it returns
// unless a move is active, unpaused and backed by a slot.
void NavMeshAgent::requestTarget() {
  if (!_navMesh || _agentID < 0 || !_moving || _paused) return;
  dtCrowd* crowd = _navMesh->getCrowd();
  const float p[3] = {_destination.x, _destination.y, _destination.z};
  float nearest[3];
  dtPolyRef ref = 0;
  _navMesh->getQuery()->findNearestPoly(p, crowd->getQueryExtents(), crowd->getFilter(_param.queryFilterType % DT_CROWD_MAX_QUERY_FILTER_TYPE),
                                        &ref, nearest);
  if (!ref) {
    log("NavMeshAgent: no mesh near the destination (%g, %g, %g)", _destination.x, _destination.y, _destination.z);
    return;
  }
  // Arrival is measured against this snapped point. A destination lying 2 units off the mesh could
  // otherwise never come within reach.
  _target = Vec3(nearest[0], nearest[1], nearest[2]);
  crowd->requestMoveTarget(_agentID, ref, nearest);
}

// A destination with a non-finite part is ignored and leaves any current move running. Otherwise
// the new order replaces the old one, callback included.
void NavMeshAgent::move(const Vec3& destination, const MoveCallback& callback) {
  if (!std::isfinite(destination.x) || !std::isfinite(destination.y) || !std::isfinite(destination.z)) return;
  _destination = destination;
  _target = destination;
  _callback = callback;
  _moving = true;
  _paused = false;
  _moveTime = 0.0f;
  // Tells a postStep that is in the middle of its callback that the move it was reporting has been
  // replaced.
  ++_moveGeneration;
  requestTarget();
}

void NavMeshAgent::pause() {
  if (_paused) return;
  _paused = true;
  if (_navMesh && _agentID >= 0) {
    dtCrowd* crowd = _navMesh->getCrowd();
    crowd->resetMoveTarget(_agentID);
    const float zero[3] = {0, 0, 0};
    // Dropping the target alone gives the agent nothing to steer by; a requested velocity of zero
    // makes it brake and stand.
    crowd->requestMoveVelocity(_agentID, zero);
  }
}

// The flag must be cleared before requestTarget, which refuses while paused. Resetting the target
// removes the zero velocity that pause asked for. Move time carries on from its old value, as
// postStep does not count paused steps.
void NavMeshAgent::resume() {
  if (!_paused) return;
  _paused = false;
  if (_navMesh && _agentID >= 0) _navMesh->getCrowd()->resetMoveTarget(_agentID);
  requestTarget();
}

// Ends only the bookkeeping of a move and leaves the crowd's target alone; stop adds the braking.
// The raised generation keeps postStep from putting the old callback back.
void NavMeshAgent::endMove() {
  _moving = false;
  _paused = false;
  ++_moveGeneration;
  // Moved out first: the callback's end may run script that moves again.
  MoveCallback callback = std::move(_callback);
  _callback = nullptr;
}

void NavMeshAgent::stop() {
  endMove();
  if (_navMesh && _agentID >= 0) {
    dtCrowd* crowd = _navMesh->getCrowd();
    crowd->resetMoveTarget(_agentID);
    const float zero[3] = {0, 0, 0};
    crowd->requestMoveVelocity(_agentID, zero);
  }
}

// _onLink marks a link held for the script to complete, _crowdOnLink one that the crowd is
// crossing by itself.
bool NavMeshAgent::isOnOffMeshLink() const { return _onLink || _crowdOnLink; }

// Applies only to links taken over in preStep, which already moved the corridor past the link.
// What remains is to place the agent at the far end and let it walk again.
void NavMeshAgent::completeOffMeshLink() {
  if (!_onLink || !_navMesh || _agentID < 0) return;
  dtCrowdAgent* ag = _navMesh->getCrowd()->getEditableAgent(_agentID);
  _onLink = false;
  if (!ag) return;
  const Vec3& end = _offMeshLink.endPosition;
  ag->npos[0] = end.x;
  ag->npos[1] = end.y;
  ag->npos[2] = end.z;
  ag->state = DT_CROWDAGENT_STATE_WALKING;
  // The cached walls and corners belong to the near side of the link.
  ag->boundary.reset();
  ag->ncorners = 0;
  if (_moving && !_paused) requestTarget();
}

void NavMeshAgent::syncToNode() {
  if (!_owner || !_navMesh || _agentID < 0) return;
  const dtCrowdAgent* ag = _navMesh->getCrowd()->getAgent(_agentID);
  if (!ag) return;
  Vec3 position(ag->npos[0], ag->npos[1], ag->npos[2]);
  // The crowd works in world space, while the node's position is relative to its parent.
  if (Node* parent = _owner->getParent()) parent->getWorldToNodeTransform().transformPoint(&position);
  _owner->setPosition3D(position);
  if (_autoOrientation) {
    const float vx = ag->vel[0], vz = ag->vel[2];
    // Below a speed of about 0.001 the direction is mostly noise, so the node keeps its facing.
    if (vx * vx + vz * vz > 1e-6f) {
      // Yaw is measured from +z towards +x, less the yaw of the reference axis. Moving along +x
      // with a reference of +z gives 90 degrees.
      const float yaw = std::atan2(vx, vz) - std::atan2(_rotRefAxes.x, _rotRefAxes.z);
      Vec3 rotation = _owner->getRotation3D();
      rotation.y = yaw * 180.0f / 3.14159265f;
      _owner->setRotation3D(rotation);
    }
  }
}

// Teleports the agent to the mesh point nearest its node, cancelling any link. If no polygon is
// near, the agent stays as it was.
void NavMeshAgent::syncToAgent() {
  if (!_owner || !_navMesh || _agentID < 0) return;
  dtCrowd* crowd = _navMesh->getCrowd();
  dtCrowdAgent* ag = crowd->getEditableAgent(_agentID);
  if (!ag) return;
  const Vec3 at = ownerWorldPosition();
  const float p[3] = {at.x, at.y, at.z};
  float nearest[3];
  dtPolyRef ref = 0;
  _navMesh->getQuery()->findNearestPoly(p, crowd->getQueryExtents(), crowd->getFilter(0), &ref, nearest);
  if (!ref) return;
  // The corridor has to start at the new polygon, or the agent would go on following a path from
  // its old place. This discards the route, hence the fresh request at the end.
  ag->corridor.reset(ref, nearest);
  ag->boundary.reset();
  dtVcopy(ag->npos, nearest);
  dtVset(ag->vel, 0, 0, 0);
  dtVset(ag->dvel, 0, 0, 0);
  ag->state = DT_CROWDAGENT_STATE_WALKING;
  _onLink = false;
  _crowdOnLink = false;
  if (_moving && !_paused) requestTarget();
}

void NavMeshAgent::joinMesh(NavMesh* mesh) {
  _navMesh = mesh;
  _agentID = -1;
  if (!mesh || !mesh->getCrowd()) return;
  const Vec3 at = ownerWorldPosition();
  Vec3 start = at;
  // With no mesh nearby, the agent is added at the node's own position.
  if (!mesh->findNearestPoint(at, start)) start = at;
  const float p[3] = {start.x, start.y, start.z};
  dtCrowdAgentParams params = crowdParams(_param);
  _agentID = mesh->getCrowd()->addAgent(p, &params);
  if (_agentID < 0) {
    log("NavMeshAgent: the crowd is full");
    return;
  }
  _lastPosition = start;
  if (_syncFlag & AGENT_TO_NODE) syncToNode();
  // Picks up a move ordered before there was a slot.
  requestTarget();
}

void NavMeshAgent::leaveMesh() {
  if (_navMesh && _agentID >= 0 && _navMesh->getCrowd()) _navMesh->getCrowd()->removeAgent(_agentID);
  _agentID = -1;
  _navMesh = nullptr;
  _onLink = false;
  _crowdOnLink = false;
  // The move ends with the mesh it was walked on, and its callback goes:
  // a callback kept past that would keep whatever it closes over (the
  // agent's own scene) for as long as the agent lives.
  if (_moving) endMove();
}

void NavMeshAgent::preStep() {
  if (!_navMesh || _agentID < 0) return;
  // An exact match, so a node that is also written by the agent is not read here.
  if (_syncFlag == NODE_TO_AGENT) {
    const Vec3 at = ownerWorldPosition();
    const dtCrowdAgent* ag = _navMesh->getCrowd()->getAgent(_agentID);
    // Height is left out because a node need not sit exactly on the mesh surface. The tolerance
    // keeps rounding from resetting the agent's path.
    if (ag && (std::fabs(at.x - ag->npos[0]) > 1e-3f || std::fabs(at.z - ag->npos[2]) > 1e-3f)) syncToAgent();
  }
  if (_onLink) return;
  dtCrowdAgent* ag = _navMesh->getCrowd()->getEditableAgent(_agentID);
  if (!ag || ag->state != DT_CROWDAGENT_STATE_WALKING || ag->ncorners == 0) return;
  // Detour cuts the corner list at an off-mesh link, so only the last corner can be one.
  const int last = ag->ncorners - 1;
  if (!(ag->cornerFlags[last] & DT_STRAIGHTPATH_OFFMESH_CONNECTION)) return;
  const float* corner = &ag->cornerVerts[last * 3];
  // Remembered for postStep, which needs the link's start once the crowd has begun crossing.
  _linkAhead = Vec3(corner[0], corner[1], corner[2]);
  if (_autoTraverseOffMeshLink) return;
  // A link the script completes: taken over before the crowd starts its own
  // traversal; the agent waits at its start until completeOffMeshLink.
  const float trigger = ag->params.radius * 3.0f;
  // Both sides are squared: a radius of 0.5 triggers within 1.5 units, compared as 2.25.
  if (dtVdist2DSqr(ag->npos, corner) > trigger * trigger) return;
  dtPolyRef refs[2];
  float start[3], end[3];
  if (!ag->corridor.moveOverOffmeshConnection(ag->cornerPolys[last], refs, start, end, _navMesh->getQuery())) return;
  _onLink = true;
  _offMeshLink.startPosition = Vec3(start[0], start[1], start[2]);
  _offMeshLink.endPosition = Vec3(end[0], end[1], end[2]);
  dtVcopy(ag->npos, start);
  dtVset(ag->vel, 0, 0, 0);
  dtVset(ag->dvel, 0, 0, 0);
  ag->ncorners = 0;
  // The crowd steers only walking agents, so this state holds the agent in place.
  ag->state = DT_CROWDAGENT_STATE_OFFMESH;
}

void NavMeshAgent::postStep(float dt) {
  if (!_navMesh || _agentID < 0) return;
  const dtCrowdAgent* ag = _navMesh->getCrowd()->getAgent(_agentID);
  if (!ag) return;
  const Vec3 position(ag->npos[0], ag->npos[1], ag->npos[2]);
  if (!_onLink) {
    if (ag->state == DT_CROWDAGENT_STATE_OFFMESH) {
      // Endpoints are recorded once, on the first step of the crossing. By then the corridor's
      // position is already the far end of the link.
      if (!_crowdOnLink) {
        _crowdOnLink = true;
        _offMeshLink.startPosition = _linkAhead;
        const float* end = ag->corridor.getPos();
        _offMeshLink.endPosition = Vec3(end[0], end[1], end[2]);
      }
    } else {
      _crowdOnLink = false;
    }
  }
  _lastPosition = position;
  if (_syncFlag & AGENT_TO_NODE) syncToNode();
  if (!_moving || _paused) return;
  _moveTime += dt;
  const float dx = position.x - _target.x, dz = position.z - _target.z;
  // A quarter of the radius, but at least 0.1: a radius of 2 gives 0.5, and 0.2 gives 0.1 instead
  // of 0.05. Height is not compared.
  const float reach = std::fmax(0.1f, _param.radius * 0.25f);
  const bool arrived = !_onLink && !_crowdOnLink && dx * dx + dz * dz <= reach * reach;
  // Read before the callback runs, so that any move, stop or leave made inside it shows up as a
  // different number.
  const unsigned generation = _moveGeneration;
  if (_callback) {
    // Taken out for the call, which may start another move or stop this
    // one (each replaces or drops it), and put back when neither happened:
    // moved, not copied (no allocation or count per call).
    MoveCallback callback = std::move(_callback);
    _callback = nullptr;
    callback(this, _moveTime);
    if (generation == _moveGeneration) _callback = std::move(callback);
  }
  // The arriving step still gets its callback first. A new move started there must not be ended by
  // the old one's arrival.
  if (arrived && generation == _moveGeneration) endMove();
}

void NavMeshAgent::onEnter() {
  Component::onEnter();
  // The owner is entering the scene (it counts as running once its children have entered).
  if (NavMesh* mesh = NavMesh::ofScene(_owner)) mesh->addNavMeshAgent(this);
}

void NavMeshAgent::onExit() {
  if (_navMesh) _navMesh->removeNavMeshAgent(this);
  Component::onExit();
}

void NavMeshAgent::onAdd() {
  Component::onAdd();
  NavMesh* mesh = NavMesh::ofScene(_owner);
  // A node that is already running will not enter again, so it registers here; one that is not yet
  // running is left to onEnter.
  if (mesh && _owner->isRunning()) mesh->addNavMeshAgent(this);
}

void NavMeshAgent::onRemove() {
  if (_navMesh) _navMesh->removeNavMeshAgent(this);
  Component::onRemove();
}

NS_CC_END
