// Trees as deep as a node tree may be: the stack each native walk takes per
// level (entering, drawing, cascading, exiting, cleaning up, destruction),
// for plain nodes, sprites and widgets, stays a small part of the stack.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "2d/CCNode.h"
#include "2d/CCSprite.h"
#include "renderer/CCRenderer.h"
#include "ui/CocosGUI.h"

using namespace cocos2d;

namespace {

// The lowest stack address the probes saw.
uintptr_t g_lowest = UINTPTR_MAX;

__attribute__((noinline)) void noteStack() {
  const auto here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
  g_lowest = std::min(g_lowest, here);
}

// The deepest node of a chain: notes the stack in every walk that reaches it.
template <class Base>
class Probe : public Base {
 public:
  ~Probe() override { noteStack(); }
  void onEnter() override {
    noteStack();
    Base::onEnter();
  }
  void onExit() override {
    noteStack();
    Base::onExit();
  }
  void cleanup() override {
    noteStack();
    Base::cleanup();
  }
  void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override {
    noteStack();
    Base::draw(renderer, transform, flags);
  }
  void updateDisplayedColor(const Color3B& parentColor) override {
    noteStack();
    Base::updateDisplayedColor(parentColor);
  }
};

// The stack per level the deepest walk took, in bytes.
template <class T>
size_t stackPerLevel(const std::string& walk, const std::function<T*()>& make) {
  // Room for a widget's own parts below the deepest one.
  const int levels = Node::kMaxTreeDepth - 4;
  T* root = make();
  root->setCascadeColorEnabled(true);
  Node* node = root;
  for (int i = 1; i < levels; ++i) {
    T* child = make();
    child->setCascadeColorEnabled(true);
    node->addChild(child);
    child->release();
    node = child;
  }
  auto* deepest = new Probe<T>();
  node->addChild(deepest);
  deepest->release();
  EXPECT_EQ(deepest->getParent(), node);
  Renderer renderer;
  g_lowest = UINTPTR_MAX;
  const auto top = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
  if (walk == "enter") root->onEnter();
  if (walk == "draw") root->visit(&renderer, Mat4::IDENTITY, 0);
  if (walk == "cascade") root->setColor(Color3B(10, 20, 30));
  if (walk == "exit") {
    root->onEnter();
    g_lowest = UINTPTR_MAX;
    root->onExit();
  }
  if (walk == "cleanup") root->cleanup();
  if (walk != "destroy") {
    EXPECT_NE(g_lowest, UINTPTR_MAX) << walk;
    if (root->isRunning()) root->onExit();
  }
  root->release();
  if (walk == "destroy") {
    EXPECT_NE(g_lowest, UINTPTR_MAX);
  }
  return g_lowest == UINTPTR_MAX ? 0 : (top - g_lowest) / levels;
}

// What a level may take: a whole tree at the limit keeps four fifths of the
// main thread's 8 MB free. The sanitizers' frames are larger.
#if defined(__SANITIZE_ADDRESS__)
constexpr size_t kMostPerLevel = 3072;
#else
constexpr size_t kMostPerLevel = 768;
#endif

}  // namespace

TEST(NodeDepth, EveryWalkTakesLittleStackPerLevel) {
  const char* walks[] = {"enter", "draw", "cascade", "exit", "cleanup", "destroy"};
  for (const char* walk : walks) {
    const size_t nodes = stackPerLevel<Node>(walk, [] { return new Node(); });
    const size_t sprites = stackPerLevel<Sprite>(walk, [] { return new Sprite(); });
    const size_t layouts = stackPerLevel<ui::Layout>(walk, [] {
      auto* layout = new ui::Layout();
      layout->init();
      return layout;
    });
    const size_t buttons = stackPerLevel<ui::Button>(walk, [] {
      auto* button = new ui::Button();
      button->init();
      return button;
    });
    std::printf("%-8s bytes per level: node %zu, sprite %zu, layout %zu, button %zu\n", walk, nodes, sprites,
                layouts, buttons);
    for (size_t perLevel : {nodes, sprites, layouts, buttons}) EXPECT_LE(perLevel, kMostPerLevel) << walk;
  }
}
