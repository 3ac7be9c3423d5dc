/*
 * Builds, combines, inverts and takes apart 4 by 4 matrices, stored by column and applied to
 * column vectors, so a translation sits in m[12] to m[14]. The static create functions overwrite
 * `dst` completely. translate, rotate and scale each build such a matrix and fold it into this one
 * through multiply. Going the other way, getScale and getRotation are narrow calls to decompose,
 * which leaves the final step to the matrix to quaternion conversion at the end.
 */
#include "math/Mat4.h"

#include <cmath>
#include <cstring>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

NS_CC_BEGIN

static const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

Mat4::Mat4() { std::memcpy(m, kIdentity, sizeof(m)); }

Mat4::Mat4(float m11, float m12, float m13, float m14, float m21, float m22, float m23, float m24, float m31,
           float m32, float m33, float m34, float m41, float m42, float m43, float m44) {
  // The arguments come row by row as written on paper but are stored by column: m14, the x
  // translation, lands in m[12].
  m[0] = m11; m[1] = m21; m[2] = m31; m[3] = m41;
  m[4] = m12; m[5] = m22; m[6] = m32; m[7] = m42;
  m[8] = m13; m[9] = m23; m[10] = m33; m[11] = m43;
  m[12] = m14; m[13] = m24; m[14] = m34; m[15] = m44;
}

Mat4::Mat4(const float* mat) { set(mat); }

void Mat4::set(const float* mat) { std::memcpy(m, mat, sizeof(m)); }
void Mat4::setIdentity() { std::memcpy(m, kIdentity, sizeof(m)); }
void Mat4::setZero() { std::memset(m, 0, sizeof(m)); }
// Compares bytes, so a matrix holding -0.0 is not taken for the identity, although operator==
// would call the two equal.
bool Mat4::isIdentity() const { return std::memcmp(m, kIdentity, sizeof(m)) == 0; }

// Exact comparison without a tolerance; a matrix containing NaN is not even equal to itself.
bool Mat4::operator==(const Mat4& other) const {
  for (int i = 0; i < 16; ++i)
    if (m[i] != other.m[i]) return false;
  return true;
}

void Mat4::createLookAt(const Vec3& eye, const Vec3& target, const Vec3& up, Mat4* dst) {
  // The camera looks down its own -z, so zaxis points from the target back to the eye. With the
  // eye at (0, 0, 5) and the target at the origin, m[14] is -5 and the target lands 5 units in
  // front. `up` must not run parallel to the view direction, or the cross product has no length.
  Vec3 zaxis = (eye - target).getNormalized();
  Vec3 xaxis = Vec3::cross(up.getNormalized(), zaxis).getNormalized();
  Vec3 yaxis = Vec3::cross(zaxis, xaxis).getNormalized();
  *dst = Mat4(xaxis.x, xaxis.y, xaxis.z, -xaxis.dot(eye), yaxis.x, yaxis.y, yaxis.z, -yaxis.dot(eye), zaxis.x,
              zaxis.y, zaxis.z, -zaxis.dot(eye), 0.0f, 0.0f, 0.0f, 1.0f);
}

void Mat4::createPerspective(float fieldOfView, float aspectRatio, float zNear, float zFar, Mat4* dst) {
  // `fieldOfView` is the full vertical angle in degrees; 90 gives a factor of 1. zNear and zFar
  // must differ.
  float f_n = 1.0f / (zFar - zNear);
  float theta = MATH_DEG_TO_RAD(fieldOfView) * 0.5f;
  float divisor = std::tan(theta);
  float factor = divisor == 0.0f ? 0.0f : 1.0f / divisor;
  dst->setZero();
  dst->m[0] = aspectRatio == 0.0f ? 0.0f : (1.0f / aspectRatio) * factor;
  dst->m[5] = factor;
  dst->m[10] = -(zFar + zNear) * f_n;
  // Copies -z into w, so the later divide by w shrinks distant things. Depth then runs from -1 to
  // 1: with near 1 and far 3, m[10] is -2 and m[14] is -3, so z = -1 gives -1 / 1 and z = -3 gives
  // 3 / 3.
  dst->m[11] = -1.0f;
  dst->m[14] = -2.0f * zFar * zNear * f_n;
}

