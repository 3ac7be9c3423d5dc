// The engine's textures and renderer where the native side is the point:
// pixel-format conversions, the texture cache's worker thread and its hand-
// back to the main thread, a JPEG decoding stopped by its flag, and how the
// renderer groups quads into batches.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

#include "2d/CCSprite.h"
#include "base/CCDirector.h"
#include "base/CCScheduler.h"
#include "jpeg_sample.h"
#include "platform/CCImage.h"
#include "renderer/CCRenderer.h"
#include "renderer/CCTexture2D.h"
#include "renderer/CCTextureAtlas.h"

using namespace cocos2d;
using PF = Texture2D::PixelFormat;

namespace {

// A 2 x 1 image: opaque orange, then half-transparent teal.
Image* twoPixels() {
  // Four bytes a pixel, in the order R, G, B, A. The caller owns the one reference of the returned
  // image and has to release it.
  const unsigned char rgba[] = {255, 128, 0, 255, 0, 160, 160, 128};
  auto* image = new Image();
  EXPECT_TRUE(image->initWithRawData(rgba, sizeof(rgba), 2, 1, 8));
  return image;
}

// One format with the colours expected for the two pixels after a round trip through it. The
// tolerance is the largest difference allowed in each channel, alpha included.
struct Conversion {
  PF format;
  Color4B first, second;  // as read back
  int tolerance;
};

class FormatTest : public ::testing::TestWithParam<Conversion> {};

TEST_P(FormatTest, PixelsKeepTheirColoursWithinTheFormatsPrecision) {
  const Conversion& c = GetParam();
  Image* image = twoPixels();
  auto* texture = new Texture2D();
  ASSERT_TRUE(texture->initWithImage(image, c.format));
  EXPECT_EQ(texture->getPixelFormat(), c.format);
  // The size is in bytes and the product is taken before the division: two pixels at 16 bits are 2
  // x 16 / 8 = 4 bytes.
  EXPECT_EQ(texture->getPixels().size(), 2u * Texture2D::getBitsPerPixelForFormat(c.format) / 8);
  for (int i = 0; i < 2; ++i) {
    Color4B want = i == 0 ? c.first : c.second, got = texture->getPixelRGBA(i, 0);
    EXPECT_NEAR(got.r, want.r, c.tolerance) << i;
    EXPECT_NEAR(got.g, want.g, c.tolerance) << i;
    EXPECT_NEAR(got.b, want.b, c.tolerance) << i;
    EXPECT_NEAR(got.a, want.a, c.tolerance) << i;
  }
  texture->release();
  image->release();
}

const Color4B kOrange(255, 128, 0, 255), kTeal(0, 160, 160, 128);
// What a format cannot hold shows in the expected colours: without alpha 255 is read back, A8
// gives white with the alpha kept, and the single alpha bit of RGB5A1 turns 128 into 255. The
// tolerances follow the step of a channel: 255 / 15 = 17 for four bits, 255 / 31, about 8, for
// five. The greys are weighted sums; with the common weights 0.299, 0.587 and 0.114 orange gives
// about 151.
INSTANTIATE_TEST_SUITE_P(
    Formats, FormatTest,
    ::testing::Values(Conversion{PF::RGBA8888, kOrange, kTeal, 0}, Conversion{PF::BGRA8888, kOrange, kTeal, 0},
                      Conversion{PF::RGB888, kOrange, Color4B(0, 160, 160, 255), 0},
                      Conversion{PF::RGB565, kOrange, Color4B(0, 160, 160, 255), 8},
                      Conversion{PF::RGBA4444, kOrange, kTeal, 17}, Conversion{PF::RGB5A1, kOrange, Color4B(0, 160, 160, 255), 8},
                      Conversion{PF::A8, Color4B(255, 255, 255, 255), Color4B(255, 255, 255, 128), 0},
                      Conversion{PF::I8, Color4B(151, 151, 151, 255), Color4B(111, 111, 111, 255), 1},
                      Conversion{PF::AI88, Color4B(151, 151, 151, 255), Color4B(111, 111, 111, 128), 1}));

TEST(TextureTest, CompressedAndUnknownFormatsAreRefusedAndTheDataMustBeLongEnough) {
  auto* texture = new Texture2D();
  const unsigned char bytes[16] = {};
  EXPECT_FALSE(texture->initWithData(bytes, sizeof(bytes), PF::PVRTC4, 4, 4, Size(4, 4)));
  EXPECT_FALSE(texture->initWithData(bytes, sizeof(bytes), static_cast<PF>(99), 2, 2, Size(2, 2)));
  // 4 x 4 pixels of four bytes need 64 bytes and only 16 are given. The 2 x 2 call below needs
  // exactly 16 and succeeds on the same object, so refused calls leave it usable.
  EXPECT_FALSE(texture->initWithData(bytes, sizeof(bytes), PF::RGBA8888, 4, 4, Size(4, 4)));
  EXPECT_TRUE(texture->initWithData(bytes, sizeof(bytes), PF::RGBA8888, 2, 2, Size(2, 2)));
  EXPECT_EQ(texture->getName(), 0u);  // no GL context here
  texture->release();
}

// Runs the director's scheduler until `done` or two seconds have passed.
template <class Done>
bool runFramesUntil(Done done) {
  // The limit is real time and not a number of frames, because the loads run on a worker thread
  // that does not follow the scheduler's clock.
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (!done() && std::chrono::steady_clock::now() < end) {
    Director::getInstance()->getScheduler()->update(1.0f / 60.0f);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Asked once more, so that a condition met just as the time ran out still counts. It must
  // therefore bear being called repeatedly.
  return done();
}

TEST(TextureCacheTest, AsynchronousLoadsCallBackOnTheMainThreadWhileTheCacheIsKept) {
  Director::getInstance();  // made before counting
  // Counts the engine's reference-counted objects. The same number at the end shows that the
  // cache, its texture and whatever the failed loads made are all gone.
  const int64_t before = Ref::liveObjectCount();
  auto* cache = new TextureCache();
  std::vector<std::thread::id> threads;
  std::vector<int> results;  // widths; -1 for no texture
  // Fills both vectors without a lock, which is sound only because the callbacks run on the main
  // thread, as the thread ids then confirm.
  auto record = [&](Texture2D* texture) {
    threads.push_back(std::this_thread::get_id());
    results.push_back(texture ? texture->getPixelsWide() : -1);
  };
  cache->addImageAsync("images/quad.png", record);
  cache->addImageAsync("images/broken.png", record);
  cache->addImageAsync("images/none.png", record);
  // Even a load that is bound to fail must not call back from inside addImageAsync: delivery waits
  // for the scheduler.
  EXPECT_TRUE(results.empty());
  ASSERT_TRUE(runFramesUntil([&] { return results.size() == 3; }));
  for (auto id : threads) EXPECT_EQ(id, std::this_thread::get_id());
  // In the order of the requests: the texture, then two failures.
  EXPECT_EQ(results, (std::vector<int>{4, -1, -1}));
  // The delivery takes itself off the scheduler once nothing is pending, so an idle cache costs no
  // work per frame.
  EXPECT_FALSE(Director::getInstance()->getScheduler()->isScheduled("TextureCache::addImageAsyncCallBack", cache));
  cache->release();
  EXPECT_EQ(Ref::liveObjectCount(), before);
}

// Pending loads do not keep their cache: let go of, it goes at once with
// them, its delivery unscheduled, and no callback is called.
TEST(TextureCacheTest, PendingLoadsEndWithTheirCache) {
  Director::getInstance();
  const int64_t before = Ref::liveObjectCount();
  int called = 0;
  // The second round removes the delivery beforehand, so the cache must also go properly when
  // there is nothing left to unschedule.
  for (bool unscheduled : {false, true}) {
    auto* cache = new TextureCache();
    cache->addImageAsync("images/quad.png", [&](Texture2D*) { ++called; });
    cache->addImageAsync("images/rgb.png", [&](Texture2D*) { ++called; });
    if (unscheduled) Director::getInstance()->getScheduler()->unschedule("TextureCache::addImageAsyncCallBack", cache);
    // Drops the only reference while both loads are pending. No frame has run, so the count below
    // must already be back where it was.
    cache->release();
    EXPECT_EQ(Ref::liveObjectCount(), before);
    EXPECT_FALSE(Director::getInstance()->getScheduler()->isScheduled("TextureCache::addImageAsyncCallBack", cache));
  }
  // A delivery left behind would run in these frames and raise the counter.
  for (int frame = 0; frame < 5; ++frame) Director::getInstance()->getScheduler()->update(1.0f / 60.0f);
  EXPECT_EQ(called, 0);
}

TEST(TextureCacheTest, WaitForQuitEndsTheWorkerAndLaterLoadsStartItAgain) {
  auto* cache = new TextureCache();
  Texture2D* loaded = nullptr;
  cache->addImageAsync("images/rgb.png", [&](Texture2D* t) { loaded = t; });
  // Ends the worker while the load is undelivered. The callback still needs the scheduler, so
  // frames are run afterwards until nothing is pending.
  cache->waitForQuit();
  ASSERT_TRUE(runFramesUntil([&] { return !cache->hasPendingAsync(); }));
  bool again = false;
  // This request comes after the worker has ended, so it can succeed only if the cache starts a
  // worker again.
  cache->addImageAsync("images/gray.png", [&](Texture2D* t) { again = t != nullptr; });
  ASSERT_TRUE(runFramesUntil([&] { return again; }));
  EXPECT_NE(cache->getTextureForKey("images/gray.png"), nullptr);
  cache->release();
}

TEST(TextureCacheTest, LoadsPendingWhenTheSchedulerDropsEverythingAreDeliveredOnceRearmed) {
  auto* cache = new TextureCache();
  bool delivered = false;
  cache->addImageAsync("images/quad.png", [&](Texture2D* t) { delivered = t != nullptr; });
  // What a restart's unscheduleAll does to the cache's delivery.
  Director::getInstance()->getScheduler()->unschedule("TextureCache::addImageAsyncCallBack", cache);
  // With the worker ended before the update, the flag staying false is due to the missing delivery
  // and not to a load that is still running.
  cache->waitForQuit();
  Director::getInstance()->getScheduler()->update(0.1f);
  EXPECT_FALSE(delivered);
  // Puts the delivery back on the scheduler. The pending load was kept meanwhile, so no new
  // request is needed.
  cache->scheduleAsyncDelivery();
  EXPECT_TRUE(runFramesUntil([&] { return !cache->hasPendingAsync(); }));
  cache->release();
}

// A 64 x 48 RGB JPEG: progressive (of ten scans) or baseline.
std::vector<unsigned char> libjpegSample(bool progressive) {
  // The pattern differs by column, row and component k, and the cast keeps it modulo 256: x = 63,
  // y = 47, k = 2 gives 191 x 7 + 141 = 1478, stored as 198.
  return testhost::encodeJpeg(64, 48, 3, progressive,
                              [](int x, int y, int k) { return static_cast<unsigned char>((x * 3 + k) * 7 + y * 3); });
}

TEST(ImageTest, ARaisedStopFlagEndsAJpegDecodingWithNoImageAndNoLimitNoted) {
  for (bool progressive : {true, false}) {
    SCOPED_TRACE(progressive ? "progressive" : "baseline");
    const std::vector<unsigned char> jpeg = libjpegSample(progressive);
    // Raised before the decoding starts, so the outcome does not depend on timing. The image is
    // given the flag's address, so the flag has to live as long as decodings may read it.
    std::atomic<bool> stop{true};
    auto* image = new Image();
    image->setStopFlag(&stop);
    EXPECT_FALSE(image->initWithImageData(jpeg.data(), static_cast<ssize_t>(jpeg.size())));
    EXPECT_EQ(image->getData(), nullptr);
    EXPECT_EQ(image->getLimitExceeded(), "");
    // Lowering the flag is enough: the same image object then decodes the same bytes in full, so a
    // stopped attempt leaves nothing behind that blocks the next.
    stop = false;
    ASSERT_TRUE(image->initWithImageData(jpeg.data(), static_cast<ssize_t>(jpeg.size())));
    EXPECT_EQ(image->getWidth(), 64);
    EXPECT_EQ(image->getHeight(), 48);
    image->release();
  }
}

TEST(RendererTest, NeighbouringQuadsOfOneTextureAndBlendShareABatch) {
  auto* a = new Texture2D();
  auto* b = new Texture2D();
  V3F_C4B_T2F_Quad quads[3] = {};
  Mat4 move;
  // The matrix is stored by columns, so element 12 is the x translation.
  move.m[12] = 10;  // a translation by (10, 0)
  Renderer renderer;
  renderer.addQuads(a, BlendFunc::ALPHA_PREMULTIPLIED, quads, 2, move);
  // Another transform does not open another batch, since the vertices are transformed as they are
  // added: this quad joins the two before it.
  renderer.addQuads(a, BlendFunc::ALPHA_PREMULTIPLIED, quads, 1, Mat4::IDENTITY);
  renderer.addQuads(a, BlendFunc::ADDITIVE, quads, 1, Mat4::IDENTITY);
  renderer.addQuads(b, BlendFunc::ADDITIVE, quads, 3, Mat4::IDENTITY);
  renderer.addQuads(nullptr, BlendFunc::ADDITIVE, quads, 3, Mat4::IDENTITY);  // nothing to draw
  // Same texture and blend as the first batch, but others lie between. Joining it would change the
  // drawing order, so it gets a batch of its own.
  renderer.addQuads(a, BlendFunc::ALPHA_PREMULTIPLIED, quads, 1, Mat4::IDENTITY);
  renderer.render(100, 100);
  std::vector<size_t> counts;
  for (const auto& batch : renderer.getLastFrameBatches()) counts.push_back(batch.count);
  // 2 + 1 quads of a, one of a with the other blend, three of b, then one of a: eight in all, the
  // call without a texture adding none.
  EXPECT_EQ(counts, (std::vector<size_t>{3, 1, 3, 1}));
  EXPECT_EQ(renderer.getDrawnQuads(), 8u);
  // All source vertices are zero, so x shows only the translation: 10 for the first call's quads,
  // 0 for the third quad, which was added with the identity.
  EXPECT_FLOAT_EQ(renderer.getLastFrameQuads()[0].tl.vertices.x, 10.0f);
  EXPECT_FLOAT_EQ(renderer.getLastFrameQuads()[2].tl.vertices.x, 0.0f);
  EXPECT_EQ(renderer.getPendingQuads(), 0u);
  // The batches hold their textures until the next frame (three of them a).
  a->release();
  b->release();
  // The test's own reference is gone; what remains is one for each of the batches 0, 1 and 3.
  EXPECT_EQ(renderer.getLastFrameBatches()[0].texture->getReferenceCount(), 3u);
  // A frame with nothing queued replaces the last one's batches, which gives up their texture
  // references.
  renderer.render(100, 100);
  EXPECT_TRUE(renderer.getLastFrameBatches().empty());
}

TEST(RendererTest, SingleQuadsJoinTheOpenBatchUntilACommandATextureOrABlendClosesIt) {
  auto* a = new Texture2D();
  auto* b = new Texture2D();
  V3F_C4B_T2F_Quad quad = {};
  // The order tl, bl, tr, br is used again for the results below; the two lists have to agree.
  V3F_C4B_T2F* corners[] = {&quad.tl, &quad.bl, &quad.tr, &quad.br};
  // Each corner gets its own values, so swapped corners would show: corner 2 has the position (6,
  // 3, 1), the colour (20, 20, 30, 42) and the texture coordinates (0.5, 0.5).
  for (int i = 0; i < 4; ++i) {
    corners[i]->vertices = Vec3(3.0f * i, 5.0f - i, 0.5f * i);
    corners[i]->colors = Color4B(10 * i, 20, 30, 40 + i);
    corners[i]->texCoords = Tex2F(0.25f * i, 1.0f - 0.25f * i);
  }
  Mat4 rotate, scale, transform;
  Mat4::createRotationZ(0.7f, &rotate);
  Mat4::createScale(2.0f, 0.5f, 3.0f, &scale);
  // Scales first and then rotates. The translation is written in afterwards, so it is neither
  // scaled nor rotated.
  transform = rotate * scale;
  transform.m[12] = 7;
  transform.m[13] = -4;
  transform.m[14] = 1;
  const BlendFunc alpha = BlendFunc::ALPHA_PREMULTIPLIED;
  struct Step {
    const char* what;
    std::function<void(Renderer&)> run;
  };
  // The steps run in this order on one renderer, each starting from the batch that the one before
  // left open, so moving or adding one changes the expected lists.
  const Step steps[] = {
      {"two quads", [&](Renderer& r) { r.addQuad(a, alpha, quad, transform), r.addQuad(a, alpha, quad, transform); }},
      {"a command closes the batch", [&](Renderer& r) { r.addFunction([] {}), r.addQuad(a, alpha, quad, transform); }},
      {"another blend", [&](Renderer& r) { r.addQuad(a, BlendFunc::ADDITIVE, quad, transform); }},
      {"another texture", [&](Renderer& r) { r.addQuad(b, BlendFunc::ADDITIVE, quad, transform); }},
      {"no texture adds nothing", [&](Renderer& r) { r.addQuad(nullptr, BlendFunc::ADDITIVE, quad, transform); }},
      {"many, past the buffer's room",
       [&](Renderer& r) {
         for (int i = 0; i < 300; ++i) r.addQuad(b, BlendFunc::ADDITIVE, quad, transform);
       }},
      {"several at once join too", [&](Renderer& r) { r.addQuads(b, BlendFunc::ADDITIVE, &quad, 1, transform); }},
      {"a single one after several", [&](Renderer& r) {
         r.addQuads(a, alpha, &quad, 1, transform), r.addQuad(a, alpha, quad, transform);
       }}};
  Renderer renderer;
  for (const Step& step : steps) step.run(renderer);
  renderer.render(100, 100);
  std::vector<size_t> counts, firsts;
  for (const auto& batch : renderer.getLastFrameBatches()) counts.push_back(batch.count), firsts.push_back(batch.first);
  // Two quads; one after the command; one of the other blend; then 1 + 300 + 1 = 302 of b, where
  // the call without a texture in between neither adds nor closes; and two of a. Each first is the
  // sum of the counts before it: 0, 2, 3, 4, 306.
  EXPECT_EQ(counts, (std::vector<size_t>{2, 1, 1, 302, 2}));
  EXPECT_EQ(firsts, (std::vector<size_t>{0, 2, 3, 4, 306}));
  ASSERT_EQ(renderer.getLastFrameQuads().size(), 308u);
  // All 308 quads come from the same corners and transform, so the ones written before the buffer
  // grew are checked as strictly as the later ones.
  for (const V3F_C4B_T2F_Quad& out : renderer.getLastFrameQuads()) {
    const V3F_C4B_T2F* outCorners[] = {&out.tl, &out.bl, &out.tr, &out.br};
    for (int i = 0; i < 4; ++i) {
      Vec3 expected;
      transform.transformPoint(corners[i]->vertices, &expected);
      EXPECT_FLOAT_EQ(outCorners[i]->vertices.x, expected.x);
      EXPECT_FLOAT_EQ(outCorners[i]->vertices.y, expected.y);
      EXPECT_FLOAT_EQ(outCorners[i]->vertices.z, expected.z);
      // Colours and texture coordinates are not touched by the transform and have to come through
      // exactly.
      EXPECT_EQ(outCorners[i]->colors, corners[i]->colors);
      EXPECT_EQ(outCorners[i]->texCoords.u, corners[i]->texCoords.u);
      EXPECT_EQ(outCorners[i]->texCoords.v, corners[i]->texCoords.v);
    }
  }
  // A cleared frame starts a batch of its own even for the same texture.
  renderer.addQuad(a, alpha, quad, transform);
  // Drops the quad queued just before together with its open batch. If that batch stayed open, the
  // next quad would join it and the count would be 2.
  renderer.clear();
  renderer.addQuad(a, alpha, quad, transform);
  renderer.render(100, 100);
  ASSERT_EQ(renderer.getLastFrameBatches().size(), 1u);
  EXPECT_EQ(renderer.getLastFrameBatches()[0].first, 0u);
  EXPECT_EQ(renderer.getLastFrameBatches()[0].count, 1u);
  a->release();
  b->release();
}

// A texture that says when it goes.
struct WatchedTexture : Texture2D {
  // The destructor writes through this pointer, so the flag has to outlive the texture.
  explicit WatchedTexture(bool* gone) : gone(gone) {}
  ~WatchedTexture() override { *gone = true; }
  bool* gone;
};

TEST(RendererTest, AQueuedBatchKeepsItsTextureWhenEveryOtherHolderLetsGoBeforeTheFrameEnds) {
  bool gone = false;
  auto* texture = new WatchedTexture(&gone);
  V3F_C4B_T2F_Quad quad = {};
  Renderer renderer;
  // A command of the frame drops the only other reference (as a script draw
  // re-texturing a sprite, or a command's owner going, does).
  renderer.addFunction([texture] { texture->release(); });
  renderer.addQuads(texture, BlendFunc::ALPHA_PREMULTIPLIED, &quad, 1, Mat4::IDENTITY);
  // One reference from the creation above and one taken by the queued batch.
  EXPECT_EQ(texture->getReferenceCount(), 2u);
  // The command runs before the batch is drawn and releases the creator's reference, leaving the
  // batch's as the only one.
  renderer.render(100, 100);
  ASSERT_FALSE(gone);
  ASSERT_EQ(renderer.getLastFrameBatches().size(), 1u);
  // After the frame the texture lives only through the list of the last frame's batches.
  EXPECT_EQ(renderer.getLastFrameBatches()[0].texture->getReferenceCount(), 1u);
  // Replaces that list with an empty one, which drops the last reference and destroys the texture.
  renderer.render(100, 100);
  EXPECT_TRUE(gone);
  // Quads queued and then cleared without a frame give their references back too.
  bool clearedGone = false;
  auto* cleared = new WatchedTexture(&clearedGone);
  renderer.addQuads(cleared, BlendFunc::ALPHA_PREMULTIPLIED, &quad, 1, Mat4::IDENTITY);
  cleared->release();
  // The queued batch alone keeps the texture now, though no frame has been rendered with it.
  EXPECT_FALSE(clearedGone);
  renderer.clear();
  EXPECT_TRUE(clearedGone);
}

}  // namespace

TEST(SpriteBatchTest, QuadsAreTheCornersThroughTheBatchTransformBitForBit) {
  // A batch's quad: the sprite's rectangle through (batch transform) x
  // (sprite transform), each corner m0 x + m4 y + m12 and so on, to the
  // last bit; also for transforms holding -0 (mirrored sprites), which a
  // product with the batch's identity changes, and infinities.
  auto* texture = new Texture2D();
  // The pixels may all be zero: only the quad's positions and its vertex alpha are looked at.
  const unsigned char pixels[4 * 4 * 4] = {};
  ASSERT_TRUE(texture->initWithData(pixels, sizeof pixels, PF::RGBA8888, 4, 4, Size(4, 4)));
  struct Case {
    const char* what;
    std::function<void(Sprite*)> shape;
  };
  const Case cases[] = {
      {"moved", [](Sprite* s) { s->setPosition(10.25f, -20); }},
      {"rotated and scaled", [](Sprite* s) { s->setPosition(-3.5f, 7); s->setRotation(33); s->setScale(1.5f, 0.75f); }},
      {"skewed", [](Sprite* s) { s->setSkewX(20); }},
      {"mirrored", [](Sprite* s) { s->setScaleX(-1); }},
      {"mirrored at the origin by its corner", [](Sprite* s) {
         s->setAnchorPoint(Vec2::ZERO);
         s->setScale(-1, -1);
         s->setPosition(-0.0f, -0.0f);
       }},
      {"own matrix, columns of negative signs", [](Sprite* s) {
         Mat4 m;
         // Only the elements set here differ from the identity. The negative signs let a -0
         // survive the product with the identity: 1 x -0 + 0 x -0 + 0 x -0 + 0 x -1 adds up only
         // -0 terms. With the usual 1 in element 15 the last term would be +0 and so would the
         // sum.
         m.m[0] = -2;
         m.m[1] = m.m[2] = m.m[3] = -0.0f;
         m.m[5] = -1;
         m.m[12] = m.m[13] = m.m[14] = -0.0f;
         m.m[15] = -1;
         s->setNodeToParentTransform(m);
       }},
      {"at an infinite position", [](Sprite* s) { s->setPosition(INFINITY, 3); }},
  };
  for (const Case& c : cases) {
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(texture, 4);
    // Held for the whole case by a reference of the test's own, given back at the end of the loop
    // body.
    batch->retain();
    Sprite* sprite = Sprite::createWithTexture(texture);
    c.shape(sprite);
    batch->addChild(sprite);
    // Computes the quads, so the atlas is read only after it, at the index the sprite was given in
    // this batch.
    batch->updateQuads();
    const V3F_C4B_T2F_Quad& quad = batch->getTextureAtlas()->getQuads()[sprite->getAtlasIndex()];
    // The product with the identity is not redundant. It can turn -0 into 0, and an infinite
    // position makes NaN in other rows through 0 x infinity; the expected values need the same
    // effects.
    const Mat4 t = Mat4::IDENTITY * sprite->getNodeToParentTransform();
    const float x1 = sprite->getOffsetPosition().x, y1 = sprite->getOffsetPosition().y;
    const float x2 = x1 + sprite->getTextureRect().size.width, y2 = y1 + sprite->getTextureRect().size.height;
    const struct {
      const V3F_C4B_T2F& corner;
      float x, y;
    } corners[] = {{quad.bl, x1, y1}, {quad.br, x2, y1}, {quad.tl, x1, y2}, {quad.tr, x2, y2}};
    for (const auto& k : corners) {
      // The corners have z = 0, so the third column of the matrix drops out. The sums are written
      // in the order m0 x + m4 y + m12 because float addition rounds after each step: another
      // order could differ in the last bit.
      const float expected[3] = {t.m[0] * k.x + t.m[4] * k.y + t.m[12], t.m[1] * k.x + t.m[5] * k.y + t.m[13],
                                 t.m[2] * k.x + t.m[6] * k.y + t.m[14]};
      // Compares the bytes of the three floats. == would take -0 for 0 and would fail for two
      // equal NaNs.
      EXPECT_EQ(std::memcmp(&k.corner.vertices, expected, sizeof expected), 0)
          << c.what << ": (" << k.x << ", " << k.y << ") gave " << k.corner.vertices.x << ", "
          << k.corner.vertices.y << ", " << k.corner.vertices.z;
      EXPECT_EQ(k.corner.colors.a, 255) << c.what;
    }
    batch->release();
  }
  texture->release();
}
