/*
 * Holds a projection and combines it with the inverse of the node's world transform to map world
 * points to the screen and back, cull boxes and measure depth. The factories construct a camera
 * and pass it to an init method, which checks its arguments before it stores the projection. On
 * entering the tree a camera registers with a Scene, and a change of depth or framebuffer marks
 * that scene's camera order dirty. For drawing, apply() selects the framebuffer and viewport,
 * clearBackground() runs the brush, and beginPass() reports whether the view-projection changed.
 */
#include "2d/CCCamera.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <cmath>
#include <new>

#include "2d/CCCameraBackgroundBrush.h"
#include "2d/CCScene.h"
#include "base/CCDirector.h"

NS_CC_BEGIN

namespace experimental {

// Wraps an existing GL framebuffer id with its pixel size; no GL object is made here. The result
// is autoreleased, so a caller that keeps it must retain it.
FrameBuffer* FrameBuffer::create(unsigned int fid, unsigned int width, unsigned int height) {
  auto* fbo = new (std::nothrow) FrameBuffer();
  if (!fbo) return nullptr;
  fbo->_fid = fid;
  fbo->_width = width;
  fbo->_height = height;
  fbo->autorelease();
  return fbo;
}

}  // namespace experimental

Camera* Camera::_visitingCamera = nullptr;
experimental::Viewport Camera::_defaultViewport;

Camera::Camera() {
  // The default brush resets depth to the far value 1.0, so a new camera draws over the colours
  // already present.
  _brush = CameraBackgroundBrush::createDepthBrush(1.0f);
}

Camera::~Camera() {
  // The static pointer must not outlive the camera it names.
  if (_visitingCamera == this) _visitingCamera = nullptr;
  setScene(nullptr);
  _brush.reset();
  _fbo.reset();
}

Camera* Camera::getDefaultCamera() {
  Scene* scene = Director::getInstance()->getRunningScene();
  return scene ? scene->getDefaultCamera() : nullptr;
}

void Camera::setDepth(int8_t depth) {
  if (_depth == depth) return;
  _depth = depth;
  if (_scene) _scene->setCameraOrderDirty();
}

// The framebuffer id fills the bits above the low eight, so cameras with the same target stay
// together and depth, -128 to 127, orders them within it. Framebuffer 1 at depth 2 gives 256 + 2 =
// 258; the window at depth 0 gives 127 * 256 = 32512.
int Camera::getRenderOrder() const {
  int base = _fbo ? static_cast<int>(_fbo->getFID()) << 8 : 127 << 8;
  return base + _depth;
}

// Leaves the old scene's camera list before joining the new one. Null just unregisters, which is
// how onExit() and the destructor use it.
void Camera::setScene(Scene* scene) {
  if (_scene == scene) return;
  if (_scene) _scene->removeCamera(this);
  _scene = scene;
  if (_scene) _scene->addCamera(this);
}

void Camera::onEnter() {
  Node::onEnter();
  // A scene set by hand before entering is kept; otherwise the camera joins the scene it now sits
  // in.
  if (!_scene) setScene(Node::getScene());
}

void Camera::onExit() {
  setScene(nullptr);
  Node::onExit();
}

void Camera::setBackgroundBrush(CameraBackgroundBrush* brush) {
  if (brush == _brush) return;
  _brush = brush;
}

bool Camera::isBrushValid() const { return _brush && _brush->isValid(); }

void Camera::clearBackground() {
  if (_brush) _brush->drawBackground(this);
}

// Multiplies on the right, so the extra matrix acts on view-space points before the existing
// projection does. Repeated calls accumulate, and a later init replaces the product.
void Camera::setAdditionalProjection(const Mat4& projection) { _projection = _projection * projection; }

// The viewport is stored as fractions of the target, so it is scaled by the framebuffer's size or,
// for the window, by its size in pixels. A left of 0.5 on a target 800 wide starts at pixel 400.
void Camera::applyViewport() {
  if (!glfwGetCurrentContext()) return;
  float width, height;
  if (_fbo) {
    width = static_cast<float>(_fbo->getWidth());
    height = static_cast<float>(_fbo->getHeight());
  } else {
    int w = 0, h = 0;
    glfwGetFramebufferSize(glfwGetCurrentContext(), &w, &h);
    width = static_cast<float>(w);
    height = static_cast<float>(h);
  }
  glViewport(static_cast<GLint>(_viewport._left * width), static_cast<GLint>(_viewport._bottom * height),
             static_cast<GLsizei>(_viewport._width * width), static_cast<GLsizei>(_viewport._height * height));
}

void Camera::applyFrameBufferObject() {
  if (!glfwGetCurrentContext()) return;
  glBindFramebuffer(GL_FRAMEBUFFER, _fbo ? _fbo->getFID() : 0);
}

void Camera::apply() {
  applyFrameBufferObject();
  applyViewport();
}

