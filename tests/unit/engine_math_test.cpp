// The stand-in engine's value types: math, UTF-8 helpers and Value.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "base/CCValue.h"
#include "base/ccUTF8.h"
#include "math/CCMath.h"

using namespace cocos2d;

namespace {

// The tolerance is absolute and applies to each component; it absorbs rounding such as the cosine
// of a float quarter turn not being exactly 0.
void expectNear(const Vec3& a, const Vec3& b, float eps = 1e-5f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

TEST(EngineMathTest, Vec2PointOperations) {
  Vec2 a(3, 4);
  EXPECT_EQ(a.getLength(), 5.0f);
  EXPECT_EQ(a.getNormalized(), Vec2(0.6f, 0.8f));
  EXPECT_EQ(Vec2::ZERO.getNormalized(), Vec2::ZERO);  // no division by zero
  // getPerp turns a quarter counterclockwise, (x, y) to (-y, x), and getRPerp turns the other way.
  EXPECT_EQ(a.getPerp(), Vec2(-4, 3));
  EXPECT_EQ(a.getRPerp(), Vec2(4, -3));
  // The dot product 6 over the squared length 4 scales (2, 0) by 1.5, giving (3, 0).
  EXPECT_EQ(a.project(Vec2(2, 0)), Vec2(3, 0));
  EXPECT_EQ(Vec2(1, 0).rotate(Vec2(0, 1)), Vec2(0, 1));  // complex multiplication
  EXPECT_EQ(a.getClampPoint(Vec2(0, 0), Vec2(2, 10)), Vec2(2, 4));
  EXPECT_EQ(a.getMidpoint(Vec2(5, 6)), Vec2(4, 5));
  EXPECT_EQ(a.getDistanceSq(Vec2(0, 0)), 25.0f);
  Vec2 r(1, 0);
  // This overload turns the vector in place about a pivot by an angle, unlike the one above, which
  // returns a product.
  r.rotate(Vec2(0, 0), static_cast<float>(M_PI / 2));
  EXPECT_NEAR(r.x, 0, 1e-6);
  EXPECT_NEAR(r.y, 1, 1e-6);
}

TEST(EngineMathTest, MatrixInverseMultiplyAndTransforms) {
  Mat4 t, r, s;
  Mat4::createTranslation(Vec3(1, 2, 3), &t);
  Mat4::createRotation(Vec3(0, 0, 1), static_cast<float>(M_PI / 2), &r);
  Mat4::createScale(2, 2, 2, &s);
  // The rightmost factor acts first: (1, 0, 0) is scaled to (2, 0, 0), turned to (0, 2, 0) and
  // moved to (1, 4, 3). Another order would give another point.
  Mat4 m = t * r * s;
  Vec3 p;
  m.transformPoint(Vec3(1, 0, 0), &p);
  expectNear(p, Vec3(1, 4, 3));  // scaled, rotated a quarter turn, then moved
  Vec3 v;
  m.transformVector(Vec3(1, 0, 0), &v);
  expectNear(v, Vec3(0, 2, 0));  // vectors ignore the translation
  Vec4 w;
  // With w = 1 the Vec4 form does include the translation, so y is 2 + 2 = 4 where the Vec3 form
  // gave 2.
  m.transformVector(Vec4(1, 0, 0, 1), &w);
  EXPECT_NEAR(w.y, 4, 1e-5);
  EXPECT_EQ(w.w, 1.0f);

  Mat4 product = m * m.getInversed();
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(product.m[i], Mat4::IDENTITY.m[i], 1e-5) << i;
  // A matrix with determinant 0 has no inverse; the call must report that and not write a partial
  // result.
  Mat4 singular = Mat4::ZERO;
  EXPECT_FALSE(singular.inverse());
  EXPECT_EQ(singular, Mat4::ZERO);  // unchanged

  // A quaternion and the axis-angle form give the same rotation.
  Quaternion q(Vec3(0, 0, 1), static_cast<float>(M_PI / 2));
  Mat4 fromQ;
  Mat4::createRotation(q, &fromQ);
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(fromQ.m[i], r.m[i], 1e-6) << i;
  expectNear(q * Vec3(1, 0, 0), Vec3(0, 1, 0));
  Quaternion half(Vec3(0, 0, 1), static_cast<float>(M_PI / 4));
  // Multiplying quaternions adds turns about the same axis: 45 + 45 degrees equals q.
  Quaternion twice = half * half;
  EXPECT_NEAR(twice.z, q.z, 1e-6);
  EXPECT_NEAR(twice.w, q.w, 1e-6);
  Vec3 scale, translation;
  Quaternion rotation;
  ASSERT_TRUE(m.decompose(&scale, &rotation, &translation));
  expectNear(scale, Vec3(2, 2, 2));
  expectNear(translation, Vec3(1, 2, 3));
  // A quaternion and its negation describe the same rotation, so only the magnitudes are compared.
  EXPECT_NEAR(std::fabs(rotation.z), std::fabs(q.z), 1e-5);
}

TEST(EngineMathTest, OrientedBoxesAndRays) {
  OBB box(AABB(Vec3(-1, -1, -1), Vec3(1, 1, 1)));
  // The corner order is part of the contract: 0 to 3 go round the front face, where z is 1, and
  // the back face follows.
  Vec3 corners[8];
  box.getCorners(corners);
  expectNear(corners[0], Vec3(-1, 1, 1));   // left top front
  expectNear(corners[2], Vec3(1, -1, 1));   // right bottom front
  expectNear(corners[6], Vec3(-1, -1, -1)); // left bottom back

  // Along x the box ends at 1. Centred at 1.5 the copy starts at 0.5 and overlaps; centred at 2.5
  // it starts at 1.5 and does not.
  OBB moved = box;
  moved._center = Vec3(1.5f, 0, 0);
  EXPECT_TRUE(box.intersects(moved));
  moved._center = Vec3(2.5f, 0, 0);
  EXPECT_FALSE(box.intersects(moved));
  // Rotated 45 degrees about z: its corner reaches 1.414 along x.
  OBB turned;
  float c = std::cos(static_cast<float>(M_PI / 4)), s = std::sin(static_cast<float>(M_PI / 4));
  // At 2.3 the turned box reaches back to 2.3 - 1.414 = 0.886 and touches the other, which an
  // unturned one starting at 1.3 would not. At 2.5 it reaches only 1.086, just clear of 1.
  turned.set(Vec3(2.3f, 0, 0), Vec3(c, s, 0), Vec3(-s, c, 0), Vec3(0, 0, 1), Vec3(1, 1, 1));
  EXPECT_TRUE(box.intersects(turned));
  turned._center = Vec3(2.5f, 0, 0);
  turned.set(turned._center, turned._xAxis, turned._yAxis, turned._zAxis, turned._extents);
  EXPECT_FALSE(box.intersects(turned));

  struct RayCase {
    Vec3 origin, direction;
    bool hit;
    float distance;
  };
  // The distance runs from the origin to the near face: from -5 to -1 is 4. It stays 4 for a
  // direction of length 10, and is 0 for an origin inside the box.
  const RayCase rays[] = {
      {Vec3(-5, 0, 0), Vec3(1, 0, 0), true, 4},
      {Vec3(-5, 0, 0), Vec3(-1, 0, 0), false, 0},  // pointing away
      {Vec3(-5, 3, 0), Vec3(1, 0, 0), false, 0},
      {Vec3(0, 0, 0), Vec3(0, 1, 0), true, 0},  // starts inside
      {Vec3(-5, 0, 0), Vec3(10, 0, 0), true, 4},  // direction normalised by set()
  };
  for (const RayCase& rc : rays) {
    Ray ray(rc.origin, rc.direction);
    float distance = -1;
    EXPECT_EQ(ray.intersects(box, &distance), rc.hit);
    if (rc.hit) {
      EXPECT_NEAR(distance, rc.distance, 1e-5);
    }
  }
}

TEST(EngineMathTest, AffineTransforms) {
  // The translation added last acts first on a point: (1, 1) moves to (2, 2) and is then scaled to
  // (4, 6).
  AffineTransform t = AffineTransformTranslate(AffineTransformScale(AffineTransform::IDENTITY, 2, 3), 1, 1);
  Vec2 p = PointApplyAffineTransform(Vec2(1, 1), t);
  EXPECT_EQ(p, Vec2(4, 6));
  AffineTransform back = AffineTransformInvert(t);
  EXPECT_EQ(PointApplyAffineTransform(p, back), Vec2(1, 1));
  // The rectangle's corners (0, 0) and (1, 1) map to (2, 3) and (4, 6), hence the size 2 by 3.
  Rect r = RectApplyAffineTransform(Rect(0, 0, 1, 1), t);
  EXPECT_EQ(r, Rect(2, 3, 2, 3));
}

TEST(EngineUtf8Test, StrictConversion) {
  struct Case {
    std::string bytes;
    long units;  // -1: refused
  };
  // Lengths are in UTF-16 units, so an accepted four-byte sequence counts 2, a surrogate pair. The
  // row with an embedded zero passes its length explicitly, since a plain literal would end at the
  // zero.
  const Case cases[] = {{"abc", 3},
                        {std::string("a\0b", 3), 3},
                        {"\xC3\xA9", 1},
                        {"\xF0\x9F\x98\x80", 2},
                        {"\xF4\x8F\xBF\xBF", 2},
                        {"\xC0\xAF", -1},
                        {"\xE0\x80\xAF", -1},
                        {"\xED\xA0\x80", -1},
                        {"\xF4\x90\x80\x80", -1},
                        {"\xE2\x82", -1},
                        {"\x80", -1},
                        {"\xFF", -1}};
  for (const Case& c : cases) {
    EXPECT_EQ(StringUtils::getUTF16LengthOfUTF8(c.bytes.data(), c.bytes.size()), c.units);
    std::u16string u16;
    EXPECT_EQ(StringUtils::UTF8ToUTF16(c.bytes, u16), c.units >= 0);
    int count = -1;
    // The caller owns the returned array and frees it with delete[], which is harmless for the
    // null of a refused input.
    char16_t* buffer = cc_utf8_to_utf16(c.bytes.data(), static_cast<int>(c.bytes.size()), &count);
    EXPECT_EQ(buffer != nullptr, c.units >= 0);
    if (buffer) {
      EXPECT_EQ(count, c.units);
      std::string back;
      // The text is rebuilt from the count, not from a terminator, so the embedded zero survives
      // the round trip.
      ASSERT_TRUE(StringUtils::UTF16ToUTF8(std::u16string(buffer, count), back));
      EXPECT_EQ(back, c.bytes);
    }
    delete[] buffer;
  }
  std::string out;
  EXPECT_FALSE(StringUtils::UTF16ToUTF8(std::u16string(1, char16_t(0xD800)), out));  // unpaired
}

TEST(EngineValueTest, KindsCopiesAndConversions) {
  ValueMap map{{"list", Value(ValueVector{Value(1), Value("two")})}, {"flag", Value(true)}};
  Value v(map);
  Value copy = v;
  EXPECT_TRUE(copy == v);
  // The flag is changed inside the copy's map; the original still reads true only if nested
  // containers are not shared.
  copy.asValueMap()["flag"] = Value(false);
  EXPECT_TRUE(v.asValueMap().at("flag").asBool());  // deep copy
  Value moved = std::move(copy);
  // A moved-from Value is required to be null here, which is more than the language asks of a
  // moved-from object.
  EXPECT_TRUE(copy.isNull());
  EXPECT_EQ(moved.getType(), Value::Type::MAP);
  EXPECT_EQ(Value("12.5").asInt(), 12);
  EXPECT_EQ(Value(2.75).asInt(), 2);
  EXPECT_EQ(Value(1e300).asInt(), 0);  // out of range: no undefined conversion
  EXPECT_EQ(Value(3).asString(), "3");
  EXPECT_EQ(Value(true).asString(), "true");
  // Asking a number for a vector yields an empty one and does not fail.
  EXPECT_TRUE(Value(5).asValueVector().empty());
  EXPECT_TRUE(Value::Null.isNull());
}

}  // namespace
