#pragma once
// The `GridSize` kind: a grid size, refused when no grid can be laid out for
// it (NaN, under one cell, infinite or too many cells), so the native reports
// its conversion failure instead of allocating from it.
#include "2d/CCGrid.h"
#include "jsb_generated_support.h"

struct JsbGridSizeKind {
  static bool read(JSContext* cx, JS::HandleValue v, cocos2d::Size* out) {
    return jsb_read_size(cx, v, out) && cocos2d::GridBase::isUsableGridSize(*out);
  }
  static JS::Value make(JSContext* cx, const cocos2d::Size& v) { return jsb_make_size(cx, v); }
};
