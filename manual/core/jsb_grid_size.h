#pragma once
// The reader of the `GridSize` kind: a grid size, refused when no grid can be
// laid out for it (NaN, under one cell, infinite or too many cells), so the
// native reports "Error processing arguments" instead of allocating from it.
#include "2d/CCGrid.h"
#include "jsb_generated_support.h"

inline int jsb_gen_grid_size(JSContext* cx, JS::HandleValue v, cocos2d::Size& out) {
  if (!jsb_read_size(cx, v, &out)) return JSB_GEN_BAD;
  return cocos2d::GridBase::isUsableGridSize(out) ? 0 : JSB_GEN_BAD;
}
