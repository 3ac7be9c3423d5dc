#pragma once
// Nested stencil clipping (clipping nodes, stencil-clipping layouts): each
// clipped draw takes one stencil bit as its level, marks its region with the
// stencil's draws and draws its content where every enclosing level's bit and
// its own are set (or, inverted, where its own is clear).
#include <functional>

#include "platform/CCPlatformMacros.h"

NS_CC_BEGIN
class Renderer;
class Ref;

namespace stencil {
// Levels open while a frame is drawn (0 between frames).
int activeLayers();
// Queues one clipped draw: what `queueStencil` queues marks the region, what
// `queueContent` queues is drawn in it. Stencil pixels whose alpha is not
// above `alphaThreshold` do not count (1 or more: every drawn pixel counts).
// Past the deepest level the content is drawn unclipped, with a log line.
// `owner` (may be null) is kept alive until the queued steps have run.
void queueClipped(Renderer* renderer, Ref* owner, float alphaThreshold, bool inverted,
                  const std::function<void()>& queueStencil, const std::function<void()>& queueContent);
}  // namespace stencil

NS_CC_END
