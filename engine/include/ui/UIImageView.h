#pragma once
// Image widgets on a scale-9 renderer: ImageView (one image, optionally
// limited to a texture rectangle, stretched or nine-sliced to the widget's
// size) and LoadingBar (an image filled to a percentage from the left or
// from the right). With scale-9 on they keep the size they are given
// instead of adapting to the image.
#include <string>

#include "base/ccModuleRecords.h"
#include "ui/UIWidget.h"

NS_CC_BEGIN
namespace ui {

class Scale9Sprite;

// What the two share: the renderer, its image record and the scale-9 state.
class ImageWidget : public Widget {
 public:
  ResourceData getRenderFile() const { return _file; }
  virtual void setScale9Enabled(bool enabled);
  bool isScale9Enabled() const { return _scale9Enabled; }
  virtual void setCapInsets(const Rect& capInsets);
  const Rect& getCapInsets() const { return _capInsets; }
  Size getVirtualRendererSize() const override { return _imageSize; }
  Node* getVirtualRenderer() override;

 protected:
  ImageWidget();
  ~ImageWidget() override;
  void loadImage(const std::string& fileName, TextureResType texType, const Rect& part);
  void copyImageProperties(ImageWidget* model);

  Held<Scale9Sprite> _renderer{this, "renderer"};  // a protected child too
  ResourceData _file;
  bool _loaded = false;
  bool _scale9Enabled = false;
  Rect _capInsets;
  Size _imageSize;
};

class ImageView : public ImageWidget {
  CC_UI_WIDGET_FACTORY(ImageView)
  static ImageView* create(const std::string& imageFileName, TextureResType texType = TextureResType::LOCAL);
  bool init() override { return Widget::init(); }
  bool init(const std::string& imageFileName, TextureResType texType = TextureResType::LOCAL);
  void loadTexture(const std::string& fileName, TextureResType texType = TextureResType::LOCAL);
  // The part of the image shown (zero: all of it).
  void setTextureRect(const Rect& rect);
  const Rect& getTextureRect() const { return _textureRect; }

 protected:
  void adaptRenderers() override;
  void copySpecialProperties(Widget* model) override;
  Rect _textureRect;
};

class LoadingBar : public ImageWidget {
  CC_UI_WIDGET_FACTORY(LoadingBar)
  enum class Direction { LEFT, RIGHT };
  static LoadingBar* create(const std::string& textureName, float percentage = 0);
  static LoadingBar* create(const std::string& textureName, TextureResType texType, float percentage = 0);
  void loadTexture(const std::string& texture, TextureResType texType = TextureResType::LOCAL);
  // 0 to 100.
  void setPercent(float percent);
  float getPercent() const { return _percent; }
  void setDirection(Direction direction);
  Direction getDirection() const { return _direction; }

 protected:
  void adaptRenderers() override;
  void copySpecialProperties(Widget* model) override;
  float _percent = 100;
  Direction _direction = Direction::LEFT;
};

}  // namespace ui
NS_CC_END
