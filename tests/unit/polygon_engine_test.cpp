// AutoPolygon over images drawn here: outlines along pixel edges, corners
// where pixels touch only diagonally, holes, and triangulations that cover
// exactly the outlined area.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "2d/CCAutoPolygon.h"
#include "platform/CCImage.h"

using namespace cocos2d;

namespace {

// Writes a PNG whose '#' pixels are opaque and others clear; its path.
std::string writeMask(const std::vector<std::string>& rows) {
  static int serial = 0;
  // One scratch directory for the process, removed at exit.
  static struct Scratch {
    std::string path;
    Scratch() {
      char pattern[] = "/tmp/polygon_engine_XXXXXX";
      path = mkdtemp(pattern);
    }
    ~Scratch() { std::filesystem::remove_all(path); }
  } scratch;
  const std::string& dir = scratch.path;
  int h = static_cast<int>(rows.size()), w = static_cast<int>(rows[0].size());
  std::vector<unsigned char> pixels(size_t(w) * h * 4, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (rows[y][x] == '#') pixels[(size_t(y) * w + x) * 4 + 3] = 255;
  Image* image = new Image();
  EXPECT_TRUE(image->initWithRawData(pixels.data(), ssize_t(pixels.size()), w, h, 8));
  std::string path = dir + "/mask" + std::to_string(serial++) + ".png";
  EXPECT_TRUE(image->saveToFile(path, false));
  image->release();
  return path;
}

double outlineArea(const AutoPolygon::Outline& o) {
  double a = 0;
  for (size_t i = 0; i < o.size(); ++i) {
    const Vec2& p = o[i];
    const Vec2& q = o[(i + 1) % o.size()];
    a += double(p.x) * q.y - double(q.x) * p.y;
  }
  return std::fabs(a) / 2;
}

}  // namespace

TEST(PolygonEngine, PixelsTouchingAtACornerGiveSeparateOutlines) {
  AutoPolygon diagonal(writeMask({"#.", ".#"}));
  std::vector<AutoPolygon::Outline> loops = diagonal.traceOutlines(Rect::ZERO, 0.05f);
  ASSERT_EQ(loops.size(), 2u);
  for (const auto& loop : loops) {
    EXPECT_EQ(loop.size(), 4u);
    EXPECT_DOUBLE_EQ(outlineArea(loop), 1);
  }
  PolygonInfo info = diagonal.generateTriangles(Rect::ZERO, 0, 0.05f);
  EXPECT_EQ(info.getVertCount(), 8u);
  EXPECT_EQ(info.getTrianglesCount(), 4u);
  EXPECT_FLOAT_EQ(info.getArea(), 2);

  // Two L shapes meeting at two corners stay two simple outlines.
  AutoPolygon ls(writeMask({"##.", "#.#", ".##"}));
  loops = ls.traceOutlines(Rect::ZERO, 0.05f);
  ASSERT_EQ(loops.size(), 2u);
  for (const auto& loop : loops) {
    EXPECT_EQ(loop.size(), 6u);
    EXPECT_DOUBLE_EQ(outlineArea(loop), 3);
  }
}

TEST(PolygonEngine, HolesAreCoveredByTheirOutline) {
  AutoPolygon ring(writeMask({"#####", "#...#", "#.#.#", "#...#", "#####"}));
  std::vector<AutoPolygon::Outline> loops = ring.traceOutlines(Rect::ZERO, 0.05f);
  // The outer square and the island inside the hole.
  ASSERT_EQ(loops.size(), 2u);
  EXPECT_DOUBLE_EQ(outlineArea(loops[0]) + outlineArea(loops[1]), 26);
  EXPECT_FLOAT_EQ(ring.generateTriangles(Rect::ZERO, 0, 0.05f).getArea(), 26);
}

TEST(PolygonEngine, PositionsAreInTheRectYUpAndTextureCoordinatesOverTheImage) {
  AutoPolygon block(writeMask({"....", ".##.", ".##.", "...."}));
  PolygonInfo info = block.generateTriangles(Rect(1, 0, 3, 4), 0, 0.05f);
  EXPECT_EQ(info.rect.origin.x, 1);
  EXPECT_EQ(info.rect.size.width, 3);
  ASSERT_EQ(info.getVertCount(), 4u);
  float minX = 99, maxY = -99, minU = 99, maxV = -99;
  for (const V3F_C4B_T2F& v : info.vertices) {
    minX = std::min(minX, v.vertices.x);
    maxY = std::max(maxY, v.vertices.y);
    minU = std::min(minU, v.texCoords.u);
    maxV = std::max(maxV, v.texCoords.v);
    EXPECT_EQ(v.colors.a, 255);
  }
  EXPECT_EQ(minX, 0);      // image x 1 is the rect's left edge
  EXPECT_EQ(maxY, 3);      // image row 1 is 3 above the rect's bottom
  EXPECT_EQ(minU, 0.25f);  // over the whole 4-pixel image
  EXPECT_EQ(maxV, 0.75f);
}

// Random blobs: without simplification the triangles cover exactly the
// outlined area, each outline of n corners giving n - 2 triangles.
TEST(PolygonEngine, TrianglesCoverTheOutlinesExactly) {
  std::mt19937 random(20261214);
  for (int round = 0; round < 60; ++round) {
    int w = 8 + int(random() % 24), h = 8 + int(random() % 24);
    std::vector<std::string> rows(h, std::string(w, '.'));
    // A few random walks of brush strokes.
    for (int stroke = 0; stroke < 4; ++stroke) {
      int x = int(random() % w), y = int(random() % h);
      for (int step = 0; step < w * h / 6; ++step) {
        rows[y][x] = '#';
        x = std::clamp(x + int(random() % 3) - 1, 0, w - 1);
        y = std::clamp(y + int(random() % 3) - 1, 0, h - 1);
      }
    }
    AutoPolygon maker(writeMask(rows));
    std::vector<AutoPolygon::Outline> loops = maker.traceOutlines(Rect::ZERO, 0.05f);
    double area = 0;
    size_t triangles = 0, corners = 0;
    for (const auto& loop : loops) {
      area += outlineArea(loop);
      triangles += loop.size() - 2;
      corners += loop.size();
    }
    PolygonInfo info = maker.generateTriangles(Rect::ZERO, 0, 0.05f);
    EXPECT_NEAR(info.getArea(), area, 1e-3) << "round " << round;
    EXPECT_EQ(info.getTrianglesCount(), triangles) << "round " << round;
    EXPECT_EQ(info.getVertCount(), corners) << "round " << round;
    // Simplified, the outlines lose corners but stay close to the area.
    PolygonInfo coarse = maker.generateTriangles(Rect::ZERO, 1, 0.05f);
    EXPECT_LE(coarse.getVertCount(), info.getVertCount()) << "round " << round;
  }
}

TEST(PolygonEngine, LongRaggedOutlinesAreBounded) {
  // A comb of 1-pixel teeth: one outline of about 2,000 corners.
  std::vector<std::string> rows(8, std::string(1000, '.'));
  for (int x = 0; x < 1000; ++x) {
    rows[7][x] = '#';
    if (x % 2 == 0) rows[6][x] = rows[5][x] = '#';
  }
  AutoPolygon comb(writeMask(rows));
  PolygonInfo info = comb.generateTriangles(Rect::ZERO, 0, 0.05f);
  EXPECT_GT(info.getVertCount(), 2u);
  EXPECT_LE(info.getVertCount(), 1024u);
  EXPECT_EQ(info.getTrianglesCount(), info.getVertCount() - 2);
}
