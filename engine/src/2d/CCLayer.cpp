// Layer, LayerColor, LayerGradient and LayerMultiplex (declared in 2d/CCLayer.h).
#include <cmath>

#include "2d/CCLayer.h"
#include "base/CCDirector.h"
#include "base/ccAutoreleaseIf.h"
#include "ccSideWalks.h"
#include "platform/CCCommon.h"
#include "renderer/CCRenderer.h"

// Full-window layer nodes: a plain one, one filled with a colour, one with a linear gradient, and
// a switcher that shows one of several layers. The coloured layers keep four corner positions and
// four corner colours; setContentSize updates the former, the virtual updateColor the latter, and
// LayerColor::draw joins them into one quad. LayerGradient overrides only the corner colours and
// reuses the rest, so its own fields must be set before LayerColor's init code runs.
// LayerMultiplex holds its layers in indexed slots and has at most the enabled one of them added
// as a child by its own code.
NS_CC_BEGIN

namespace {

Size windowSize() { return Director::getInstance()->getWinSize(); }
}  // namespace

// --- Layer -------------------------------------------------------------------------

Layer::Layer() {
  // The position then refers to the lower-left corner, while the centre anchor point still serves
  // as the pivot for scaling and rotation.
  ignoreAnchorPointForPosition(true);
  setAnchorPoint(Vec2(0.5f, 0.5f));
}

bool Layer::init() {
  setContentSize(windowSize());
  return true;
}

// --- LayerColor ----------------------------------------------------------------------

LayerColor::LayerColor() {
  // Straight alpha blending: GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA.
  _blendFunc.src = 0x0302;
  _blendFunc.dst = 0x0303;
}

LayerColor* LayerColor::create() {
  auto* layer = new (std::nothrow) LayerColor();
  return autoreleaseIf(layer, layer && layer->init());
}

LayerColor* LayerColor::create(const Color4B& color) {
  auto* layer = new (std::nothrow) LayerColor();
  return autoreleaseIf(layer, layer && layer->initWithColor(color));
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
  auto* layer = new (std::nothrow) LayerColor();
  return autoreleaseIf(layer, layer && layer->initWithColor(color, width, height));
}

// The default is fully transparent black at window size, so nothing is visible until colour and
// opacity are set.
bool LayerColor::init() {
  Size size = windowSize();
  return initWithColor(Color4B(0, 0, 0, 0), size.width, size.height);
}

// The order matters: Layer::init() calls the virtual setContentSize, which already writes
// window-sized corners, then the corners are zeroed, and the last call sets the requested size.
bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
  if (!Layer::init()) return false;
  // Real and displayed values are both written directly, so they start out equal; a parent's
  // colour or opacity comes in later through the updateDisplayed methods.
  _displayedColor.r = _realColor.r = color.r;
  _displayedColor.g = _realColor.g = color.g;
  _displayedColor.b = _realColor.b = color.b;
  _displayedOpacity = _realOpacity = color.a;
  // setContentSize writes only the far edges, so corner 0, the y of corner 1 and the x of corner 2
  // get their zeros here.
  for (Vec2& vertex : _squareVertices) vertex = Vec2::ZERO;
  // Virtual: for a LayerGradient this runs its override, which reads the end colour, opacities and
  // vector.
  updateColor();
  setContentSize(Size(width, height));
  return true;
}

bool LayerColor::initWithColor(const Color4B& color) {
  Size size = windowSize();
  return initWithColor(color, size.width, size.height);
}

// Corners are ordered bottom left, bottom right, top left, top right. For a size of 200 x 100 they
// become (0, 0), (200, 0), (0, 100), (200, 100).
void LayerColor::setContentSize(const Size& size) {
  _squareVertices[1].x = size.width;
  _squareVertices[2].y = size.height;
  _squareVertices[3].x = size.width;
  _squareVertices[3].y = size.height;
  Layer::setContentSize(size);
}

void LayerColor::changeWidthAndHeight(float width, float height) { setContentSize(Size(width, height)); }
void LayerColor::changeWidth(float width) { setContentSize(Size(width, _contentSize.height)); }
void LayerColor::changeHeight(float height) { setContentSize(Size(_contentSize.width, height)); }

// The corner colours are a cached copy of the displayed colour, so each change of colour or
// opacity, whether its own or from the parent, has to end in updateColor().
void LayerColor::setColor(const Color3B& color) {
  Layer::setColor(color);
  updateColor();
}

void LayerColor::setOpacity(GLubyte opacity) {
  Layer::setOpacity(opacity);
  updateColor();
}

void LayerColor::updateDisplayedColor(const Color3B& parentColor) {
  Layer::updateDisplayedColor(parentColor);
  updateColor();
}

