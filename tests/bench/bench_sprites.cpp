// Cost of drawing sprites and of loading textures.
//   BM_WalkSprites / BM_WalkBatch: one frame's scene walk and quad building
//     (CPU only, no GL) over kSprites sprites of one texture, as children of
//     a scene or of a batch node; every sprite moved before each frame (the
//     moves are not timed), so every transform is computed again.
//   BM_PlainQuadLoop: the floor of BM_WalkSprites: a plain C++ loop over the
//     same kSprites sprites' positions (moved the same way), rotations and
//     scales (their sines and cosines kept, as the nodes keep their
//     rotation), filling the same world-space quads into a vector.
//   The timed bodies of these three are functions of their own (walkFrame,
//   plainQuadFrame), so that instructions can be counted in them alone:
//     tools/bench_rounds.py bin/bench_sprites BM_PlainQuadLoop BM_WalkSprites
//       --instructions --count-in BM_PlainQuadLoop=plainQuadFrame
//       --count-in BM_WalkSprites=walkFrame
//   BM_DrawSprites / BM_DrawBatch: the same frame drawn into a real window
//     with glFinish (Xvfb's software GL when run under xvfb-run); skipped
//     without a display. The GL time is this minus the walk.
//   BM_SteadyFrame: a steady scene that makes no garbage: 100 sprites, each
//     turned a little every frame, drawn into the window and the buffers
//     swapped (the software GL rasterises in the swap), one frame per
//     iteration; /1 draws them from a luminance and alpha texture (as label
//     text is kept) instead of RGBA. Its body is steadyFrame, so that the GL work of a frame can
//     be counted alone:
//       tools/bench_rounds.py bin/bench_sprites BM_SteadyFrame/0 BM_SteadyFrame/1 --instructions
//         --count-in BM_SteadyFrame/0=steadyFrame --count-in BM_SteadyFrame/1=steadyFrame
//         --env LP_NUM_THREADS=0
//   BM_TextureUpload/<format>/<side>: a texture of side x side texels made
//     while the window's GL context is current (its GL texture made, the
//     texels handed to the GL), then let go; format 0 is RGBA, 1 luminance
//     and alpha (label text); sides 256 and 1024. Its body is uploadTexture:
//       tools/bench_rounds.py bin/bench_sprites BM_TextureUpload/0/256 BM_TextureUpload/1/256 --instructions
//         --count-in BM_TextureUpload/0/256=uploadTexture --count-in BM_TextureUpload/1/256=uploadTexture
//         --env LP_NUM_THREADS=0
//   BM_LoadPngThroughCache: a 1024 x 1024 RGBA PNG through a fresh
//     TextureCache (decode, texture made; no GL context).
//   BM_LoadPngBareLibpng: the same file decoded by libpng alone.
//   BM_SpritesFromOneFile/<what>/<n>: n sprites made by Sprite::create from
//     one image file (the cache's one texture, which every sprite holds):
//     what 0 times their making, 1 their freeing in a shuffled order, 2 their
//     freeing in the order they were made; the rest is not timed. 80,000
//     should cost at most 9 times what 10,000 cost. The timed bodies are
//     makeSprites and freeSprites:
//       tools/bench_rounds.py bin/bench_sprites BM_SpritesFromOneFile/0/10000 BM_SpritesFromOneFile/0/80000
//         --instructions --count-in BM_SpritesFromOneFile/0/10000=makeSprites ...
//     Each has a twin of a fixed 3 rounds (.../iterations:3) for counting
//     instructions: a round's cost depends on the rounds before it.
#include <GL/glew.h>
#include <benchmark/benchmark.h>
#include <png.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "2d/CCScene.h"
#include "2d/CCSprite.h"
#include "base/CCAutoreleasePool.h"
#include "base/CCDirector.h"
#include "test_host.h"
#include "platform/CCGLView.h"
#include "platform/CCImage.h"
#include "renderer/CCRenderer.h"
#include "renderer/CCTexture2D.h"

using namespace cocos2d;

namespace {

constexpr int kSprites = 10000;

Texture2D* makeTexture() {
  std::vector<unsigned char> pixels(32 * 32 * 4);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<unsigned char>(i * 7);
  auto* texture = new Texture2D();
  texture->initWithData(pixels.data(), static_cast<ssize_t>(pixels.size()), Texture2D::PixelFormat::RGBA8888, 32,
                        32, Size(32, 32));
  return texture;
}

// kSprites sprites spread over 1024 x 768, under a scene or a batch node.
struct SpriteField {
  Scene* scene = nullptr;
  std::vector<Sprite*> sprites;
  int frame = 0;