void Mat4::createOrthographic(float width, float height, float zNear, float zFar, Mat4* dst) {
  // Centres the view on the origin: a width of 800 spans -400 to 400.
  float hw = width / 2.0f, hh = height / 2.0f;
  createOrthographicOffCenter(-hw, hw, -hh, hh, zNear, zFar, dst);
}

void Mat4::createOrthographicOffCenter(float left, float right, float bottom, float top, float zNear,
                                       float zFar, Mat4* dst) {
  dst->setZero();
  // Maps each range onto -1 to 1. From left 0 to right 800 the scale is 0.0025 and m[12] is -1, so
  // x = 0 goes to -1 and x = 800 to 1. Opposite sides must differ, since each difference is a
  // divisor.
  dst->m[0] = 2.0f / (right - left);
  dst->m[5] = 2.0f / (top - bottom);
  dst->m[10] = 2.0f / (zNear - zFar);
  dst->m[12] = (left + right) / (left - right);
  dst->m[13] = (top + bottom) / (bottom - top);
  dst->m[14] = (zNear + zFar) / (zNear - zFar);
  dst->m[15] = 1.0f;
}

void Mat4::createScale(const Vec3& s, Mat4* dst) { createScale(s.x, s.y, s.z, dst); }

void Mat4::createScale(float x, float y, float z, Mat4* dst) {
  dst->setIdentity();
  dst->m[0] = x;
  dst->m[5] = y;
  dst->m[10] = z;
}

void Mat4::createRotation(const Quaternion& q, Mat4* dst) {
  // Needs a unit quaternion. A quarter turn about z has z2 = 1.414, so zz2 and wz2 are both 1;
  // m[0] becomes 0 and m[1] becomes 1, which sends the x axis to y.
  float x2 = q.x + q.x, y2 = q.y + q.y, z2 = q.z + q.z;
  float xx2 = q.x * x2, yy2 = q.y * y2, zz2 = q.z * z2;
  float xy2 = q.x * y2, xz2 = q.x * z2, yz2 = q.y * z2;
  float wx2 = q.w * x2, wy2 = q.w * y2, wz2 = q.w * z2;
  dst->m[0] = 1.0f - yy2 - zz2; dst->m[1] = xy2 + wz2; dst->m[2] = xz2 - wy2; dst->m[3] = 0.0f;
  dst->m[4] = xy2 - wz2; dst->m[5] = 1.0f - xx2 - zz2; dst->m[6] = yz2 + wx2; dst->m[7] = 0.0f;
  dst->m[8] = xz2 + wy2; dst->m[9] = yz2 - wx2; dst->m[10] = 1.0f - xx2 - yy2; dst->m[11] = 0.0f;
  dst->m[12] = 0.0f; dst->m[13] = 0.0f; dst->m[14] = 0.0f; dst->m[15] = 1.0f;
}

void Mat4::createRotation(const Vec3& axis, float angle, Mat4* dst) {
  Vec3 n = axis.getNormalized();
  // Rodrigues' formula with the angle in radians; it turns the same way as the quaternion version.
  float c = std::cos(angle), s = std::sin(angle), t = 1.0f - c;
  float x = n.x, y = n.y, z = n.z;
  dst->m[0] = c + t * x * x; dst->m[1] = t * x * y + s * z; dst->m[2] = t * x * z - s * y; dst->m[3] = 0.0f;
  dst->m[4] = t * x * y - s * z; dst->m[5] = c + t * y * y; dst->m[6] = t * y * z + s * x; dst->m[7] = 0.0f;
  dst->m[8] = t * x * z + s * y; dst->m[9] = t * y * z - s * x; dst->m[10] = c + t * z * z; dst->m[11] = 0.0f;
  dst->m[12] = 0.0f; dst->m[13] = 0.0f; dst->m[14] = 0.0f; dst->m[15] = 1.0f;
}

