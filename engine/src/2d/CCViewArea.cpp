// What part of a flat node's plane is in view.
#include "CCViewArea.h"

#include <algorithm>
#include <cmath>

#include "2d/CCCamera.h"
#include "base/CCDirector.h"

NS_CC_BEGIN

namespace {

// The part of plane z = 0 that a clip-space transform shows: where the
// frustum's edges (the clip cube's, taken back through the inverse) cross
// the plane. False when nothing of the plane is in view.
bool planeInFrustum(const Mat4& clip, Rect* area) {
  Mat4 inverse = clip;
  if (!inverse.inverse()) return false;
  float corners[8][3];
  for (int i = 0; i < 8; ++i) {
    const float c[4] = {i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f, i & 4 ? 1.0f : -1.0f, 1.0f};
    float p[4];
    for (int row = 0; row < 4; ++row) {
      p[row] = 0;
      for (int col = 0; col < 4; ++col) p[row] += inverse.m[col * 4 + row] * c[col];
    }
    if (!(std::fabs(p[3]) > 1e-20f)) return false;
    for (int k = 0; k < 3; ++k) corners[i][k] = p[k] / p[3];
  }
  float minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
  auto add = [&](float x, float y) {
    minX = std::min(minX, x);
    maxX = std::max(maxX, x);
    minY = std::min(minY, y);
    maxY = std::max(maxY, y);
  };
  for (int i = 0; i < 8; ++i) {
    for (int bit = 1; bit < 8; bit <<= 1) {
      if (i & bit) continue;
      const float* a = corners[i];
      const float* b = corners[i | bit];
      if (a[2] == 0) add(a[0], a[1]);
      if (b[2] == 0) add(b[0], b[1]);
      if ((a[2] < 0 && b[2] > 0) || (a[2] > 0 && b[2] < 0)) {
        const float t = a[2] / (a[2] - b[2]);
        add(a[0] + t * (b[0] - a[0]), a[1] + t * (b[1] - a[1]));
      }
    }
  }
  if (!std::isfinite(minX + maxX + minY + maxY)) return false;
  // A margin for the rounding of the inverse.
  const float margin = 1.0f + 1e-4f * std::max(maxX - minX, maxY - minY);
  *area = Rect(minX - margin, minY - margin, maxX - minX + 2 * margin, maxY - minY + 2 * margin);
  return true;
}

}  // namespace

bool viewedArea(const Mat4& transform, Rect* area) {
  Camera* camera = Camera::getVisitingCamera();
  const float* m = transform.m;
  const bool flat = m[2] == 0 && m[6] == 0 && m[8] == 0 && m[9] == 0 && m[3] == 0 && m[7] == 0 && m[11] == 0 &&
                    m[15] == 1;
  if (camera && (camera != Camera::getDefaultCamera() || !flat)) {
    // What the camera sees of the node's plane.
    Mat4 clip;
    Mat4::multiply(camera->getViewProjectionMatrix(), transform, &clip);
    if (!planeInFrustum(clip, area)) *area = Rect(0, 0, -1, -1);
    return true;
  }
  // Seen by the scene's default camera (or none) with a flat placement,
  // the window is what shows: its corners mapped back onto the layer.
  if (!flat) return false;
  Mat4 inverse = transform;
  if (!inverse.inverse()) {
    *area = Rect(0, 0, -1, -1);  // flattened to a line or a point: nothing shows
    return true;
  }
  const Size win = Director::getInstance()->getWinSize();
  if (!(win.width > 0) || !(win.height > 0)) return false;
  const float corners[4][2] = {{0, 0}, {win.width, 0}, {0, win.height}, {win.width, win.height}};
  float minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
  for (const auto& c : corners) {
    const float* n = inverse.m;
    const float x = n[0] * c[0] + n[4] * c[1] + n[12], y = n[1] * c[0] + n[5] * c[1] + n[13];
    minX = std::min(minX, x);
    maxX = std::max(maxX, x);
    minY = std::min(minY, y);
    maxY = std::max(maxY, y);
  }
  if (!std::isfinite(minX + maxX + minY + maxY)) return false;
  *area = Rect(minX, minY, maxX - minX, maxY - minY);
  return true;
}

NS_CC_END