  explicit SpriteField(bool batched) {
    Texture2D* texture = makeTexture();
    scene = Scene::create();
    scene->retain();
    Node* parent = scene;
    if (batched) {
      parent = SpriteBatchNode::createWithTexture(texture, kSprites);
      scene->addChild(parent);
    }
    for (int i = 0; i < kSprites; ++i) {
      Sprite* sprite = Sprite::createWithTexture(texture);
      sprite->setPosition(static_cast<float>((i * 37) % 1024), static_cast<float>((i * 53) % 768));
      sprite->setRotation(static_cast<float>(i % 360));
      sprite->setScale(0.5f + (i % 4) * 0.25f);
      parent->addChild(sprite);
      sprites.push_back(sprite);
    }
    texture->release();
  }
  ~SpriteField() { scene->release(); }

  void move() {
    ++frame;
    for (size_t i = 0; i < sprites.size(); ++i) {
      sprites[i]->setPosition(static_cast<float>((i * 37 + frame) % 1024), static_cast<float>((i * 53) % 768));
    }
  }
};

// One frame's walk: the quads collected, then dropped.
__attribute__((noinline)) void walkFrame(Scene* scene, Renderer& renderer) {
  scene->visit(&renderer, Mat4::IDENTITY, 0);
  benchmark::DoNotOptimize(renderer.getPendingQuads());
  renderer.clear();
}

void walk(benchmark::State& state, bool batched) {
  SpriteField field(batched);
  Renderer renderer;
  // An untimed first frame: the children's first sort and the renderer's
  // buffers are not the steady frame's work.
  field.scene->visit(&renderer, Mat4::IDENTITY, 0);
  renderer.clear();
  for (auto _ : state) {
    state.PauseTiming();
    field.move();
    state.ResumeTiming();
    walkFrame(field.scene, renderer);
  }
  state.SetItemsProcessed(state.iterations() * kSprites);
}

void BM_WalkSprites(benchmark::State& state) { walk(state, false); }

struct Placed {
  float x, y, cosScaled, sinScaled;
};

// The plain loop's frame: every sprite's quad, about its centre (the
// anchor), then to its position.
__attribute__((noinline)) void plainQuadFrame(const std::vector<Placed>& placed, const V3F_C4B_T2F_Quad& model,
                                              std::vector<V3F_C4B_T2F_Quad>& quads) {
  quads.clear();
  for (const Placed& p : placed) {
    const float a = p.cosScaled, b = p.sinScaled;
    const float tx = p.x - (a * 16 - b * 16), ty = p.y - (b * 16 + a * 16);
    V3F_C4B_T2F_Quad q = model;
    for (V3F_C4B_T2F* v : {&q.bl, &q.br, &q.tl, &q.tr}) {
      const float vx = v->vertices.x, vy = v->vertices.y;
      v->vertices = Vec3(a * vx - b * vy + tx, b * vx + a * vy + ty, 0);
    }
    quads.push_back(q);
  }
  benchmark::DoNotOptimize(quads.data());
  benchmark::ClobberMemory();
}

void BM_PlainQuadLoop(benchmark::State& state) {
  std::vector<Placed> placed(kSprites);
  for (int i = 0; i < kSprites; ++i) {
    const float radians = -static_cast<float>(i % 360) * 3.14159265f / 180.0f, scale = 0.5f + (i % 4) * 0.25f;
    placed[i] = Placed{0, 0, std::cos(radians) * scale, std::sin(radians) * scale};
  }
  // The corners, colours and texture coordinates of a 32 x 32 sprite.
  V3F_C4B_T2F_Quad model;
  model.bl.vertices = Vec3(0, 0, 0);
  model.br.vertices = Vec3(32, 0, 0);
  model.tl.vertices = Vec3(0, 32, 0);
  model.tr.vertices = Vec3(32, 32, 0);
  model.bl.colors = model.br.colors = model.tl.colors = model.tr.colors = Color4B(255, 255, 255, 255);
  model.bl.texCoords = Tex2F(0, 1);
  model.br.texCoords = Tex2F(1, 1);
  model.tl.texCoords = Tex2F(0, 0);
  model.tr.texCoords = Tex2F(1, 0);
  std::vector<V3F_C4B_T2F_Quad> quads;
  quads.reserve(kSprites);
  int frame = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ++frame;
    for (size_t i = 0; i < placed.size(); ++i) {
      placed[i].x = static_cast<float>((i * 37 + frame) % 1024);
      placed[i].y = static_cast<float>((i * 53) % 768);
    }
    state.ResumeTiming();
    plainQuadFrame(placed, model, quads);
  }
  state.SetItemsProcessed(state.iterations() * kSprites);
}
void BM_WalkBatch(benchmark::State& state) { walk(state, true); }