void Camera::setFrameBufferObject(experimental::FrameBuffer* fbo) {
  if (fbo == _fbo) return;
  _fbo = fbo;
  if (_scene) _scene->setCameraOrderDirty();
}

// Call once per pass: it compares with the matrix of the previous call, so a second call in the
// same pass would report no change.
Mat4 Camera::beginPass() {
  Mat4 viewProjection = getViewProjectionMatrix();
  _viewProjectionUpdated = viewProjection != _lastViewProjection;
  _lastViewProjection = viewProjection;
  return viewProjection;
}

namespace {

// A new autoreleased camera that `init` made ready, or null.
template <class Init>
Camera* madeCamera(Init init) {
  auto* camera = new (std::nothrow) Camera();
  if (camera && init(camera)) {
    camera->autorelease();
    return camera;
  }
  // A failed init still leaves the reference from construction, which is dropped here.
  if (camera) camera->release();
  return nullptr;
}

}  // namespace

Camera* Camera::createPerspective(float fieldOfView, float aspectRatio, float nearPlane, float farPlane) {
  return madeCamera([&](Camera* c) { return c->initPerspective(fieldOfView, aspectRatio, nearPlane, farPlane); });
}

Camera* Camera::createOrthographic(float zoomX, float zoomY, float nearPlane, float farPlane) {
  return madeCamera([&](Camera* c) { return c->initOrthographic(zoomX, zoomY, nearPlane, farPlane); });
}

Camera* Camera::create() {
  return madeCamera([](Camera* c) { return c->initDefault(); });
}

bool Camera::initDefault() {
  Size size = Director::getInstance()->getWinSize();
  if (size.width <= 0 || size.height <= 0) size = Size(1024, 768);
  // The window seen whole at z = 0 through a 60-degree field of view.
  float eyeZ = size.height / 2 / std::tan(MATH_DEG_TO_RAD(30.0f));
  // The far plane lies half a window height behind z = 0. For 1024 x 768, eyeZ is 384 / tan(30°),
  // about 665, and far is about 1049.
  if (!initPerspective(60, size.width / size.height, 10, eyeZ + size.height / 2)) return false;
  // The position must be set first, because lookAt() takes the eye from it.
  setPosition3D(Vec3(size.width / 2, size.height / 2, eyeZ));
  lookAt(Vec3(size.width / 2, size.height / 2, 0));
  return true;
}

bool Camera::initPerspective(float fieldOfView, float aspectRatio, float nearPlane, float farPlane) {
  // The tests are written as negated comparisons so that NaN fails them too. A finite far plane
  // greater than near also proves near finite.
  if (!(fieldOfView > 0 && fieldOfView < 180) || !(aspectRatio > 0) || !(nearPlane > 0) ||
      !(farPlane > nearPlane) || !std::isfinite(aspectRatio) || !std::isfinite(farPlane))
    return false;
  _type = Type::PERSPECTIVE;
  _fieldOfView = fieldOfView;
  _aspectRatio = aspectRatio;
  _nearPlane = nearPlane;
  _farPlane = farPlane;
  Mat4::createPerspective(fieldOfView, aspectRatio, nearPlane, farPlane, &_projection);
  return true;
}

bool Camera::initOrthographic(float zoomX, float zoomY, float nearPlane, float farPlane) {
  // Near may be zero or negative here, unlike in a perspective camera, and a negative zoom mirrors
  // its axis. NaN passes the != 0 tests and is caught by isfinite.
  if (!(zoomX != 0) || !(zoomY != 0) || !(farPlane > nearPlane) || !std::isfinite(zoomX) || !std::isfinite(zoomY) ||
      !std::isfinite(nearPlane) || !std::isfinite(farPlane))
    return false;
  _type = Type::ORTHOGRAPHIC;
  _zoom[0] = zoomX;
  _zoom[1] = zoomY;
  _nearPlane = nearPlane;
  _farPlane = farPlane;
  // The volume starts at the camera's position and spans the zoom sizes.
  Mat4::createOrthographicOffCenter(0, zoomX, 0, zoomY, nearPlane, farPlane, &_projection);
  return true;
}

// The view matrix undoes the camera's placement in the world, so moving a parent node moves the
// view as well.
Mat4 Camera::getViewMatrix() const { return getNodeToWorldTransform().getInversed(); }

Mat4 Camera::getViewProjectionMatrix() const { return _projection * getViewMatrix(); }

// The target is a world position. The look-at matrix maps world to view, so its inverse carries
// the camera's world rotation, which is then made relative to the parent.
void Camera::lookAt(const Vec3& target, const Vec3& up) {
  Vec3 eye = getPosition3D();
  // The position is relative to the parent and must be brought to world space to be compared with
  // the target.
  if (_parent) getParent()->getNodeToWorldTransform().transformPoint(&eye);
  Vec3 forward = target - eye;
  // A target at the eye gives no direction, so the present rotation stays.
  if (forward.isZero()) return;
  Mat4 view;
  Mat4::createLookAt(eye, target, up, &view);
  Mat4 world = view.getInversed();
  Quaternion rotation;
  world.decompose(nullptr, &rotation, nullptr);
  if (_parent) {
    // The rotation is the camera's own, under its parent's.
    Quaternion parentRotation;
    getParent()->getNodeToWorldTransform().decompose(nullptr, &parentRotation, nullptr);
    parentRotation.inverse();
    rotation = parentRotation * rotation;
  }
  setRotationQuat(rotation);
}

