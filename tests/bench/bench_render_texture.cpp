// Cost of drawing into a render texture and of saving it; all need a
// display (Xvfb's software GL when run under xvfb-run) and are skipped
// without one.
//   BM_RenderTextureFrame/N: one frame of N sprites (32 x 32, turned and
//     scaled, spread over the texture) drawn into a 512 x 512 render texture
//     between beginWithClear and end, rendered with glFinish.
//   BM_RenderTextureSave: saveToFile of that texture (1,000 sprites drawn
//     once) as a PNG: the pixels read back and the file written.
#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "2d/CCRenderTexture.h"
#include "2d/CCSprite.h"
#include "base/CCDirector.h"
#include "test_host.h"
#include "platform/CCFileUtils.h"
#include "platform/CCGLView.h"
#include "renderer/CCRenderer.h"
#include "renderer/CCTexture2D.h"

using namespace cocos2d;

namespace {

GLViewImpl* window() { return testhost::benchWindow("bench_render_texture"); }

// `count` sprites over 512 x 512 and the render texture they go into.
struct Target {
  RenderTexture* texture = nullptr;
  std::vector<Sprite*> sprites;

  explicit Target(int count) {
    std::vector<unsigned char> pixels(32 * 32 * 4);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<unsigned char>(i * 7);
    auto* image = new Texture2D();
    image->initWithData(pixels.data(), static_cast<ssize_t>(pixels.size()), Texture2D::PixelFormat::RGBA8888, 32, 32,
                        Size(32, 32));
    for (int i = 0; i < count; ++i) {
      Sprite* sprite = Sprite::createWithTexture(image);
      sprite->setPosition(static_cast<float>((i * 37) % 512), static_cast<float>((i * 53) % 512));
      sprite->setRotation(static_cast<float>(i % 360));
      sprite->setScale(0.5f + (i % 4) * 0.25f);
      sprite->retain();
      sprites.push_back(sprite);
    }
    image->release();
    texture = RenderTexture::create(512, 512);
    texture->retain();
  }
  ~Target() {
    for (Sprite* sprite : sprites) sprite->release();
    texture->release();
  }

  void draw() {
    texture->beginWithClear(0, 0, 0, 0);
    for (Sprite* sprite : sprites) sprite->visit();
    texture->end();
  }
};

Renderer* renderer() { return Director::getInstance()->getRenderer(); }

void BM_RenderTextureFrame(benchmark::State& state) {
  if (!window()) {
    state.SkipWithError("no display: run under xvfb-run");
    return;
  }
  Target target(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    target.draw();
    renderer()->render(1024, 768);
    glFinish();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_RenderTextureSave(benchmark::State& state) {
  if (!window()) {
    state.SkipWithError("no display: run under xvfb-run");
    return;
  }
  Target target(1000);
  target.draw();
  renderer()->render(1024, 768);
  glFinish();
  for (auto _ : state) {
    if (!target.texture->saveToFile("bench_render_texture.png", Image::Format::PNG, true)) {
      state.SkipWithError("saveToFile refused");
      return;
    }
    renderer()->render(1024, 768);
  }
  FileUtils::getInstance()->removeFile(FileUtils::getInstance()->getWritablePath() + "bench_render_texture.png");
}

}  // namespace

BENCHMARK(BM_RenderTextureFrame)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderTextureSave)->Unit(benchmark::kMillisecond);
