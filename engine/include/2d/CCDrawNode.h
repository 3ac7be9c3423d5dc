#pragma once
// The draw node: records shapes (dots, lines, rectangles, circles, polygons,
// segments, curves, triangles, points) in node space and draws them each
// frame with its blend function and line width until clear() empties it.
// Filled shapes become coloured triangles, outlines and curves GL lines,
// points GL points of their own size.
#include <functional>
#include <vector>

#include "2d/CCNode.h"
#include "base/ccNativeMemory.h"
#include "base/ccTypes.h"

NS_CC_BEGIN

class PointArray;

class DrawNode : public Node {
 public:
  static constexpr int DEFAULT_LINE_WIDTH = 2;
  // Curves and circles are cut into at most this many pieces.
  static constexpr unsigned kMaxSegments = 16384;
  // A node keeps at most this many vertices of each kind; shapes beyond it
  // are left out (with a log line).
  static constexpr size_t kMaxVertices = size_t(1) << 21;

  struct Vertex {
    Vec2 position;
    Color4F color;
  };
  struct Point {
    Vec2 position;
    Color4F color;
    float size;
  };

  static DrawNode* create(int defaultLineWidth = DEFAULT_LINE_WIDTH);
  explicit DrawNode(int lineWidth = DEFAULT_LINE_WIDTH);
  bool init() override;

  void drawPoint(const Vec2& position, float pointSize, const Color4F& color);
  void drawPoints(const Vec2* position, unsigned int numberOfPoints, const Color4F& color);
  void drawPoints(const Vec2* position, unsigned int numberOfPoints, float pointSize, const Color4F& color);
  void drawLine(const Vec2& origin, const Vec2& destination, const Color4F& color);
  void drawRect(const Vec2& origin, const Vec2& destination, const Color4F& color);
  void drawRect(const Vec2& p1, const Vec2& p2, const Vec2& p3, const Vec2& p4, const Color4F& color);
  // An outline through the points, closed back to the first when asked.
  void drawPoly(const Vec2* poli, unsigned int numberOfPoints, bool closePolygon, const Color4F& color);
  void drawCircle(const Vec2& center, float radius, float angle, unsigned int segments, bool drawLineToCenter,
                  float scaleX, float scaleY, const Color4F& color);
  void drawCircle(const Vec2& center, float radius, float angle, unsigned int segments, bool drawLineToCenter,
                  const Color4F& color);
  void drawQuadBezier(const Vec2& origin, const Vec2& control, const Vec2& destination, unsigned int segments,
                      const Color4F& color);
  void drawCubicBezier(const Vec2& origin, const Vec2& control1, const Vec2& control2, const Vec2& destination,
                       unsigned int segments, const Color4F& color);
  // A null or empty point array draws nothing.
  void drawCardinalSpline(PointArray* config, float tension, unsigned int segments, const Color4F& color);
  void drawCatmullRom(PointArray* points, unsigned int segments, const Color4F& color);
  // A filled disc.
  void drawDot(const Vec2& pos, float radius, const Color4F& color);
  void drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color);
  void drawSolidPoly(const Vec2* poli, unsigned int numberOfPoints, const Color4F& color);
  void drawSolidCircle(const Vec2& center, float radius, float angle, unsigned int segments, float scaleX,
                       float scaleY, const Color4F& color);
  void drawSolidCircle(const Vec2& center, float radius, float angle, unsigned int segments, const Color4F& color);
  // A filled band `radius` wide on each side of the segment, with round ends.
  void drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color);
  // A convex polygon filled with one colour, with a border `borderWidth` wide
  // on each side of its edges (none when the width is not positive).
  void drawPolygon(const Vec2* verts, int count, const Color4F& fillColor, float borderWidth,
                   const Color4F& borderColor);
  void drawTriangle(const Vec2& p1, const Vec2& p2, const Vec2& p3, const Color4F& color);

  void clear();

  const BlendFunc& getBlendFunc() const { return _blendFunc; }
  void setBlendFunc(const BlendFunc& blendFunc) { _blendFunc = blendFunc; }
  void setLineWidth(int lineWidth) { _lineWidth = lineWidth; }
  float getLineWidth() const { return static_cast<float>(_lineWidth); }

  // Draw the triangles, lines or points with `transform` as the model-view
  // matrix (GL context permitting; without one they only count the draw).
  void onDraw(const Mat4& transform, uint32_t flags);
  void onDrawGLLine(const Mat4& transform, uint32_t flags);
  void onDrawGLPoint(const Mat4& transform, uint32_t flags);

  void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

  // What was recorded, in node space: triangles (three vertices each), line
  // pieces (two each) and points.
  const CountedVector<Vertex>& getTriangles() const { return _triangles; }
  const CountedVector<Vertex>& getLines() const { return _lines; }
  const CountedVector<Point>& getPoints() const { return _points; }
  // Times onDraw, onDrawGLLine and onDrawGLPoint ran.
  unsigned getDrawCount() const { return _drawCount; }

 private:
  bool room(const CountedVector<Vertex>& buffer, size_t more);
  void addTriangle(const Vec2& a, const Vec2& b, const Vec2& c, const Color4F& color);
  void addLine(const Vec2& a, const Vec2& b, const Color4F& color);
  // Fills the convex outline as a fan from its first point.
  void fillConvex(const std::vector<Vec2>& outline, const Color4F& color);
  // Counts the draw; draws the vertices as GL `mode` (triangles or lines).
  void drawVertices(const CountedVector<Vertex>& vertices, unsigned mode, const Mat4& transform);
  void strokePolyline(const std::vector<Vec2>& points, bool closed, const Color4F& color);
  // An open line through `segments` + 1 points at(0) .. at(1).
  void strokeCurve(unsigned segments, const Color4F& color, const std::function<Vec2(float)>& at);
  std::vector<Vec2> ellipse(const Vec2& center, float radius, float angle, unsigned segments, float scaleX,
                            float scaleY) const;

  CountedVector<Vertex> _triangles;
  CountedVector<Vertex> _lines;
  CountedVector<Point> _points;
  BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
  int _lineWidth;
  unsigned _drawCount = 0;
  bool _warnedFull = false;
};

NS_CC_END
