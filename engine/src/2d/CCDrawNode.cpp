// DrawNode (declared in 2d/CCDrawNode.h).
#include "2d/CCDrawNode.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "2d/CCActionCatmullRom.h"
#include "CCCreateSupport.h"
#include "platform/CCCommon.h"
#include "renderer/CCRenderer.h"

NS_CC_BEGIN

namespace {

constexpr float kDrawPi = 3.14159265358979323846f;

// Caps the segment count, so a huge request cannot allocate without bound.
unsigned clampSegments(unsigned segments) { return std::min(segments, DrawNode::kMaxSegments); }

// Pieces of a round outline: about one every 3 units, at least 8.
unsigned roundSegments(float radius, unsigned most) {
  // The circumference divided by 3: radius 10 gives 62.8 / 3 = 20.9, cut to 20 pieces.
  float pieces = std::fabs(radius) * 2.0f * kDrawPi / 3.0f;
  // Written as a negated test so that a NaN radius also gets 8.
  if (!(pieces >= 8.0f)) return 8;
  // The limit is compared as a float before the cast, because converting a float too large for
  // unsigned is undefined. Radius 1000 with a limit of 256 gives about 2094, so 256.
  return pieces >= static_cast<float>(most) ? most : static_cast<unsigned>(pieces);
}

// The unit normal on the left of a→b; zero for a point.
Vec2 leftNormal(const Vec2& a, const Vec2& b) {
  Vec2 d = b - a;
  float len = std::sqrt(d.x * d.x + d.y * d.y);
  // A zero length would divide by zero; callers take the zero vector to mean no direction.
  // Otherwise (0, 0) to (10, 0) gives (0, 1).
  if (!(len > 0.0f)) return Vec2::ZERO;
  return Vec2(-d.y / len, d.x / len);
}

}  // namespace

// The shapes of this node are gathered as vertices in three lists, for triangles, lines and
// points. They stay there from frame to frame until clear(), and draw() queues them for the
// renderer.
DrawNode* DrawNode::create(int defaultLineWidth) {
  auto* node = new (std::nothrow) DrawNode(defaultLineWidth);
  if (!node) return nullptr;
  return finishCreate(node, node->init());
}

DrawNode::DrawNode(int lineWidth) : _lineWidth(lineWidth) {}

bool DrawNode::init() { return Node::init(); }

// Tests a whole shape before any of it is added, so a shape goes in complete or not at all. The
// limit applies to each buffer separately, and the message is logged once until clear().
bool DrawNode::room(const CountedVector<Vertex>& buffer, size_t more) {
  if (buffer.size() + more <= kMaxVertices) return true;
  if (!_warnedFull) {
    log("DrawNode: more than %zu vertices; further shapes are left out", kMaxVertices);
    _warnedFull = true;
  }
  return false;
}

// Appends without checking the limit; callers must ask room() first.
void DrawNode::addTriangle(const Vec2& a, const Vec2& b, const Vec2& c, const Color4F& color) {
  _triangles.push_back(Vertex{a, color});
  _triangles.push_back(Vertex{b, color});
  _triangles.push_back(Vertex{c, color});
}

void DrawNode::addLine(const Vec2& a, const Vec2& b, const Color4F& color) {
  _lines.push_back(Vertex{a, color});
  _lines.push_back(Vertex{b, color});
}

// Fans out from the first point: n points make n - 2 triangles, so 5 points need 9 vertices. The
// fan matches the outline for convex shapes; fewer than 3 points draw nothing.
void DrawNode::fillConvex(const std::vector<Vec2>& outline, const Color4F& color) {
  if (outline.size() < 3 || !room(_triangles, (outline.size() - 2) * 3)) return;
  for (size_t i = 1; i + 1 < outline.size(); ++i) addTriangle(outline[0], outline[i], outline[i + 1], color);
}

void DrawNode::strokePolyline(const std::vector<Vec2>& points, bool closed, const Color4F& color) {
  if (points.size() < 2) return;
  // The closing piece counts only from three points up, since with two it would retrace the single
  // line. Four closed points give 4 pieces and 8 vertices.
  size_t pieces = points.size() - 1 + (closed && points.size() > 2 ? 1 : 0);
  if (!room(_lines, pieces * 2)) return;
  for (size_t i = 0; i + 1 < points.size(); ++i) addLine(points[i], points[i + 1], color);
  // The piece count equals the point count only when the closing piece was included above.
  if (pieces == points.size()) addLine(points.back(), points.front(), color);
}

