#pragma once
// Kinds of the widget module's descriptions (tools/generator/jsbgen/kinds.py).
#include <cstddef>

#include "jsb_generated_support.h"

// A point {x, y} whose coordinates may be NaN.
struct JsbPointKind {
  static bool read(JSContext* cx, JS::HandleValue v, cocos2d::Vec2* out) { return jsb_read_point(cx, v, out); }
  static JS::Value make(JSContext* cx, const cocos2d::Vec2& v) { return jsb_make_point(cx, v); }
};

// A count or offset of the engine's unsigned size type.
struct JsbSizeTKind {
  static bool read(JSContext* cx, JS::HandleValue v, size_t* out) { return jsb_read_size_t(cx, v, out); }
};
