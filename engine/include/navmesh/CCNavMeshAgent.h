#pragma once
// An agent of a navigation mesh: a component whose node walks the scene's
// mesh. It joins the mesh while its node is in a running scene that has one
// (at the mesh point nearest the node), and leaves it on exit.
#include <functional>
#include <string>

#include "2d/CCComponent.h"
#include "base/ccModuleRecords.h"
#include "math/Vec3.h"

NS_CC_BEGIN

class NavMesh;

class NavMeshAgent : public Component {
 public:
  enum NavMeshAgentSyncFlag : int {
    NONE = 0,
    NODE_TO_AGENT = 1,
    AGENT_TO_NODE = 2,
    NODE_AND_NODE = NODE_TO_AGENT | AGENT_TO_NODE,
  };
  typedef std::function<void(NavMeshAgent* agent, float totalTimeAfterMove)> MoveCallback;

  static NavMeshAgent* create(const NavMeshAgentParam& param);
  static const std::string& getNavMeshAgentComponentName();

  NavMeshAgent();
  ~NavMeshAgent() override;
  bool initWith(const NavMeshAgentParam& param);

  void setRadius(float radius);
  float getRadius() const { return _param.radius; }
  void setHeight(float height);
  float getHeight() const { return _param.height; }
  void setMaxAcceleration(float maxAcceleration);
  float getMaxAcceleration() const { return _param.maxAcceleration; }
  void setMaxSpeed(float maxSpeed);
  float getMaxSpeed() const { return _param.maxSpeed; }
  void setSeparationWeight(float weight);
  float getSeparationWeight() const { return _param.separationWeight; }
  // Four settings, low (0) to high (3) quality.
  void setObstacleAvoidanceType(unsigned char type);
  unsigned char getObstacleAvoidanceType() const { return _param.obstacleAvoidanceType; }
  const NavMeshAgentParam& getParam() const { return _param; }

  Vec3 getCurrentVelocity() const;
  Vec3 getVelocity() const;
  // Plans a path to the destination and walks it; the callback gets (this,
  // seconds since the move began) after each step while the move lasts. A
  // move made before the agent joins a mesh starts when it joins; it ends
  // (and its callback is dropped) when the agent arrives, stops, moves again
  // or leaves its mesh.
  void move(const Vec3& destination, const MoveCallback& callback = nullptr);
  void pause();
  void resume();
  void stop();
  bool isMoving() const { return _moving; }
  bool isPaused() const { return _paused; }

  void setOrientationRefAxes(const Vec3& rotRefAxes) { _rotRefAxes = rotRefAxes; }
  void setAutoOrientation(bool isAuto) { _autoOrientation = isAuto; }
  void setAutoTraverseOffMeshLink(bool isAuto) { _autoTraverseOffMeshLink = isAuto; }
  bool isOnOffMeshLink() const;
  void completeOffMeshLink();
  OffMeshLinkData getCurrentOffMeshLinkData() const { return _offMeshLink; }

  void setSyncFlag(const NavMeshAgentSyncFlag& flag) { _syncFlag = flag; }
  NavMeshAgentSyncFlag getSyncFlag() const { return _syncFlag; }
  void syncToAgent();
  void syncToNode();

  void onEnter() override;
  void onExit() override;
  void onAdd() override;
  void onRemove() override;

  // The mesh's side (NavMesh only).
  int getAgentID() const { return _agentID; }
  NavMesh* getNavMesh() const { return _navMesh; }
  void joinMesh(NavMesh* mesh);
  void leaveMesh();
  void preStep();
  void postStep(float dt);

 private:
  void applyParam();
  void endMove();
  void requestTarget();
  Vec3 ownerWorldPosition() const;

  NavMeshAgentParam _param;
  NavMesh* _navMesh = nullptr;  // the mesh holds the agent, not the other way
  int _agentID = -1;
  NavMeshAgentSyncFlag _syncFlag = NODE_AND_NODE;
  Vec3 _destination;
  Vec3 _target;  // the mesh point nearest the destination
  MoveCallback _callback;
  unsigned _moveGeneration = 0;
  bool _moving = false;
  bool _paused = false;
  float _moveTime = 0.0f;
  Vec3 _rotRefAxes = Vec3(0, 0, 1);
  bool _autoOrientation = true;
  bool _autoTraverseOffMeshLink = true;
  bool _onLink = false;       // a link the script completes
  bool _crowdOnLink = false;  // a link the crowd traverses
  OffMeshLinkData _offMeshLink;
  Vec3 _lastPosition;
  Vec3 _linkAhead;  // the start of the off-mesh link the path turns onto next
};

NS_CC_END