// Samples `at` at segments + 1 evenly spaced values from 0 to 1, both ends included, so the curve
// meets its end point exactly where `at` puts t = 1.
void DrawNode::strokeCurve(unsigned segments, const Color4F& color, const std::function<Vec2(float)>& at) {
  segments = clampSegments(segments);
  if (segments == 0) return;
  std::vector<Vec2> path;
  path.reserve(segments + 1);
  for (unsigned i = 0; i <= segments; ++i) path.push_back(at(static_cast<float>(i) / static_cast<float>(segments)));
  strokePolyline(path, false, color);
}

// Gives the rim without repeating its first point, so callers close it themselves. Radius 10 from
// angle 0 in 4 segments gives (10, 0), (0, 10), (-10, 0) and (0, -10). The scales act along x and
// y after the angle, so the angle moves the starting point and does not tilt the ellipse.
std::vector<Vec2> DrawNode::ellipse(const Vec2& center, float radius, float angle, unsigned segments, float scaleX,
                                    float scaleY) const {
  std::vector<Vec2> out;
  segments = clampSegments(segments);
  out.reserve(segments);
  // With zero segments the loop is skipped and the result is empty; the 1 merely avoids dividing
  // by zero.
  const float step = 2.0f * kDrawPi / static_cast<float>(segments ? segments : 1);
  for (unsigned i = 0; i < segments; ++i) {
    float a = angle + step * static_cast<float>(i);
    out.emplace_back(center.x + radius * std::cos(a) * scaleX, center.y + radius * std::sin(a) * scaleY);
  }
  return out;
}

// ---------------------------------------------------------------------------
// Points and outlines

void DrawNode::drawPoint(const Vec2& position, float pointSize, const Color4F& color) {
  if (_points.size() + 1 > kMaxVertices) return;
  _points.push_back(Point{position, color, pointSize});
}

void DrawNode::drawPoints(const Vec2* position, unsigned int numberOfPoints, const Color4F& color) {
  drawPoints(position, numberOfPoints, 1.0f, color);
}

void DrawNode::drawPoints(const Vec2* position, unsigned int numberOfPoints, float pointSize, const Color4F& color) {
  // The points are added together or not at all, as with other shapes.
  if (!position || numberOfPoints == 0 || _points.size() + numberOfPoints > kMaxVertices) return;
  for (unsigned i = 0; i < numberOfPoints; ++i) _points.push_back(Point{position[i], color, pointSize});
}

void DrawNode::drawLine(const Vec2& origin, const Vec2& destination, const Color4F& color) {
  if (room(_lines, 2)) addLine(origin, destination, color);
}

void DrawNode::drawRect(const Vec2& origin, const Vec2& destination, const Color4F& color) {
  // The two points are opposite corners; the other two are made by swapping their coordinates.
  drawRect(origin, Vec2(destination.x, origin.y), destination, Vec2(origin.x, destination.y), color);
}

void DrawNode::drawRect(const Vec2& p1, const Vec2& p2, const Vec2& p3, const Vec2& p4, const Color4F& color) {
  strokePolyline({p1, p2, p3, p4}, true, color);
}

void DrawNode::drawPoly(const Vec2* poli, unsigned int numberOfPoints, bool closePolygon, const Color4F& color) {
  if (!poli || numberOfPoints < 2) return;
  strokePolyline(std::vector<Vec2>(poli, poli + numberOfPoints), closePolygon, color);
}

void DrawNode::drawCircle(const Vec2& center, float radius, float angle, unsigned int segments,
                          bool drawLineToCenter, float scaleX, float scaleY, const Color4F& color) {
  std::vector<Vec2> rim = ellipse(center, radius, angle, segments, scaleX, scaleY);
  if (rim.empty()) return;
  strokePolyline(rim, true, color);
  // The spoke goes from the first rim point, the one at `angle`, to the centre, which makes the
  // rotation visible.
  if (drawLineToCenter && room(_lines, 2)) addLine(rim.front(), center, color);
}