void Mat4::createRotationX(float angle, Mat4* dst) { createRotation(Vec3::UNIT_X, angle, dst); }
void Mat4::createRotationY(float angle, Mat4* dst) { createRotation(Vec3::UNIT_Y, angle, dst); }
void Mat4::createRotationZ(float angle, Mat4* dst) { createRotation(Vec3::UNIT_Z, angle, dst); }

void Mat4::createTranslation(const Vec3& t, Mat4* dst) { createTranslation(t.x, t.y, t.z, dst); }

void Mat4::createTranslation(float x, float y, float z, Mat4* dst) {
  dst->setIdentity();
  dst->m[12] = x;
  dst->m[13] = y;
  dst->m[14] = z;
}

float Mat4::determinant() const {
  // a0 to a5 are the 2 by 2 determinants of the first two columns, b0 to b5 those of the last two;
  // pairing them saves expanding 3 by 3 blocks. inverse uses the same twelve values.
  float a0 = m[0] * m[5] - m[1] * m[4], a1 = m[0] * m[6] - m[2] * m[4], a2 = m[0] * m[7] - m[3] * m[4];
  float a3 = m[1] * m[6] - m[2] * m[5], a4 = m[1] * m[7] - m[3] * m[5], a5 = m[2] * m[7] - m[3] * m[6];
  float b0 = m[8] * m[13] - m[9] * m[12], b1 = m[8] * m[14] - m[10] * m[12], b2 = m[8] * m[15] - m[11] * m[12];
  float b3 = m[9] * m[14] - m[10] * m[13], b4 = m[9] * m[15] - m[11] * m[13], b5 = m[10] * m[15] - m[11] * m[14];
  return a0 * b5 - a1 * b4 + a2 * b3 + a3 * b2 - a4 * b1 + a5 * b0;
}

bool Mat4::inverse() {
  float a0 = m[0] * m[5] - m[1] * m[4], a1 = m[0] * m[6] - m[2] * m[4], a2 = m[0] * m[7] - m[3] * m[4];
  float a3 = m[1] * m[6] - m[2] * m[5], a4 = m[1] * m[7] - m[3] * m[5], a5 = m[2] * m[7] - m[3] * m[6];
  float b0 = m[8] * m[13] - m[9] * m[12], b1 = m[8] * m[14] - m[10] * m[12], b2 = m[8] * m[15] - m[11] * m[12];
  float b3 = m[9] * m[14] - m[10] * m[13], b4 = m[9] * m[15] - m[11] * m[13], b5 = m[10] * m[15] - m[11] * m[14];
  float det = a0 * b5 - a1 * b4 + a2 * b3 + a3 * b2 - a4 * b1 + a5 * b0;
  // On false the matrix is unchanged. The limit is absolute and not relative to the matrix's size:
  // a uniform scale of 0.01 already has a determinant of 0.000001.
  if (std::fabs(det) <= MATH_TOLERANCE) return false;
  // The entries are collected apart from `m`, as each one still reads the old values.
  float r[16];
  r[0] = m[5] * b5 - m[6] * b4 + m[7] * b3;
  r[1] = -m[1] * b5 + m[2] * b4 - m[3] * b3;
  r[2] = m[13] * a5 - m[14] * a4 + m[15] * a3;
  r[3] = -m[9] * a5 + m[10] * a4 - m[11] * a3;
  r[4] = -m[4] * b5 + m[6] * b2 - m[7] * b1;
  r[5] = m[0] * b5 - m[2] * b2 + m[3] * b1;
  r[6] = -m[12] * a5 + m[14] * a2 - m[15] * a1;
  r[7] = m[8] * a5 - m[10] * a2 + m[11] * a1;
  r[8] = m[4] * b4 - m[5] * b2 + m[7] * b0;
  r[9] = -m[0] * b4 + m[1] * b2 - m[3] * b0;
  r[10] = m[12] * a4 - m[13] * a2 + m[15] * a0;
  r[11] = -m[8] * a4 + m[9] * a2 - m[11] * a0;
  r[12] = -m[4] * b3 + m[5] * b1 - m[6] * b0;
  r[13] = m[0] * b3 - m[1] * b1 + m[2] * b0;
  r[14] = -m[12] * a3 + m[13] * a1 - m[14] * a0;
  r[15] = m[8] * a3 - m[9] * a1 + m[10] * a0;
  float inv = 1.0f / det;
  for (int i = 0; i < 16; ++i) m[i] = r[i] * inv;
  return true;
}

