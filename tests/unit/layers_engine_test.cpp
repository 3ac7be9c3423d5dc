// The colours a colour or gradient layer paints at its four corners (bottom
// left, bottom right, top left, top right).
#include <gtest/gtest.h>

#include <cmath>

#include "2d/CCLayer.h"

using namespace cocos2d;

namespace {

struct Corners {
  float r[4], a[4];
};

Corners cornersOf(const LayerColor* layer) {
  Corners c{};
  for (int i = 0; i < 4; ++i) {
    c.r[i] = layer->getSquareColors()[i].r;
    c.a[i] = layer->getSquareColors()[i].a;
  }
  return c;
}

template <class T>
struct Retained {
  T* p;
  explicit Retained(T* object) : p(object) { p->retain(); }
  ~Retained() { p->release(); }
  T* operator->() const { return p; }
};

}  // namespace

TEST(LayersEngine, ColorLayerPaintsOneColourAndFollowsItsSize) {
  Retained<LayerColor> layer(LayerColor::create(Color4B(255, 0, 0, 51), 30, 40));
  Corners c = cornersOf(layer.p);
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(c.r[i], 1.0f);
    EXPECT_FLOAT_EQ(c.a[i], 0.2f);
  }
  EXPECT_EQ(layer->getSquareVertices()[3], Vec2(30, 40));
  layer->changeWidth(12);
  EXPECT_EQ(layer->getSquareVertices()[1], Vec2(12, 0));
  layer->setOpacity(255);
  EXPECT_FLOAT_EQ(cornersOf(layer.p).a[0], 1.0f);
}

TEST(LayersEngine, GradientRunsFromStartToEndAlongItsVector) {
  // Red at the top (start), black at the bottom (end), straight down.
  Retained<LayerGradient> down(LayerGradient::create(Color4B(255, 0, 0, 255), Color4B(0, 0, 0, 255), Vec2(0, -1)));
  Corners c = cornersOf(down.p);
  EXPECT_FLOAT_EQ(c.r[0], 0.0f);  // bottom left: end
  EXPECT_FLOAT_EQ(c.r[1], 0.0f);
  EXPECT_FLOAT_EQ(c.r[2], 1.0f);  // top left: start
  EXPECT_FLOAT_EQ(c.r[3], 1.0f);
  // Diagonal, compressed: the far corners reach the full colours; without
  // compression the direction's length leaves them short of it.
  down->setVector(Vec2(1, 1));
  c = cornersOf(down.p);
  EXPECT_NEAR(c.r[0], 1.0f, 1e-6);  // bottom left: start
  EXPECT_NEAR(c.r[3], 0.0f, 1e-6);  // top right: end
  EXPECT_NEAR(c.r[1], 0.5f, 1e-6);
  down->setVector(Vec2(1, 0));
  down->setCompressedInterpolation(false);
  c = cornersOf(down.p);
  EXPECT_NEAR(c.r[0], 0.5f + 0.5f / std::sqrt(2.0f), 1e-6);
  EXPECT_NEAR(c.r[1], 0.5f - 0.5f / std::sqrt(2.0f), 1e-6);
  // Opacities scale with the layer's own.
  down->setStartOpacity(255);
  down->setEndOpacity(0);
  down->setOpacity(128);
  c = cornersOf(down.p);
  EXPECT_NEAR(c.a[0], (128 / 255.0f) * (0.5f + 0.5f / std::sqrt(2.0f)), 1e-6);
}