void DrawNode::drawCircle(const Vec2& center, float radius, float angle, unsigned int segments,
                          bool drawLineToCenter, const Color4F& color) {
  drawCircle(center, radius, angle, segments, drawLineToCenter, 1.0f, 1.0f, color);
}

void DrawNode::drawQuadBezier(const Vec2& origin, const Vec2& control, const Vec2& destination,
                              unsigned int segments, const Color4F& color) {
  strokeCurve(segments, color, [&](float t) {
    float u = 1.0f - t;
    // The weights add up to 1 at any t: halfway they are 0.25, 0.5 and 0.25.
    return origin * (u * u) + control * (2.0f * u * t) + destination * (t * t);
  });
}

void DrawNode::drawCubicBezier(const Vec2& origin, const Vec2& control1, const Vec2& control2,
                               const Vec2& destination, unsigned int segments, const Color4F& color) {
  strokeCurve(segments, color, [&](float t) {
    float u = 1.0f - t;
    // Cubic weights, again adding up to 1; halfway they are 1/8, 3/8, 3/8 and 1/8.
    return origin * (u * u * u) + control1 * (3.0f * u * u * t) + control2 * (3.0f * u * t * t) +
           destination * (t * t * t);
  });
}

void DrawNode::drawCardinalSpline(PointArray* config, float tension, unsigned int segments, const Color4F& color) {
  if (!config || config->count() == 0) return;
  const ssize_t n = config->count();
  // The path through n points has n - 1 spans; each piece lies in one span.
  const float spans = static_cast<float>(n > 1 ? n - 1 : 1);
  strokeCurve(segments, color, [&](float at) {
    float t = at * spans;
    // Picks the span that holds t. With 4 points, at = 0.5 gives t = 1.5, span 1 and local 0.5. At
    // the very end t = 3 would name a fourth span, so it is held to span 2 with local 1, which
    // reaches the last point.
    ssize_t p = std::min(static_cast<ssize_t>(t), n > 1 ? n - 2 : 0);
    float local = n > 1 ? t - static_cast<float>(p) : 0.0f;
    // A span needs one neighbour on either side, so the index is -1 in the first span and n in the
    // last; getControlPointAtIndex() must accept both.
    return ccCardinalSplineAt(config->getControlPointAtIndex(p - 1), config->getControlPointAtIndex(p),
                              config->getControlPointAtIndex(p + 1), config->getControlPointAtIndex(p + 2), tension,
                              local);
  });
}

void DrawNode::drawCatmullRom(PointArray* points, unsigned int segments, const Color4F& color) {
  drawCardinalSpline(points, 0.5f, segments, color);
}

// ---------------------------------------------------------------------------
// Filled shapes

void DrawNode::drawDot(const Vec2& pos, float radius, const Color4F& color) {
  fillConvex(ellipse(pos, radius, 0.0f, roundSegments(radius, 256), 1.0f, 1.0f), color);
}

void DrawNode::drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color) {
  fillConvex({origin, Vec2(destination.x, origin.y), destination, Vec2(origin.x, destination.y)}, color);
}

void DrawNode::drawSolidPoly(const Vec2* poli, unsigned int numberOfPoints, const Color4F& color) {
  // The cap keeps a very large count from turning negative as an int. A border width of 0 leaves
  // just the fill.
  drawPolygon(poli, static_cast<int>(std::min(numberOfPoints, 0x7fffffffu)), color, 0.0f, Color4F());
}

void DrawNode::drawSolidCircle(const Vec2& center, float radius, float angle, unsigned int segments, float scaleX,
                               float scaleY, const Color4F& color) {
  fillConvex(ellipse(center, radius, angle, segments, scaleX, scaleY), color);
}

void DrawNode::drawSolidCircle(const Vec2& center, float radius, float angle, unsigned int segments,
                               const Color4F& color) {
  drawSolidCircle(center, radius, angle, segments, 1.0f, 1.0f, color);
}