namespace {

// A world point through the view-projection matrix to normalized device
// coordinates; false behind the eye (w not above 0).
bool toDevice(const Mat4& viewProjection, const Vec3& src, Vec3* ndc) {
  Vec4 clip;
  viewProjection.transformVector(Vec4(src.x, src.y, src.z, 1.0f), &clip);
  if (clip.w == 0) return false;
  *ndc = Vec3(clip.x / clip.w, clip.y / clip.w, clip.z / clip.w);
  return clip.w > 0;
}

}  // namespace

Vec2 Camera::projectGL(const Vec3& src) const {
  Size viewport = Director::getInstance()->getWinSize();
  Vec3 ndc;
  toDevice(getViewProjectionMatrix(), src, &ndc);
  return Vec2((ndc.x + 1.0f) * 0.5f * viewport.width, (ndc.y + 1.0f) * 0.5f * viewport.height);
}

// Flips y, since projectGL() measures from the bottom and this result from the top: in a window
// 600 high, a GL y of 100 becomes 500.
Vec2 Camera::project(const Vec3& src) const {
  Vec2 gl = projectGL(src);
  return Vec2(gl.x, Director::getInstance()->getWinSize().height - gl.y);
}

Vec3 Camera::unproject(const Vec3& src) const {
  Vec3 dst;
  unproject(Director::getInstance()->getWinSize(), &src, &dst);
  return dst;
}

void Camera::unproject(const Size& viewport, const Vec3* src, Vec3* dst) const {
  if (!src || !dst) return;
  if (viewport.width == 0 || viewport.height == 0) {
    *dst = Vec3::ZERO;
    return;
  }
  // Window x and y, with y down from the top, and depth 0 to 1 are mapped to -1 to 1. In an 800 x
  // 600 viewport, (400, 150, 0.5) becomes (0, 0.5, 0).
  Vec4 ndc(src->x / viewport.width * 2.0f - 1.0f, (viewport.height - src->y) / viewport.height * 2.0f - 1.0f,
           src->z * 2.0f - 1.0f, 1.0f);
  Vec4 world;
  getViewProjectionMatrix().getInversed().transformVector(ndc, &world);
  // The inverse projection leaves a w that must be divided out; zero has no finite point, so the
  // origin is returned.
  if (world.w == 0) {
    *dst = Vec3::ZERO;
    return;
  }
  *dst = Vec3(world.x / world.w, world.y / world.w, world.z / world.w);
}

// Conservative: a box is rejected when it lies wholly outside one plane, so a box near an edge or
// corner of the volume can pass although it is outside.
bool Camera::isVisibleInFrustum(const AABB* aabb) const {
  if (!aabb || aabb->isEmpty()) return false;
  // The six planes of the view volume from the rows of the view-projection
  // matrix; each plane's normal points into the volume.
  Mat4 vp = getViewProjectionMatrix();
  // The matrix is stored by columns, so a row takes entries four apart. A point is inside when -w
  // <= x <= w, and likewise for y and z, which makes r3 + r0 and r3 - r0 the left and right
  // planes.
  auto row = [&vp](int r) { return Vec4(vp.m[r], vp.m[4 + r], vp.m[8 + r], vp.m[12 + r]); };
  Vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
  const Vec4 planes[6] = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
  for (const Vec4& p : planes) {
    // The box corner farthest along the plane's normal.
    Vec3 corner(p.x >= 0 ? aabb->_max.x : aabb->_min.x, p.y >= 0 ? aabb->_max.y : aabb->_min.y,
                p.z >= 0 ? aabb->_max.z : aabb->_min.z);
    // If even the farthest corner along the normal is behind the plane, the whole box is.
    if (p.x * corner.x + p.y * corner.y + p.z * corner.z + p.w < 0) return false;
  }
  return true;
}

float Camera::getDepthInView(const Mat4& transform) const {
  Mat4 camWorld = getNodeToWorldTransform();
  // A camera looks along its negative z axis, the negated third column of its world matrix. From z
  // = 100 without rotation, a node at z = 0 has depth 100; nodes behind the camera get negative
  // depths.
  Vec3 forward(-camWorld.m[8], -camWorld.m[9], -camWorld.m[10]);
  forward.normalize();
  Vec3 offset(transform.m[12] - camWorld.m[12], transform.m[13] - camWorld.m[13], transform.m[14] - camWorld.m[14]);
  return offset.dot(forward);
}

NS_CC_END
