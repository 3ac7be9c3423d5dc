#pragma once
// Cameras: a node that holds a projection; its view is the inverse of its
// world transform. Points are projected into the director's window (the
// viewport is the window size, in points). A scene draws its tree once per
// camera, in render order; a node is drawn by the cameras whose flag
// shares a bit with its camera mask, and each camera's background brush
// clears before it draws.
#include <cstdint>

#include "2d/CCNode.h"
#include "math/CCAABB.h"

NS_CC_BEGIN

class CameraBackgroundBrush;
class Scene;

enum class CameraFlag : unsigned short {
  DEFAULT = 1,
  USER1 = 1 << 1,
  USER2 = 1 << 2,
  USER3 = 1 << 3,
  USER4 = 1 << 4,
  USER5 = 1 << 5,
  USER6 = 1 << 6,
  USER7 = 1 << 7,
  USER8 = 1 << 8,
};

namespace experimental {

// A viewport in normalized window terms.
struct Viewport {
  float _left = 0;
  float _bottom = 0;
  float _width = 1;
  float _height = 1;
};

// An off-screen target a camera can draw into: a GL frame-buffer object
// with a colour texture of the given size.
class FrameBuffer : public Ref {
 public:
  static FrameBuffer* create(unsigned int fid, unsigned int width, unsigned int height);
  unsigned int getFID() const { return _fid; }
  unsigned int getWidth() const { return _width; }
  unsigned int getHeight() const { return _height; }

 private:
  unsigned int _fid = 0;
  unsigned int _width = 0;
  unsigned int _height = 0;
};

}  // namespace experimental

class Camera : public Node {
 public:
  enum class Type { PERSPECTIVE = 1, ORTHOGRAPHIC = 2 };

  // Field of view in degrees (vertical), width over height, near and far
  // distances (both positive, near below far).
  static Camera* createPerspective(float fieldOfView, float aspectRatio, float nearPlane, float farPlane);
  // The view volume's width and height, near and far distances.
  static Camera* createOrthographic(float zoomX, float zoomY, float nearPlane, float farPlane);
  // A 60-degree perspective camera that sees the window whole at z = 0.
  static Camera* create();

  Camera();

  // The camera whose pass the scene is visiting (null outside a pass).
  static Camera* getVisitingCamera() { return _visitingCamera; }
  static void setVisitingCamera(Camera* camera) { _visitingCamera = camera; }
  // The running scene's default camera, or null.
  static Camera* getDefaultCamera();
  static const experimental::Viewport& getDefaultViewport() { return _defaultViewport; }
  static void setDefaultViewport(const experimental::Viewport& viewport) { _defaultViewport = viewport; }

  bool initDefault();
  // False (the camera unchanged) for planes or sizes no projection can
  // have: a near plane not above 0 (perspective), far not beyond near, a
  // field of view outside (0, 180) degrees, a zero aspect or zoom.
  bool initPerspective(float fieldOfView, float aspectRatio, float nearPlane, float farPlane);
  bool initOrthographic(float zoomX, float zoomY, float nearPlane, float farPlane);

  Type getType() const { return _type; }

  CameraFlag getCameraFlag() const { return _cameraFlag; }
  void setCameraFlag(CameraFlag flag) { _cameraFlag = flag; }
  // Whether this camera draws a node with the given camera mask.
  bool draws(unsigned short cameraMask) const {
    return (static_cast<unsigned short>(_cameraFlag) & cameraMask) != 0;
  }
  // Cameras draw in the order of their depth (lower first); a camera with
  // a frame buffer after those without one.
  int8_t getDepth() const { return _depth; }
  void setDepth(int8_t depth);
  int getRenderOrder() const;

  // The scene whose passes include this camera (set when it enters one,
  // cleared when it leaves); null takes it out of its scene's passes.
  void setScene(Scene* scene);

  // Retained; null: the camera clears nothing.
  void setBackgroundBrush(CameraBackgroundBrush* brush);
  CameraBackgroundBrush* getBackgroundBrush() const { return _brush; }
  bool isBrushValid() const;
  // Clears with the brush (GL context permitting).
  void clearBackground();

  // Multiplies the projection by `projection` (a projection already set
  // stays, the extra one applies after it).
  void setAdditionalProjection(const Mat4& projection);

  void setViewport(const experimental::Viewport& viewport) { _viewport = viewport; }
  const experimental::Viewport& getViewport() const { return _viewport; }
  // GL state of the camera's pass: its frame buffer and viewport.
  void apply();
  void applyViewport();
  void applyFrameBufferObject();
  void setFrameBufferObject(experimental::FrameBuffer* fbo);
  experimental::FrameBuffer* getFrameBufferObject() const { return _fbo; }

  // Whether the view-projection matrix changed since the pass before.
  bool isViewProjectionUpdated() const { return _viewProjectionUpdated; }
  // Called by the scene at the start of the camera's pass.
  Mat4 beginPass();

  void onEnter() override;
  void onExit() override;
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

  ~Camera() override;

 private:
  static Camera* _visitingCamera;
  static experimental::Viewport _defaultViewport;

  Type _type = Type::PERSPECTIVE;
  CameraFlag _cameraFlag = CameraFlag::DEFAULT;
  int8_t _depth = -1;
  Scene* _scene = nullptr;  // weak: the scene forgets its cameras as it dies
  Held<CameraBackgroundBrush> _brush{this};
  Held<experimental::FrameBuffer> _fbo{this};
  experimental::Viewport _viewport;
  Mat4 _lastViewProjection;
  bool _viewProjectionUpdated = false;
  float _fieldOfView = 0;
  float _aspectRatio = 0;
  float _zoom[2] = {0, 0};
  float _nearPlane = 0;
  float _farPlane = 0;
  Mat4 _projection;
};

NS_CC_END
