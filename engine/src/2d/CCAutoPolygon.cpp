#include "2d/CCAutoPolygon.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>

#include "platform/CCCommon.h"
#include "platform/CCImage.h"

NS_CC_BEGIN

float PolygonInfo::getArea() const {
  double area = 0;
  for (size_t i = 0; i + 2 < indices.size(); i += 3) {
    if (indices[i] >= vertices.size() || indices[i + 1] >= vertices.size() || indices[i + 2] >= vertices.size())
      continue;
    const Vec3& a = vertices[indices[i]].vertices;
    const Vec3& b = vertices[indices[i + 1]].vertices;
    const Vec3& c = vertices[indices[i + 2]].vertices;
    area += std::fabs((double(b.x) - a.x) * (double(c.y) - a.y) - (double(c.x) - a.x) * (double(b.y) - a.y)) / 2;
  }
  return static_cast<float>(area);
}

AutoPolygon::AutoPolygon(const std::string& filename) : _filename(filename) {
  auto* image = new (std::nothrow) Image();
  if (image && image->initWithImageFile(filename) && image->getWidth() > 0 && image->getHeight() > 0) {
    _image = image;
  } else {
    if (image) image->release();
    log("AutoPolygon: \"%s\" gives no image; the polygon is empty", logName(filename).c_str());
  }
}

AutoPolygon::~AutoPolygon() {
  if (_image) _image->release();
}

