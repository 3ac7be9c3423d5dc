// Cost of building, moving and searching node trees (engine calls, no script).
//   BM_LayoutFill/N: a ui::Layout filled with N image views (made in the
//     loop) and let go; items/s is children/s. A fill is linear: N = 8,000
//     costs about 8 times N = 1,000.
//   BM_ListViewFill/N: a ui::ListView filled with N widgets through
//     pushBackCustomItem and let go; linear as well (each push is an add to
//     the inner container and a mark that the items need laying out). Run
//     alone, each case starts from a heap that gave its pages back, which
//     shows whether a refill reuses the freed nodes' memory.
//   BM_ColouredLayoutFill/N: as BM_LayoutFill under a tinted, half opaque
//     layout (each child takes the colour and opacity).
//   BM_LayoutOpacity/K: setOpacity on a ui::Layout holding 2,000 widgets of
//     kind K (0 image views, 1 buttons, 2 texts, 3 sliders, 4 rich texts of
//     two elements, 5 the five kinds in turn), alternating between two
//     values; every widget and the parts it draws take the new opacity.
//   BM_MoveSubtree: a subtree of 100,101 nodes (a root, 100 children of
//     1,000 children each) moved from one parent to another and back; items/s
//     is moves/s.
//   BM_MoveChain60: the same for a chain of 60 nodes.
//   BM_Enumerate*: enumerateChildren over a tree of 100,101 nodes (as above):
//     "//leaf" (a plain name searched through the tree; found nowhere),
//     "//n7/leaf" (a path of two plain names from every node) and "n7" (the
//     root's children only, a 1,000-child node's in BM_EnumerateWide).
#include <benchmark/benchmark.h>

#include <string>

#include "2d/CCNode.h"
#include "base/CCDirector.h"
#include "ui/CocosGUI.h"
#include "test_host.h"

namespace {

using cocos2d::Node;

bool started() { return testhost::start(); }

// A root holding `wide` children of `leaves` children each, named "n<i>".
Node* bushyTree(int wide, int leaves) {
  Node* root = Node::create();
  root->retain();
  for (int i = 0; i < wide; ++i) {
    Node* child = Node::create();
    child->setName("n" + std::to_string(i % 10));
    for (int j = 0; j < leaves; ++j) {
      Node* leaf = Node::create();
      leaf->setName("n" + std::to_string(j % 10));
      child->addChild(leaf);
    }
    root->addChild(child);
  }
  return root;
}

void drain() { cocos2d::PoolManager::getInstance()->getCurrentPool()->clear(); }

template <class Make>
void fill(benchmark::State& state, Make make) {
  if (!started()) {
    state.SkipWithError("the host did not start");
    return;
  }
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) make(count);
  state.SetItemsProcessed(state.iterations() * count);
}

void BM_LayoutFill(benchmark::State& state) {
  fill(state, [](int count) {
    auto* layout = cocos2d::ui::Layout::create();
    layout->retain();
    for (int i = 0; i < count; ++i) layout->addChild(cocos2d::ui::ImageView::create());
    layout->release();
    drain();
  });
}
BENCHMARK(BM_LayoutFill)->Arg(1000)->Arg(2000)->Arg(4000)->Arg(8000)->Unit(benchmark::kMillisecond);

void BM_ColouredLayoutFill(benchmark::State& state) {
  fill(state, [](int count) {
    auto* layout = cocos2d::ui::Layout::create();
    layout->retain();
    layout->setColor(cocos2d::Color3B(200, 100, 50));
    layout->setOpacity(128);
    for (int i = 0; i < count; ++i) layout->addChild(cocos2d::ui::ImageView::create());
    layout->release();
    drain();
  });
}
BENCHMARK(BM_ColouredLayoutFill)->Arg(1000)->Arg(8000)->Unit(benchmark::kMillisecond);

