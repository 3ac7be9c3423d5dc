// Terrain heights where the native side is the point: the level shortcut
// answers bit for bit as the general path does, and the getHeight native's
// kept receiver follows its object's unlinks and relinks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "3d/CCTerrain.h"
#include "host_fixture.h"
#include "jsb_proxy.h"
#include "jsb_templates.h"
#include "platform/CCFileUtils.h"
#include "platform/CCImage.h"

using namespace cocos2d;

namespace {

uint32_t bitsOf(float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  return bits;
}

class TerrainNativesTest : public HostTest {
 protected:
  // A new terrain (one reference, the caller's) over a 6 x 5 map whose
  // pixel (i, j) is `base` + 7 i + 25 j.
  static Terrain* newTerrain(int base, float mapHeight, float mapScale) {
    const std::string path = FileUtils::getInstance()->getWritablePath() + "terrain_natives_" +
                             std::to_string(base) + ".png";
    const int w = 6, h = 5;
    std::string pixels(w * h * 4, '\xff');
    for (int j = 0; j < h; ++j)
      for (int i = 0; i < w; ++i) pixels[(j * w + i) * 4] = static_cast<char>(base + 7 * i + 25 * j);
    Image image;
    image.initWithRawData(reinterpret_cast<const unsigned char*>(pixels.data()), static_cast<ssize_t>(pixels.size()),
                          w, h, 8);
    image.saveToFile(path, false);
    Terrain::TerrainData data;
    data._heightMapSrc = path;
    data._chunkSize = Size(2, 2);
    data._mapHeight = mapHeight;
    data._mapScale = mapScale;
    auto* terrain = new Terrain();
    EXPECT_TRUE(terrain->initWithTerrainData(data, Terrain::CrackFixedType::INCREASE_LOWER));
    return terrain;
  }
};

TEST_F(TerrainNativesTest, LevelShortcutAnswersBitForBitAsTheGeneralPath) {
  const float inf = std::numeric_limits<float>::infinity();
  struct Placement {
    const char* name;
    float mapHeight, mapScale;
    void (*place)(Node* parent, Terrain* t);
    int level;  // 1 level, 0 not, -1 either (signed zeros of the matrices decide)
  } placements[] = {
      {"at rest", 255, 2, [](Node*, Terrain*) {}, 1},
      {"moved", 255, 1.5f, [](Node* p, Terrain*) { p->setPosition3D(Vec3(3.25f, 2, 7.5f)); }, 1},
      {"moved to y -0", 255, 1.5f,
       [](Node* p, Terrain* t) { p->setPosition3D(Vec3(3.25f, -0.0f, 7.5f)), t->setPosition3D(Vec3(0, -0.0f, 0)); },
       -1},
      {"alone at y -0 (heights of -0)", -30, 1,
       [](Node*, Terrain* t) { t->removeFromParent(), t->setPosition3D(Vec3(3.25f, -0.0f, 7.5f)); }, -1},
      {"scaled, mirrored in x", 40, 0.75f, [](Node* p, Terrain* t) { p->setScale(2.5f), t->setScaleX(-1.5f); }, 1},
      {"negative map height (heights of -0)", -30, 2, [](Node* p, Terrain*) { p->setPositionY(-4); }, 1},
      {"turned about y", 255, 2, [](Node*, Terrain* t) { t->setRotation3D(Vec3(0, 30, 0)); }, 0},
      {"tilted", 255, 2, [](Node* p, Terrain*) { p->setRotation3D(Vec3(20, 0, 10)); }, 0},
  };
  // Whole, fractional and edge coordinates, signed zeros, points outside and
  // numbers no terrain holds.
  std::vector<float> coords = {-0.0f, 0.0f, inf, -inf, std::nanf(""), 1e30f, -1e30f, 1e-40f, -1e-40f};
  for (float c = -12; c <= 12; c += 0.25f) coords.push_back(c);
  for (const Placement& p : placements) {
    Node* parent = new Node();
    Terrain* t = newTerrain(0, p.mapHeight, p.mapScale);
    parent->addChild(t);
    p.place(parent, t);
    t->getHeight(0, 0);  // the fold is made and trusted
    float unused;
    const bool level = t->levelHeight(0, 0, unused);
    if (p.level >= 0) {
      EXPECT_EQ(level, p.level == 1) << p.name;
    }
    int inside = 0;
    for (float x : coords) {
      for (float z : coords) {
        Vec3 normal;
        const float general = t->getHeight(x, z, &normal);
        const float quick = t->getHeight(x, z);
        float shortcut = general;
        if (level) {
          ASSERT_TRUE(t->levelHeight(x, z, shortcut));
        }
        ASSERT_EQ(bitsOf(quick), bitsOf(general)) << p.name << " at " << x << ", " << z;
        ASSERT_EQ(bitsOf(shortcut), bitsOf(general)) << p.name << " at " << x << ", " << z;
        inside += general != 0.0f;
      }
    }
    EXPECT_GT(inside, 100) << p.name;
    t->release();
    parent->release();
  }
}

TEST_F(TerrainNativesTest, KeptReceiverFollowsUnlinksAndRelinks) {
  // Heights at (0, 0): image point (2.5, 2), between pixels base + 64 and
  // base + 71.
  Terrain* a = newTerrain(0, 255, 1);
  Terrain* b = newTerrain(100, 255, 1);
  JS::RootedObject objA(cx(), jsb_wrap_native(cx(), a));
  JS::RootedObject objB(cx(), jsb_wrap_native(cx(), b));
  a->release();  // the script objects hold them now
  b->release();
  JS::RootedValue va(cx(), JS::ObjectValue(*objA)), vb(cx(), JS::ObjectValue(*objB));
  ASSERT_TRUE(JS_SetProperty(cx(), global(), "__terrainA", va));
  ASSERT_TRUE(JS_SetProperty(cx(), global(), "__terrainB", vb));
  JS::RootedValue heights(cx(), eval("let s = 0;"
                                     "for (let k = 0; k < 200; k++) s += __terrainA.getHeight(0, 0);"
                                     "[s / 200, __terrainB.getHeight(0, 0), __terrainA.getHeight(0, 0)].join()"));
  EXPECT_EQ(str(heights), "67.5,167.5,67.5");

  // Unlinked: the object has no native any more, while the terrain lives
  // on (the reference the object owned is given back afterwards: the next
  // link takes it over as the object's).
  jsb_unlink_proxy(jsb_find_proxy_by_jsobject(objA));
  EXPECT_NE(evalError("__terrainA.getHeight(0, 0)").find("Invalid Native Object"), std::string::npos);
  a->release();

  // Relinked to another terrain: the object owns the reference made here.
  Terrain* c = newTerrain(50, 255, 1);
  jsb_link_proxy(c, objA);
  EXPECT_EQ(eval("__terrainA.getHeight(0, 0)").toNumber(), 117.5);
  eval("delete globalThis.__terrainA; delete globalThis.__terrainB;");
}

}  // namespace
