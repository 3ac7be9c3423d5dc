/*
 * Draws a sprite that turns towards the camera. The create functions share one template that
 * builds, initialises and autoreleases the board. At each draw the node's rotation is replaced by
 * axes taken from the camera, while its position and scale are kept; the resulting matrix is
 * stored and handed to Sprite::draw.
 */
#include "3d/CCBillBoard.h"

#include "2d/CCCamera.h"
#include "base/CCDirector.h"
#include "renderer/CCTexture2D.h"

NS_CC_BEGIN

namespace {

template <class Init>
BillBoard* makeBillBoard(BillBoard::Mode mode, Init init) {
  auto* board = new (std::nothrow) BillBoard();
  if (!board) return nullptr;
  // A board whose init fails is deleted here, before autorelease could claim it.
  if (!init(board)) {
    delete board;
    return nullptr;
  }
  board->setMode(mode);
  board->autorelease();
  return board;
}

}  // namespace

BillBoard* BillBoard::create(Mode mode) {
  return makeBillBoard(mode, [](BillBoard* b) { return b->init(); });
}

BillBoard* BillBoard::create(const std::string& filename, Mode mode) {
  return makeBillBoard(mode, [&](BillBoard* b) { return b->initWithFile(filename); });
}

BillBoard* BillBoard::create(const std::string& filename, const Rect& rect, Mode mode) {
  return makeBillBoard(mode, [&](BillBoard* b) { return b->initWithFile(filename, rect); });
}

BillBoard* BillBoard::createWithTexture(Texture2D* texture, Mode mode) {
  if (!texture) return nullptr;
  return makeBillBoard(mode, [&](BillBoard* b) { return b->initWithTexture(texture); });
}

void BillBoard::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
  Camera* camera = Camera::getVisitingCamera();
  if (!camera) camera = Camera::getDefaultCamera();
  if (!camera) {
    _billboardTransform = transform;
    Sprite::draw(renderer, transform, flags);
    return;
  }
  const Mat4 cam = camera->getNodeToWorldTransform();
  const Vec3 camPos(cam.m[12], cam.m[13], cam.m[14]);
  Vec3 camUp(cam.m[4], cam.m[5], cam.m[6]);
  Vec3 camBack(cam.m[8], cam.m[9], cam.m[10]);
  camUp.normalize();
  camBack.normalize();
  // The node's position point in the world and its scale stay; its rotation
  // is replaced by one that faces the camera.
  const Vec2& anchor = getAnchorPointInPoints();
  Vec3 pos(anchor.x, anchor.y, 0);
  transform.transformPoint(&pos);
  Vec3 scale;
  transform.getScale(&scale);
  Vec3 back = camBack;
  if (_mode == Mode::VIEW_POINT_ORIENTED) {
    Vec3 toCamera = camPos - pos;
    // With the camera practically at the board there is no direction to normalise, so the camera's
    // own back axis stays in use.
    if (toCamera.lengthSquared() > 1e-12f) {
      back = toCamera;
      back.normalize();
    }
  }
  Vec3 right;
  Vec3::cross(camUp, back, &right);
  // Seen along the camera's up axis the cross product vanishes, so the camera's right axis stands
  // in.
  if (right.lengthSquared() < 1e-12f) right = Vec3(cam.m[0], cam.m[1], cam.m[2]);
  right.normalize();
  Vec3 up;
  Vec3::cross(back, right, &up);
  up.normalize();
  Mat4 m;
  m.m[0] = right.x * scale.x;
  m.m[1] = right.y * scale.x;
  m.m[2] = right.z * scale.x;
  m.m[4] = up.x * scale.y;
  m.m[5] = up.y * scale.y;
  m.m[6] = up.z * scale.y;
  m.m[8] = back.x * scale.z;
  m.m[9] = back.y * scale.z;
  m.m[10] = back.z * scale.z;
  m.m[12] = pos.x;
  m.m[13] = pos.y;
  m.m[14] = pos.z;
  // pos is where the anchor landed, so the origin moves back by the anchor, in the board's own
  // turned and scaled axes.
  m.translate(-anchor.x, -anchor.y, 0);
  _billboardTransform = m;
  Sprite::draw(renderer, m, flags);
}

NS_CC_END
