/*
 * Holds 2D extents and boxes as plain float values that copy freely. A rectangle stores one corner
 * and a size, and its edges and centre are worked out from these on each call, so nothing goes
 * stale when a field is written directly. The point and overlap tests build on those edges and
 * expect width and height not to be negative.
 */
#pragma once
// Sizes and rectangles.
#include "math/Vec2.h"

NS_CC_BEGIN

class Size {
 public:
  float width = 0.0f;
  float height = 0.0f;

  Size() = default;
  Size(float w, float h) : width(w), height(h) {}
  explicit Size(const Vec2& point) : width(point.x), height(point.y) {}
  Size(const Size&) = default;
  Size& operator=(const Size&) = default;
  Size& operator=(const Vec2& point) { setSize(point.x, point.y); return *this; }
  // Implicit, while the constructor from Vec2 is explicit: a size passes as a vector unasked, but
  // a vector must be turned into a size on purpose.
  operator Vec2() const { return Vec2(width, height); }

  void setSize(float w, float h) { width = w; height = h; }
  // Exact float comparison with no tolerance, so sizes reached by different arithmetic may differ.
  bool equals(const Size& s) const { return width == s.width && height == s.height; }
  Size operator+(const Size& s) const { return Size(width + s.width, height + s.height); }
  Size operator-(const Size& s) const { return Size(width - s.width, height - s.height); }
  Size operator*(float a) const { return Size(width * a, height * a); }
  Size operator/(float a) const { return Size(width / a, height / a); }
  bool operator==(const Size& s) const { return equals(s); }
  bool operator!=(const Size& s) const { return !equals(s); }

  static const Size ZERO;
};

class Rect {
 public:
  Vec2 origin;
  Size size;

  Rect() = default;
  Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
  Rect(const Vec2& pos, const Size& dimension) : origin(pos), size(dimension) {}
  Rect(const Rect&) = default;
  Rect& operator=(const Rect&) = default;

  void setRect(float x, float y, float w, float h) { origin.set(x, y); size.setSize(w, h); }
  float getMinX() const { return origin.x; }
  float getMidX() const { return origin.x + size.width / 2.0f; }
  float getMaxX() const { return origin.x + size.width; }
  float getMinY() const { return origin.y; }
  float getMidY() const { return origin.y + size.height / 2.0f; }
  float getMaxY() const { return origin.y + size.height; }
  bool equals(const Rect& r) const { return origin == r.origin && size == r.size; }
  // All four edges count as inside: a 10 by 10 box at (0, 0) contains (10, 10). With a negative
  // width the maximum lies below the minimum and no point passes.
  bool containsPoint(const Vec2& p) const {
    return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
  }
  // Looks for a gap on either axis and negates the result. The comparisons are strict, so boxes
  // that only touch intersect: spans 0 to 10 and 10 to 20 leave no gap, as 10 < 10 is false.
  bool intersectsRect(const Rect& r) const {
    return !(getMaxX() < r.getMinX() || r.getMaxX() < getMinX() || getMaxY() < r.getMinY() ||
             r.getMaxY() < getMinY());
  }
  bool intersectsCircle(const Vec2& center, float radius) const;
  // The smallest rectangle holding both.
  Rect unionWithRect(const Rect& r) const;
  void merge(const Rect& r) { *this = unionWithRect(r); }
  bool operator==(const Rect& r) const { return equals(r); }
  bool operator!=(const Rect& r) const { return !equals(r); }

  static const Rect ZERO;
};

NS_CC_END
