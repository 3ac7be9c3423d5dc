#pragma once
// Layouts: widgets that hold widgets and arrange them (absolute, vertical,
// horizontal or relative), with a background (solid colour, gradient or
// image), clipping of their children and focus moves among them.
#include <string>

#include "base/ccModuleRecords.h"
#include "ui/UILayoutComponent.h"
#include "ui/UIWidget.h"

NS_CC_BEGIN
class LayerColor;
class LayerGradient;
class Sprite;

namespace ui {

class Scale9Sprite;

class Layout : public Widget {
  CC_UI_WIDGET_FACTORY(Layout)
  enum class Type { ABSOLUTE = 0, VERTICAL, HORIZONTAL, RELATIVE };
  enum class ClippingType { STENCIL = 0, SCISSOR };
  enum class BackGroundColorType { NONE = 0, SOLID, GRADIENT };

  // Tags of the protected children that paint the background.
  static constexpr int BACKGROUND_COLOR_RENDERER_TAG = 0x55490001;
  static constexpr int BACKGROUND_IMAGE_RENDERER_TAG = 0x55490002;

  Layout();
  ~Layout() override;

  // Background colour.
  void setBackGroundColorType(BackGroundColorType type);
  BackGroundColorType getBackGroundColorType() const { return _colorType; }
  void setBackGroundColor(const Color3B& color);
  void setBackGroundColor(const Color3B& startColor, const Color3B& endColor);
  const Color3B& getBackGroundColor() const { return _color; }
  const Color3B& getBackGroundStartColor() const { return _startColor; }
  const Color3B& getBackGroundEndColor() const { return _endColor; }
  void setBackGroundColorOpacity(GLubyte opacity);
  GLubyte getBackGroundColorOpacity() const { return _colorOpacity; }
  void setBackGroundColorVector(const Vec2& vector);
  const Vec2& getBackGroundColorVector() const { return _alongVector; }
  // The node that paints the colour (a colour or gradient layer), or null.
  Node* getBackGroundColorRenderer() const;

  // Background image.
  void setBackGroundImage(const std::string& fileName, TextureResType texType = TextureResType::LOCAL);
  void removeBackGroundImage();
  ResourceData getRenderFile() const;
  void setBackGroundImageScale9Enabled(bool enabled);
  bool isBackGroundImageScale9Enabled() const { return _scale9Enabled; }
  void setBackGroundImageCapInsets(const Rect& capInsets);
  const Rect& getBackGroundImageCapInsets() const { return _capInsets; }
  void setBackGroundImageColor(const Color3B& color);
  const Color3B& getBackGroundImageColor() const { return _imageColor; }
  void setBackGroundImageOpacity(GLubyte opacity);
  GLubyte getBackGroundImageOpacity() const { return _imageOpacity; }
  const Size& getBackGroundImageTextureSize() const { return _imageTextureSize; }
  Scale9Sprite* getBackGroundImageRenderer() const { return _imageRenderer; }

  // Clipping of the children to the layout's rectangle: SCISSOR to its
  // axis-aligned box in world space, STENCIL (the default) to the rectangle
  // itself, rotated or skewed as it is drawn.
  void setClippingEnabled(bool enabled) { _clippingEnabled = enabled; }
  bool isClippingEnabled() const { return _clippingEnabled; }
  bool isClippingEnabledForChildren() const override { return _clippingEnabled; }
  void setClippingType(ClippingType type) { _clippingType = type; }
  ClippingType getClippingType() const { return _clippingType; }

  // Arrangement: done before the next draw after a change, or at once.
  virtual void setLayoutType(Type type);
  virtual Type getLayoutType() const { return _layoutType; }
  void requestDoLayout() { _doLayoutDirty = true; }
  void forceDoLayout();
  virtual void doLayout();
  bool isLayoutDirty() const { return _doLayoutDirty; }

  // Focus.
  void setLoopFocus(bool loop) { _loopFocus = loop; }
  bool isLoopFocus() const { return _loopFocus; }
  void setPassFocusToChild(bool pass) { _passFocusToChild = pass; }
  bool isPassFocusToChild() const { return _passFocusToChild; }
  Widget* findNextFocusedWidget(FocusDirection direction, Widget* current) override;

  using Widget::addChild;
  void addChild(Node* child, int localZOrder, int tag) override;
  void addChild(Node* child, int localZOrder, const std::string& name) override;
  void removeChild(Node* child, bool cleanup = true) override;
  void removeAllChildrenWithCleanup(bool cleanup) override;
  void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
  using Widget::visit;

 protected:
  void onSizeChanged() override;
  void copySpecialProperties(Widget* model) override;
  // The size the children are arranged in (the inner container's for a
  // scroll view).
  virtual Size getLayoutContentSize() const { return _contentSize; }
  // The widgets the layout arranges, in order.
  virtual Vector<Node*>& getLayoutElements() { return _children; }
  // Focus: the next focusable widget after `current` in `direction`, or null.
  Widget* nextInLayout(FocusDirection direction, Widget* current);
  static Widget* firstFocusable(Widget* widget);

  void doLinear(const Size& size, bool vertical);
  void doRelative(const Size& size);
  void updateColorRenderer();
  void updateImageRenderer();

  Type _layoutType = Type::ABSOLUTE;
  bool _doLayoutDirty = true;
  bool _clippingEnabled = false;
  ClippingType _clippingType = ClippingType::STENCIL;
  bool _loopFocus = false;
  bool _passFocusToChild = true;
  BackGroundColorType _colorType = BackGroundColorType::NONE;
  Color3B _color = Color3B::WHITE;
  Color3B _startColor = Color3B::WHITE;
  Color3B _endColor = Color3B::WHITE;
  Vec2 _alongVector = Vec2(0.0f, -1.0f);
  GLubyte _colorOpacity = 255;
  Held<LayerColor> _colorRenderer{this, "colorRenderer"};        // a protected child too, or null
  Held<LayerGradient> _gradientRenderer{this, "gradientRenderer"};  // a protected child too, or null
  Held<Scale9Sprite> _imageRenderer{this, "imageRenderer"};      // a protected child too, or null
  std::string _imageFile;
  TextureResType _imageTexType = TextureResType::LOCAL;
  bool _scale9Enabled = false;
  Rect _capInsets;
  Color3B _imageColor = Color3B::WHITE;
  GLubyte _imageOpacity = 255;
  Size _imageTextureSize;
};

class HBox : public Layout {
  CC_UI_WIDGET_FACTORY(HBox)
  HBox() { _layoutType = Type::HORIZONTAL; }
  static HBox* create(const Size& size);
  bool initWithSize(const Size& size);
};
class VBox : public Layout {
  CC_UI_WIDGET_FACTORY(VBox)
  VBox() { _layoutType = Type::VERTICAL; }
  static VBox* create(const Size& size);
  bool initWithSize(const Size& size);
};
class RelativeBox : public Layout {
  CC_UI_WIDGET_FACTORY(RelativeBox)
  RelativeBox() { _layoutType = Type::RELATIVE; }
  static RelativeBox* create(const Size& size);
  bool initWithSize(const Size& size);
};

}  // namespace ui
NS_CC_END
