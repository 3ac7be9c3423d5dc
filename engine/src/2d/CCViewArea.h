#pragma once
// What part of a flat node's plane is in view, for nodes that hand on only
// the quads that can show (tile layers, tile map atlases).
#include "math/CCGeometry.h"
#include "math/Mat4.h"

NS_CC_BEGIN

// The node-space bounds of the part of plane z = 0 that `transform` (the
// node's model-view transform) puts in view of the visiting camera, or of
// the window when no camera (or the scene's default one) draws a flat
// placement. False when that cannot be told (draw everything); an area of
// negative size when nothing of the plane is in view.
bool viewedArea(const Mat4& transform, Rect* area);

NS_CC_END
