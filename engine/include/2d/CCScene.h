#pragma once
// A scene: the root node that the director runs. It fills the window (or a
// given size), is placed by its lower-left corner, and makes a default camera
// as its first child. It may carry a 3D physics world and a navigation mesh,
// which stepPhysicsAndNavigation advances.
#include <string>
#include <vector>

#include "2d/CCNode.h"

NS_CC_BEGIN

class Camera;
class EventCustom;
class NavMesh;
class Physics3DWorld;
class Renderer;

class Scene : public Node {
 public:
  static Scene* create();
  static Scene* createWithSize(const Size& size);
  static Scene* createWithPhysics();
  bool init() override;
  virtual bool initWithSize(const Size& size);
  // init() with a 3D physics world.
  virtual bool initWithPhysics();
  std::string getDescription() const override;

  Camera* getDefaultCamera() const { return _defaultCamera; }
  void setCameraOrderDirty() { _cameraOrderDirty = true; }
  bool isCameraOrderDirty() const { return _cameraOrderDirty; }
  // The cameras that draw the scene, in render order (those that entered
  // it, or were given it with Camera::setScene).
  const std::vector<Camera*>& getCameras();
  // Draws the scene once per camera: each pass sets the camera's
  // view-projection, lets its brush clear, and visits the tree with the
  // camera as the visiting one (null renderer: the director's).
  virtual void render(Renderer* renderer);
  // Steps the 3D physics world and the navigation mesh, when there are any.
  void stepPhysicsAndNavigation(float deltaTime);
  // The director's projection changed (null is accepted).
  void onProjectionChanged(EventCustom* event);

  Physics3DWorld* getPhysics3DWorld() const { return _physics3DWorld; }
  void setPhysics3DDebugCamera(Camera* camera);
  Camera* getPhysics3DDebugCamera() const { return _physics3dDebugCamera; }
  NavMesh* getNavMesh() const { return _navMesh; }
  // Retained; null removes the mesh.
  void setNavMesh(NavMesh* navMesh);
  void setNavMeshDebugCamera(Camera* camera);
  Camera* getNavMeshDebugCamera() const { return _navMeshDebugCamera; }

  // Public for the script constructors, which make scenes with `new`.
  Scene();

  // Kept by Camera::setScene.
  void addCamera(Camera* camera);
  void removeCamera(Camera* camera);

 protected:
  ~Scene() override;

  Held<Camera> _defaultCamera{this, "defaultCamera"};  // a child of the scene too, until removed
  std::vector<Camera*> _cameras;     // weak: a camera leaves as it dies
  Size _defaultCameraSize;           // the window size the default camera was made for
  bool _cameraOrderDirty = true;
  Physics3DWorld* _physics3DWorld = nullptr;
  Held<Camera> _physics3dDebugCamera{this, "physics3dDebugCamera"};
  Held<NavMesh> _navMesh{this};
  Held<Camera> _navMeshDebugCamera{this, "navMeshDebugCamera"};
};

NS_CC_END