namespace {

// The pixel block an outline is traced in: the rectangle's pixels inside
// the image ([x0, x1) by [y0, y1), y down).
struct Region {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  int width() const { return x1 - x0; }
  int height() const { return y1 - y0; }
};

Region regionOf(const Image& image, const Rect& rect) {
  Region r;
  if (rect.size.width == 0 && rect.size.height == 0 && rect.origin.x == 0 && rect.origin.y == 0) {
    r.x1 = image.getWidth();
    r.y1 = image.getHeight();
    return r;
  }
  auto clampTo = [](double v, int hi) { return static_cast<int>(std::min<double>(std::max<double>(v, 0), hi)); };
  double left = std::min(rect.origin.x, rect.origin.x + rect.size.width);
  double right = std::max(rect.origin.x, rect.origin.x + rect.size.width);
  double top = std::min(rect.origin.y, rect.origin.y + rect.size.height);
  double bottom = std::max(rect.origin.y, rect.origin.y + rect.size.height);
  if (!std::isfinite(left) || !std::isfinite(right) || !std::isfinite(top) || !std::isfinite(bottom)) return r;
  r.x0 = clampTo(std::floor(left), image.getWidth());
  r.x1 = clampTo(std::ceil(right), image.getWidth());
  r.y0 = clampTo(std::floor(top), image.getHeight());
  r.y1 = clampTo(std::ceil(bottom), image.getHeight());
  return r;
}

// Visible pixels of the region, row by row.
std::vector<uint8_t> visibleMask(const Image& image, const Region& r, float threshold) {
  std::vector<uint8_t> mask(static_cast<size_t>(r.width()) * r.height(), 0);
  int channels = image.getBitPerPixel() / 8;
  bool alpha = channels == 4 || channels == 2;
  // Alpha bytes strictly above the threshold's share of 255.
  double limit = static_cast<double>(threshold) * 255.0;
  const unsigned char* data = image.getData();
  for (int y = r.y0; y < r.y1; ++y) {
    for (int x = r.x0; x < r.x1; ++x) {
      size_t at = (static_cast<size_t>(y) * image.getWidth() + x) * channels;
      double a = alpha ? data[at + channels - 1] : 255.0;
      mask[static_cast<size_t>(y - r.y0) * r.width() + (x - r.x0)] = a > limit ? 1 : 0;
    }
  }
  return mask;
}

// Outlines along pixel edges. Every side of a visible pixel that faces an
// invisible one (or the region's border) is a directed edge with the pixel
// on its left in image terms: top sides run right to left, left sides
// downwards, bottom sides left to right, right sides upwards. Edges chain
// into closed loops; where two visible pixels touch only at a corner, the
// loop turns towards the pixel it came along, so loops never cross or
// touch themselves. Outer outlines come out with a negative shoelace area
// (y down), holes with a positive one.
// Each loop of at least three corners goes to `take` as it is found; tracing
// stops when `take` gives false.
template <typename Take>
void traceEdges(const std::vector<uint8_t>& mask, const Region& r, Take&& take) {
  const int w = r.width(), h = r.height();
  const int stride = w + 1;
  auto inside = [&](int x, int y) { return x >= 0 && y >= 0 && x < w && y < h && mask[size_t(y) * w + x]; };
  // Directions: 0 right (+x), 1 down (+y), 2 left (-x), 3 up (-y).
  static const int kDx[4] = {1, 0, -1, 0}, kDy[4] = {0, 1, 0, -1};
  // Up to two edges leave a lattice point; each is stored as its direction.
  // One byte a point: each slot's direction plus one in three bits (0:
  // none), then a bit per slot for its edge having been walked.
  struct Out {
    uint8_t bits = 0;
    int dir(int slot) const { return ((bits >> (slot * 3)) & 7) - 1; }
    bool used(int slot) const { return (bits >> (6 + slot)) & 1; }
    void setDir(int slot, int d) { bits = static_cast<uint8_t>(bits | ((d + 1) << (slot * 3))); }
    void setUsed(int slot) { bits = static_cast<uint8_t>(bits | (1 << (6 + slot))); }
  };
  std::vector<Out> out(static_cast<size_t>(stride) * (h + 1));
  auto add = [&](int x, int y, int dir) {
    Out& o = out[size_t(y) * stride + x];
    o.setDir(o.dir(0) < 0 ? 0 : 1, dir);
  };
  size_t edges = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (!inside(x, y)) continue;
      if (!inside(x, y - 1)) add(x + 1, y, 2), ++edges;      // top: right to left
      if (!inside(x - 1, y)) add(x, y, 1), ++edges;          // left: downwards
      if (!inside(x, y + 1)) add(x, y + 1, 0), ++edges;      // bottom: left to right
      if (!inside(x + 1, y)) add(x + 1, y + 1, 3), ++edges;  // right: upwards
    }
  }
  if (edges == 0) return;
  // The edge to take at a point after arriving along `inDir`: the one
  // turning towards the pixel on the left of the arriving edge first.
  auto pick = [&](const Out& o, int inDir) -> int {
    if (o.dir(1) < 0) return 0;
    int towardPixel = (inDir + 3) % 4;  // left turn in image terms
    return o.dir(0) == towardPixel ? 0 : 1;
  };
  for (int sy = 0; sy <= h; ++sy) {
    for (int sx = 0; sx <= w; ++sx) {
      for (int slot = 0; slot < 2; ++slot) {
        Out& start = out[size_t(sy) * stride + sx];
        if (start.dir(slot) < 0 || start.used(slot)) continue;
        AutoPolygon::Outline loop;
        int x = sx, y = sy, s = slot, prevDir = -1;
        while (true) {
          Out& o = out[size_t(y) * stride + x];
          if (o.used(s)) break;  // back at the start
          o.setUsed(s);
          int dir = o.dir(s);
          if (dir != prevDir) loop.emplace_back(float(x + r.x0), float(y + r.y0));
          prevDir = dir;
          x += kDx[dir];
          y += kDy[dir];
          const Out& next = out[size_t(y) * stride + x];
          s = pick(next, dir);
        }
        // The start point is a corner only when the loop turns there.
        if (loop.size() > 1 && prevDir == start.dir(slot)) loop.erase(loop.begin());
        if (loop.size() >= 3 && !take(std::move(loop))) return;
      }
    }
  }
}

double shoelace(const AutoPolygon::Outline& p) {
  double a = 0;
  for (size_t i = 0, n = p.size(); i < n; ++i) {
    const Vec2& u = p[i];
    const Vec2& v = p[(i + 1) % n];
    a += double(u.x) * v.y - double(v.x) * u.y;
  }
  return a / 2;
}

double distanceToSegment(const Vec2& p, const Vec2& a, const Vec2& b) {
  double dx = b.x - a.x, dy = b.y - a.y;
  double len2 = dx * dx + dy * dy;
  double t = len2 == 0 ? 0 : std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0);
  double ex = a.x + t * dx - p.x, ey = a.y + t * dy - p.y;
  return std::sqrt(ex * ex + ey * ey);
}

