#pragma once
// Polygon meshes of sprites: a PolygonInfo holds the triangles that cover
// the visible part of a texture rectangle; AutoPolygon makes one from the
// alpha channel of an image file by tracing the outline of its opaque
// pixels, simplifying it and cutting the result into triangles.
#include <string>
#include <vector>

#include "base/ccNativeMemory.h"
#include "base/ccTypes.h"
#include "math/CCGeometry.h"

NS_CC_BEGIN

class Image;

struct PolygonInfo {
  std::string filename;
  // The rectangle of the texture the polygon covers, in pixels.
  Rect rect;
  // Positions relative to the rectangle's bottom left corner (y up),
  // texture coordinates over the whole image; three indices a triangle.
  CountedVector<V3F_C4B_T2F> vertices;
  CountedVector<unsigned short> indices;

  unsigned int getVertCount() const { return static_cast<unsigned int>(vertices.size()); }
  unsigned int getTrianglesCount() const { return static_cast<unsigned int>(indices.size() / 3); }
  // The area the triangles cover, in square pixels.
  float getArea() const;
};

class AutoPolygon {
 public:
  // Loads the image (a log line when it cannot be read).
  explicit AutoPolygon(const std::string& filename);
  ~AutoPolygon();
  AutoPolygon(const AutoPolygon&) = delete;
  AutoPolygon& operator=(const AutoPolygon&) = delete;

  // Pixels whose alpha is above `threshold` (0 to 1) are visible. The
  // outlines of the visible pixels inside `rect` (the whole image for a
  // zero rect, clipped to the image) are simplified until no removed point
  // lies farther than `epsilon` pixels from the result, then triangulated.
  // An image that could not be read, or nothing visible, gives an empty
  // polygon.
  PolygonInfo generateTriangles(const Rect& rect = Rect::ZERO, float epsilon = 2.0f, float threshold = 0.05f) const;

  static PolygonInfo generatePolygon(const std::string& filename, const Rect& rect = Rect::ZERO,
                                     float epsilon = 2.0f, float threshold = 0.05f);

  // One closed outline, counter-clockwise in image pixels (y down), as
  // traced along pixel edges before simplification. Public for tests.
  using Outline = std::vector<Vec2>;
  std::vector<Outline> traceOutlines(const Rect& rect, float threshold) const;

 private:
  // Each outer outline in turn (holes left out) to `take`, until it gives false.
  template <typename Take>
  void forEachOutline(const Rect& rect, float threshold, Take&& take) const;

  std::string _filename;
  Image* _image = nullptr;
};

NS_CC_END
