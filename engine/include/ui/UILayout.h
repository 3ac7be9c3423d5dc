#pragma once
// Layouts: widgets that hold widgets, optionally clipping them.
#include "2d/CCComponent.h"
#include "ui/UIWidget.h"

NS_CC_BEGIN
namespace ui {

class Layout : public Widget {
  CC_UI_WIDGET_FACTORY(Layout)
  Layout() { setAnchorPoint(Vec2::ZERO); }  // a layout is placed by its lower left corner
  void setClippingEnabled(bool enabled) { _clippingEnabled = enabled; }
  bool isClippingEnabled() const { return _clippingEnabled; }
  bool isClippingEnabledForChildren() const override { return _clippingEnabled; }

 protected:
  bool _clippingEnabled = false;
};

class HBox : public Layout {
  CC_UI_WIDGET_FACTORY(HBox)
};
class VBox : public Layout {
  CC_UI_WIDGET_FACTORY(VBox)
};
class RelativeBox : public Layout {
  CC_UI_WIDGET_FACTORY(RelativeBox)
};

// Binds a node's layout to its parent's size.
class LayoutComponent : public Component {
 public:
  static LayoutComponent* create() { return autoreleaseIf(new (std::nothrow) LayoutComponent(), true); }
  static LayoutComponent* bindLayoutComponent(Node* node);
};

}  // namespace ui
NS_CC_END