// Douglas-Peucker over points[first..last] (indices modulo the size):
// marks the points to keep.
void simplifySpan(const AutoPolygon::Outline& points, size_t first, size_t last, double epsilon,
                  std::vector<uint8_t>& keep) {
  const size_t n = points.size();
  std::vector<std::pair<size_t, size_t>> stack{{first, last}};
  while (!stack.empty()) {
    auto [a, b] = stack.back();
    stack.pop_back();
    if (b <= a + 1) continue;
    double worst = -1;
    size_t at = a;
    for (size_t i = a + 1; i < b; ++i) {
      double d = distanceToSegment(points[i % n], points[a % n], points[b % n]);
      if (d > worst) worst = d, at = i;
    }
    if (worst > epsilon) {
      keep[at % n] = 1;
      stack.push_back({a, at});
      stack.push_back({at, b});
    }
  }
}

AutoPolygon::Outline simplify(const AutoPolygon::Outline& points, double epsilon) {
  const size_t n = points.size();
  if (n < 4 || epsilon <= 0) return points;
  // Split the loop at its first point and the point farthest from it.
  size_t far = 0;
  double best = -1;
  for (size_t i = 1; i < n; ++i) {
    double d = points[i].distanceSquared(points[0]);
    if (d > best) best = d, far = i;
  }
  std::vector<uint8_t> keep(n, 0);
  keep[0] = keep[far] = 1;
  simplifySpan(points, 0, far, epsilon, keep);
  simplifySpan(points, far, n, epsilon, keep);
  AutoPolygon::Outline result;
  for (size_t i = 0; i < n; ++i)
    if (keep[i]) result.push_back(points[i]);
  return result;
}

double cross(const Vec2& o, const Vec2& a, const Vec2& b) {
  return (double(a.x) - o.x) * (double(b.y) - o.y) - (double(a.y) - o.y) * (double(b.x) - o.x);
}

bool inTriangle(const Vec2& p, const Vec2& a, const Vec2& b, const Vec2& c) {
  return cross(a, b, p) >= 0 && cross(b, c, p) >= 0 && cross(c, a, p) >= 0;
}

// Ear clipping of a counter-clockwise polygon (y up): triangles as index
// triples into `poly`. A polygon that is not simple still ends: when no
// ear is found the flattest corner is cut.
std::vector<unsigned> triangulate(const std::vector<Vec2>& poly) {
  std::vector<unsigned> tris;
  std::vector<unsigned> ring(poly.size());
  for (unsigned i = 0; i < ring.size(); ++i) ring[i] = i;
  size_t guard = 0;
  while (ring.size() > 3 && guard++ < poly.size() * poly.size() + 16) {
    const size_t n = ring.size();
    size_t ear = n;
    for (size_t i = 0; i < n && ear == n; ++i) {
      const Vec2& a = poly[ring[(i + n - 1) % n]];
      const Vec2& b = poly[ring[i]];
      const Vec2& c = poly[ring[(i + 1) % n]];
      if (cross(a, b, c) <= 0) continue;  // reflex or flat
      bool clear = true;
      for (size_t j = 0; j < n && clear; ++j) {
        if (j == i || j == (i + n - 1) % n || j == (i + 1) % n) continue;
        const Vec2& p = poly[ring[j]];
        if ((p == a) || (p == b) || (p == c)) continue;
        if (inTriangle(p, a, b, c)) clear = false;
      }
      if (clear) ear = i;
    }
    if (ear == n) {
      double flattest = 0;
      for (size_t i = 0; i < n; ++i) {
        double c = std::fabs(cross(poly[ring[(i + n - 1) % n]], poly[ring[i]], poly[ring[(i + 1) % n]]));
        if (ear == n || c < flattest) flattest = c, ear = i;
      }
    }
    const size_t prev = (ear + n - 1) % n, next = (ear + 1) % n;
    if (cross(poly[ring[prev]], poly[ring[ear]], poly[ring[next]]) > 0) {
      tris.insert(tris.end(), {ring[prev], ring[ear], ring[next]});
    }
    ring.erase(ring.begin() + ear);
  }
  if (ring.size() == 3 && cross(poly[ring[0]], poly[ring[1]], poly[ring[2]]) > 0)
    tris.insert(tris.end(), {ring[0], ring[1], ring[2]});
  return tris;
}