GLViewImpl* window() { return testhost::benchWindow("bench_sprites"); }

void draw(benchmark::State& state, bool batched) {
  if (!window()) {
    state.SkipWithError("no display: run under xvfb-run");
    return;
  }
  SpriteField field(batched);
  Renderer renderer;
  for (auto _ : state) {
    state.PauseTiming();
    field.move();
    state.ResumeTiming();
    glClear(GL_COLOR_BUFFER_BIT);
    field.scene->visit(&renderer, Mat4::IDENTITY, 0);
    renderer.render(1024, 768);
    glFinish();
  }
  state.SetItemsProcessed(state.iterations() * kSprites);
}

void BM_DrawSprites(benchmark::State& state) { draw(state, false); }
void BM_DrawBatch(benchmark::State& state) { draw(state, true); }

constexpr int kTurning = 100;

// One steady frame: the sprites turned, the scene drawn and shown.
__attribute__((noinline)) void steadyFrame(GLViewImpl* view, Scene* scene, const std::vector<Sprite*>& sprites,
                                           Renderer& renderer) {
  for (Sprite* sprite : sprites) sprite->setRotation(std::fmod(sprite->getRotation() + 3.0f, 360.0f));
  glClear(GL_COLOR_BUFFER_BIT);
  scene->visit(&renderer, Mat4::IDENTITY, 0);
  renderer.render(1024, 768);
  view->swapBuffers();
}

void BM_SteadyFrame(benchmark::State& state) {
  GLViewImpl* view = window();
  if (!view) {
    state.SkipWithError("no display: run under xvfb-run");
    return;
  }
  Texture2D* texture = makeTexture();
  if (state.range(0) == 1) {
    std::vector<unsigned char> pixels(32 * 32 * 2);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<unsigned char>(i * 7);
    texture->initWithData(pixels.data(), static_cast<ssize_t>(pixels.size()), Texture2D::PixelFormat::AI88, 32, 32,
                          Size(32, 32));
  }
  Scene* scene = Scene::create();
  scene->retain();
  std::vector<Sprite*> sprites;
  for (int i = 0; i < kTurning; ++i) {
    Sprite* sprite = Sprite::createWithTexture(texture);
    sprite->setPosition(static_cast<float>(60 + (i % 10) * 100), static_cast<float>(60 + (i / 10) * 70));
    sprite->setRotation(static_cast<float>(i * 7 % 360));
    scene->addChild(sprite);
    sprites.push_back(sprite);
  }
  texture->release();
  Renderer renderer;
  // Untimed first frames: the driver makes its programs for the state.
  for (int i = 0; i < 3; ++i) steadyFrame(view, scene, sprites, renderer);
  for (auto _ : state) steadyFrame(view, scene, sprites, renderer);
  state.SetItemsProcessed(state.iterations() * kTurning);
  scene->release();
}

// A texture made from `texels` and let go: the upload and the GL's copy made and dropped.
__attribute__((noinline)) void uploadTexture(const std::vector<unsigned char>& texels, Texture2D::PixelFormat format,
                                             int side) {
  auto* texture = new Texture2D();
  texture->initWithData(texels.data(), static_cast<ssize_t>(texels.size()), format, side, side, Size(side, side));
  benchmark::DoNotOptimize(texture->getName());
  texture->release();
}

void BM_TextureUpload(benchmark::State& state) {
  if (!window()) {
    state.SkipWithError("no display: run under xvfb-run");
    return;
  }
  const bool text = state.range(0) == 1;
  const int side = static_cast<int>(state.range(1));
  const size_t bytes = text ? 2 : 4;
  std::vector<unsigned char> texels(static_cast<size_t>(side) * side * bytes);
  for (size_t i = 0; i < texels.size(); ++i) texels[i] = static_cast<unsigned char>(i * 7);
  const auto format = text ? Texture2D::PixelFormat::AI88 : Texture2D::PixelFormat::RGBA8888;
  uploadTexture(texels, format, side);  // the driver's first texture of the kind
  for (auto _ : state) uploadTexture(texels, format, side);
  glFinish();
  state.SetItemsProcessed(state.iterations() * side * side);
}

