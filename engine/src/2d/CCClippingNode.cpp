// ClippingNode (declared in 2d/CCClippingNode.h).
#include "2d/CCClippingNode.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <memory>
#include <vector>

#include "CCCreateSupport.h"
#include "ccSideWalks.h"
#include "platform/CCCommon.h"
#include "renderer/CCRenderer.h"

NS_CC_BEGIN

namespace {

// One stencil bit per nesting level; deeper clipping nodes draw unclipped
// (with a log line) rather than reuse a parent's bit.
constexpr int kMaxLayers = 8;
int activeLayers = 0;

struct StencilState {
  GLboolean enabled;
  GLint func, ref, valueMask, writeMask, fail, depthFail, pass;
};
std::vector<StencilState> savedStates;

bool hasGL() { return glfwGetCurrentContext() != nullptr; }

// Stencil walks under way, one inside the other.
int stencilWalks = 0;

StencilState currentStencilState() {
  StencilState s{};
  s.enabled = glIsEnabled(GL_STENCIL_TEST);
  glGetIntegerv(GL_STENCIL_FUNC, &s.func);
  glGetIntegerv(GL_STENCIL_REF, &s.ref);
  glGetIntegerv(GL_STENCIL_VALUE_MASK, &s.valueMask);
  glGetIntegerv(GL_STENCIL_WRITEMASK, &s.writeMask);
  glGetIntegerv(GL_STENCIL_FAIL, &s.fail);
  glGetIntegerv(GL_STENCIL_PASS_DEPTH_FAIL, &s.depthFail);
  glGetIntegerv(GL_STENCIL_PASS_DEPTH_PASS, &s.pass);
  return s;
}

void restoreStencilState(const StencilState& s) {
  if (s.enabled) {
    glEnable(GL_STENCIL_TEST);
  } else {
    glDisable(GL_STENCIL_TEST);
  }
  glStencilFunc(static_cast<GLenum>(s.func), s.ref, static_cast<GLuint>(s.valueMask));
  glStencilMask(static_cast<GLuint>(s.writeMask));
  glStencilOp(static_cast<GLenum>(s.fail), static_cast<GLenum>(s.depthFail), static_cast<GLenum>(s.pass));
}

}  // namespace

ClippingNode* ClippingNode::create() { return create(nullptr); }

ClippingNode* ClippingNode::create(Node* stencil) {
  auto* node = new (std::nothrow) ClippingNode();
  if (!node) return nullptr;
  return finishCreate(node, node->init(stencil));
}

ClippingNode::~ClippingNode() {
  if (_stencil && _running && stencilWithinNesting()) {
    sidewalk::Nesting level(stencilWalks);
    _stencil->onExit();
  }
  sidewalk::releaseInTurn(_stencil);
  _stencil = nullptr;
}

bool ClippingNode::stencilWithinNesting() {
  if (stencilWalks < kMaxStencilNesting) return true;
  if (!_stencilTooDeepLogged) {
    _stencilTooDeepLogged = true;
    log("ClippingNode: stencils nest more than %d deep; the deeper stencil is left out", kMaxStencilNesting);
  }
  return false;
}

bool ClippingNode::init() { return init(nullptr); }

bool ClippingNode::init(Node* stencil) {
  if (!Node::init()) return false;
  setStencil(stencil);
  _alphaThreshold = 1.0f;
  _inverted = false;
  return true;
}

void ClippingNode::setStencil(Node* stencil) {
  if (stencil == _stencil) return;
  for (Node* n = this; stencil && n; n = n->getParent()) {
    if (n == stencil) {
      log("ClippingNode::setStencil: a clipping node cannot be clipped by itself or an ancestor");
      return;
    }
  }
  CC_SAFE_RETAIN(stencil);
  Node* old = _stencil;
  _stencil = stencil;
  if (old) {
    if (_running && stencilWithinNesting()) {
      sidewalk::Nesting level(stencilWalks);
      old->onExit();
    }
    sidewalk::releaseInTurn(old);
  }
  if (_stencil && _running && !_stencil->isRunning() && stencilWithinNesting()) {
    sidewalk::Nesting level(stencilWalks);
    _stencil->onEnter();
  }
}