void Mat4::transpose() {
  // Visits only one side of the diagonal; going over both would swap each pair back again.
  for (int c = 0; c < 4; ++c)
    for (int r = c + 1; r < 4; ++r) std::swap(m[c * 4 + r], m[r * 4 + c]);
}

void Mat4::multiply(const Mat4& a, const Mat4& b, Mat4* dst) {
  // Column c of the product: a's columns weighted by column c of b, summed
  // in order (the same sums, in the same order, with or without SSE).
#if defined(__SSE__)
  const __m128 a0 = _mm_loadu_ps(a.m), a1 = _mm_loadu_ps(a.m + 4), a2 = _mm_loadu_ps(a.m + 8),
               a3 = _mm_loadu_ps(a.m + 12);
  // The product is complete in `r` before anything is stored, so `dst` may be `a` or `b`. The
  // product applies `b` to a vector first and then `a`.
  __m128 r[4];
  for (int c = 0; c < 4; ++c) {
    const float* col = b.m + c * 4;
    r[c] = _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(a0, _mm_set1_ps(col[0])), _mm_mul_ps(a1, _mm_set1_ps(col[1]))),
                                 _mm_mul_ps(a2, _mm_set1_ps(col[2]))),
                      _mm_mul_ps(a3, _mm_set1_ps(col[3])));
  }
  for (int c = 0; c < 4; ++c) _mm_storeu_ps(dst->m + c * 4, r[c]);
#else
  // Gathered here and copied at the end for the same reason as in the SSE branch: `dst` may be an
  // input.
  float r[16];
  for (int c = 0; c < 4; ++c) {
    for (int row = 0; row < 4; ++row) {
      r[c * 4 + row] = a.m[row] * b.m[c * 4] + a.m[4 + row] * b.m[c * 4 + 1] + a.m[8 + row] * b.m[c * 4 + 2] +
                       a.m[12 + row] * b.m[c * 4 + 3];
    }
  }
  std::memcpy(dst->m, r, sizeof(r));
#endif
}

void Mat4::translate(float x, float y, float z) {
  Mat4 t;
  createTranslation(x, y, z, &t);
  multiply(t);
}

void Mat4::rotate(const Quaternion& q) {
  Mat4 r;
  createRotation(q, &r);
  multiply(r);
}

void Mat4::rotate(const Vec3& axis, float angle) {
  Mat4 r;
  createRotation(axis, angle, &r);
  multiply(r);
}

void Mat4::rotateX(float angle) { rotate(Vec3::UNIT_X, angle); }
void Mat4::rotateY(float angle) { rotate(Vec3::UNIT_Y, angle); }
void Mat4::rotateZ(float angle) { rotate(Vec3::UNIT_Z, angle); }

void Mat4::scale(float x, float y, float z) {
  Mat4 s;
  createScale(x, y, z, &s);
  multiply(s);
}

void Mat4::getScale(Vec3* scale) const { decompose(scale, nullptr, nullptr); }

bool Mat4::getRotation(Quaternion* rotation) const { return decompose(nullptr, rotation, nullptr); }