// A widget of `kind` (as BM_LayoutOpacity numbers them) for the i-th place.
cocos2d::ui::Widget* opacityWidget(int kind, int i) {
  using namespace cocos2d::ui;
  switch (kind == 5 ? i % 5 : kind) {
    case 0: return ImageView::create("res/crate.png");
    case 1: return Button::create("res/crate.png", "res/ship.png");
    case 2: return Text::create("Widget", "Arial", 16);
    case 3: return Slider::create("res/crate.png", "res/ship.png");
    default: {
      RichText* text = RichText::create();
      text->pushBackElement(RichElementText::create(1, cocos2d::Color3B::WHITE, 255, "Rich ", "Arial", 16));
      text->pushBackElement(RichElementText::create(2, cocos2d::Color3B::RED, 200, "text", "Arial", 16));
      text->formatText();
      return text;
    }
  }
}

void BM_LayoutOpacity(benchmark::State& state) {
  if (!started()) {
    state.SkipWithError("the host did not start");
    return;
  }
  constexpr int kWidgets = 2000;
  const int kind = static_cast<int>(state.range(0));
  auto* layout = cocos2d::ui::Layout::create();
  layout->retain();
  for (int i = 0; i < kWidgets; ++i) layout->addChild(opacityWidget(kind, i));
  GLubyte opacity = 200;
  for (auto _ : state) {
    opacity = opacity == 200 ? 100 : 200;
    layout->setOpacity(opacity);
  }
  static const char* const kKinds[] = {"image views", "buttons", "texts", "sliders", "rich texts", "mixed"};
  state.SetLabel(kKinds[kind]);
  state.SetItemsProcessed(state.iterations() * kWidgets);
  layout->release();
  drain();
}
BENCHMARK(BM_LayoutOpacity)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);

void BM_ListViewFill(benchmark::State& state) {
  fill(state, [](int count) {
    auto* list = cocos2d::ui::ListView::create();
    list->retain();
    for (int i = 0; i < count; ++i) list->pushBackCustomItem(cocos2d::ui::Widget::create());
    list->release();
    drain();
  });
}
BENCHMARK(BM_ListViewFill)->Arg(1000)->Arg(8000)->Unit(benchmark::kMillisecond);

void move(benchmark::State& state, Node* subtree) {
  Node* a = Node::create();
  Node* b = Node::create();
  a->retain();
  b->retain();
  a->addChild(subtree);
  subtree->release();
  Node* to = b;
  for (auto _ : state) {
    subtree->retain();
    subtree->removeFromParentAndCleanup(false);
    to->addChild(subtree);
    subtree->release();
    to = to == a ? b : a;
  }
  state.SetItemsProcessed(state.iterations());
  a->release();
  b->release();
  drain();
}

void BM_MoveSubtree(benchmark::State& state) {
  if (!started()) {
    state.SkipWithError("the host did not start");
    return;
  }
  move(state, bushyTree(100, 1000));
}
BENCHMARK(BM_MoveSubtree);

void BM_MoveChain60(benchmark::State& state) {
  if (!started()) {
    state.SkipWithError("the host did not start");
    return;
  }
  Node* root = Node::create();
  root->retain();
  Node* node = root;
  for (int i = 1; i < 60; ++i) {
    Node* child = Node::create();
    node->addChild(child);
    node = child;
  }
  move(state, root);
}
BENCHMARK(BM_MoveChain60);

void enumerate(benchmark::State& state, const char* name, bool wide) {
  if (!started()) {
    state.SkipWithError("the host did not start");
    return;
  }
  Node* root = bushyTree(100, 1000);
  const Node* from = wide ? root->getChildren().at(0) : root;
  int64_t found = 0;
  for (auto _ : state) {
    from->enumerateChildren(name, [&found](Node*) {
      ++found;
      return false;
    });
  }
  benchmark::DoNotOptimize(found);
  state.SetItemsProcessed(state.iterations());
  root->release();
  drain();
}

void BM_EnumerateRecursiveName(benchmark::State& state) { enumerate(state, "//leaf", false); }
void BM_EnumerateRecursivePath(benchmark::State& state) { enumerate(state, "//n7/leaf", false); }
void BM_EnumerateChildName(benchmark::State& state) { enumerate(state, "n7", false); }
void BM_EnumerateWide(benchmark::State& state) { enumerate(state, "n7", true); }
BENCHMARK(BM_EnumerateRecursiveName)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EnumerateRecursivePath)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EnumerateChildName);
BENCHMARK(BM_EnumerateWide);

}  // namespace
