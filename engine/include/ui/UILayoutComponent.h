#pragma once
// A component that keeps its owner placed and sized against the owner's
// parent: absolute or percent position and size, margins to the edges it
// is bound to, stretching.
#include "2d/CCComponent.h"
#include "base/ccAutoreleaseIf.h"
#include "math/CCGeometry.h"
#include "math/Vec2.h"

NS_CC_BEGIN
namespace ui {

class LayoutComponent : public Component {
 public:
  enum class HorizontalEdge { None = 0, Left, Right, Center };
  enum class VerticalEdge { None = 0, Bottom, Top, Center };

  LayoutComponent() { _name = "__ui_layout"; }
  static LayoutComponent* create() { return autoreleaseIf(new (std::nothrow) LayoutComponent(), true); }
  // The node's layout component, added when it has none; null for null.
  static LayoutComponent* bindLayoutComponent(Node* node);

  void setHorizontalEdge(HorizontalEdge edge);
  HorizontalEdge getHorizontalEdge() const { return _horizontalEdge; }
  void setVerticalEdge(VerticalEdge edge);
  VerticalEdge getVerticalEdge() const { return _verticalEdge; }

  // Position of the owner (its anchor point) in its parent.
  const Vec2& getPosition() const;
  void setPosition(const Vec2& position);
  const Vec2& getAnchorPosition() const;
  void setAnchorPosition(const Vec2& point);
  bool isPositionPercentXEnabled() const { return _positionPercentXEnabled; }
  void setPositionPercentXEnabled(bool enabled);
  float getPositionPercentX() const { return _positionPercentX; }
  void setPositionPercentX(float percent);
  bool isPositionPercentYEnabled() const { return _positionPercentYEnabled; }
  void setPositionPercentYEnabled(bool enabled);
  float getPositionPercentY() const { return _positionPercentY; }
  void setPositionPercentY(float percent);

  // Size of the owner.
  const Size& getSize() const;
  void setSize(const Size& size);
  float getSizeWidth() const { return getSize().width; }
  void setSizeWidth(float width);
  float getSizeHeight() const { return getSize().height; }
  void setSizeHeight(float height);
  bool isPercentWidthEnabled() const { return _percentWidthEnabled; }
  void setPercentWidthEnabled(bool enabled);
  float getPercentWidth() const { return _percentWidth; }
  void setPercentWidth(float percent);
  bool isPercentHeightEnabled() const { return _percentHeightEnabled; }
  void setPercentHeightEnabled(bool enabled);
  float getPercentHeight() const { return _percentHeight; }
  void setPercentHeight(float percent);
  bool getUsingPercentContentSize() const { return _percentWidthEnabled && _percentHeightEnabled; }
  void setUsingPercentContentSize(bool enabled);
  Vec2 getPercentContentSize() const { return Vec2(_percentWidth, _percentHeight); }
  void setPercentContentSize(const Vec2& percent);
  // Percent sizes only: absolute sizes set later keep the percent forms on.
  void setPercentOnlyEnabled(bool enabled) { _percentOnly = enabled; }

  // Margins to the parent's edges.
  float getLeftMargin() const { return _leftMargin; }
  void setLeftMargin(float margin);
  float getRightMargin() const { return _rightMargin; }
  void setRightMargin(float margin);
  float getTopMargin() const { return _topMargin; }
  void setTopMargin(float margin);
  float getBottomMargin() const { return _bottomMargin; }
  void setBottomMargin(float margin);

  bool isStretchWidthEnabled() const { return _stretchWidth; }
  void setStretchWidthEnabled(bool enabled);
  bool isStretchHeightEnabled() const { return _stretchHeight; }
  void setStretchHeightEnabled(bool enabled);

  void setActiveEnabled(bool enabled) { _active = enabled; }
  // Places and sizes the owner against its parent's size now.
  void refreshLayout();

 private:
  Size parentSize() const;
  // Margins and percentages from the owner's current place and size.
  void takeFromOwner();

  HorizontalEdge _horizontalEdge = HorizontalEdge::None;
  VerticalEdge _verticalEdge = VerticalEdge::None;
  float _leftMargin = 0, _rightMargin = 0, _topMargin = 0, _bottomMargin = 0;
  bool _positionPercentXEnabled = false, _positionPercentYEnabled = false;
  float _positionPercentX = 0, _positionPercentY = 0;
  bool _percentWidthEnabled = false, _percentHeightEnabled = false, _percentOnly = false;
  float _percentWidth = 0, _percentHeight = 0;
  bool _stretchWidth = false, _stretchHeight = false;
  bool _active = true;
  Vec2 _position;  // without an owner
  Size _size;      // without an owner
  mutable Vec2 _anchorPosition;
};

}  // namespace ui
NS_CC_END
