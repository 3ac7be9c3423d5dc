#pragma once
// Layers: plain, colour, gradient, multiplex, and the deprecated RGBA node and
// layer (CCLayer.cpp).
#include <vector>

#include "2d/CCNode.h"
#include "base/CCVector.h"

NS_CC_BEGIN

class __NodeRGBA : public Node {
 public:
  __NodeRGBA() = default;
};

// A node that fills the window: its content size is the window's size.
class Layer : public Node {
 public:
  CREATE_FUNC(Layer)
  Layer();
  bool init() override;
};

class __LayerRGBA : public Layer {
 public:
  CREATE_FUNC(__LayerRGBA)
  __LayerRGBA() = default;
};

// A layer painted in one colour: the node's colour and opacity are the
// paint, its content size the painted rectangle.
class LayerColor : public Layer {
 public:
  static LayerColor* create();
  static LayerColor* create(const Color4B& color);
  static LayerColor* create(const Color4B& color, float width, float height);
  LayerColor();

  bool init() override;
  // The colour and the size (the window's size when none is given).
  virtual bool initWithColor(const Color4B& color, float width, float height);
  virtual bool initWithColor(const Color4B& color);

  void changeWidth(float width);
  void changeHeight(float height);
  void changeWidthAndHeight(float width, float height);

  const BlendFunc& getBlendFunc() const { return _blendFunc; }
  void setBlendFunc(const BlendFunc& blendFunc) { _blendFunc = blendFunc; }

  void setContentSize(const Size& size) override;
  void setColor(const Color3B& color) override;
  void setOpacity(GLubyte opacity) override;
  void updateDisplayedColor(const Color3B& parentColor) override;
  void updateDisplayedOpacity(GLubyte parentOpacity) override;
  // One quad over the content size with the corners' colours.
  void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

  // The four corners as drawn (bottom left, bottom right, top left, top
  // right): positions in node space and colours.
  const Vec2* getSquareVertices() const { return _squareVertices; }
  const Color4F* getSquareColors() const { return _squareColors; }

 protected:
  virtual void updateColor();

  BlendFunc _blendFunc;
  Vec2 _squareVertices[4];
  Color4F _squareColors[4];
};

// A colour layer shaded from a start colour to an end colour along a
// direction vector.
class LayerGradient : public LayerColor {
 public:
  static LayerGradient* create();
  static LayerGradient* create(const Color4B& start, const Color4B& end);
  static LayerGradient* create(const Color4B& start, const Color4B& end, const Vec2& v);
  LayerGradient() = default;

  bool init() override;
  // Direction (0, -1) when none is given.
  virtual bool initWithColor(const Color4B& start, const Color4B& end);
  virtual bool initWithColor(const Color4B& start, const Color4B& end, const Vec2& v);
  using LayerColor::initWithColor;

  void setStartColor(const Color3B& color);
  const Color3B& getStartColor() const;
  void setEndColor(const Color3B& color);
  const Color3B& getEndColor() const { return _endColor; }
  void setStartOpacity(GLubyte opacity);
  GLubyte getStartOpacity() const { return _startOpacity; }
  void setEndOpacity(GLubyte opacity);
  GLubyte getEndOpacity() const { return _endOpacity; }
  void setVector(const Vec2& v);
  const Vec2& getVector() const { return _alongVector; }
  // Compressed: the direction is stretched so that the corners reach the
  // full start and end colours whatever its length.
  void setCompressedInterpolation(bool compressed);
  bool isCompressedInterpolation() const { return _compressedInterpolation; }

 protected:
  void updateColor() override;

  Color3B _startColor = Color3B::BLACK;
  Color3B _endColor = Color3B::BLACK;
  GLubyte _startOpacity = 255;
  GLubyte _endOpacity = 255;
  Vec2 _alongVector = Vec2(0.0f, -1.0f);
  bool _compressedInterpolation = true;
};

// Holds several layers and shows one of them at a time (as its child).
class LayerMultiplex : public Layer {
 public:
  LayerMultiplex() = default;
  ~LayerMultiplex() override;

  bool init() override;
  // Shows the first layer.
  bool initWithArray(const Vector<Layer*>& layers);
  // Null is kept as an empty place.
  void addLayer(Layer* layer);
  // Shows layer `n` instead of the current one (an index out of range, or an
  // empty place, changes nothing).
  void switchTo(int n);
  // The same, and the multiplex lets go of the layer it was showing: its
  // place becomes empty.
  void switchToAndReleaseMe(int n);

  int getEnabledLayer() const { return _enabledLayer; }
  size_t getLayerCount() const { return _layers.size(); }
  Layer* getLayerAt(size_t i) const { return i < _layers.size() ? _layers[i] : nullptr; }

 protected:
  bool switchToLayer(int n, bool releaseCurrent);

  int _enabledLayer = 0;
  std::vector<Layer*> _layers;  // each held by the multiplex (takeHold); null for an empty place
};

NS_CC_END
