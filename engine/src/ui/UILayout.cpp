// Layouts (declared in ui/UILayout.h): arrangement of the children,
// background renderers, clipping and focus moves.
#include "ui/UILayout.h"
#include "base/ccRefHold.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "2d/CCLayer.h"
#include "2d/CCSprite.h"
#include "ui/UIScale9Sprite.h"
#include "2d/CCSpriteFrame.h"
#include "base/CCDirector.h"
#include "platform/CCGLView.h"
#include "renderer/CCRenderer.h"
#include "renderer/CCScissorStack.h"
#include "renderer/CCStencilStack.h"
#include "renderer/CCTexture2D.h"
#include "ui/UILayoutParameter.h"

// Keeps a layout's children arranged, draws an optional colour and image behind them, clips them
// to the layout's rectangle and moves focus among them. Changes to children, size or type just set
// _doLayoutDirty; the next visit runs doLayout before it draws, so several changes in one frame
// cost one arrangement. The background setters store their value first and then push the stored
// state into whichever renderer exists, so a colour or opacity may be set before the renderer is
// created. The visit wraps the drawing in a scissor push and pop, with a stencil inside when the
// box alone is not exact. Focus moves are tried within this layout first, then in the nearest
// enclosing one.
NS_CC_BEGIN
namespace ui {

namespace {
// Z orders of the background renderers (below every child).
constexpr int kColorRendererZ = -2;
// Above the colour, so that the colour shows through the transparent parts of an image.
constexpr int kImageRendererZ = -1;

// Gives null for a plain node; callers skip those, so sprites or labels that are not widgets take
// no part in arrangement or focus.
Widget* asWidget(Node* node) { return dynamic_cast<Widget*>(node); }
}  // namespace

// The background renderers are protected children, which a script may
// remove; the layout holds them too, for as long as it keeps them.
Layout::Layout() { setAnchorPoint(Vec2::ZERO); }

Layout::~Layout() = default;

// --- children ---------------------------------------------------------------------------

void Layout::addChild(Node* child, int localZOrder, int tag) {
  Widget::addChild(child, localZOrder, tag);
  // Marks only: the child has its arranged position after the next visit, or at once if
  // forceDoLayout is called.
  _doLayoutDirty = true;
}

void Layout::addChild(Node* child, int localZOrder, const std::string& name) {
  Widget::addChild(child, localZOrder, name);
  _doLayoutDirty = true;
}

void Layout::removeChild(Node* child, bool cleanup) {
  Widget::removeChild(child, cleanup);
  _doLayoutDirty = true;
}

void Layout::removeAllChildrenWithCleanup(bool cleanup) {
  Widget::removeAllChildrenWithCleanup(cleanup);
  _doLayoutDirty = true;
}

// The colour renderers need just the new size, while the image must also be centred again, so it
// goes through its full update. The children wait for the next visit.
void Layout::onSizeChanged() {
  Widget::onSizeChanged();
  if (_colorRenderer) _colorRenderer->setContentSize(_contentSize);
  if (_gradientRenderer) _gradientRenderer->setContentSize(_contentSize);
  updateImageRenderer();
  _doLayoutDirty = true;
}

// --- arrangement ------------------------------------------------------------------------

void Layout::setLayoutType(Type type) {
  // A change to ABSOLUTE does not undo the last arrangement: the children stay where it put them.
  _layoutType = type;
  _doLayoutDirty = true;
}

void Layout::forceDoLayout() {
  // Without the flag doLayout would return at once on a layout that it takes to be up to date.
  _doLayoutDirty = true;
  doLayout();
}

void Layout::doLayout() {
  if (!_doLayoutDirty) return;
  // Cleared before the children are placed, not after: a script that adds a child or resizes the
  // layout during the pass sets the flag again, and the next visit then arranges once more.
  // Clearing it at the end would lose that change.
  _doLayoutDirty = false;
  RefHold self(this);  // a child's size change may run scripts
  Size size = getLayoutContentSize();
  switch (_layoutType) {
    case Type::VERTICAL: doLinear(size, true); break;
    case Type::HORIZONTAL: doLinear(size, false); break;
    case Type::RELATIVE: doRelative(size); break;
    // The children keep the positions they were given.
    case Type::ABSOLUTE: break;
  }
}

// One child after the other from the top (vertical) or the left
// (horizontal), each kept off its neighbours by its margins and placed
// across the layout by its gravity.
void Layout::doLinear(const Size& size, bool vertical) {
  using Gravity = LinearLayoutParameter::LinearGravity;
  // The edge at which the next child begins. World y grows upwards, so a vertical layout starts at
  // its full height and counts down, while a horizontal one starts at 0 and counts up.
  float cursor = vertical ? size.height : 0;
  // A Vector retains its nodes, so a child removed by a callback during the loop stays alive until
  // the loop ends.
  Vector<Node*> elements = getLayoutElements();
  for (Node* node : elements) {
    Widget* child = asWidget(node);
    if (!child) continue;
    // A missing parameter, or one of another layout kind, gives null here; the child is then
    // placed with the default margin and with gravity NONE.
    auto* param = dynamic_cast<LinearLayoutParameter*>(child->getLayoutParameter());
    Margin m = param ? param->getMargin() : Margin();
    Gravity gravity = param ? param->getGravity() : Gravity::NONE;
    Size cs = child->getContentSize();
    Vec2 ap = child->getAnchorPoint();
    float x, y;
    if (vertical) {
      // The position is that of the anchor point, hence the share of the height above it. From a
      // cursor of 100, a child 20 high with anchor 0.5, top margin 5 and bottom margin 3 gets y =
      // 100 - 10 - 5 = 85, and the cursor moves to 85 - 10 - 3 = 72.
      y = cursor - (1.0f - ap.y) * cs.height - m.top;
      switch (gravity) {
        case Gravity::RIGHT: x = size.width - (1.0f - ap.x) * cs.width - m.right; break;
        // A centred child is shifted by the difference of its margins: in a width of 200, a child
        // 40 wide with anchor 0 and left margin 10 gets x = 100 - 20 + 10 = 90.
        case Gravity::CENTER_HORIZONTAL: x = size.width / 2 - (0.5f - ap.x) * cs.width + m.left - m.right; break;
        // Also taken by NONE and by the gravities that belong to a horizontal layout.
        default: x = ap.x * cs.width + m.left; break;
      }
      // The bottom margin is taken off here and the next child's top margin on its own turn, so
      // margins between neighbours add up rather than overlap.
      cursor = y - ap.y * cs.height - m.bottom;
    } else {
      // From a cursor of 0, a child 40 wide with anchor 0.5, left margin 4 and right margin 6 gets
      // x = 24, and the cursor moves to 24 + 20 + 6 = 50.
      x = cursor + ap.x * cs.width + m.left;
      switch (gravity) {
        case Gravity::BOTTOM: y = ap.y * cs.height + m.bottom; break;
        // The signs are the reverse of the horizontal case because y grows upwards: a bottom
        // margin pushes the child up.
        case Gravity::CENTER_VERTICAL: y = size.height / 2 - (0.5f - ap.y) * cs.height + m.bottom - m.top; break;
        default: y = size.height - (1.0f - ap.y) * cs.height - m.top; break;
      }
      cursor = x + (1.0f - ap.x) * cs.width + m.right;
    }
    // Nothing wraps or shrinks: children that need more room than the layout has run on past its
    // edge.
    child->setPosition(Vec2(x, y));
  }
}

// Each child is placed against the layout or against the sibling whose
// relative name it names; a sibling is placed before the children that
// depend on it. A name that no sibling carries, or a circle of names,
// leaves the children concerned where they are.
void Layout::doRelative(const Size& size) {
  using Align = RelativeLayoutParameter::RelativeAlign;
  // The widget pointer is not owned; the elements vector below keeps the widget alive. An item
  // counts as placed once it is settled, which includes being given up where it stands.
  struct Item {
    Widget* widget;
    RelativeLayoutParameter* param;
    bool placed;
  };
  std::vector<Item> items;
  Vector<Node*> elements = getLayoutElements();
  for (Node* node : elements) {
    Widget* child = asWidget(node);
    if (!child) continue;
    auto* param = dynamic_cast<RelativeLayoutParameter*>(child->getLayoutParameter());
    // A child without a relative parameter is neither moved nor found by name, so siblings cannot
    // be placed against it.
    if (param) items.push_back(Item{child, param, false});
  }
  // The pointers returned lead into items, which must not grow from here on. When two siblings
  // carry the same name, the first in child order is taken.
  auto findNamed = [&items](const std::string& name) -> Item* {
    for (Item& item : items)
      if (item.param->getRelativeName() == name) return &item;
    return nullptr;
  };
  // Passes repeat until one settles nothing. If A names B, B names C and C is placed against the
  // layout, in that child order, the first pass places C, the second B, the third A, and the
  // fourth ends the loop. Two children that name each other both keep waiting, so the loop ends
  // without touching them.
  bool progress = true;
  while (progress) {
    progress = false;
    for (Item& item : items) {
      if (item.placed) continue;
      Align align = item.param->getAlign();
      // Relies on the order of the enum: the sibling alignments must follow the parent ones,
      // beginning with LOCATION_ABOVE_LEFTALIGN.
      bool toSibling = align >= Align::LOCATION_ABOVE_LEFTALIGN;
      Item* sibling = nullptr;
      if (toSibling) {
        sibling = findNamed(item.param->getRelativeToWidgetName());
        if (!sibling || sibling == &item) {
          // Settled without being moved, so siblings that name this child can still be placed
          // against its present position.
          item.placed = true;  // nothing to place against
          progress = true;
          continue;
        }
        // The sibling may still move, so its edges are not final; a later pass tries again.
        if (!sibling->placed) continue;
      }
      Widget* w = item.widget;
      Margin m = item.param->getMargin();
      Size cs = w->getContentSize();
      Vec2 ap = w->getAnchorPoint();
      // Anchor positions that bring the child's edges against the layout's, margins included. In a
      // width of 300, a child 50 wide with anchor 0.5 and right margin 10 has rightX = 300 - 25 -
      // 10 = 265, so its right edge lies at 290. The centred values ignore the margins, unlike
      // those in doLinear.
      float leftX = ap.x * cs.width + m.left;
      float rightX = size.width - (1.0f - ap.x) * cs.width - m.right;
      float centerX = size.width / 2 - (0.5f - ap.x) * cs.width;
      float topY = size.height - (1.0f - ap.y) * cs.height - m.top;
      float bottomY = ap.y * cs.height + m.bottom;
      float centerY = size.height / 2 - (0.5f - ap.y) * cs.height;
      // Starting from the present position makes an alignment that no case handles leave the child
      // in place.
      float x = w->getPosition().x, y = w->getPosition().y;
      if (sibling) {
        Widget* s = sibling->widget;
        // Read only after the sibling is placed, so these are its new edges.
        float L = s->getLeftBoundary(), R = s->getRightBoundary(), B = s->getBottomBoundary(), T = s->getTopBoundary();
        float alignLeft = L + ap.x * cs.width + m.left;
        float alignRight = R - (1.0f - ap.x) * cs.width - m.right;
        float alignCenterX = (L + R) / 2 - (0.5f - ap.x) * cs.width;
        float alignTop = T - (1.0f - ap.y) * cs.height - m.top;
        float alignBottom = B + ap.y * cs.height + m.bottom;
        float alignCenterY = (B + T) / 2 - (0.5f - ap.y) * cs.height;
        // The margin used is the child's own on the side that faces the sibling; the sibling's
        // margins do not count. With T = 80, a child 20 high, anchor 0.5 and bottom margin 5, the
        // result is 80 + 10 + 5 = 95, which leaves a gap of 5.
        float above = T + ap.y * cs.height + m.bottom;
        float below = B - (1.0f - ap.y) * cs.height - m.top;
        float leftOf = L - (1.0f - ap.x) * cs.width - m.right;
        float rightOf = R + ap.x * cs.width + m.left;
        switch (align) {
          case Align::LOCATION_ABOVE_LEFTALIGN: x = alignLeft; y = above; break;
          case Align::LOCATION_ABOVE_CENTER: x = alignCenterX; y = above; break;
          case Align::LOCATION_ABOVE_RIGHTALIGN: x = alignRight; y = above; break;
          case Align::LOCATION_LEFT_OF_TOPALIGN: x = leftOf; y = alignTop; break;
          case Align::LOCATION_LEFT_OF_CENTER: x = leftOf; y = alignCenterY; break;
          case Align::LOCATION_LEFT_OF_BOTTOMALIGN: x = leftOf; y = alignBottom; break;
          case Align::LOCATION_RIGHT_OF_TOPALIGN: x = rightOf; y = alignTop; break;
          case Align::LOCATION_RIGHT_OF_CENTER: x = rightOf; y = alignCenterY; break;
          case Align::LOCATION_RIGHT_OF_BOTTOMALIGN: x = rightOf; y = alignBottom; break;
          case Align::LOCATION_BELOW_LEFTALIGN: x = alignLeft; y = below; break;
          case Align::LOCATION_BELOW_CENTER: x = alignCenterX; y = below; break;
          case Align::LOCATION_BELOW_RIGHTALIGN: x = alignRight; y = below; break;
          default: break;
        }
      } else {
        switch (align) {
          // A parameter with no alignment set behaves as top left.
          case Align::NONE:
          case Align::PARENT_TOP_LEFT: x = leftX; y = topY; break;
          case Align::PARENT_TOP_CENTER_HORIZONTAL: x = centerX; y = topY; break;
          case Align::PARENT_TOP_RIGHT: x = rightX; y = topY; break;
          case Align::PARENT_LEFT_CENTER_VERTICAL: x = leftX; y = centerY; break;
          case Align::CENTER_IN_PARENT: x = centerX; y = centerY; break;
          case Align::PARENT_RIGHT_CENTER_VERTICAL: x = rightX; y = centerY; break;
          case Align::PARENT_LEFT_BOTTOM: x = leftX; y = bottomY; break;
          case Align::PARENT_BOTTOM_CENTER_HORIZONTAL: x = centerX; y = bottomY; break;
          case Align::PARENT_RIGHT_BOTTOM: x = rightX; y = bottomY; break;
          default: break;
        }
      }
      w->setPosition(Vec2(x, y));
      // Set after the move, since it allows dependent children to read this widget's boundaries,
      // in this same pass if they come later in the list.
      item.placed = true;
      progress = true;
    }
  }
}

// --- background colour ------------------------------------------------------------------

void Layout::setBackGroundColorType(BackGroundColorType type) {
  // A number cast to the enum can lie outside its three values; such a type counts as NONE.
  if (type != BackGroundColorType::NONE && type != BackGroundColorType::SOLID && type != BackGroundColorType::GRADIENT)
    type = BackGroundColorType::NONE;
  if (_colorType == type) return;
  // The old renderer goes before the new one is made, so at most one of the two exists and the tag
  // they share names one node.
  if (_colorRenderer) {
    removeProtectedChild(_colorRenderer);
    _colorRenderer.reset();
  }
  if (_gradientRenderer) {
    removeProtectedChild(_gradientRenderer);
    _gradientRenderer.reset();
  }
  _colorType = type;
  if (type == BackGroundColorType::SOLID) {
    _colorRenderer = LayerColor::create();
    // If creation fails the type is still recorded, and the updates pass over the null renderer.
    if (_colorRenderer) addProtectedChild(_colorRenderer, kColorRendererZ, BACKGROUND_COLOR_RENDERER_TAG);
  } else if (type == BackGroundColorType::GRADIENT) {
    _gradientRenderer = LayerGradient::create();
    if (_gradientRenderer) addProtectedChild(_gradientRenderer, kColorRendererZ, BACKGROUND_COLOR_RENDERER_TAG);
  }
  // A new renderer starts with its own defaults; this gives it the size, colours and opacity
  // stored so far.
  updateColorRenderer();
}

void Layout::updateColorRenderer() {
  if (_colorRenderer) {
    _colorRenderer->setContentSize(_contentSize);
    _colorRenderer->setColor(_color);
    _colorRenderer->setOpacity(_colorOpacity);
  }
  if (_gradientRenderer) {
    _gradientRenderer->setContentSize(_contentSize);
    _gradientRenderer->setStartColor(_startColor);
    _gradientRenderer->setEndColor(_endColor);
    // Both ends get the same opacity, so the gradient runs in colour alone.
    _gradientRenderer->setStartOpacity(_colorOpacity);
    _gradientRenderer->setEndOpacity(_colorOpacity);
    _gradientRenderer->setVector(_alongVector);
  }
}

// Null when the colour type is NONE or the renderer could not be created.
Node* Layout::getBackGroundColorRenderer() const {
  if (_colorRenderer) return _colorRenderer;
  return _gradientRenderer;
}

// Shows on a solid background only; a gradient uses the pair of colours set by the other overload.
// Either value is stored whatever the type is, and shows once the type fits.
void Layout::setBackGroundColor(const Color3B& color) {
  _color = color;
  updateColorRenderer();
}

void Layout::setBackGroundColor(const Color3B& startColor, const Color3B& endColor) {
  _startColor = startColor;
  _endColor = endColor;
  updateColorRenderer();
}

void Layout::setBackGroundColorOpacity(GLubyte opacity) {
  _colorOpacity = opacity;
  updateColorRenderer();
}

void Layout::setBackGroundColorVector(const Vec2& vector) {
  _alongVector = vector;
  updateColorRenderer();
}

// --- background image -------------------------------------------------------------------

void Layout::setBackGroundImage(const std::string& fileName, TextureResType texType) {
  // An empty name keeps the present image; removeBackGroundImage is the way to drop it.
  if (fileName.empty()) return;
  Scale9Sprite* sprite = nullptr;
  if (texType == TextureResType::PLIST) {
    sprite = Scale9Sprite::createWithSpriteFrameName(fileName);
  } else {
    sprite = Scale9Sprite::create(fileName);
  }
  // The old image goes even when the new one could not be loaded, so the layout does not show a
  // picture other than the one it reports.
  if (_imageRenderer) {
    removeProtectedChild(_imageRenderer);
    _imageRenderer.reset();
  }
  _imageFile = fileName;
  _imageTexType = texType;
  _imageTextureSize = sprite ? sprite->getOriginalSize() : Size();
  if (sprite) {
    _imageRenderer = sprite;
    addProtectedChild(sprite, kImageRendererZ, BACKGROUND_IMAGE_RENDERER_TAG);
  }
  // Brings the stored colour, opacity, insets and scale-9 choice onto the new sprite.
  updateImageRenderer();
}

void Layout::removeBackGroundImage() {
  if (_imageRenderer) {
    removeProtectedChild(_imageRenderer);
    _imageRenderer.reset();
  }
  _imageFile.clear();
  _imageTexType = TextureResType::LOCAL;
  _imageTextureSize = Size();
}

// Reports the file last asked for, even if no sprite came of it.
ResourceData Layout::getRenderFile() const {
  return ResourceData(static_cast<int>(_imageTexType), _imageFile, std::string());
}

void Layout::setBackGroundImageScale9Enabled(bool enabled) {
  _scale9Enabled = enabled;
  updateImageRenderer();
}

void Layout::setBackGroundImageCapInsets(const Rect& capInsets) {
  _capInsets = capInsets;
  updateImageRenderer();
}

void Layout::setBackGroundImageColor(const Color3B& color) {
  _imageColor = color;
  updateImageRenderer();
}

void Layout::setBackGroundImageOpacity(GLubyte opacity) {
  _imageOpacity = opacity;
  updateImageRenderer();
}

// The image fills the layout, centred on it: stretched whole, or cut in
// nine slices by the cap insets when scale-9 is on.
void Layout::updateImageRenderer() {
  // Without an image the setters have only stored their values; setBackGroundImage applies them
  // later.
  if (!_imageRenderer) return;
  _imageRenderer->setRenderingType(_scale9Enabled ? Scale9Sprite::RenderingType::SLICE
                                                  : Scale9Sprite::RenderingType::SIMPLE);
  // While scale-9 is off the insets stay stored and are passed on when it is turned on.
  if (_scale9Enabled) _imageRenderer->setCapInsets(_capInsets);
  _imageRenderer->setColor(_imageColor);
  _imageRenderer->setOpacity(_imageOpacity);
  _imageRenderer->setAnchorPoint(Vec2(0.5f, 0.5f));
  // With the anchor at the middle, half the layout's size centres the image: (100, 50) for a
  // layout of 200 by 100.
  _imageRenderer->setPosition(Vec2(_contentSize.width / 2, _contentSize.height / 2));
  _imageRenderer->setPreferredSize(_contentSize);
}

// --- drawing and clipping ---------------------------------------------------------------

namespace {
// True when the node-space rectangle (0, 0, size) under `world` is an
// axis-aligned rectangle in world space (unrotated, or turned by quarter
// turns, and not skewed): then its scissor box is exactly the rectangle.
bool coversItsBox(const Mat4& world, const Size& size) {
  // The matrix is column-major: m[0] and m[1] say where the node's x axis goes, m[4] and m[5]
  // where its y axis goes.
  const float* m = world.m;
  constexpr float kTolerance = 0.01f;  // points across the whole rectangle
  auto flat = [&](float a, float b) {
    // Each factor is scaled by the side it acts on, giving the drift in points from one end to the
    // other. A slope of 0.001 over a width of 200 drifts 0.2, which is above the tolerance, so the
    // rectangle counts as turned.
    return std::abs(a) * size.width < kTolerance && std::abs(b) * size.height < kTolerance;
  };
  // The first test holds when the axes keep their directions, the second when a quarter turn has
  // swapped them.
  return flat(m[1], m[4]) || flat(m[0], m[5]);
}

// The rectangle (0, 0, size) under `world` as a stencil quad.
void queueRectangleStencil(Renderer* renderer, const Mat4& world, const Size& size) {
  // The corners stay in node space; the world matrix is handed over with the quad.
  V3F_C4B_T2F_Quad quad{};
  auto corner = [](V3F_C4B_T2F& v, float x, float y) {
    v.vertices = Vec3(x, y, 0);
    v.colors = Color4B::WHITE;
    v.texCoords = Tex2F(0, 0);
  };
  corner(quad.bl, 0, 0);
  corner(quad.br, size.width, 0);
  corner(quad.tl, 0, size.height);
  corner(quad.tr, size.width, size.height);
  renderer->addQuads(Renderer::getWhiteTexture(), BlendFunc::DISABLE, &quad, 1, world);
}
}  // namespace

// Both clipping types keep the children within the scissor box around the
// layout's rectangle in world space; a stencil-clipping layout whose
// rectangle does not fill that box (rotated, skewed) also clips to the
// rectangle itself with the stencil buffer.
void Layout::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
  // A hidden layout keeps its dirty flag and is arranged when it is next visited while visible.
  if (!_visible) return;
  // Must come before the drawing below, or the children would show one frame at their old
  // positions.
  if (_doLayoutDirty) doLayout();
  if (!_clippingEnabled || !renderer) {
    Widget::visit(renderer, parentTransform, parentFlags);
    return;
  }
  // The scissor box, the box test and the stencil quad share this one matrix, so they describe the
  // same rectangle.
  const Mat4 world = parentTransform * getNodeToParentTransform();
  scissor::queuePush(renderer, scissor::worldBox(world, _contentSize), this);
  // When the box already equals the rectangle, a stencil would cut nothing more, so its cost is
  // saved even for the stencil type.
  if (_clippingType == ClippingType::SCISSOR || coversItsBox(world, _contentSize)) {
    Widget::visit(renderer, parentTransform, parentFlags);
  } else {
    stencil::queueClipped(
        renderer, this, 1.0f, false, [&]() { queueRectangleStencil(renderer, world, _contentSize); },
        [&]() { Widget::visit(renderer, parentTransform, parentFlags); });
  }
  // Pairs with the push above; both branches reach it, and a return added between them would leave
  // the scissor on for whatever is drawn next.
  scissor::queuePop(renderer, this);
}