bool Mat4::decompose(Vec3* scale, Quaternion* rotation, Vec3* translation) const {
  if (translation) translation->set(m[12], m[13], m[14]);
  if (!scale && !rotation) return true;
  Vec3 xaxis(m[0], m[1], m[2]), yaxis(m[4], m[5], m[6]), zaxis(m[8], m[9], m[10]);
  float sx = xaxis.length(), sy = yaxis.length(), sz = zaxis.length();
  // Lengths can't show a mirroring, but a negative determinant does, and it is always booked on z.
  // Columns (2, 0, 0), (0, 3, 0), (0, 0, -4) give scale (2, 3, -4) and no rotation, while a
  // mirrored x comes back as scale (1, 1, -1) with a half turn about y.
  if (determinant() < 0.0f) sz = -sz;
  if (scale) scale->set(sx, sy, sz);
  if (!rotation) return true;
  // An axis squashed to nothing has no direction left to recover. Translation and scale have
  // already been written when this returns false.
  if (std::fabs(sx) < MATH_TOLERANCE || std::fabs(sy) < MATH_TOLERANCE || std::fabs(sz) < MATH_TOLERANCE)
    return false;
  Mat4 r;
  // Dividing out the scale leaves unit columns, which the quaternion conversion needs; the
  // remaining entries stay those of the identity.
  r.m[0] = m[0] / sx; r.m[1] = m[1] / sx; r.m[2] = m[2] / sx;
  r.m[4] = m[4] / sy; r.m[5] = m[5] / sy; r.m[6] = m[6] / sy;
  r.m[8] = m[8] / sz; r.m[9] = m[9] / sz; r.m[10] = m[10] / sz;
  Quaternion::createFromRotationMatrix(r, rotation);
  return true;
}

void Mat4::transformVector(float x, float y, float z, float w, Vec3* dst) const {
  // A w of 1 adds the translation and a w of 0 leaves it out. There is no divide by the resulting
  // w, so this doesn't project.
  float rx = x * m[0] + y * m[4] + z * m[8] + w * m[12];
  float ry = x * m[1] + y * m[5] + z * m[9] + w * m[13];
  float rz = x * m[2] + y * m[6] + z * m[10] + w * m[14];
  dst->set(rx, ry, rz);
}

void Mat4::transformVector(const Vec4& v, Vec4* dst) const {
  // The results wait in locals so that `dst` may be `v` itself.
  float rx = v.x * m[0] + v.y * m[4] + v.z * m[8] + v.w * m[12];
  float ry = v.x * m[1] + v.y * m[5] + v.z * m[9] + v.w * m[13];
  float rz = v.x * m[2] + v.y * m[6] + v.z * m[10] + v.w * m[14];
  float rw = v.x * m[3] + v.y * m[7] + v.z * m[11] + v.w * m[15];
  dst->set(rx, ry, rz, rw);
}

void Quaternion::createFromRotationMatrix(const Mat4& mat, Quaternion* dst) {
  const float* m = mat.m;
  // Expects a pure rotation. The branches compute a large component first and divide by it, which
  // avoids dividing by something near zero. A half turn about z has a trace of -1 and takes the
  // last branch: s is 4, so z is 1 and w is 0.
  float trace = m[0] + m[5] + m[10];
  if (trace > 0.0f) {
    float s = 0.5f / std::sqrt(trace + 1.0f);
    dst->set((m[6] - m[9]) * s, (m[8] - m[2]) * s, (m[1] - m[4]) * s, 0.25f / s);
  } else if (m[0] > m[5] && m[0] > m[10]) {
    float s = 2.0f * std::sqrt(1.0f + m[0] - m[5] - m[10]);
    dst->set(0.25f * s, (m[4] + m[1]) / s, (m[8] + m[2]) / s, (m[6] - m[9]) / s);
  } else if (m[5] > m[10]) {
    float s = 2.0f * std::sqrt(1.0f + m[5] - m[0] - m[10]);
    dst->set((m[4] + m[1]) / s, 0.25f * s, (m[9] + m[6]) / s, (m[8] - m[2]) / s);
  } else {
    float s = 2.0f * std::sqrt(1.0f + m[10] - m[0] - m[5]);
    dst->set((m[8] + m[2]) / s, (m[9] + m[6]) / s, 0.25f * s, (m[1] - m[4]) / s);
  }
}

NS_CC_END
