#pragma once
// Value kinds of the widget module (kind words `count`, `RGBA` and `point`).
#include "jsb_generated_support.h"

// A count of characters or elements: a size_t.
JSB_KIND(size_t, jsb_read_size_t, jsb_make_size_t);

// A colour that takes the four-component form only when the object says
// its alpha: {r, g, b} without "a" is left to the opaque three-component
// form (read by the next signature) instead of becoming transparent.
struct JsbColor4BWithAlphaKind {
  static bool read(JSContext* cx, JS::HandleValue v, cocos2d::Color4B* out) {
    if (!v.isObject()) return false;
    JS::RootedObject obj(cx, &v.toObject());
    bool hasAlpha = false;
    if (!JS_HasProperty(cx, obj, "a", &hasAlpha)) {
      JS_ClearPendingException(cx);
      return false;
    }
    return hasAlpha && jsb_read_color4b(cx, v, out);
  }
};

// A point {x, y} whose coordinates may be NaN.
struct JsbPointKind {
  static bool read(JSContext* cx, JS::HandleValue v, cocos2d::Vec2* out) { return jsb_read_point(cx, v, out); }
  static JS::Value make(JSContext* cx, const cocos2d::Vec2& v) { return jsb_make_point(cx, v); }
};
