/*
 * Does 2D affine arithmetic on six floats that map x to a*x + c*y + tx and y to b*x + d*y + ty.
 * The functions hand back new values, apart from the two GL converters, which write through a
 * pointer. Translate, Rotate and Scale put the new step before the existing transform, whereas
 * Concat runs its first argument and then its second. So translating `t` gives the same result as
 * Concat of a plain translation with `t`.
 */
#include "math/CCAffineTransform.h"

#include <algorithm>
#include <cmath>
#include <cstring>

NS_CC_BEGIN

const AffineTransform AffineTransform::IDENTITY = {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f};

AffineTransform __CCAffineTransformMake(float a, float b, float c, float d, float tx, float ty) {
  AffineTransform t;
  t.a = a; t.b = b; t.c = c; t.d = d; t.tx = tx; t.ty = ty;
  return t;
}

Vec2 __CCPointApplyAffineTransform(const Vec2& p, const AffineTransform& t) {
  return Vec2(t.a * p.x + t.c * p.y + t.tx, t.b * p.x + t.d * p.y + t.ty);
}

// Leaves out tx and ty, since a size has no position; a flip gives a negative width or height.
Size __CCSizeApplyAffineTransform(const Size& s, const AffineTransform& t) {
  return Size(t.a * s.width + t.c * s.height, t.b * s.width + t.d * s.height);
}

Rect RectApplyAffineTransform(const Rect& rect, const AffineTransform& t) {
  // Under rotation or skew any corner can become the extreme one, so the result is the upright box
  // around all four.
  float top = rect.getMinY(), left = rect.getMinX(), right = rect.getMaxX(), bottom = rect.getMaxY();
  Vec2 tl = __CCPointApplyAffineTransform(Vec2(left, top), t);
  Vec2 tr = __CCPointApplyAffineTransform(Vec2(right, top), t);
  Vec2 bl = __CCPointApplyAffineTransform(Vec2(left, bottom), t);
  Vec2 br = __CCPointApplyAffineTransform(Vec2(right, bottom), t);
  float minX = std::min({tl.x, tr.x, bl.x, br.x}), maxX = std::max({tl.x, tr.x, bl.x, br.x});
  float minY = std::min({tl.y, tr.y, bl.y, br.y}), maxY = std::max({tl.y, tr.y, bl.y, br.y});
  return Rect(minX, minY, maxX - minX, maxY - minY);
}

AffineTransform AffineTransformMakeIdentity() { return AffineTransform::IDENTITY; }

AffineTransform AffineTransformTranslate(const AffineTransform& t, float tx, float ty) {
  // The offset passes through the linear part: moving by 3 under a scale of 2 adds 6 to tx.
  return __CCAffineTransformMake(t.a, t.b, t.c, t.d, t.tx + t.a * tx + t.c * ty, t.ty + t.b * tx + t.d * ty);
}

AffineTransform AffineTransformRotate(const AffineTransform& t, float angle) {
  float s = std::sin(angle), c = std::cos(angle);
  return __CCAffineTransformMake(t.a * c + t.c * s, t.b * c + t.d * s, t.c * c - t.a * s, t.d * c - t.b * s,
                                 t.tx, t.ty);
}

AffineTransform AffineTransformScale(const AffineTransform& t, float sx, float sy) {
  return __CCAffineTransformMake(t.a * sx, t.b * sx, t.c * sy, t.d * sy, t.tx, t.ty);
}

AffineTransform AffineTransformConcat(const AffineTransform& t1, const AffineTransform& t2) {
  return __CCAffineTransformMake(t1.a * t2.a + t1.b * t2.c, t1.a * t2.b + t1.b * t2.d,
                                 t1.c * t2.a + t1.d * t2.c, t1.c * t2.b + t1.d * t2.d,
                                 t1.tx * t2.a + t1.ty * t2.c + t2.tx, t1.tx * t2.b + t1.ty * t2.d + t2.ty);
}

bool AffineTransformEqualToTransform(const AffineTransform& t1, const AffineTransform& t2) {
  return t1.a == t2.a && t1.b == t2.b && t1.c == t2.c && t1.d == t2.d && t1.tx == t2.tx && t1.ty == t2.ty;
}

AffineTransform AffineTransformInvert(const AffineTransform& t) {
  // `det` holds the reciprocal of the determinant, which must not be zero. With a 2, d 4, tx 6, ty
  // 8 and no skew it is 1/8, and the inverse has a 0.5, d 0.25, tx -3 and ty -2.
  float det = 1.0f / (t.a * t.d - t.b * t.c);
  return __CCAffineTransformMake(det * t.d, -det * t.b, -det * t.c, det * t.a, det * (t.c * t.ty - t.d * t.tx),
                                 det * (t.b * t.tx - t.a * t.ty));
}

void CGAffineToGL(const AffineTransform& t, float* m) {
  // `m` needs room for 16 floats in column order; z passes through unchanged.
  std::memset(m, 0, 16 * sizeof(float));
  m[0] = t.a; m[1] = t.b; m[4] = t.c; m[5] = t.d; m[12] = t.tx; m[13] = t.ty;
  m[10] = 1.0f; m[15] = 1.0f;
}

void GLToCGAffine(const float* m, AffineTransform* t) {
  *t = __CCAffineTransformMake(m[0], m[1], m[4], m[5], m[12], m[13]);
}

NS_CC_END
