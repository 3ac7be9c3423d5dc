#pragma once
// cocos2d::GLNode: a node whose drawing is its script object's "draw",
// run at the node's place in the renderer's pass with the node's transform
// as the model-view matrix, so scripts can draw with `gl` calls.
#include <jsapi.h>

#include "2d/CCNode.h"
#include "renderer/CCCustomCommand.h"

NS_CC_BEGIN

class GLNode : public Node {
 public:
  GLNode() = default;
  ~GLNode() override = default;

  void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
  // Run by the renderer: calls the script "draw" (if the script object has
  // one of its own) between a push and a pop of the model-view stack.
  void callScriptDraw(const Mat4& transform, uint32_t flags);

  // Script draws run so far (for tests and benchmarks).
  unsigned getScriptDraws() const { return _scriptDraws; }

 private:
  bool _inScriptDraw = false;
  unsigned _scriptDraws = 0;
};

NS_CC_END

// Registers cc.GLNode on `cc` (after cc.Node).
void jsb_define_class_cc_GLNode(JSContext* cx, JS::HandleObject cc);