// --- focus ------------------------------------------------------------------------------

Widget* Layout::firstFocusable(Widget* widget) {
  // Searches depth first in child order. A layout that passes focus on is itself a candidate only
  // after its descendants have failed; other widgets are judged by their own flag. The widget must
  // not be null.
  auto* layout = dynamic_cast<Layout*>(widget);
  if (!layout || !layout->isPassFocusToChild()) return widget->isFocusEnabled() ? widget : nullptr;
  for (Node* node : layout->getLayoutElements())
    if (Widget* child = asWidget(node))
      if (Widget* found = firstFocusable(child)) return found;
  return layout->isFocusEnabled() ? layout : nullptr;
}

Widget* Layout::nextInLayout(FocusDirection direction, Widget* current) {
  int step = 0;
  if (_layoutType == Type::VERTICAL) {
    if (direction == FocusDirection::DOWN) step = 1;
    else if (direction == FocusDirection::UP) step = -1;
  } else if (_layoutType == Type::HORIZONTAL) {
    if (direction == FocusDirection::RIGHT) step = 1;
    else if (direction == FocusDirection::LEFT) step = -1;
  }
  // A direction across the axis, or a layout that is neither vertical nor horizontal, is not
  // handled here; null lets the caller ask the enclosing layout.
  if (step == 0) return nullptr;
  std::vector<Widget*> widgets;
  for (Node* node : getLayoutElements())
    if (Widget* w = asWidget(node)) widgets.push_back(w);
  // The child of this layout that holds `current`.
  auto it = widgets.end();
  // The focused widget may sit deeper than a direct child, for instance in a nested layout, so the
  // search climbs its parents until one is in the list.
  for (Node* holder = current; holder && it == widgets.end(); holder = holder->getParent())
    it = std::find(widgets.begin(), widgets.end(), holder);
  if (it == widgets.end()) return nullptr;
  const int count = static_cast<int>(widgets.size());
  int index = static_cast<int>(it - widgets.begin());
  // Tries each child in turn, passing over those with nothing focusable. The extra step n == count
  // exists only when looping and comes back to the starting child, so a lone focusable child finds
  // itself.
  for (int n = 1; n < count || (n == count && _loopFocus); ++n) {
    int next = index + step * n;
    if (next < 0 || next >= count) {
      if (!_loopFocus) return nullptr;
      // The remainder in C++ keeps the sign of its operand, hence the added count: with 3
      // children, -1 becomes (-1 + 3) % 3 = 2, and 3 becomes 0.
      next = (next % count + count) % count;
    }
    if (Widget* found = firstFocusable(widgets[static_cast<size_t>(next)])) return found;
  }
  return nullptr;
}