void ClippingNode::onEnter() {
  Node::onEnter();
  if (_stencil && !_stencil->isRunning() && !_passingToStencil && stencilWithinNesting()) {
    sidewalk::Nesting level(stencilWalks);
    _passingToStencil = true;
    _stencil->onEnter();
    _passingToStencil = false;
  }
}

void ClippingNode::onExit() {
  if (_stencil && _stencil->isRunning() && !_passingToStencil && stencilWithinNesting()) {
    sidewalk::Nesting level(stencilWalks);
    _passingToStencil = true;
    _stencil->onExit();
    _passingToStencil = false;
  }
  Node::onExit();
}

int ClippingNode::getActiveLayers() { return activeLayers; }

void ClippingNode::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
  if (!_visible || _visiting) return;
  _visiting = true;
  visitClipped(renderer, parentTransform, parentFlags);
  _visiting = false;
}

void ClippingNode::visitClipped(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
  if (!renderer || !_stencil || !_stencil->isVisible() || !stencilWithinNesting()) {
    if (_inverted || !renderer) Node::visit(renderer, parentTransform, parentFlags);
    return;
  }
  uint32_t flags = parentFlags;
  if (_transformUpdated || _transformDirty) flags |= FLAGS_TRANSFORM_DIRTY;
  const Mat4 transform = parentTransform * getNodeToParentTransform();

  // The three steps of this visit share the level the first one opens.
  auto layer = std::make_shared<int>(-1);
  renderer->addFunction([this, layer]() { *layer = beginStencil(); }, this);
  {
    sidewalk::Nesting level(stencilWalks);
    _stencil->visit(renderer, transform, flags);
  }
  renderer->addFunction([this, layer]() { beginChildren(*layer); }, this);
  // The children (and this node's own draw) in the clipped region.
  Node::visit(renderer, parentTransform, parentFlags);
  renderer->addFunction([layer]() { endClipping(*layer); }, this);
}

int ClippingNode::beginStencil() {
  if (activeLayers >= kMaxLayers) {
    log("ClippingNode: more than %d nested clipping nodes; this one does not clip", kMaxLayers);
    return -1;
  }
  const int layer = activeLayers++;
  if (!hasGL()) return layer;
  savedStates.push_back(currentStencilState());
  const GLuint bit = 1u << layer;
  const GLuint below = bit - 1;  // the bits of the enclosing clipping nodes
  glEnable(GL_STENCIL_TEST);
  // Clear this level's bit, then set it where the stencil draws within the
  // enclosing nodes' region; nothing reaches the colour buffer meanwhile.
  glStencilMask(bit);
  glClearStencil(0);
  glClear(GL_STENCIL_BUFFER_BIT);
  glStencilFunc(GL_EQUAL, static_cast<GLint>(bit | below), below);
  glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  glDepthMask(GL_FALSE);
  if (_alphaThreshold < 1.0f) {
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, _alphaThreshold);
  }
  return layer;
}

void ClippingNode::beginChildren(int layer) {
  if (layer < 0 || !hasGL()) return;
  const GLuint bit = 1u << layer;
  const GLuint below = bit - 1;
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  glDisable(GL_ALPHA_TEST);
  glStencilMask(0);
  glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
  // Inside: this bit and every enclosing one set; inverted: this bit clear.
  glStencilFunc(GL_EQUAL, static_cast<GLint>(_inverted ? below : (bit | below)), bit | below);
}

void ClippingNode::endClipping(int layer) {
  if (layer < 0) return;
  --activeLayers;
  if (!hasGL() || savedStates.empty()) return;
  restoreStencilState(savedStates.back());
  savedStates.pop_back();
}

NS_CC_END
