// Draw nodes.
//   BM_DrawNodeRecord10kSegments: 10,000 segments recorded into an emptied
//     draw node (round-ended bands, CPU only); items are segments.
//   BM_DrawNodeFrame10kSegments: the same recorded, then one frame of a
//     scene holding the node walked and drawn into a real window with
//     glFinish (Xvfb's software GL under xvfb-run); skipped without a display.
//   BM_DrawNodeDraw10kSegments: only the frame, the segments recorded once.
#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include "2d/CCDrawNode.h"
#include "2d/CCScene.h"
#include "platform/CCGLView.h"
#include "renderer/CCRenderer.h"
#include "test_host.h"

namespace {

using namespace cocos2d;

constexpr int kSegments = 10000;

void record(DrawNode* node) {
  node->clear();
  for (int i = 0; i < kSegments; ++i) {
    float x = static_cast<float>(i % 100) * 10.0f, y = static_cast<float>(i / 100) * 7.0f;
    node->drawSegment(Vec2(x, y), Vec2(x + 8.0f, y + 5.0f), 2.0f, Color4F(1.0f, 0.5f, 0.2f, 1.0f));
  }
}

struct Stage {
  Stage() {
    scene = Scene::create();
    scene->retain();
    node = DrawNode::create();
    scene->addChild(node);
  }
  ~Stage() { scene->release(); }
  Scene* scene;
  DrawNode* node;
};

void BM_DrawNodeRecord10kSegments(benchmark::State& state) {
  Stage stage;
  for (auto _ : state) {
    record(stage.node);
    benchmark::DoNotOptimize(stage.node->getTriangles().data());
  }
  state.counters["triangles"] = static_cast<double>(stage.node->getTriangles().size() / 3);
  state.SetItemsProcessed(state.iterations() * kSegments);
}

void frame(benchmark::State& state, bool recordEachTime) {
  if (!testhost::benchWindow("bench_drawnode")) {
    state.SkipWithError("no display: run under xvfb-run");
    return;
  }
  Stage stage;
  Renderer renderer;
  record(stage.node);
  for (auto _ : state) {
    if (recordEachTime) record(stage.node);
    glClear(GL_COLOR_BUFFER_BIT);
    stage.scene->visit(&renderer, Mat4::IDENTITY, 0);
    renderer.render(1024, 768);
    glFinish();
  }
  if (stage.node->getDrawCount() == 0) state.SkipWithError("the node was not drawn");
  state.SetItemsProcessed(state.iterations() * kSegments);
}

void BM_DrawNodeFrame10kSegments(benchmark::State& state) { frame(state, true); }
void BM_DrawNodeDraw10kSegments(benchmark::State& state) { frame(state, false); }

}  // namespace

BENCHMARK(BM_DrawNodeRecord10kSegments)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawNodeFrame10kSegments)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawNodeDraw10kSegments)->Unit(benchmark::kMillisecond);
