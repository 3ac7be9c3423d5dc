#pragma once
// Layers: plain, colour, gradient, multiplex, and the deprecated RGBA node and layer. Stand-ins: each class grows the methods its bindings call.
#include "2d/CCNode.h"

NS_CC_BEGIN

class __NodeRGBA : public Node {
 public:
  __NodeRGBA() = default;
};

class Layer : public Node {
 public:
  Layer() = default;
};

class __LayerRGBA : public Layer {
 public:
  CREATE_FUNC(__LayerRGBA)
  __LayerRGBA() = default;
};

class LayerColor : public Layer {
 public:
  LayerColor() = default;
};

class LayerGradient : public LayerColor {
 public:
  LayerGradient() = default;
};

class LayerMultiplex : public Layer {
 public:
  LayerMultiplex() = default;
};

NS_CC_END
