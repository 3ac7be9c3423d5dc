// Grids and transitions.
//   BM_Waves3DFrame64x48: one update of a Waves3D effect on a 64 x 48 Grid3D
//     (3,185 vertices moved); one iteration is one frame's vertex update.
//   BM_Waves3DDirectorFrame64x48: the same effect on a node grid on the stage,
//     one whole director frame (action update, the node grid drawn through
//     the grid).
//   BM_TransitionFade1000Nodes: a TransitionFade of 1 s from one scene of
//     1,000 nodes to another, run by the director at 60 frames a second
//     until the incoming scene runs; one iteration is the whole transition
//     (about 62 frames).
#include <benchmark/benchmark.h>

#include "2d/CCActionGrid.h"
#include "2d/CCGrid.h"
#include "2d/CCScene.h"
#include "2d/CCTransition.h"
#include "base/CCDirector.h"
#include "test_host.h"

namespace {

using namespace cocos2d;

// A running scene holding a node grid that runs a 64 x 48 Waves3D.
Waves3D* startWaves(benchmark::State& state) {
  if (!testhost::start()) {
    state.SkipWithError("the host did not start");
    return nullptr;
  }
  auto* director = Director::getInstance();
  Scene* scene = Scene::create();
  if (director->getRunningScene())
    director->replaceScene(scene);
  else
    director->runWithScene(scene);
  NodeGrid* nodeGrid = NodeGrid::create();
  nodeGrid->addChild(Node::create());
  scene->addChild(nodeGrid);
  Waves3D* waves = Waves3D::create(1.0e6f, Size(64, 48), 5, 40);
  nodeGrid->runAction(waves);
  testhost::step(2);
  if (!waves->getGrid()) {
    state.SkipWithError("the effect has no grid");
    return nullptr;
  }
  return waves;
}

void BM_Waves3DFrame64x48(benchmark::State& state) {
  Waves3D* waves = startWaves(state);
  if (!waves) return;
  float t = 0;
  for (auto _ : state) {
    waves->update(t);
    t += 0.001f;
    if (t > 1) t = 0;
  }
  state.SetItemsProcessed(state.iterations() * 65 * 49);
}
BENCHMARK(BM_Waves3DFrame64x48)->Unit(benchmark::kMicrosecond);

void BM_Waves3DDirectorFrame64x48(benchmark::State& state) {
  if (!startWaves(state)) return;
  for (auto _ : state) testhost::step(1);
}
BENCHMARK(BM_Waves3DDirectorFrame64x48)->Unit(benchmark::kMicrosecond);

Scene* sceneOf(int nodes) {
  Scene* scene = Scene::create();
  for (int i = 0; i < nodes; ++i) {
    Node* node = Node::create();
    node->setPosition(static_cast<float>(i % 100), static_cast<float>(i / 100));
    scene->addChild(node);
  }
  return scene;
}

void BM_TransitionFade1000Nodes(benchmark::State& state) {
  if (!testhost::start()) {
    state.SkipWithError("the host did not start");
    return;
  }
  auto* director = Director::getInstance();
  int64_t frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Scene* from = sceneOf(1000);
    if (director->getRunningScene())
      director->replaceScene(from);
    else
      director->runWithScene(from);
    testhost::step(1);
    Scene* to = sceneOf(1000);
    to->retain();
    TransitionFade* fade = TransitionFade::create(1.0f, to);
    state.ResumeTiming();
    director->replaceScene(fade);
    int n = 0;
    while (director->getRunningScene() != to && n < 1000) {
      testhost::step(1);
      ++n;
    }
    frames += n;
    state.PauseTiming();
    if (director->getRunningScene() != to) state.SkipWithError("the transition did not hand over");
    to->release();
    state.ResumeTiming();
  }
  state.counters["frames"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_TransitionFade1000Nodes)->Unit(benchmark::kMillisecond);

}  // namespace
