// Layout component (declared in ui/UILayoutComponent.h).
#include "ui/UILayoutComponent.h"

#include <algorithm>

#include "2d/CCNode.h"
#include "ui/UIHelper.h"

// Sizes and places one node, the owner, against its parent by margins, bound edges, fractions of
// the parent or stretching. Data runs two ways: takeFromOwner reads the node's present place into
// the stored margins and fractions, and refreshLayout computes size and position from them and
// writes these to the node. Setters that move or resize the node write to it, take the values back
// and then refresh; the others store a value and refresh. With no owner the values are merely
// stored.
NS_CC_BEGIN
namespace ui {

namespace {
// Percentages here are fractions: 50 of 200 gives 0.25. A parent without extent gives 0 instead of
// a division by zero.
float ratio(float value, float whole) { return whole > 0 ? value / whole : 0.0f; }
}  // namespace

LayoutComponent* LayoutComponent::bindLayoutComponent(Node* node) {
  if (!node) return nullptr;
  // A node that already has the component gets the same one back, with its settings kept.
  if (auto* existing = dynamic_cast<LayoutComponent*>(node->getComponent("__ui_layout"))) return existing;
  LayoutComponent* component = create();
  if (!component || !node->addComponent(component)) return nullptr;
  return component;
}

// An owner without a parent is measured against an empty size.
Size LayoutComponent::parentSize() const {
  Node* parent = _owner ? _owner->getParent() : nullptr;
  return parent ? parent->getContentSize() : Size();
}

void LayoutComponent::takeFromOwner() {
  if (!_owner) return;
  Size whole = parentSize();
  const Vec2& pos = _owner->getPosition();
  const Vec2& ap = _owner->getAnchorPoint();
  const Size& size = _owner->getContentSize();
  _positionPercentX = ratio(pos.x, whole.width);
  _positionPercentY = ratio(pos.y, whole.height);
  // Margins are distances between the node's edges and the parent's, whatever the anchor. In a
  // parent 200 wide, a node 40 wide at x = 60 with anchor 0.5 gets a left margin of 60 - 20 = 40,
  // a right margin of 200 - 80 = 120 and a position fraction of 0.3.
  _leftMargin = pos.x - ap.x * size.width;
  _rightMargin = whole.width - (_leftMargin + size.width);
  _bottomMargin = pos.y - ap.y * size.height;
  _topMargin = whole.height - (_bottomMargin + size.height);
  // When set, the size fractions given by the caller outlive changes of the node's actual size.
  if (!_percentOnly) {
    _percentWidth = ratio(size.width, whole.width);
    _percentHeight = ratio(size.height, whole.height);
  }
}

// --- edges and position -----------------------------------------------------------------

void LayoutComponent::setHorizontalEdge(HorizontalEdge edge) {
  _horizontalEdge = edge;
  refreshLayout();
}

void LayoutComponent::setVerticalEdge(VerticalEdge edge) {
  _verticalEdge = edge;
  refreshLayout();
}

const Vec2& LayoutComponent::getPosition() const { return _owner ? _owner->getPosition() : _position; }

void LayoutComponent::setPosition(const Vec2& position) {
  _position = position;
  if (!_owner) return;
  _owner->setPosition(position);
  // Must come before the refresh, which would otherwise use the old margins and pull a node with a
  // bound edge back to its former place.
  takeFromOwner();
  refreshLayout();
}

const Vec2& LayoutComponent::getAnchorPosition() const {
  if (_owner) return _owner->getAnchorPoint();
  return _anchorPosition;
}

void LayoutComponent::setAnchorPosition(const Vec2& point) {
  _anchorPosition = point;
  if (!_owner) return;
  _owner->setAnchorPoint(point);
  // A new anchor leaves the position as it is but shifts the node's edges, so the margins have to
  // be read again.
  takeFromOwner();
  refreshLayout();
}

void LayoutComponent::setPositionPercentXEnabled(bool enabled) {
  _positionPercentXEnabled = enabled;
  refreshLayout();
}

// Has an effect only while enabled, without width stretching and with the horizontal edge at
// Center or None.
void LayoutComponent::setPositionPercentX(float percent) {
  _positionPercentX = percent;
  refreshLayout();
}

void LayoutComponent::setPositionPercentYEnabled(bool enabled) {
  _positionPercentYEnabled = enabled;
  refreshLayout();
}

void LayoutComponent::setPositionPercentY(float percent) {
  _positionPercentY = percent;
  refreshLayout();
}

// --- size -------------------------------------------------------------------------------

const Size& LayoutComponent::getSize() const { return _owner ? _owner->getContentSize() : _size; }

void LayoutComponent::setSize(const Size& size) {
  _size = size;
  if (!_owner) return;
  _owner->setContentSize(size);
  // Keeps the refresh from undoing the new size: a width of 50 in a parent of 200 is taken as
  // 0.25, which gives 50 again. With _percentOnly set, an enabled percentage wins over the size
  // given here.
  takeFromOwner();
  refreshLayout();
}

void LayoutComponent::setSizeWidth(float width) { setSize(Size(width, getSize().height)); }
void LayoutComponent::setSizeHeight(float height) { setSize(Size(getSize().width, height)); }

void LayoutComponent::setPercentWidthEnabled(bool enabled) {
  _percentWidthEnabled = enabled;
  refreshLayout();
}

void LayoutComponent::setPercentWidth(float percent) {
  _percentWidth = percent;
  refreshLayout();
}

void LayoutComponent::setPercentHeightEnabled(bool enabled) {
  _percentHeightEnabled = enabled;
  refreshLayout();
}

void LayoutComponent::setPercentHeight(float percent) {
  _percentHeight = percent;
  refreshLayout();
}

void LayoutComponent::setUsingPercentContentSize(bool enabled) {
  _percentWidthEnabled = _percentHeightEnabled = enabled;
  refreshLayout();
}

// Fractions of the parent: (0.5, 1) in a parent of 200 by 100 gives 100 by 100. They take effect
// on the axes where percent size is enabled.
void LayoutComponent::setPercentContentSize(const Vec2& percent) {
  _percentWidth = percent.x;
  _percentHeight = percent.y;
  refreshLayout();
}

// --- margins and stretching -------------------------------------------------------------

// The refresh makes the margins follow the owner's new place; the one just
// set keeps the value given, so that it reads back as it was set even when
// no edge is bound to it (the owner then stays where it was).

void LayoutComponent::setLeftMargin(float margin) {
  _leftMargin = margin;
  refreshLayout();
  _leftMargin = margin;
}

void LayoutComponent::setRightMargin(float margin) {
  _rightMargin = margin;
  refreshLayout();
  _rightMargin = margin;
}

void LayoutComponent::setTopMargin(float margin) {
  _topMargin = margin;
  refreshLayout();
  _topMargin = margin;
}

void LayoutComponent::setBottomMargin(float margin) {
  _bottomMargin = margin;
  refreshLayout();
  _bottomMargin = margin;
}

void LayoutComponent::setStretchWidthEnabled(bool enabled) {
  _stretchWidth = enabled;
  refreshLayout();
}

void LayoutComponent::setStretchHeightEnabled(bool enabled) {
  _stretchHeight = enabled;
  refreshLayout();
}

// Size first (stretch between the margins, else percent of the parent),
// then the position by the bound edges (the margin to that edge), else by
// percent when that is on, else as it is.
void LayoutComponent::refreshLayout() {
  // The stored values stay as they are and count at the next refresh that gets past this point.
  if (!_active || !_owner || !Helper::isLayoutSystemActive()) return;
  Node* owner = _owner;
  // Callbacks run by the size or position change could drop the last reference to the node. The
  // release at the end pairs with this, so no return may come between.
  owner->retain();
  Size whole = parentSize();
  Size size = owner->getContentSize();
  // A parent width of 300 with margins 20 and 30 gives 250; margins wider than the parent give 0,
  // not a negative width.
  if (_stretchWidth) size.width = std::max(0.0f, whole.width - _leftMargin - _rightMargin);
  else if (_percentWidthEnabled) size.width = _percentWidth * whole.width;
  if (_stretchHeight) size.height = std::max(0.0f, whole.height - _topMargin - _bottomMargin);
  else if (_percentHeightEnabled) size.height = _percentHeight * whole.height;
  // Writing only real changes spares the node needless change callbacks.
  if (!size.equals(owner->getContentSize())) owner->setContentSize(size);
  // Read after the resize, which may itself have moved the node.
  Vec2 ap = owner->getAnchorPoint();
  Vec2 pos = owner->getPosition();
  if (_stretchWidth) {
    // Stretching already uses both margins, so the bound edge is not consulted.
    pos.x = _leftMargin + ap.x * size.width;
  } else {
    switch (_horizontalEdge) {
      case HorizontalEdge::Left: pos.x = _leftMargin + ap.x * size.width; break;
      // With a parent 300 wide, right margin 20, node width 50 and anchor 0.5, x = 300 - 20 - 25 =
      // 255, so the right edge lies at 280.
      case HorizontalEdge::Right: pos.x = whole.width - _rightMargin - (1.0f - ap.x) * size.width; break;
      case HorizontalEdge::Center:
        // The fraction places the anchor point, while the plain case centres the node's rectangle:
        // 150 - 25 = 125 for a node 50 wide with anchor 0 in a parent of 300.
        pos.x = _positionPercentXEnabled ? _positionPercentX * whole.width : whole.width / 2 - (0.5f - ap.x) * size.width;
        break;
      case HorizontalEdge::None:
        if (_positionPercentXEnabled) pos.x = _positionPercentX * whole.width;
        break;
    }
  }
  if (_stretchHeight) {
    pos.y = _bottomMargin + ap.y * size.height;
  } else {
    switch (_verticalEdge) {
      case VerticalEdge::Bottom: pos.y = _bottomMargin + ap.y * size.height; break;
      case VerticalEdge::Top: pos.y = whole.height - _topMargin - (1.0f - ap.y) * size.height; break;
      case VerticalEdge::Center:
        pos.y = _positionPercentYEnabled ? _positionPercentY * whole.height : whole.height / 2 - (0.5f - ap.y) * size.height;
        break;
      case VerticalEdge::None:
        if (_positionPercentYEnabled) pos.y = _positionPercentY * whole.height;
        break;
    }
  }
  if (!pos.equals(owner->getPosition())) owner->setPosition(pos);
  // Skipped when a callback has changed the owner, and when the parent has no extent: margins
  // computed from an empty parent would overwrite the ones to be used once it has a size.
  if (_owner == owner && whole.width > 0 && whole.height > 0) {
    // The margins follow the place the owner now has.
    float left = pos.x - ap.x * size.width, bottom = pos.y - ap.y * size.height;
    _leftMargin = left;
    // Keeps left margin, width and right margin adding up to the parent's width, so binding
    // another edge later does not make the node jump.
    _rightMargin = whole.width - left - size.width;
    _bottomMargin = bottom;
    _topMargin = whole.height - bottom - size.height;
  }
  owner->release();
}

}  // namespace ui
NS_CC_END