void LayerColor::updateDisplayedOpacity(GLubyte parentOpacity) {
  Layer::updateDisplayedOpacity(parentOpacity);
  updateColor();
}

void LayerColor::updateColor() {
  Color4F color(_displayedColor.r / 255.0f, _displayedColor.g / 255.0f, _displayedColor.b / 255.0f,
                _displayedOpacity / 255.0f);
  for (Color4F& corner : _squareColors) corner = color;
}

void LayerColor::draw(Renderer* renderer, const Mat4& transform, uint32_t /*flags*/) {
  if (!renderer) return;
  // Turns a 0..1 channel into a byte with rounding, so 0.5 gives 128. The negated test also sends
  // NaN to 0, and values of 1 or more stop at 255.
  auto byte = [](float c) {
    if (!(c > 0)) return static_cast<GLubyte>(0);
    return static_cast<GLubyte>(c >= 1 ? 255 : std::lround(c * 255));
  };
  auto corner = [&](V3F_C4B_T2F& v, int i, float u, float t) {
    v.vertices = Vec3(_squareVertices[i].x, _squareVertices[i].y, 0);
    const Color4F& c = _squareColors[i];
    v.colors = Color4B(byte(c.r), byte(c.g), byte(c.b), byte(c.a));
    v.texCoords = Tex2F(u, t);
  };
  V3F_C4B_T2F_Quad quad;
  corner(quad.bl, 0, 0, 1);
  corner(quad.br, 1, 1, 1);
  corner(quad.tl, 2, 0, 0);
  corner(quad.tr, 3, 1, 0);
  // A white texture leaves the corner colours unchanged, so the plain fill can go through the same
  // textured quad call.
  renderer->addQuads(Renderer::getWhiteTexture(), _blendFunc, &quad, 1, transform);
}

// --- LayerGradient -------------------------------------------------------------------

LayerGradient* LayerGradient::create() {
  auto* layer = new (std::nothrow) LayerGradient();
  return autoreleaseIf(layer, layer && layer->init());
}

LayerGradient* LayerGradient::create(const Color4B& start, const Color4B& end) {
  auto* layer = new (std::nothrow) LayerGradient();
  return autoreleaseIf(layer, layer && layer->initWithColor(start, end));
}

LayerGradient* LayerGradient::create(const Color4B& start, const Color4B& end, const Vec2& v) {
  auto* layer = new (std::nothrow) LayerGradient();
  return autoreleaseIf(layer, layer && layer->initWithColor(start, end, v));
}

bool LayerGradient::init() { return initWithColor(Color4B(0, 0, 0, 255), Color4B(0, 0, 0, 255)); }

bool LayerGradient::initWithColor(const Color4B& start, const Color4B& end) {
  return initWithColor(start, end, Vec2(0.0f, -1.0f));
}

// All gradient fields are set before the base call, because LayerColor::initWithColor reaches
// updateColor() below, which reads them.
bool LayerGradient::initWithColor(const Color4B& start, const Color4B& end, const Vec2& v) {
  _endColor = Color3B(end.r, end.g, end.b);
  _endOpacity = end.a;
  _startOpacity = start.a;
  _alongVector = v;
  _compressedInterpolation = true;
  // The node's own opacity starts at 255 because _startOpacity is multiplied in separately.
  // Passing start.a here would apply it twice: 128 would come out as about 64.
  return LayerColor::initWithColor(Color4B(start.r, start.g, start.b, 255));
}

// The start colour is the node's own colour.
const Color3B& LayerGradient::getStartColor() const { return _realColor; }
void LayerGradient::setStartColor(const Color3B& color) { setColor(color); }

void LayerGradient::setEndColor(const Color3B& color) {
  _endColor = color;
  updateColor();
}

void LayerGradient::setStartOpacity(GLubyte opacity) {
  _startOpacity = opacity;
  updateColor();
}

void LayerGradient::setEndOpacity(GLubyte opacity) {
  _endOpacity = opacity;
  updateColor();
}

void LayerGradient::setVector(const Vec2& v) {
  _alongVector = v;
  updateColor();
}

void LayerGradient::setCompressedInterpolation(bool compressed) {
  _compressedInterpolation = compressed;
  updateColor();
}