constexpr size_t kMaxOutlinePoints = 1024;
// Outlines are traced up to this many corners in all; a ragged image (a
// checkerboard has an outline around every other pixel) stops there.
constexpr size_t kMaxTracedCorners = 1u << 22;
// The largest texture of the engine, 8192 x 8192: tracing needs about two
// bytes a pixel besides the image.
constexpr long long kMaxTracedPixels = 8192LL * 8192LL;

}  // namespace

template <typename Take>
void AutoPolygon::forEachOutline(const Rect& rect, float threshold, Take&& take) const {
  if (!_image) return;
  Region region = regionOf(*_image, rect);
  if (region.width() <= 0 || region.height() <= 0) return;
  if (static_cast<long long>(region.width()) * region.height() > kMaxTracedPixels) {
    log("AutoPolygon: \"%s\": %d x %d pixels are more than an outline is traced over; the polygon is empty",
        logName(_filename).c_str(), region.width(), region.height());
    return;
  }
  size_t corners = 0;
  traceEdges(visibleMask(*_image, region, threshold), region, [&](Outline&& loop) {
    corners += loop.size();
    if (corners > kMaxTracedCorners) {
      log("AutoPolygon: \"%s\": the outlines have more than %zu corners; the rest is left out", logName(_filename).c_str(),
          kMaxTracedCorners);
      return false;
    }
    // Holes are covered by the mesh of the outline around them.
    if (shoelace(loop) >= 0) return true;
    return take(std::move(loop));
  });
}

std::vector<AutoPolygon::Outline> AutoPolygon::traceOutlines(const Rect& rect, float threshold) const {
  std::vector<Outline> loops;
  forEachOutline(rect, threshold, [&](Outline&& loop) {
    loops.push_back(std::move(loop));
    return true;
  });
  return loops;
}

PolygonInfo AutoPolygon::generateTriangles(const Rect& rect, float epsilon, float threshold) const {
  PolygonInfo info;
  info.filename = _filename;
  if (!_image) return info;
  Region region = regionOf(*_image, rect);
  info.rect = Rect(float(region.x0), float(region.y0), float(region.width()), float(region.height()));
  const float imageWidth = float(_image->getWidth()), imageHeight = float(_image->getHeight());
  forEachOutline(rect, threshold, [&](Outline&& traced) {
    double tolerance = epsilon;
    Outline outline = simplify(traced, tolerance);
    // Cutting a long outline into triangles costs its length squared or
    // more: a ragged edge is simplified further until it is short enough.
    while (outline.size() > kMaxOutlinePoints) {
      tolerance = std::max(1.0, tolerance * 2);
      outline = simplify(traced, tolerance);
    }
    if (outline.size() < 3) return true;
    // To the rectangle's frame, y up: counter-clockwise.
    std::vector<Vec2> poly;
    poly.reserve(outline.size());
    for (const Vec2& p : outline) poly.emplace_back(p.x - region.x0, float(region.y1) - p.y);
    if (info.vertices.size() + poly.size() > 65535) {
      log("AutoPolygon: \"%s\" has more outline points than one mesh can index (65535); the rest is left out",
          logName(_filename).c_str());
      return false;
    }
    std::vector<unsigned> tris = triangulate(poly);
    if (tris.empty()) return true;
    const size_t base = info.vertices.size();
    for (size_t i = 0; i < poly.size(); ++i) {
      V3F_C4B_T2F v;
      v.vertices = Vec3(poly[i].x, poly[i].y, 0);
      v.colors = Color4B(255, 255, 255, 255);
      v.texCoords = Tex2F(outline[i].x / imageWidth, outline[i].y / imageHeight);
      info.vertices.push_back(v);
    }
    for (unsigned t : tris) info.indices.push_back(static_cast<unsigned short>(base + t));
    return true;
  });
  return info;
}

PolygonInfo AutoPolygon::generatePolygon(const std::string& filename, const Rect& rect, float epsilon,
                                         float threshold) {
  AutoPolygon maker(filename);
  return maker.generateTriangles(rect, epsilon, threshold);
}

NS_CC_END
