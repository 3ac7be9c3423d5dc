/*
 * Holds 3D transforms and applies them to points, directions and four-component vectors. The
 * static create functions write a new matrix through dst, plain members such as negate change the
 * object itself, and getInversed, getTransposed and getNegated work on a copy. The product
 * operators and the member multiply go through the static multiply, and the Vec3 transforms
 * through the overload taking x, y, z and w, so a change to either reaches all of them.
 */
#pragma once
// A 4x4 float matrix in column-major storage: m[0..3] is the first column,
// the translation is m[12], m[13], m[14].
#include "math/Quaternion.h"
#include "math/Vec3.h"
#include "math/Vec4.h"

NS_CC_BEGIN

class Mat4 {
 public:
  // Row r of column c, both counted from 0, is m[c * 4 + r]: row 0 of column 3 is m[12], the x
  // translation.
  float m[16];

  Mat4();  // identity
  // Arguments read as the matrix is written on paper, not as it is stored: the fourth one, m14,
  // belongs in m[12].
  Mat4(float m11, float m12, float m13, float m14, float m21, float m22, float m23, float m24, float m31,
       float m32, float m33, float m34, float m41, float m42, float m43, float m44);  // row-major arguments
  explicit Mat4(const float* mat);  // 16 floats in storage order
  Mat4(const Mat4&) = default;
  Mat4& operator=(const Mat4&) = default;

  static void createLookAt(const Vec3& eye, const Vec3& target, const Vec3& up, Mat4* dst);
  static void createPerspective(float fieldOfView, float aspectRatio, float zNear, float zFar, Mat4* dst);
  static void createOrthographic(float width, float height, float zNear, float zFar, Mat4* dst);
  static void createOrthographicOffCenter(float left, float right, float bottom, float top, float zNear,
                                          float zFar, Mat4* dst);
  static void createScale(const Vec3& scale, Mat4* dst);
  static void createScale(float x, float y, float z, Mat4* dst);
  static void createRotation(const Quaternion& q, Mat4* dst);
  static void createRotation(const Vec3& axis, float angle, Mat4* dst);
  static void createRotationX(float angle, Mat4* dst);
  static void createRotationY(float angle, Mat4* dst);
  static void createRotationZ(float angle, Mat4* dst);
  static void createTranslation(const Vec3& translation, Mat4* dst);
  static void createTranslation(float x, float y, float z, Mat4* dst);

  void set(const float* mat);
  void setIdentity();
  void setZero();
  bool isIdentity() const;
  float determinant() const;
  // Inverts in place; false (and unchanged) when the matrix is singular.
  bool inverse();
  // The result of inverse() is dropped, so a singular matrix comes back as a plain copy. Call
  // inverse() directly when the caller must know.
  Mat4 getInversed() const { Mat4 r(*this); r.inverse(); return r; }
  void transpose();
  Mat4 getTransposed() const { Mat4 r(*this); r.transpose(); return r; }
  // This object is both the left operand and the destination, so the static multiply must not
  // overwrite an input it still has to read.
  void multiply(const Mat4& other) { multiply(*this, other, this); }
  // Scales all sixteen entries, m[15] included, so it is not a geometric scale; scale() is for
  // that.
  void multiply(float scalar) { for (float& v : m) v *= scalar; }
  static void multiply(const Mat4& a, const Mat4& b, Mat4* dst);
  void add(const Mat4& other) { for (int i = 0; i < 16; ++i) m[i] += other.m[i]; }
  void negate() { for (float& v : m) v = -v; }
  Mat4 getNegated() const { Mat4 r(*this); r.negate(); return r; }

  void translate(float x, float y, float z);
  void translate(const Vec3& t) { translate(t.x, t.y, t.z); }
  void rotate(const Quaternion& q);
  void rotate(const Vec3& axis, float angle);
  void rotateX(float angle);
  void rotateY(float angle);
  void rotateZ(float angle);
  void scale(float value) { scale(value, value, value); }
  void scale(float x, float y, float z);
  void scale(const Vec3& s) { scale(s.x, s.y, s.z); }

  void getTranslation(Vec3* translation) const { translation->set(m[12], m[13], m[14]); }
  void getScale(Vec3* scale) const;
  bool getRotation(Quaternion* rotation) const;
  bool decompose(Vec3* scale, Quaternion* rotation, Vec3* translation) const;
  void getUpVector(Vec3* dst) const { dst->set(m[4], m[5], m[6]); }
  // The third column negated, so forward is the negative z axis: identity gives (0, 0, -1).
  void getForwardVector(Vec3* dst) const { dst->set(-m[8], -m[9], -m[10]); }
  void getRightVector(Vec3* dst) const { dst->set(m[0], m[1], m[2]); }

  // Points take the translation (w = 1), vectors do not (w = 0).
  void transformPoint(Vec3* point) const { transformVector(point->x, point->y, point->z, 1.0f, point); }
  // With a translation of (5, 0, 0) the point (1, 2, 3) becomes (6, 2, 3), while transformVector
  // leaves it at (1, 2, 3).
  void transformPoint(const Vec3& point, Vec3* dst) const { transformVector(point.x, point.y, point.z, 1.0f, dst); }
  void transformVector(Vec3* vector) const { transformVector(vector->x, vector->y, vector->z, 0.0f, vector); }
  void transformVector(const Vec3& vector, Vec3* dst) const { transformVector(vector.x, vector.y, vector.z, 0.0f, dst); }
  void transformVector(float x, float y, float z, float w, Vec3* dst) const;
  // Source and destination are the same object here, so the two-argument overload must read the
  // whole vector before it writes.
  void transformVector(Vec4* vector) const { transformVector(*vector, vector); }
  void transformVector(const Vec4& vector, Vec4* dst) const;

  Mat4 operator*(const Mat4& other) const { Mat4 r; multiply(*this, other, &r); return r; }
  Mat4& operator*=(const Mat4& other) { multiply(other); return *this; }
  Mat4 operator+(const Mat4& other) const { Mat4 r(*this); r.add(other); return r; }
  Mat4 operator-() const { return getNegated(); }
  bool operator==(const Mat4& other) const;
  bool operator!=(const Mat4& other) const { return !(*this == other); }

  static const Mat4 ZERO;
  static const Mat4 IDENTITY;
};

// Treats v as a direction (w = 0), so the translation is ignored. Use transformPoint for a
// position, or the Vec4 operator below with w set to 1.
inline Vec3 operator*(const Mat4& m, const Vec3& v) { Vec3 r; m.transformVector(v, &r); return r; }
inline Vec4 operator*(const Mat4& m, const Vec4& v) { Vec4 r; m.transformVector(v, &r); return r; }

NS_CC_END
