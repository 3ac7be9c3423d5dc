#pragma once
// Cameras: a node that holds a projection; its view is the inverse of its
// world transform. Points are projected into the director's window (the
// viewport is the window size, in points).
#include "2d/CCNode.h"
#include "math/CCAABB.h"

NS_CC_BEGIN

class Camera : public Node {
 public:
  enum class Type { PERSPECTIVE = 1, ORTHOGRAPHIC = 2 };

  // Field of view in degrees (vertical), width over height, near and far
  // distances (both positive, near below far).
  static Camera* createPerspective(float fieldOfView, float aspectRatio, float nearPlane, float farPlane);
  // The view volume's width and height, near and far distances.
  static Camera* createOrthographic(float zoomX, float zoomY, float nearPlane, float farPlane);
  // A perspective camera over the window, as a scene's default camera is.
  static Camera* create();

  Camera() = default;

  bool initDefault();
  // False (the camera unchanged) for planes or sizes no projection can
  // have: a near plane not above 0 (perspective), far not beyond near, a
  // field of view outside (0, 180) degrees, a zero aspect or zoom.
  bool initPerspective(float fieldOfView, float aspectRatio, float nearPlane, float farPlane);
  bool initOrthographic(float zoomX, float zoomY, float nearPlane, float farPlane);

  Type getType() const { return _type; }
  float getNearPlane() const { return _nearPlane; }
  float getFarPlane() const { return _farPlane; }

  const Mat4& getProjectionMatrix() const { return _projection; }
  Mat4 getViewMatrix() const;
  Mat4 getViewProjectionMatrix() const;

  // Turns the camera (at its position) towards `target`.
  void lookAt(const Vec3& target, const Vec3& up = Vec3::UNIT_Y);

  // A point of the world to window coordinates: origin top left (project)
  // or bottom left (projectGL).
  Vec2 project(const Vec3& src) const;
  Vec2 projectGL(const Vec3& src) const;
  // A window point (origin top left) and a depth between 0 (the near plane)
  // and 1 (the far plane) back to the world; the viewport is the window's
  // size or the one given.
  Vec3 unproject(const Vec3& src) const;
  void unproject(const Size& viewport, const Vec3* src, Vec3* dst) const;

  // Whether any part of the box can be inside the view volume (a box
  // outside any one of the six planes is not).
  bool isVisibleInFrustum(const AABB* aabb) const;
  // The depth of a transform's origin in front of the camera.
  float getDepthInView(const Mat4& transform) const;

 private:
  Type _type = Type::PERSPECTIVE;
  float _fieldOfView = 0;
  float _aspectRatio = 0;
  float _zoom[2] = {0, 0};
  float _nearPlane = 0;
  float _farPlane = 0;
  Mat4 _projection;
};

NS_CC_END