// Gives each corner a mix of start and end colour, according to how far it lies along
// _alongVector; blending between the corners is left to the drawing of the quad.
void LayerGradient::updateColor() {
  LayerColor::updateColor();
  float length = std::sqrt(_alongVector.x * _alongVector.x + _alongVector.y * _alongVector.y);
  // A vector without a direction cannot be normalised, so the corners keep the single colour the
  // base call has just given them.
  if (length == 0 || std::isnan(length)) return;
  // The corners are (-1, -1), (1, -1), (-1, 1), (1, 1) of a square whose
  // diagonal is 2 * sqrt(2); a corner's share of the start colour grows
  // against the direction.
  const float diagonal = std::sqrt(2.0f);
  float ux = _alongVector.x / length, uy = _alongVector.y / length;
  if (_compressedInterpolation) {
    // Stretches the vector so that the outermost corners get exactly the pure start and end
    // colours. For (0, -1) the factor is 1.414 and the top corners get share 1, the bottom ones 0;
    // without it they would get about 0.85 and 0.15.
    float stretch = diagonal / (std::fabs(ux) + std::fabs(uy));
    ux *= stretch;
    uy *= stretch;
  }
  // The node's displayed opacity scales both ends, so fading the layer keeps the ratio between
  // start and end opacity.
  float opacity = _displayedOpacity / 255.0f;
  Color4F start(_displayedColor.r / 255.0f, _displayedColor.g / 255.0f, _displayedColor.b / 255.0f,
                _startOpacity * opacity / 255.0f);
  Color4F end(_endColor.r / 255.0f, _endColor.g / 255.0f, _endColor.b / 255.0f, _endOpacity * opacity / 255.0f);
  const float corners[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
  for (int i = 0; i < 4; ++i) {
    // Stays within 0 and 1. For (1, 1) the lower-left corner gets 1, the upper-right 0 and the
    // other two 0.5.
    float share = (diagonal - corners[i][0] * ux - corners[i][1] * uy) / (2.0f * diagonal);
    _squareColors[i].r = end.r + (start.r - end.r) * share;
    _squareColors[i].g = end.g + (start.g - end.g) * share;
    _squareColors[i].b = end.b + (start.b - end.b) * share;
    _squareColors[i].a = end.a + (start.a - end.a) * share;
  }
}

// --- LayerMultiplex --------------------------------------------------------------------

LayerMultiplex::~LayerMultiplex() {
  // Undoes addLayer for each slot still filled, in reverse order: the part is let go before the
  // hold. Slots can be null, from addLayer(nullptr) or after a release in switchToLayer.
  for (Layer* layer : _layers) {
    if (!layer) continue;
    sidewalk::letGoPart(this, layer);
    letGoHold(this, layer);
  }
}

bool LayerMultiplex::init() { return Layer::init(); }

// Only the first layer becomes a child; the others wait in their slots for switchToLayer. An empty
// list is accepted and shows nothing.
bool LayerMultiplex::initWithArray(const Vector<Layer*>& layers) {
  if (!Layer::init()) return false;
  for (Layer* layer : layers) addLayer(layer);
  _enabledLayer = 0;
  if (!_layers.empty() && _layers[0]) addChild(_layers[0]);
  return true;
}

// The multiplex itself, or a layer that holds it (through child lists,
// stencils or parts), is refused: the multiplex would keep itself.
void LayerMultiplex::addLayer(Layer* layer) {
  if (layer && sidewalk::holds(layer, this)) {
    // A refused layer takes no slot, so layers added after it get an index one lower than their
    // place in the caller's list.
    cocos2d::log("LayerMultiplex::addLayer: a layer multiplex cannot hold itself or a layer that holds it");
    return;
  }
  if (layer) {
    takeHold(this, layer);
    sidewalk::holdPart(this, layer);
  }
  // A null pointer still takes a slot, which keeps the indexes of later layers in line with the
  // caller's numbering. Adding a layer does not show it.
  _layers.push_back(layer);
}

bool LayerMultiplex::switchToLayer(int n, bool releaseCurrent) {
  // Checked before the current layer is touched, so a bad index or an empty slot leaves the
  // display as it is.
  if (n < 0 || static_cast<size_t>(n) >= _layers.size() || !_layers[n]) {
    cocos2d::log("LayerMultiplex: no layer at index %d", n);
    return false;
  }
  // The cast turns a negative index into a huge number, so this one test covers both an index
  // below zero and one past the end.
  if (static_cast<size_t>(_enabledLayer) < _layers.size()) {
    if (Layer* current = _layers[_enabledLayer]) {
      // The cleanup flag also stops the actions and scheduled callbacks of the outgoing layer, not
      // just its drawing.
      removeChild(current, true);
      if (releaseCurrent) {
        // The slot is emptied, not erased, so other layers keep their index; a later switch to
        // this one fails the check at the top.
        _layers[_enabledLayer] = nullptr;
        sidewalk::letGoPart(this, current);
        letGoHold(this, current);
      }
    }
  }
  _enabledLayer = n;
  addChild(_layers[n]);
  return true;
}

void LayerMultiplex::switchTo(int n) { switchToLayer(n, false); }
void LayerMultiplex::switchToAndReleaseMe(int n) { switchToLayer(n, true); }

NS_CC_END
