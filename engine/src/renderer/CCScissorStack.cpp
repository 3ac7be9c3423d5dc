// Nested scissor boxes (declared in renderer/CCScissorStack.h).
#include "renderer/CCScissorStack.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <algorithm>
#include <vector>

#include "base/CCDirector.h"
#include "platform/CCGLView.h"
#include "renderer/CCRenderer.h"

// Limits drawing to nested boxes through functions queued on the renderer, which run in queue
// order among the draws they enclose. A push narrows its box to the top of a shared stack and
// applies it; a pop brings back the enclosing box. Each push needs its pop queued after the
// content.
NS_CC_BEGIN
namespace scissor {

namespace {
// The boxes of the clipping nodes being drawn, outermost first.
std::vector<Rect>& stack() {
  static std::vector<Rect> boxes;
  return boxes;
}

void apply(const Rect* box) {
  GLView* view = Director::getInstance()->getOpenGLView();
  const bool gl = glfwGetCurrentContext() != nullptr;
  if (!box) {
    if (gl) glDisable(GL_SCISSOR_TEST);
    return;
  }
  if (gl) glEnable(GL_SCISSOR_TEST);
  if (view) view->setScissorInPoints(box->origin.x, box->origin.y, box->size.width, box->size.height);
}

Rect intersection(const Rect& a, const Rect& b) {
  float x0 = std::max(a.getMinX(), b.getMinX()), y0 = std::max(a.getMinY(), b.getMinY());
  float x1 = std::min(a.getMaxX(), b.getMaxX()), y1 = std::min(a.getMaxY(), b.getMaxY());
  // Boxes that miss each other get size zero, not negative: x spans 0 to 100 and 150 to 200 give
  // x0 150, x1 100, width 0.
  return Rect(x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0));
}
}  // namespace

Rect worldBox(const Mat4& world, const Size& size) {
  const Vec3 corners[4] = {Vec3(0, 0, 0), Vec3(size.width, 0, 0), Vec3(0, size.height, 0),
                           Vec3(size.width, size.height, 0)};
  float minX = 0, minY = 0, maxX = 0, maxY = 0;
  for (int i = 0; i < 4; ++i) {
    Vec3 p;
    world.transformPoint(corners[i], &p);
    // The first corner seeds the bounds; starting from 0 would stretch a box away from the origin
    // back to it.
    if (i == 0 || p.x < minX) minX = p.x;
    if (i == 0 || p.y < minY) minY = p.y;
    if (i == 0 || p.x > maxX) maxX = p.x;
    if (i == 0 || p.y > maxY) maxY = p.y;
  }
  return Rect(minX, minY, maxX - minX, maxY - minY);
}

// Functions per visit: a node drawn twice in a frame clips both times.
void queuePush(Renderer* renderer, const Rect& box, Ref* owner) {
  renderer->addFunction(
      [box]() {
        // Looked up when the function runs: at queue time an enclosing push may still be waiting.
        auto& boxes = stack();
        Rect clip = boxes.empty() ? box : intersection(boxes.back(), box);
        boxes.push_back(clip);
        apply(&clip);
      },
      owner);
}

void queuePop(Renderer* renderer, Ref* owner) {
  renderer->addFunction(
      []() {
        auto& boxes = stack();
        if (!boxes.empty()) boxes.pop_back();
        // The scissor test goes off only once the outermost box is popped.
        apply(boxes.empty() ? nullptr : &boxes.back());
      },
      owner);
}

}  // namespace scissor
NS_CC_END
