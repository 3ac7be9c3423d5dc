/*
 * Carries a 2D transform as six plain floats, with free functions that build, chain and apply it.
 * Inputs come in by const reference and results go back by value, so a caller must keep what is
 * returned. The two GL conversions write through a pointer instead.
 */
#pragma once
// A 2D affine transform: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
#include "math/CCGeometry.h"

NS_CC_BEGIN

class Mat4;

struct AffineTransform {
  // The defaults leave a point where it is: (3, 4) gives x' = 1*3 + 0*4 + 0 = 3.
  float a = 1.0f, b = 0.0f, c = 0.0f, d = 1.0f;
  float tx = 0.0f, ty = 0.0f;

  static const AffineTransform IDENTITY;
};

AffineTransform __CCAffineTransformMake(float a, float b, float c, float d, float tx, float ty);
#define AffineTransformMake __CCAffineTransformMake

Vec2 __CCPointApplyAffineTransform(const Vec2& point, const AffineTransform& t);
#define PointApplyAffineTransform __CCPointApplyAffineTransform
Size __CCSizeApplyAffineTransform(const Size& size, const AffineTransform& t);
#define SizeApplyAffineTransform __CCSizeApplyAffineTransform
Rect RectApplyAffineTransform(const Rect& rect, const AffineTransform& t);
AffineTransform AffineTransformMakeIdentity();
AffineTransform AffineTransformTranslate(const AffineTransform& t, float tx, float ty);
AffineTransform AffineTransformRotate(const AffineTransform& t, float angle);
AffineTransform AffineTransformScale(const AffineTransform& t, float sx, float sy);
// t1 followed by t2.
AffineTransform AffineTransformConcat(const AffineTransform& t1, const AffineTransform& t2);
bool AffineTransformEqualToTransform(const AffineTransform& t1, const AffineTransform& t2);
AffineTransform AffineTransformInvert(const AffineTransform& t);
void CGAffineToGL(const AffineTransform& t, float* m);  // 16 floats
// Six floats have no room for depth or perspective, so those matrix entries are lost.
void GLToCGAffine(const float* m, AffineTransform* t);

NS_CC_END