// A 1024 x 1024 RGBA image with detail everywhere (not a flat colour),
// written once.
const std::string& bigPng() {
  static std::string path;
  if (path.empty()) {
    char dir[] = "/tmp/bench_sprites_XXXXXX";
    if (!mkdtemp(dir)) return path;
    std::vector<unsigned char> pixels(1024 * 1024 * 4);
    unsigned seed = 12345;
    for (size_t i = 0; i < pixels.size(); ++i) {
      seed = seed * 1103515245u + 12345u;
      size_t p = i / 4;
      pixels[i] = static_cast<unsigned char>(((p % 1024) ^ (p / 1024)) + ((seed >> 16) & 15));
    }
    auto* image = new Image();
    std::string file = std::string(dir) + "/big.png";
    if (image->initWithRawData(pixels.data(), static_cast<ssize_t>(pixels.size()), 1024, 1024, 8) &&
        image->saveToFile(file, false)) {
      path = file;
    }
    image->release();
  }
  return path;
}

void BM_LoadPngThroughCache(benchmark::State& state) {
  const std::string& path = bigPng();
  if (path.empty()) {
    state.SkipWithError("the image could not be written");
    return;
  }
  for (auto _ : state) {
    auto* cache = new TextureCache();
    Texture2D* texture = cache->addImage(path);
    if (!texture || texture->getPixelsWide() != 1024) state.SkipWithError("not loaded");
    cache->release();
  }
  state.SetBytesProcessed(state.iterations() * 1024 * 1024 * 4);
}

void BM_LoadPngBareLibpng(benchmark::State& state) {
  const std::string& path = bigPng();
  if (path.empty()) {
    state.SkipWithError("the image could not be written");
    return;
  }
  std::vector<unsigned char> pixels;
  for (auto _ : state) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
      state.SkipWithError("libpng could not read the file");
      break;
    }
    image.format = PNG_FORMAT_RGBA;
    pixels.resize(PNG_IMAGE_SIZE(image));
    png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr);
    benchmark::DoNotOptimize(pixels.data());
  }
  state.SetBytesProcessed(state.iterations() * 1024 * 1024 * 4);
}

// A 32 x 32 RGBA image file, written once.
const std::string& smallPng() {
  static std::string path;
  if (path.empty()) {
    char dir[] = "/tmp/bench_sprites_XXXXXX";
    if (!mkdtemp(dir)) return path;
    std::vector<unsigned char> pixels(32 * 32 * 4);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<unsigned char>(i * 13);
    auto* image = new Image();
    std::string file = std::string(dir) + "/small.png";
    if (image->initWithRawData(pixels.data(), static_cast<ssize_t>(pixels.size()), 32, 32, 8) &&
        image->saveToFile(file, false)) {
      path = file;
    }
    image->release();
  }
  return path;
}

__attribute__((noinline)) void makeSprites(const std::string& path, std::vector<Sprite*>& sprites, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    Sprite* sprite = Sprite::create(path);
    sprite->retain();
    sprites.push_back(sprite);
  }
}

__attribute__((noinline)) void freeSprites(std::vector<Sprite*>& sprites) {
  for (Sprite* sprite : sprites) sprite->release();
  sprites.clear();
}

void BM_SpritesFromOneFile(benchmark::State& state) {
  const std::string& path = smallPng();
  if (path.empty()) return state.SkipWithError("the image could not be written");
  const int what = static_cast<int>(state.range(0));
  const size_t n = static_cast<size_t>(state.range(1));
  auto* pool = PoolManager::getInstance()->getCurrentPool();
  std::vector<Sprite*> sprites;
  sprites.reserve(n);
  // The cache keeps the texture between iterations.
  Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(path);
  if (!texture) return state.SkipWithError("the image did not load");
  for (auto _ : state) {
    if (what != 0) state.PauseTiming();
    makeSprites(path, sprites, n);
    pool->clear();
    if (what == 1) {
      uint32_t seed = 99;
      for (size_t i = sprites.size(); i > 1; --i) {
        seed = seed * 1664525u + 1013904223u;
        std::swap(sprites[i - 1], sprites[(seed >> 8) % i]);
      }
    }
    if (what == 0) state.PauseTiming();
    else state.ResumeTiming();
    freeSprites(sprites);
    if (what == 0) state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(n));
}

}  // namespace

BENCHMARK(BM_SpritesFromOneFile)
    ->ArgsProduct({{0, 1, 2}, {10000, 80000}})
    ->Unit(benchmark::kMillisecond);
// The same for a fixed 3 rounds: what a round costs depends on what the
// rounds before left in the allocator, so counts of instructions compare
// only over the same rounds.
BENCHMARK(BM_SpritesFromOneFile)
    ->ArgsProduct({{0, 1, 2}, {10000, 80000}})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WalkSprites)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainQuadLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WalkBatch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawSprites)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawBatch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SteadyFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextureUpload)->ArgsProduct({{0, 1}, {256, 1024}})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadPngThroughCache)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadPngBareLibpng)->Unit(benchmark::kMillisecond);