// In a vertical layout up and down move between the children (right and
// left in a horizontal one); past the last child focus loops when the
// layout loops it, else the enclosing layout decides. A layout that passes
// focus to its children gives it to its first focusable child.
Widget* Layout::findNextFocusedWidget(FocusDirection direction, Widget* current) {
  // Here focus enters the layout rather than moving within it, so the direction plays no part.
  if (!current || current == this) {
    Widget* first = _passFocusToChild ? firstFocusable(this) : this;
    // Falls back to the layout itself when no child can take the focus.
    return first ? first : this;
  }
  if (Widget* next = nextInLayout(direction, current)) return next;
  for (Node* up = _parent; up; up = up->getParent())
    if (auto* outer = dynamic_cast<Layout*>(up)) {
      // Passes this layout, not the focused widget, as the place to move on from.
      if (Widget* next = outer->nextInLayout(direction, this)) return next;
      break;
    }
  // No move is possible, so the focus stays where it is.
  return current;
}

// --- cloning ----------------------------------------------------------------------------

void Layout::copySpecialProperties(Widget* model) {
  auto* layout = dynamic_cast<Layout*>(model);
  if (!layout) return;
  // Creates the renderer first; the colours are then copied straight into the fields and applied
  // by a single update.
  setBackGroundColorType(layout->_colorType);
  _color = layout->_color;
  _startColor = layout->_startColor;
  _endColor = layout->_endColor;
  _alongVector = layout->_alongVector;
  _colorOpacity = layout->_colorOpacity;
  updateColorRenderer();
  // Copied before the image is set, because setBackGroundImage applies these fields to the new
  // sprite.
  _scale9Enabled = layout->_scale9Enabled;
  _capInsets = layout->_capInsets;
  _imageColor = layout->_imageColor;
  _imageOpacity = layout->_imageOpacity;
  if (!layout->_imageFile.empty()) setBackGroundImage(layout->_imageFile, layout->_imageTexType);
  _clippingEnabled = layout->_clippingEnabled;
  _clippingType = layout->_clippingType;
  _loopFocus = layout->_loopFocus;
  _passFocusToChild = layout->_passFocusToChild;
  // Through the setter, so that the copy is marked for arrangement.
  setLayoutType(layout->_layoutType);
}

// --- boxes ------------------------------------------------------------------------------

#define CC_UI_BOX_WITH_SIZE(Box)                                       \
  Box* Box::create(const Size& size) {                                 \
    auto* box = new (std::nothrow) Box();                              \
    return autoreleaseIf(box, box && box->initWithSize(size));        \
  }                                                                    \
  bool Box::initWithSize(const Size& size) {                           \
    if (!init()) return false;                                         \
    setContentSize(size);                                              \
    return true;                                                       \
  }
// Each box is allocated without throwing; a null box or a failed init makes the condition passed
// to autoreleaseIf false. The size is set only after init has succeeded.
CC_UI_BOX_WITH_SIZE(HBox)
CC_UI_BOX_WITH_SIZE(VBox)
CC_UI_BOX_WITH_SIZE(RelativeBox)
#undef CC_UI_BOX_WITH_SIZE

}  // namespace ui
NS_CC_END