void DrawNode::drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color) {
  // A capsule: clockwise from the left side at `to` around its end, then
  // around the end at `from`, as one convex outline.
  const Vec2 n = leftNormal(from, to);
  // The angle of the left side. With equal ends there is no direction, so any start will do: the
  // two half circles meet in a full disc.
  const float base = (n == Vec2::ZERO) ? 0.0f : std::atan2(n.y, n.x);
  // Pieces in one end cap, half those of a full circle: radius 10 gives 20 / 2 = 10, and the limit
  // of 64 allows up to 32.
  const unsigned half = std::max(2u, roundSegments(radius, 64) / 2);
  std::vector<Vec2> outline;
  outline.reserve(2 * (half + 1));
  for (int end = 0; end < 2; ++end) {
    const Vec2& c = end == 0 ? to : from;
    // The second cap starts half a turn on, where the first one stopped. From (0, 0) to (10, 0)
    // with radius 1, the first runs (10, 1), (11, 0), (10, -1) and the second (0, -1), (-1, 0),
    // (0, 1); the sides come from joining the caps.
    const float start = base - (end == 0 ? 0.0f : kDrawPi);
    for (unsigned i = 0; i <= half; ++i) {
      float a = start - kDrawPi * static_cast<float>(i) / static_cast<float>(half);
      outline.emplace_back(c.x + radius * std::cos(a), c.y + radius * std::sin(a));
    }
  }
  fillConvex(outline, color);
}

void DrawNode::drawPolygon(const Vec2* verts, int count, const Color4F& fillColor, float borderWidth,
                           const Color4F& borderColor) {
  if (!verts || count < 3) return;
  std::vector<Vec2> outline(verts, verts + count);
  // The fill goes in before the border, so the border covers its edge. Each has its own room
  // check, so the fill can be kept when the border no longer fits.
  fillConvex(outline, fillColor);
  if (!(borderWidth > 0.0f)) return;
  // Each edge becomes a band `borderWidth` wide on both sides, joined to its
  // neighbours at the corners' mitres (limited for sharp corners).
  const size_t n = outline.size();
  std::vector<Vec2> inner(n), outer(n);
  for (size_t i = 0; i < n; ++i) {
    // Adding n before subtracting 1 keeps the unsigned index from wrapping at the first corner.
    const Vec2& prev = outline[(i + n - 1) % n];
    const Vec2& cur = outline[i];
    const Vec2& next = outline[(i + 1) % n];
    Vec2 n1 = leftNormal(prev, cur), n2 = leftNormal(cur, next);
    Vec2 m = n1 + n2;
    float len2 = m.x * m.x + m.y * m.y;
    // Dividing by the squared length gives an offset that reaches 1 along both edge normals, so
    // the band keeps its width through the corner. With normals (0, 1) and (-1, 0) the offset is
    // (-1, 1); for a border of 2 at (10, 0) this puts the points at (8, 2) and (12, -2). Where the
    // path doubles back the normals cancel, and n1 alone is used.
    Vec2 offset = len2 > 1e-6f ? m * (2.0f / len2) : n1;
    float olen = std::sqrt(offset.x * offset.x + offset.y * offset.y);
    // A very sharp corner would throw its mitre far out, so it is cut to 4 border widths.
    if (olen > 4.0f) offset = offset * (4.0f / olen);
    outer[i] = cur - offset * borderWidth;
    inner[i] = cur + offset * borderWidth;
  }
  if (!room(_triangles, n * 6)) return;
  for (size_t i = 0; i < n; ++i) {
    size_t j = (i + 1) % n;
    // Two triangles per edge; neighbouring edges share their corner points, which leaves no gap in
    // the band.
    addTriangle(inner[i], outer[i], outer[j], borderColor);
    addTriangle(inner[i], outer[j], inner[j], borderColor);
  }
}

void DrawNode::drawTriangle(const Vec2& p1, const Vec2& p2, const Vec2& p3, const Color4F& color) {
  if (room(_triangles, 3)) addTriangle(p1, p2, p3, color);
}

void DrawNode::clear() {
  _triangles.clear();
  _lines.clear();
  _points.clear();
  // Lets the next overflow be logged again.
  _warnedFull = false;
}

// ---------------------------------------------------------------------------
// Drawing

