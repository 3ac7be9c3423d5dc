#pragma once
// Nested scissor boxes of the clipping nodes being drawn (layouts, scroll
// views): each clipping node queues a push of its box before its children's
// commands and a pop after them; a box is cut to the one around it.
#include "math/CCGeometry.h"
#include "math/Mat4.h"

NS_CC_BEGIN
class Renderer;
class Ref;

namespace scissor {
// The axis-aligned box, in world space, around a node-space rectangle
// (0, 0, size) under the `world` transform.
Rect worldBox(const Mat4& world, const Size& size);
// Queue the push (drawn before what follows) and the matching pop.
void queuePush(Renderer* renderer, const Rect& box, Ref* owner);
void queuePop(Renderer* renderer, Ref* owner);
}  // namespace scissor

NS_CC_END