void DrawNode::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
  // With nothing to draw, no call is queued.
  if (!renderer || (_triangles.empty() && _lines.empty() && _points.empty())) return;
  // Each visit queues its own call: a node visited twice in a frame draws
  // at both places.
  renderer->addFunction(
      [this, transform, flags]() {
        // The transform is copied at the visit, but the lists are read when the call runs, so
        // shapes added in between still appear. Triangles come first, then lines, then points,
        // whatever order they were added in.
        if (!_triangles.empty()) onDraw(transform, flags);
        if (!_lines.empty()) onDrawGLLine(transform, flags);
        if (!_points.empty()) onDrawGLPoint(transform, flags);
      },
      this);
}

namespace {

// Sets up fixed-function drawing of coloured vertices at `transform`;
// false without a GL context.
bool beginColoured(const Mat4& transform, const BlendFunc& blend, const void* positions, const void* colors,
                   GLsizei stride) {
  // Tested before any state is touched, so a false result must not be followed by endColoured().
  if (!glfwGetCurrentContext()) return false;
  glUseProgram(0);
  // With no buffer bound, the pointers below are read as client memory instead of offsets into a
  // buffer.
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glDisable(GL_TEXTURE_2D);
  glEnable(GL_BLEND);
  glBlendFunc(blend.src, blend.dst);
  glMatrixMode(GL_MODELVIEW);
  // The caller's matrix is saved here and restored by endColoured(), so the two must be paired.
  glPushMatrix();
  glLoadMatrixf(transform.m);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  glVertexPointer(2, GL_FLOAT, stride, positions);
  glColorPointer(4, GL_FLOAT, stride, colors);
  return true;
}

void endColoured() {
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_COLOR_ARRAY);
  // glPopMatrix works on the current matrix mode, so the mode is chosen again before the pop.
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
}

}  // namespace

void DrawNode::drawVertices(const CountedVector<Vertex>& vertices, unsigned mode, const Mat4& transform) {
  // Counts calls, including those that draw nothing for want of vertices or a context.
  ++_drawCount;
  if (vertices.empty()) return;
  const Vertex* v = vertices.data();
  // Position and colour lie side by side in Vertex, so both pointers step by the size of the
  // struct.
  if (!beginColoured(transform, _blendFunc, &v->position, &v->color, sizeof(Vertex))) return;
  // GL rejects a width of zero or less, so 1 is the least; the width is set back to 1 after the
  // draw.
  if (mode == GL_LINES) glLineWidth(static_cast<GLfloat>(std::max(1, _lineWidth)));
  glDrawArrays(mode, 0, static_cast<GLsizei>(vertices.size()));
  if (mode == GL_LINES) glLineWidth(1.0f);
  endColoured();
}

void DrawNode::onDraw(const Mat4& transform, uint32_t) { drawVertices(_triangles, GL_TRIANGLES, transform); }

void DrawNode::onDrawGLLine(const Mat4& transform, uint32_t) { drawVertices(_lines, GL_LINES, transform); }

void DrawNode::onDrawGLPoint(const Mat4& transform, uint32_t) {
  ++_drawCount;
  if (_points.empty()) return;
  const Point* p = _points.data();
  if (!beginColoured(transform, _blendFunc, &p->position, &p->color, sizeof(Point))) return;
  // One draw per run of points of the same size.
  size_t first = 0;
  // The point size is GL state and cannot change inside a draw call. Sizes 2, 2, 5 give two draws,
  // one of 2 points from index 0 and one of 1 point from index 2. Points keep the order in which
  // they were added, so later ones stay on top.
  while (first < _points.size()) {
    size_t end = first + 1;
    while (end < _points.size() && _points[end].size == _points[first].size) ++end;
    float size = _points[first].size;
    // Sizes up to 1, NaN and infinity become 1, and larger ones stop at 1024: 0.5 draws as 1, 5000
    // as 1024.
    glPointSize(size > 1.0f && std::isfinite(size) ? std::min(size, 1024.0f) : 1.0f);
    glDrawArrays(GL_POINTS, static_cast<GLint>(first), static_cast<GLsizei>(end - first));
    first = end;
  }
  glPointSize(1.0f);
  endColoured();
}

NS_CC_END
